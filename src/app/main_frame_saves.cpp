// record.json written on a thread of its own: with a long history (a million records make a
// 120 MB file) writing and syncing it would hold the window up for a third of a second or more.
// The encoding stays on this thread, which owns the records; only the finished text goes over.
#include <wx/app.h>
#include <wx/weakref.h>

#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "app/main_frame.h"
#include "core/background_saver.h"
#include "core/focus_store.h"
#include "core/helpers.h"

// What the saver's thread finished, taken on the window's thread in the order it came.
struct D0_MainFrame::RecordSaves {
    struct Result {
        uint64_t write;  // the write's number (note_record_write)
        std::optional<std::string> error;
        std::function<void(const std::string&)> failed;
    };
    std::mutex lock;
    std::vector<Result> results;
    wxWeakRef<D0_MainFrame> frame;

    std::vector<Result> take() {
        std::vector<Result> now;
        std::lock_guard<std::mutex> hold(lock);
        now.swap(results);
        return now;
    }
};

void D0_MainFrame::TomatosWriteInBackground(std::function<void(const std::string&)> failed) {
    if (!record_saver_) {
        record_saves_ = std::make_shared<RecordSaves>();
        record_saves_->frame = this;
        record_saver_ = std::make_shared<core::BackgroundSaver>();
    }
    ++tomatos_version_;  // callers change the records first, then write them
    const uint64_t write = ++record_writes_;
    std::vector<std::string> text = core::TomatosText(tomatos);
    // The writer's thread holds the results' list, never the writer itself. Successes go over too:
    // the unsaved mark follows the newest write that ended, whatever came before it.
    std::shared_ptr<RecordSaves> saves = record_saves_;
    record_saver_->save(core::TomatosFile(core::get_working_dir()), std::move(text),
                        [saves, write, failed = std::move(failed)](const std::optional<std::string>& error) {
                            {
                                std::lock_guard<std::mutex> hold(saves->lock);
                                saves->results.push_back({write, error, failed});
                            }
                            if (wxTheApp)
                                wxTheApp->CallAfter([saves] {
                                    if (saves->frame) saves->frame->take_record_results(true);
                                });
                        });
}

void D0_MainFrame::wait_for_record_saves() {
    if (!record_saver_) return;
    record_saver_->wait();
    // The closes decide on the unsaved mark right after this: it must already say how they ended.
    take_record_results(false);
}

void D0_MainFrame::take_record_results(bool tell) {
    if (!record_saves_) return;
    for (RecordSaves::Result& r : record_saves_->take()) {
        note_record_write(r.write, !r.error);
        if (!r.error) continue;
        if (tell && r.failed)
            r.failed(*r.error);
        else
            std::fprintf(stderr, "orvanta: record.json could not be written: %s\n", r.error->c_str());
    }
}

void D0_MainFrame::note_record_write(uint64_t write, bool ok) {
    // A result that comes after a newer write's (told through the event loop) says nothing new.
    if (write < record_write_noted_) return;
    record_write_noted_ = write;
    tomatos_unsaved = !ok;
}

void D0_MainFrame::FinishRecordSaves() {
    if (!record_saver_) return;
    record_saver_->wait();
    take_record_results(true);
}
