#pragma once
// Per-world drawing: in the render phase it builds the draw list (enabled mesh renderers on
// active objects that the main camera can see, with world matrices and materials, plus live
// particles) and hands it to the backend. Renderers, cameras and lights register themselves
// when enabled, so collection never walks the scene.
#include "engine/render/render_backend.h"
#include "engine/scene/world.h"

#include <memory>
#include <vector>

namespace eng {

class Camera;
class Light;
class MeshRenderer;

class RenderSystem : public System {
public:
    explicit RenderSystem(World& w);
    static RenderSystem& of(World& w) { return w.system<RenderSystem>(); }
    int priority() const override { return 100; } // after everything else has moved

    // The session's new worlds get a backend from this factory; the null backend when none is set.
    static void setDefaultBackend(Context& session, RenderBackendFactory factory);
    void setBackend(std::shared_ptr<RenderBackend> backend);
    RenderBackend& backend() { return *backend_; }
    // The backend as the null one, or null. Asking for it means someone looks at what it is given:
    // from then on it gets the draw lists (the last frame's at once).
    NullRenderBackend* nullBackend();

    Vec2 screenSize() const { return backend_->screenSize(); }
    float aspect() const;

    void render() override;
    // Off: frames step without reaching the backend (a window running faster than it shows).
    void setDrawing(bool on) { drawing_ = on; }
    // The list of the last frame. Built only when the backend draws or someone looks: once asked
    // for, it is built every frame from then on; the first time, on the spot.
    const DrawList& lastDrawList();

    // Registration (the components do this).
    void add(MeshRenderer* r);
    void remove(MeshRenderer* r);
    void add(Camera* c);
    void remove(Camera* c);
    void add(Light* l);
    void remove(Light* l);
    const std::vector<Camera*>& cameras() const { return cameras_; }

    // How blows look: flashes, sparks, the shake and the hit pause (never part of the game).
    RenderEffects& effects() { return effects_; }

private:
    void buildList();

    std::shared_ptr<RenderBackend> backend_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    FrameInfo frame_;
    bool hasCamera_ = false;
    DrawList list_;
    bool looked_ = false;
    bool drawing_ = true;
    int64_t builtAt_ = -1;    // the frame the list shows
    int64_t renderedAt_ = -1; // the last drawing phase
    RenderEffects effects_;
    std::vector<Mat4> joints_; // scratch
};

} // namespace eng
