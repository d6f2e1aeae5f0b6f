/*
 * Watches one X11 window through a process-wide Xlib error handler and asks the X server for its
 * real size; without X11 the window calls do nothing or answer false. watch() stores the window
 * that onError() compares against, onError() raises the flag that gone() and windowSize() read,
 * and unwatch() puts the earlier handler back.
 */
#include "engine/platform/native_window.h"

#include <SDL.h>
#if FISTLINE_X11
// Must come before SDL_syswm.h, which declares its X11 members only under this macro.
#define SDL_VIDEO_DRIVER_X11 1
#endif
#include <SDL_syswm.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

namespace eng::native {

#if defined(__SANITIZE_ADDRESS__)
#define FISTLINE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FISTLINE_ASAN 1
#endif
#endif

void keepLibrariesLoaded() {
#if FISTLINE_ASAN
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // RTLD_NOLOAD only finds a library already in memory; RTLD_NODELETE then pins it
            // there.
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

#if FISTLINE_X11
namespace {
Display* g_display = nullptr;
::Window g_window = 0;
bool g_gone = false;
int (*g_previous)(Display*, XErrorEvent*) = nullptr;

int onError(Display* d, XErrorEvent* e) {
    if (g_window && e->resourceid == g_window) {
        // Other errors about the watched window are swallowed too, but do not mark it gone.
        if (e->error_code == BadWindow || e->error_code == BadDrawable) g_gone = true;
        return 0;
    }
    return g_previous ? g_previous(d, e) : 0;
}

bool x11Of(SDL_Window* window, Display*& d, ::Window& w) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the caller's version filled in first.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    d = info.info.x11.display;
    w = info.info.x11.window;
    return d && w;
}
} // namespace

void watch(SDL_Window* window) {
    if (!x11Of(window, g_display, g_window)) return;
    g_gone = false;
    g_previous = XSetErrorHandler(onError);
}

void unwatch() {
    if (!g_display) return;
    XSync(g_display, False); // errors of our last requests still come to us
    XSetErrorHandler(g_previous);
    g_display = nullptr;
    g_window = 0;
}

bool windowSize(SDL_Window* window, int& width, int& height) {
    Display* d = nullptr;
    ::Window w = 0;
    if (g_gone || !x11Of(window, d, w)) return false;
    XWindowAttributes a{};
    // The request waits for the server's answer, so onError() may have set g_gone during this very
    // call.
    if (!XGetWindowAttributes(d, w, &a) || g_gone) return false;
    width = a.width;
    height = a.height;
    return true;
}

bool gone() { return g_gone; }
#else
void watch(SDL_Window*) {}
void unwatch() {}
bool windowSize(SDL_Window*, int&, int&) { return false; }
bool gone() { return false; }
#endif

} // namespace eng::native
