// The windows of the test's own display read straight from the X server, as the window manager
// left them. Include it last: Xlib's macros (None, Bool, Status) clash with names in other headers.
#pragma once

#include <array>
#include <optional>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// Reads the window tree of the test's own display straight from the X server, as the window
// manager left it.
class XDisplay {
public:
    XDisplay() : d_(XOpenDisplay(nullptr)) {}
    ~XDisplay() {
        if (d_) XCloseDisplay(d_);
    }
    explicit operator bool() const { return d_ != nullptr; }

    // The client window on screen (mapped) whose _NET_WM_NAME is `title`, or None.
    Window find(const std::string& title) { return find_below(DefaultRootWindow(d_), title); }

    // Where the window is on the screen and its size (the client area, without the frame).
    std::optional<std::array<int, 4>> root_geometry(Window w) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d_, w, &a)) return std::nullopt;
        int x = 0, y = 0;
        Window child = None;
        if (!XTranslateCoordinates(d_, w, DefaultRootWindow(d_), 0, 0, &x, &y, &child)) return std::nullopt;
        return std::array<int, 4>{x, y, a.width, a.height};
    }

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
        XWindowAttributes a;
        if (named && XGetWindowAttributes(d_, w, &a) && a.map_state == IsViewable) return w;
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
