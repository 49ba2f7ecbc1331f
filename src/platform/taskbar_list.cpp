#include "platform/taskbar_list.h"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <gio/gio.h>

#include <algorithm>
#include <map>
#include <optional>

#include <wx/iconbndl.h>
#include <wx/toplevel.h>

#include "platform/session_bus.h"

namespace platform {

std::unique_ptr<TaskbarList> tbm;

LauncherProgress launcher_progress(TaskbarList::State state, uint64_t completed, uint64_t total) {
    LauncherProgress p;
    p.visible = state != TaskbarList::NoProgress;
    // A dock has no moving bar for the indeterminate state; an empty bar says "running".
    if (!p.visible || state == TaskbarList::Indeterminate || total == 0) return p;
    p.progress = std::clamp(static_cast<double>(completed) / static_cast<double>(total), 0.0, 1.0);
    return p;
}

namespace {

constexpr const char* kLauncherPath = "/com/canonical/unity/launcherentry/orvanta";

void send_launcher_update(const LauncherProgress& p) {
    GDBusConnection* bus = session_bus();
    if (!bus) return;
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&props, "{sv}", "progress", g_variant_new_double(p.progress));
    g_variant_builder_add(&props, "{sv}", "progress-visible", g_variant_new_boolean(p.visible));
    // Nobody may be listening; a failed emit changes nothing for the user.
    g_dbus_connection_emit_signal(bus, nullptr, kLauncherPath, "com.canonical.Unity.LauncherEntry", "Update",
                                  g_variant_new("(sa{sv})", kLauncherAppUri, &props), nullptr);
    g_dbus_connection_flush(bus, nullptr, nullptr, nullptr);
}

class DesktopTaskbarList final : public TaskbarList {
public:
    ~DesktopTaskbarList() override {
        for (auto& [window, e] : entries_) window->Unbind(wxEVT_DESTROY, &DesktopTaskbarList::on_destroy, this);
    }

    void SetProgressState(wxWindow* window, State state) override {
        Entry& e = entry(window);
        if (!e.window) return;
        e.state = state;
        publish(e);
    }

    void SetProgressValue(wxWindow* window, uint64_t completed, uint64_t total) override {
        Entry& e = entry(window);
        if (!e.window) return;
        // As on the Windows taskbar: a value makes the bar determinate unless error or paused.
        if (e.state == NoProgress || e.state == Indeterminate) e.state = Normal;
        e.completed = completed;
        e.total = total;
        publish(e);
    }

    void SetOverlayIcon(wxWindow* window, const wxIcon* icon, const wxString&) override {
        Entry& e = entry(window);
        if (!e.window) return;
        if (icon && icon->IsOk()) {
            if (!e.saved_icons) e.saved_icons = e.window->GetIcons();
            e.window->SetIcon(window_sized(*icon));
        } else if (e.saved_icons) {
            e.window->SetIcons(*e.saved_icons);
            e.saved_icons.reset();
        }
    }

private:
    // The window icon is a property the toolkit re-encodes at every change; 64 pixels is as much
    // as a title bar or task switcher shows, and a quarter of the work of the 256-pixel icon.
    static wxIcon window_sized(const wxIcon& icon) {
        constexpr int kSide = 64;
        if (icon.GetWidth() <= kSide && icon.GetHeight() <= kSide) return icon;
        wxBitmap bitmap;
        bitmap.CopyFromIcon(icon);
        wxIcon small;
        small.CopyFromBitmap(wxBitmap(bitmap.ConvertToImage().Scale(kSide, kSide, wxIMAGE_QUALITY_HIGH)));
        return small;
    }

    struct Entry {
        wxTopLevelWindow* window = nullptr;
        State state = NoProgress;
        uint64_t completed = 0, total = 0;
        std::optional<wxIconBundle> saved_icons;
        std::optional<LauncherProgress> sent;
    };

    Entry& entry(wxWindow* window) {
        static Entry none;
        none = Entry{};
        auto* tlw = dynamic_cast<wxTopLevelWindow*>(window);
        if (!tlw) return none;
        auto [it, added] = entries_.try_emplace(tlw);
        if (added) {
            it->second.window = tlw;
            // A later window may get the same address; it must not inherit this one's icons.
            tlw->Bind(wxEVT_DESTROY, &DesktopTaskbarList::on_destroy, this);
        }
        return it->second;
    }

    void on_destroy(wxWindowDestroyEvent& ev) {
        ev.Skip();
        auto it = entries_.find(dynamic_cast<wxTopLevelWindow*>(ev.GetEventObject()));
        if (it == entries_.end()) return;  // a child of the window going first
        it->first->Unbind(wxEVT_DESTROY, &DesktopTaskbarList::on_destroy, this);
        entries_.erase(it);
    }

    static void publish(Entry& e) {
        LauncherProgress p = launcher_progress(e.state, e.completed, e.total);
        if (e.sent && e.sent->visible == p.visible && e.sent->progress == p.progress) return;
        e.sent = p;
        send_launcher_update(p);
    }

    std::map<wxTopLevelWindow*, Entry> entries_;
};

}  // namespace

std::unique_ptr<TaskbarList> make_taskbar_list() { return std::make_unique<DesktopTaskbarList>(); }

}  // namespace platform
