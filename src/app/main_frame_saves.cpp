// record.json written on a thread of its own: with a long history (a million records make a
// 120 MB file) writing and syncing it would hold the window up for a third of a second or more.
// The encoding stays on this thread, which owns the records; only the finished text goes over.
#include <wx/app.h>
#include <wx/weakref.h>

#include <mutex>
#include <utility>
#include <vector>

#include "app/main_frame.h"
#include "core/background_saver.h"
#include "core/focus_store.h"
#include "core/helpers.h"
#include "core/startup_backup.h"

// Failures the saver's thread left, told on the window's thread in the order they came.
struct D0_MainFrame::RecordSaves {
    std::mutex lock;
    std::vector<std::pair<std::string, std::function<void(const std::string&)>>> failures;
    wxWeakRef<D0_MainFrame> frame;

    // On the window's thread.
    void tell() {
        std::vector<std::pair<std::string, std::function<void(const std::string&)>>> now;
        {
            std::lock_guard<std::mutex> hold(lock);
            now.swap(failures);
        }
        if (!frame) return;
        for (auto& [message, failed] : now)
            if (failed) failed(message);
    }
};

void D0_MainFrame::TomatosWriteInBackground(std::function<void(const std::string&)> failed) {
    if (!record_saver_) {
        record_saves_ = std::make_shared<RecordSaves>();
        record_saves_->frame = this;
        record_saver_ = std::make_shared<core::BackgroundSaver>();
    }
    ++tomatos_version_;  // callers change the records first, then write them
    std::vector<std::string> text = core::TomatosText(tomatos);
    // The start-up backup copies record.json as the last run left it.
    core::wait_for_startup_backup();
    // The writer's thread holds the failures' list, never the writer itself.
    std::shared_ptr<RecordSaves> saves = record_saves_;
    record_saver_->save(core::TomatosFile(core::get_working_dir()), std::move(text),
                      [saves, failed = std::move(failed)](const std::optional<std::string>& error) {
                          if (!error) return;
                          {
                              std::lock_guard<std::mutex> hold(saves->lock);
                              saves->failures.emplace_back(*error, failed);
                          }
                          if (wxTheApp) wxTheApp->CallAfter([saves] { saves->tell(); });
                      });
}

void D0_MainFrame::wait_for_record_saves() {
    if (record_saver_) record_saver_->wait();
}

void D0_MainFrame::FinishRecordSaves() {
    if (!record_saver_) return;
    record_saver_->wait();
    record_saves_->tell();
}
