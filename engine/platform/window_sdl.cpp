/*
 * Runs the SDL window with its GL context and turns SDL's events into input, pauses and size
 * changes for one attached world. open() builds everything in a fixed order, attach() connects a
 * world, and pollEvents() then drains the event queue once per call. Pointers pass through the
 * advert router and keys through deliverKey() before either reaches Input. The drawable size and
 * pixelsPerPoint_, both kept by updateSize(), are the basis for all pointer positions. The main
 * loop, frame pacing and the page's entry points differ in a browser build, where blocking is not
 * possible.
 */
#include "engine/platform/window.h"

#include "engine/ads/ads_sdk.h"
#include "engine/ads/simulated_ads.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/mixer.h"
#include "engine/content/resources.h"
#include "engine/input/input.h"
#include "engine/platform/ad_overlay.h"
#include "engine/platform/app_services.h"
#include "engine/platform/gamepad_sdl.h"
#include "engine/platform/native_window.h"
#include "engine/render/gl.h"
#include "engine/render/gl_backend.h"
#include "engine/render/render_system.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "engine/ui/key_touch.h"
#include "engine/ui/screen.h"

#include <SDL.h>
#include <cstdlib>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

namespace eng {
namespace {

// The three ranges rely on both enums listing these keys without gaps: SDL_SCANCODE_C is two past
// A and so becomes Key::A + 2. SDL puts 0 after 9, which is why it has its own case. Keys without
// a mapping give Key::None, which deliverKey() drops.
Key keyOf(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
    case SDL_SCANCODE_0:
        return Key::Digit0;
    case SDL_SCANCODE_SPACE:
        return Key::Space;
    case SDL_SCANCODE_RETURN:
        return Key::Return;
    case SDL_SCANCODE_KP_ENTER:
        return Key::Return;
    case SDL_SCANCODE_ESCAPE:
        return Key::Escape;
    case SDL_SCANCODE_TAB:
        return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
        return Key::Backspace;
    case SDL_SCANCODE_LSHIFT:
        return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
        return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
        return Key::LeftControl;
    case SDL_SCANCODE_RCTRL:
        return Key::RightControl;
    case SDL_SCANCODE_LALT:
        return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
        return Key::RightAlt;
    case SDL_SCANCODE_LEFT:
        return Key::Left;
    case SDL_SCANCODE_RIGHT:
        return Key::Right;
    case SDL_SCANCODE_UP:
        return Key::Up;
    case SDL_SCANCODE_DOWN:
        return Key::Down;
    default:
        return Key::None;
    }
}

} // namespace

// Keeps SDL's types out of the header; Window holds it by pointer.
struct Window::Sdl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Told of each press, move and release; its answer decides whether Input hears of it as well.
    AdPointerRouter router;
    // SDL's (touch device, finger) to our pointer ids.
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers;
    // Set from an accepted left press to its release, even if the press went to an advert; moves
    // and releases without it are ignored.
    bool mouseDown = false;
    std::unique_ptr<SdlGamepads> pads;
};

// Starts the video subsystem only to learn which driver SDL picks, then gives it back. SDL counts
// these starts, so a window already open is not disturbed.
bool Window::displayAvailable(std::string* why) {
#ifdef __EMSCRIPTEN__
    return true; // the page's canvas
#endif
    // A variable that is set but empty counts as not set.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        if (why) *why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    // SDL falls back to drivers that show nothing; those are no display for a player.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
        if (why) *why = "only the invisible \"" + driver + "\" video driver is available";
        return false;
    }
    return true;
}

// The steps depend on each other: attributes before the window, the window before the context, the
// context before the version test, and the renderer before updateSize(), which uses it.
std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<Window> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // Touches stay touches and the mouse stays the mouse: no pointer twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Keeps a full-screen window in place when the player switches to another one.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("no display: ") + SDL_GetError());

    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<Window> w(new Window());
    w->sdl_ = std::make_unique<Sdl>();
    w->options_ = o;
#ifdef __EMSCRIPTEN__
    // WebGL 2.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    const bool glFits = true;
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __EMSCRIPTEN__
    // The canvas fills the page: start at its size.
    double cssW = 0, cssH = 0;
    if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) == EMSCRIPTEN_RESULT_SUCCESS && cssW >= 1 &&
        cssH >= 1) {
        w->options_.width = static_cast<int>(cssW);
        w->options_.height = static_cast<int>(cssH);
    }
    const WindowOptions& size = w->options_;
