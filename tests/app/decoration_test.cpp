// The main window as the window manager shows it. Run through with_window_manager.sh: the
// decorations are the window manager's, and without one there are none to see.
#include <array>
#include <optional>
#include <string>

#include "frame_fixture.h"
#include "loop.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Reads the window tree of the test's own display straight from the X server, as the window
// manager left it.
class XDisplay {
public:
    XDisplay() : d_(XOpenDisplay(nullptr)) {}
    ~XDisplay() {
        if (d_) XCloseDisplay(d_);
    }
    explicit operator bool() const { return d_ != nullptr; }

    // The client window whose _NET_WM_NAME is `title`, or None.
    Window find(const std::string& title) { return find_below(DefaultRootWindow(d_), title); }

    // A 32-bit property of four values (_NET_FRAME_EXTENTS: left, right, top, bottom).
    std::optional<std::array<long, 4>> four_cardinals(Window w, const char* name) {
        unsigned char* data = nullptr;
        unsigned long count = 0;
        int format = 0;
        std::optional<std::array<long, 4>> out;
        if (get(w, name, XA_CARDINAL, &data, &count, &format) && format == 32 && count == 4) {
            const long* v = reinterpret_cast<const long*>(data);
            out = std::array<long, 4>{v[0], v[1], v[2], v[3]};
        }
        if (data) XFree(data);
        return out;
    }

private:
    bool get(Window w, const char* name, Atom type, unsigned char** data, unsigned long* count, int* format) {
        Atom actual = None;
        unsigned long after = 0;
        return XGetWindowProperty(d_, w, XInternAtom(d_, name, False), 0, 1024, False, type, &actual, format, count,
                                  &after, data) == Success &&
               *data;
    }

    Window find_below(Window w, const std::string& title) {
        unsigned char* data = nullptr;
        unsigned long count = 0;
        int format = 0;
        const bool named = get(w, "_NET_WM_NAME", XInternAtom(d_, "UTF8_STRING", False), &data, &count, &format) &&
                           std::string(reinterpret_cast<const char*>(data), count) == title;
        if (data) XFree(data);
        if (named) return w;
        Window root = None, parent = None, *children = nullptr;
        unsigned int n = 0;
        Window found = None;
        if (XQueryTree(d_, w, &root, &parent, &children, &n)) {
            for (unsigned int i = 0; i < n && found == None; ++i) found = find_below(children[i], title);
            if (children) XFree(children);
        }
        return found;
    }

    Display* d_;
};

TEST_F(FrameTest, TheMainWindowHasATitleBarAndAFrame) {
    write_files();
    build();
    ASSERT_TRUE(frame->IsShown());
    XDisplay x;
    ASSERT_TRUE(x);
    std::optional<std::array<long, 4>> extents;
    wxStopWatch waited;
    run_loop_until([&] {
        if (const Window w = x.find(std::string(core::C_TITLE))) extents = x.four_cardinals(w, "_NET_FRAME_EXTENTS");
        return (extents && (*extents)[2] > 0) || waited.Time() > 10000;
    });
    ASSERT_TRUE(extents) << "the window manager did not frame the window";
    EXPECT_GT((*extents)[2], 10) << "no title bar";
    EXPECT_GT((*extents)[0] + (*extents)[1] + (*extents)[3], 0) << "no frame";
}

}  // namespace
