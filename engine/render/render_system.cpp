/*
 * Collects each frame's camera, settings and lights into frame_, then culls the registered
 * renderers into list_ and passes both to the backend. The list is built only when the backend
 * wants it or someone has looked at it; renderedAt_ and builtAt_ hold frame numbers that tell
 * whether list_ belongs to the last rendered frame. buildList() reads frame_ and hasCamera_, so
 * render() fills those first. The null backend gathers figures from the same calls a drawing
 * backend gets.
 */
#include "engine/render/render_system.h"

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/render_settings.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_system.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace eng {

namespace {
struct DefaultRenderBackend {
    RenderBackendFactory make;
};
template <class T> void eraseOne(std::vector<T*>& v, T* p) {
    auto it = std::find(v.begin(), v.end(), p);
    if (it != v.end()) v.erase(it);
}
// A second registration is ignored; otherwise the object would be listed, and drawn, twice.
template <class T> void addOnce(std::vector<T*>& v, T* p) {
    if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
} // namespace

void NullRenderBackend::beginFrame(const FrameInfo& frame) {
    ++frames;
    lastFrame = frame;
}

void NullRenderBackend::draw(const DrawList& list) {
    items += list.items.size();
    particles += list.particles.size();
    lastItems = list.items.size();
    lastParticles = list.particles.size();
    lastCulled = list.culled;
    lastDrawn.clear();
    for (auto& i : list.items)
        lastDrawn.push_back(i.renderer->object().name);
}

RenderSystem::RenderSystem(World& w) : System(w) {
    // Made now rather than in render(): a system added mid-phase ahead of us would run us twice.
    w.system<RenderSettings>();
    if (auto* d = w.context().find<DefaultRenderBackend>(); d && d->make) backend_ = d->make();
    // Covers a missing factory and one that returns null. backend_ is used unchecked elsewhere, so
    // it must never be null; setBackend() keeps the same rule.
    if (!backend_) backend_ = std::make_shared<NullRenderBackend>();
}

// Read in the constructor, so it affects only render systems created afterwards in this session.
void RenderSystem::setDefaultBackend(Context& session, RenderBackendFactory factory) {
    session.get<DefaultRenderBackend>().make = std::move(factory);
}

void RenderSystem::setBackend(std::shared_ptr<RenderBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_shared<NullRenderBackend>();
}

float RenderSystem::aspect() const {
    Vec2 s = backend_->screenSize();
    // A drawable of zero height would divide by zero, so 16:9 stands in.
    return s.y > 0 ? s.x / s.y : 16.f / 9.f;
}

void RenderSystem::add(MeshRenderer* r) { addOnce(renderers_, r); }
void RenderSystem::remove(MeshRenderer* r) { eraseOne(renderers_, r); }
void RenderSystem::add(Camera* c) { addOnce(cameras_, c); }
void RenderSystem::remove(Camera* c) { eraseOne(cameras_, c); }
void RenderSystem::add(Light* l) { addOnce(lights_, l); }
void RenderSystem::remove(Light* l) { eraseOne(lights_, l); }

void RenderSystem::render() {
    World& w = world();
    RenderSettings& settings = RenderSettings::of(w);
    float aspect = this->aspect();
    for (Camera* c : cameras_)
        c->setAspect(aspect);

    FrameInfo& f = frame_;
    Camera* cam = Camera::main(w);
    f.hasCamera = cam != nullptr;
    // This local keeps the material alive until render() returns, as the frame carries only a raw
    // pointer.
    auto sky = settings.sky();
    f.sky = sky.get();
    f.ambient = settings.ambientLight();
    auto fog = settings.fog();
    f.fog = fog.enabled;
    f.fogColor = fog.color;
    f.fogStart = fog.start;
    f.fogEnd = fog.end;
    f.lights.clear();
    for (Light* l : lights_)
        f.lights.push_back({l->direction(), l->color, l->intensity});
    const double now = w.time().realtimeSinceStartup;
    if (cam) {
        // The shake moves the picture, never the camera object the game sees.
        f.view = glm::translate(cam->viewMatrix(), -effects_.shakeOffset(now));
        f.projection = cam->projectionMatrix(aspect);
        // Taken from the shaken view, so culling agrees with the picture drawn. cameraPosition
        // below leaves the shake out.
        f.planes = viewPlanes(f.projection * f.view);
        f.cameraPosition = cam->transform().position();
        f.clearToSky = cam->clear == CameraClear::Sky && f.sky;
        f.backgroundColor = cam->backgroundColor;
    } else {
        // The matrices and planes keep their earlier values here; hasCamera tells readers not to
        // use them.
        f.clearToSky = false;
        f.backgroundColor = Color::rgba(0, 0, 0);
    }

    hasCamera_ = cam != nullptr;
    renderedAt_ = w.time().frameCount;
    if (!drawing_) {
        if (looked_) {
            buildList();
            builtAt_ = renderedAt_;
        }
        return;
    }
    backend_->beginFrame(f);
    // Once lastDrawList() has been called, the list is built here each frame, so a later look
    // shows the world as it was at render time.
    if (backend_->wantsLists() || looked_) {
        buildList();
        builtAt_ = renderedAt_;
    }
    if (backend_->wantsLists()) {
        backend_->draw(list_);
        // The UI system lists its elements earlier in this phase.
        if (auto* ui = world().findSystem<UISystem>()) backend_->drawUi(ui->lastDrawList());
    }
    backend_->endFrame();
}

void RenderSystem::buildList() {
    const FrameInfo& f = frame_;
    const double now = world().time().realtimeSinceStartup;
    list_.clear();
    if (!hasCamera_) return;
    list_.items.reserve(renderers_.size());
    for (MeshRenderer* r : renderers_) {
        if (!testPlanesAabb(f.planes, r->worldBounds())) {
            ++list_.culled;
            continue;
        }
        // The centre is in the mesh's local space, so it turns and scales with the object. A
        // model, handled next, replaces this matrix with one that has no such offset.
        DrawItem item{r, &r->mesh, glm::translate(r->transform().localToWorld(), r->mesh.center),
                      &r->sharedMaterials()};
        if (const Model* m = r->model.get()) {
            item.model = m;
            item.world = r->transform().localToWorld();
            if (m->skinned()) {
                // Joints of all skinned items share one array, so the start is noted before
                // appending: models with 20 and 15 joints begin at 0 and 20.
                item.firstJoint = static_cast<uint32_t>(list_.joints.size());
                r->jointMatrices(joints_);
                list_.joints.insert(list_.joints.end(), joints_.begin(), joints_.end());
                item.jointCount = static_cast<uint32_t>(joints_.size());
                item.outline = true;
            }
        }
        // Skips the walk up the parents when no effect runs. Flashes that build() has yet to drop
        // do no harm, as flashOf() ignores expired ones.
        if (!effects_.idle()) item.flash = effects_.flashOf(r->object(), now);
        list_.items.push_back(item);
    }
    effects_.build(now, list_.effects);
    if (auto* ps = world().findSystem<ParticleSystem>()) {
        list_.particles.reserve(ps->particles().size());
        for (auto& p : ps->particles())
            list_.particles.push_back({p.position, p.size, p.colorNow()});
    }
}

const DrawList& RenderSystem::lastDrawList() {
    looked_ = true;
    // Builds at most once per rendered frame; further calls return the same list.
    if (builtAt_ != renderedAt_) {
        buildList();
        builtAt_ = renderedAt_;
    }
    return list_;
}

NullRenderBackend* RenderSystem::nullBackend() {
    auto* null = dynamic_cast<NullRenderBackend*>(backend_.get());
    // Recording starts with the first request. Asked for after ten frames, items and particles
    // count from the tenth on, while frames has counted all ten.
    if (null && !null->recording) {
        null->recording = true;
        // What the last frame would have given it.
        if (renderedAt_ >= 0) {
            null->draw(lastDrawList());
            if (auto* ui = world().findSystem<UISystem>()) null->drawUi(ui->lastDrawList());
        }
    }
    return null;
}

} // namespace eng
