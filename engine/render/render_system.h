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
    // The backend as the null one (tests), or null.
    NullRenderBackend* nullBackend() { return dynamic_cast<NullRenderBackend*>(backend_.get()); }

    Vec2 screenSize() const { return backend_->screenSize(); }
    float aspect() const;

    void render() override;
    // The list built by the last frame.
    const DrawList& lastDrawList() const { return list_; }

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
    std::shared_ptr<RenderBackend> backend_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    FrameInfo frame_;
    DrawList list_;
    RenderEffects effects_;
    std::vector<Mat4> joints_; // scratch
};

} // namespace eng
