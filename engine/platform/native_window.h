#pragma once
// What the window system itself says about our window, where SDL's own idea can be wrong: the
// size a window really has (without a window manager a full-screen request changes nothing,
// though SDL reports the new size) and whether the window still exists (a window manager or a
// tool may destroy it without asking). Only X11 is looked at; elsewhere SDL is trusted.
struct SDL_Window;

namespace eng::native {

// From now on errors about this window no longer end the process: they mark it gone.
void watch(SDL_Window* window);
void unwatch();
// The window's real size in pixels; false when it cannot tell (not X11).
bool windowSize(SDL_Window* window, int& width, int& height);
// True once the window system has destroyed the watched window.
bool gone();
// Sanitizer builds: every library loaded so far (the GL driver's among them) stays loaded to the
// end, so the leak report can name the library that keeps memory and its suppression applies.
void keepLibrariesLoaded();

} // namespace eng::native
