#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context, its drawing and sound
// backends, and its device events turned into the attached world's input.
//
//   keys          -> Input key events (F11 toggles fullscreen instead; Escape also closes a
//                    full-screen advert)
//   mouse         -> one pointer, id kMousePointerId, while the left button is down
//   touches       -> one pointer each, ids from kFirstTouchPointerId, several at once
//   resize        -> the world's Screen size and the drawing size
//   focus lost    -> World::setApplicationPaused(true) and the advertising SDK's pause
//                    notification; sound holds. Focus regained undoes all three.
//   close button  -> pollEvents() answers false
//
// Presses on an advert drawn over the game go to the advertising SDK, never to the game.
// Positions reach Input in drawable pixels with the origin at the bottom left.
#include "engine/input/key.h"
#include "engine/math/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Context;
class World;
class GlRenderBackend;
class MixerAudioBackend;

struct WindowOptions {
    std::string title = "Fistline";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool sound = true;
    // Focus changes leave the game running (screenshots under a virtual display).
    bool ignoreFocus = false;
};

class Window {
public:
    // Whether a window could be opened here at all (a display to talk to), and if not, why.
    static bool displayAvailable(std::string* why = nullptr);
    // Nothing, with the reason in *error, where no display or no GL 3.3 context can be had.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The session's worlds created from now on draw here and play through the sound device (or
    // silently). Once the window is gone they draw nothing.
    void installBackends(Context& session);
    // Puts the session's default backends back (null drawing and sound).
    static void uninstallBackends(Context& session);

    // Routes events to this world from now on: its Screen gets the size and density, its
    // AppServices the address opener, its render system this window's drawing.
    void attach(World& world);
    void detach();

    // Handles pending device events; false once the window has been asked to close.
    bool pollEvents();
    // Sleeps until an event arrives or the time passes (used while paused).
    void waitEvents(int milliseconds);
    bool paused() const { return paused_; }

    // Draws the UI and the advert over the world's frame.
    void drawOverlay();
    // Shows the frame.
    void swap();
    // The frame as drawn so far (before swap): RGB, top row first.
    std::vector<uint8_t> readPixels(int& width, int& height) const;

    void toggleFullscreen();
    bool fullscreen() const;
    // Whether the driver syncs swaps to the display (else pace() does all the waiting).
    bool vsync() const { return vsync_; }
    int width() const { return drawW_; }
    int height() const { return drawH_; }

    // Seconds on a steady clock.
    static double now();
    // Waits out the rest of a frame that began at frameStart for the given frame rate.
    static void pace(double frameStart, int framesPerSecond);
    // Where keys from the keyboard and game pads go: to a full-screen advert (Esc closes it) or
    // to the world's input.
    static void deliverKey(World* world, Key k, bool down);

    GlRenderBackend& renderer() { return *renderer_; }

private:
    Window() = default;
    struct Sdl;
    // A key from the keyboard or a game pad, on its way to the game (or to a full-screen advert).
    void key(Key k, bool down);
    void updateSize();
    void setPaused(bool paused);

    std::unique_ptr<Sdl> sdl_;
    std::shared_ptr<GlRenderBackend> renderer_;
    WindowOptions options_;
    World* world_ = nullptr;
    bool vsync_ = false;
    bool paused_ = false;
    bool closed_ = false;
    int drawW_ = 0, drawH_ = 0;
    float pixelsPerPoint_ = 1;
};

} // namespace eng