#else
    const WindowOptions& size = o;
#endif
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->sdl_->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       std::max(1, size.width), std::max(1, size.height), flags);
    if (!w->sdl_->window) {
        std::string why = std::string("no window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(why);
    }
    w->sdl_->context = SDL_GL_CreateContext(w->sdl_->window);
#ifndef __EMSCRIPTEN__
    // SDL makes a new context current as it creates it, which the version query needs. The number
    // is ten times the major version plus the minor, so 3.3 reads as 33.
    const bool glFits = w->sdl_->context && epoxy_gl_version() >= 33;
#endif
    if (!w->sdl_->context || !glFits) {
        // The text is copied before the cleanup, whose own SDL calls could replace it.
        std::string why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        if (w->sdl_->context) SDL_GL_DeleteContext(w->sdl_->context);
        SDL_DestroyWindow(w->sdl_->window);
        w->sdl_->window = nullptr;
        w->sdl_->context = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(why);
    }
    SDL_GL_MakeCurrent(w->sdl_->window, w->sdl_->context);
    // True only when vsync was asked for and the driver accepted it. The interval belongs to the
    // current context, so this has to follow SDL_GL_MakeCurrent.
    w->vsync_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    w->renderer_ = std::make_shared<GlRenderBackend>(GlRenderBackend::kDefaultFont);
    native::watch(w->sdl_->window);
    native::keepLibrariesLoaded();
    // The sink holds a plain pointer to the window. That works because the window owns the pads
    // and its destructor drops them before anything else they could reach.
    w->sdl_->pads = std::make_unique<SdlGamepads>([win = w.get()](Key k, bool down) { win->key(k, down); });
    w->updateSize();
    trace("window {}x{} on {} ({}), vsync {}", w->drawW_, w->drawH_,
          reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
          reinterpret_cast<const char*>(glGetString(GL_VERSION)), w->vsync_ ? "on" : "off");
    return w;
}

