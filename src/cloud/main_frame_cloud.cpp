// The main window's side of the sync: starting a worker and collecting its results.
#include <wx/msgdlg.h>

#include "app/main_frame.h"
#include "app/message_box.h"
#include "cloud/sync_collect.h"
#include "cloud/sync_worker.h"

background::Handle D0_MainFrame::CloudGoSync(bool watching_lock) {
    return cloud::start_sync_worker(settings, tasks, watching_lock);
}

bool D0_MainFrame::CloudCheckInBoxTasks() {
    switch (cloud::collect_sync_results(settings, tasks, last_time_sync_2_cloud, now())) {
        case cloud::Collected::refused_login: {
            // keep_sync is already off, so the ticks while the box is open collect nothing.
            ui::MessageBox box(this, cloud::refused_login_message(settings), "登录失败", wxOK);
            box.ShowModal();
            return true;
        }
        case cloud::Collected::merged: SortRefresh(); return true;
        case cloud::Collected::abandoned: return false;
        case cloud::Collected::no_account:
        case cloud::Collected::nothing: return true;
    }
    return true;
}