// Takes things down in the reverse of their dependence: the world is let go first, then the pads
// whose sink calls back into this window, then GPU objects, context and window.
Window::~Window() {
    detach();
    if (sdl_) sdl_->pads.reset();
    if (sdl_ && sdl_->context) {
        // Objects are deleted in whichever context is current, so this window's own must be
        // current here.
        SDL_GL_MakeCurrent(sdl_->window, sdl_->context);
        // Anything still holding the drawing backend gets one that draws nothing.
        if (renderer_) renderer_->releaseGpu();
        SDL_GL_DeleteContext(sdl_->context);
    }
    if (sdl_ && sdl_->window) SDL_DestroyWindow(sdl_->window);
    // Comes after the window's destruction, so that late errors about it still meet our handler,
    // and before SDL quits, because it still talks over SDL's X11 connection.
    native::unwatch();
    if (sdl_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The last user of SDL lets go of what it holds for the whole process (its bus connection).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// The session keeps only a weak pointer, so it does not prolong the renderer's life; once the
// window has gone, lock() gives null.
void Window::installBackends(Context& session) {
    std::weak_ptr<GlRenderBackend> r = renderer_;
    RenderSystem::setDefaultBackend(session, [r]() -> std::shared_ptr<RenderBackend> { return r.lock(); });
    if (options_.sound) AudioSystem::setDefaultBackend(session, MixerAudioBackend::factory());
}

void Window::uninstallBackends(Context& session) {
    RenderSystem::setDefaultBackend(session, {});
    AudioSystem::setDefaultBackend(session, {});
}

// The world is kept as a plain pointer, so detach() must be called before it is destroyed. The
// window must be open, with its renderer made.
void Window::attach(World& world) {
    world_ = &world;
    RenderSystem::of(world).setBackend(renderer_); // so every frame is drawn, even one without meshes
    renderer_->setResources(&Resources::of(world));
    AppServices& app = world.system<AppServices>();
    app.setOpener([](const std::string& address) {
        if (SDL_OpenURL(address.c_str()) != 0)
            traceWarning("cannot open \"{}\": {}", address, SDL_GetError());
    });
    updateSize();
    // Scaled from points to drawable pixels, hence after updateSize(): 96 dots per inch at 2
    // pixels per point gives 192. Without a usable answer the Screen keeps the density it has.
    float ddpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(sdl_->window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        world.system<Screen>().setDpi(ddpi * pixelsPerPoint_);
    // setPaused() speaks only on a change, so a world attached during a pause has to be told here.
    if (paused_) world.setApplicationPaused(true);
}

// Takes back only what attach() gave: a backend someone else has set since stays. Does nothing
// without a world, so it can be called twice.
void Window::detach() {
    if (!world_) return;
    if (auto* rs = world_->findSystem<RenderSystem>(); rs && &rs->backend() == renderer_.get())
        rs->setBackend(nullptr);
    if (auto* app = world_->findSystem<AppServices>()) app->setOpener({});
    world_ = nullptr;
}

// Brings the drawable size, the renderer and the world's Screen into line with the window. Needs
// renderer_; the world may be missing.
void Window::updateSize() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(sdl_->window, &ww, &wh);
    SDL_GL_GetDrawableSize(sdl_->window, &drawW_, &drawH_);
    // SDL takes a full-screen request as done; the window system says what the window got.
    if (int nw = 0, nh = 0; native::windowSize(sdl_->window, nw, nh) && nw > 0 && nh > 0 && ww > 0 &&
                            wh > 0 && (nw != ww || nh != wh)) {
        // Scales by real over reported size: if SDL claims 1920 wide with 1920 drawable pixels but
        // the window got 1280, this gives 1920 * 1280 / 1920 = 1280.
        drawW_ = drawW_ * nw / ww;
        drawH_ = drawH_ * nh / wh;
        // Only the width is corrected, since pixelsPerPoint_ below is worked out from the width
        // alone.
        ww = nw;
    }
    // No size below 1 reaches the renderer or the Screen.
    drawW_ = std::max(1, drawW_);
    drawH_ = std::max(1, drawH_);
    pixelsPerPoint_ = ww > 0 ? static_cast<float>(drawW_) / ww : 1.f;
    // Compared before setDrawableSize() below, while the renderer still has the old size, so the
    // line appears only on a change.
    if (drawW_ != renderer_->width() || drawH_ != renderer_->height())
        trace("drawable {}x{}", drawW_, drawH_);
    renderer_->setDrawableSize(drawW_, drawH_);
    if (world_) world_->system<Screen>().setSize(drawW_, drawH_);
}

// Losing focus and being hidden may both be reported for one switch; the second call finds the
// state already set and returns. With ignoreFocus the window never enters the paused state.
void Window::setPaused(bool paused) {
    if (paused == paused_ || options_.ignoreFocus) return;
    paused_ = paused;
    if (paused)
        trace("window lost focus: paused");
    else
        trace("window regained focus: resumed");
    if (world_) world_->setApplicationPaused(paused);
    if (world_) AdsSdk::of(*world_).onApplicationPause(paused);
    MixerAudioBackend::setAllPaused(paused);
}

// Empties the whole queue even after a close request. closed_ is never reset, so once this has
// answered false it goes on doing so.
bool Window::pollEvents() {
    SDL_Event e;
    Input* in = world_ ? &world_->system<Input>() : nullptr;
    std::optional<SimulatedAdsSdk> noSession; // nothing attached: no advert is showing
    AdsSdk& ads = world_ ? AdsSdk::of(*world_) : noSession.emplace();
    const Vec2 screen(static_cast<float>(drawW_), static_cast<float>(drawH_));
    // SDL counts mouse positions in window points from the top. At 2 pixels per point and a
    // drawable height of 1440, (100, 50) becomes (200, 1340).
    auto mousePoint = [&](int x, int y) {
        return Vec2(static_cast<float>(x) * pixelsPerPoint_,
                    static_cast<float>(drawH_) - static_cast<float>(y) * pixelsPerPoint_);
    };
    // Finger positions come as fractions of the window, so no point scale is needed: (0.5, 0.25)
    // in 1280x720 is (640, 540).
    auto fingerPoint = [&](float x, float y) { return Vec2(x * drawW_, (1 - y) * drawH_); };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                closed_ = true;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                updateSize();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_HIDDEN: // a page in a background tab, a phone's home screen
                setPaused(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_SHOWN:
                setPaused(false);
                break;
            default:
                break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            // Auto-repeat is dropped, so a held key gives a single press.
            if (down && e.key.repeat) break;
            SDL_Scancode sc = e.key.keysym.scancode;
            // Both press and release stop here, so the game never sees F11.
            if (sc == SDL_SCANCODE_F11) {
                if (down) toggleFullscreen();
                break;
            }
            key(keyOf(sc), down);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // Ignores mouse events SDL makes out of touches, other buttons, and a second press
            // while one is already held.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || sdl_->mouseDown)
                break;
            sdl_->mouseDown = true;
            // The router hears of the press whether or not a world is attached; only Input depends
            // on one.
            if (Vec2 p = mousePoint(e.button.x, e.button.y);
                sdl_->router.down(kMousePointerId, p, ads, screen) && in)
                in->pointerDown(kMousePointerId, p);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !sdl_->mouseDown) break;
            if (sdl_->router.move(kMousePointerId) && in)
                in->pointerMove(kMousePointerId, mousePoint(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !sdl_->mouseDown)
                break;
            sdl_->mouseDown = false;
            if (sdl_->router.up(kMousePointerId) && in)
                in->pointerUp(kMousePointerId, mousePoint(e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN: {
            auto key = std::make_pair(e.tfinger.touchId, e.tfinger.fingerId);
            // A finger already known keeps its id; a second press from it is ignored.
            if (sdl_->fingers.count(key)) break;
            // The lowest id no finger holds, as phones number their touches.
            int id = kFirstTouchPointerId;
            // The map is ordered by finger, not by id, so the search starts over after each step
            // up. If the first id and the one two above it are held, the new finger gets the one
            // between.
            for (bool taken = true; taken;) {
                taken = false;
                for (auto& [k, v] : sdl_->fingers)
                    if (v == id) {
                        taken = true;
                        ++id;
                        break;
                    }
            }
            sdl_->fingers[key] = id;
            Vec2 p = fingerPoint(e.tfinger.x, e.tfinger.y);
            if (sdl_->router.down(id, p, ads, screen) && in) in->pointerDown(id, p);
            break;
        }
        case SDL_FINGERMOTION: {
            // A finger whose press was not recorded has no pointer id, so its motion is dropped.
            auto it = sdl_->fingers.find({e.tfinger.touchId, e.tfinger.fingerId});
            if (it == sdl_->fingers.end()) break;
            if (sdl_->router.move(it->second) && in)
                in->pointerMove(it->second, fingerPoint(e.tfinger.x, e.tfinger.y));
            break;
        }
        case SDL_FINGERUP: {
            auto it = sdl_->fingers.find({e.tfinger.touchId, e.tfinger.fingerId});
            if (it == sdl_->fingers.end()) break;
            int id = it->second;
            // Forgotten before the release is passed on, which frees the id for the next touch;
            // the copy above is used from here.
            sdl_->fingers.erase(it);
            if (sdl_->router.up(id) && in) in->pointerUp(id, fingerPoint(e.tfinger.x, e.tfinger.y));
            break;
        }
        default:
            // Whatever is not handled above is offered to the pads, whose button presses come back
            // through key().
            if (sdl_->pads) sdl_->pads->handle(e);
            break;
        }
    }
    // A window destroyed by the window system sends no close request; the game ends all the same.
    if (native::gone()) {
        if (!closed_) trace("the window was destroyed");
        closed_ = true;
    }
    // Runs without a resize event as well, so a size the window system settles on later is picked
    // up. It is skipped once the window is closing.
    if (!closed_) updateSize();
    return !closed_;
}

void Window::key(Key k, bool down) { deliverKey(world_, k, down); }

// Static and given its world, so it needs no window. Without a world no key is injected.
void Window::deliverKey(World* world, Key k, bool down) {
    Input* in = world ? &world->system<Input>() : nullptr;
    std::optional<SimulatedAdsSdk> noSession;
    AdsSdk& ads = world ? AdsSdk::of(*world) : noSession.emplace();
    bool fullScreenAdvert = !AdPointerRouter::gameTakesKeys(ads);
    // This press ends here and the game does not see it. The matching release still goes on to
    // injectKeyUp() below.
    if (k == Key::Escape && down && fullScreenAdvert) {
        ads.closeCurrent();
        return;
    }
    if (!in || k == Key::None) return;
    // The advert covers the game; a key let go is always passed on, so none sticks.
    if (down && !fullScreenAdvert)
        in->injectKeyDown(k);
    else if (!down)
        in->injectKeyUp(k);
}

// Passing no event leaves the one that arrived in the queue for pollEvents(). A negative time
// counts as 0, which only looks and returns.
void Window::waitEvents(int milliseconds) {
#ifdef __EMSCRIPTEN__
    return; // the browser calls the next frame when it has one
#endif
    if (SDL_WaitEventTimeout(nullptr, std::max(0, milliseconds)) == 1) return;
}

// Does nothing without a world. If the world has no AppServices, the overlay gets no busy
// indicator and an empty notice.
void Window::drawOverlay() {
    if (!world_) return;
    auto* app = world_->findSystem<AppServices>();
    renderer_->drawOverlay(overlayDrawList(
        AdsSdk::of(*world_).screen(), app ? app->busyIndicatorStyle() : BusyIndicatorStyle::None,
        world_->time().realtimeSinceStartup, renderer_->screenSize(), app ? app->notice() : std::string()));
}

// Call after drawOverlay() and readPixels(), which both work on the frame not yet shown.
void Window::swap() { SDL_GL_SwapWindow(sdl_->window); }

std::vector<uint8_t> Window::readPixels(int& width, int& height) const {
    return renderer_->readPixels(width, height);
}

void Window::toggleFullscreen() {
    // Read before the switch, since both the new mode and the log text depend on the old state.
    bool now = fullscreen();
    if (SDL_SetWindowFullscreen(sdl_->window, now ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        traceWarning("fullscreen refused: {}", SDL_GetError());
    else
        trace("full screen {}", now ? "off" : "on");
    // Runs after a refusal too, so the sizes follow what the window really has.
    updateSize();
}

bool Window::fullscreen() const {
    // The desktop flag includes the plain full-screen bit, so testing for any shared bit
    // recognises both kinds of full screen.
    return (SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// The clock's zero point is arbitrary, so only differences between two calls mean anything. Unlike
// wall time it never runs backwards.
double Window::now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Window::pace(double frameStart, int fps) {
#ifdef __EMSCRIPTEN__
    return; // the browser's animation frames set the pace
#endif
    if (fps <= 0) return;
    const double until = frameStart + 1.0 / fps;
    // Sleep most of the wait, then yield the last stretch away for a steadier cap.
    for (double left = until - now(); left > 0; left = until - now()) {
        // A sleep may overrun, so it stops a millisecond early, and the time left is measured anew
        // on each round.
        if (left > 0.002)
            std::this_thread::sleep_for(std::chrono::duration<double>(left - 0.001));
        else
            std::this_thread::yield();
    }
}

// Calls frame until it answers false. On the desktop this returns only then; in a browser it
// returns at once while the frames go on, so whatever frame refers to must outlive the call.
void Window::runLoop(std::function<bool()> frame) {
#ifdef __EMSCRIPTEN__
    // Each animation frame runs one; the page's script never blocks.
    auto* f = new std::function<bool()>(std::move(frame));
    // The callback takes only a plain pointer, so the function lives on the heap until its last
    // run. The first 0 leaves the rate to the browser's animation frames, the second lets this
    // call return.
    emscripten_set_main_loop_arg(
        [](void* p) {
            auto* f = static_cast<std::function<bool()>*>(p);
            if ((*f)()) return;
            // The loop is cancelled before the function is deleted, so no later frame can reach
            // it.
            emscripten_cancel_main_loop();
            delete f;
        },
        f, 0, 0);
#else
    while (frame()) {
    }
#endif
}

// Does nothing on the desktop, nor on a page that has not defined fistlinePersist.
void Window::persistFiles() {
#ifdef __EMSCRIPTEN__
    // web/pre.js copies the data folder to IndexedDB (or queues a copy behind one under way).
    EM_ASM(if (Module.fistlinePersist) Module.fistlinePersist(););
#endif
}

} // namespace eng

#ifdef __EMSCRIPTEN__
// The page's back gesture (web/index.html): Escape pressed (1) or let go (0), as a key would.
extern "C" EMSCRIPTEN_KEEPALIVE void fistline_back(int down) {
    // Zeroed, so the repeat count is 0 and pollEvents() does not drop the press as auto-repeat. It
    // reads the key from the scancode, and the event takes effect at its next call.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
}
#endif

#ifdef __EMSCRIPTEN__
// The page ends the session as closing the window would (web/index.html's stop of a recording):
// the recording gets its end and the store and recording are copied to IndexedDB.
extern "C" EMSCRIPTEN_KEEPALIVE void fistline_quit() {
    // Only queued here: the next pollEvents() reads it, sets closed_ and answers false.
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}
#endif
