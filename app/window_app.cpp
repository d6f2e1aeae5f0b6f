#include "app/window_app.h"

#include "app/controls_log.h"
#include "app/session.h"

#include "engine/content/png.h"
#include "engine/platform/app_services.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

namespace app {
namespace {

nlohmann::json rgb(eng::Color c) { return {c.r, c.g, c.b}; }

// A material's colour over its main texture's average: what the lit surface is tinted by.
eng::Color albedo(const eng::Material* m) {
    if (!m) return {};
    eng::Color c = m->color;
    if (auto t = m->mainTexture()) {
        const auto& px = t->pixels();
        double sum[3] = {0, 0, 0};
        size_t n = px.size() / 4;
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k)
                sum[k] += px[i * 4 + k];
        if (n > 0) {
            c.r *= static_cast<float>(sum[0] / n / 255);
            c.g *= static_cast<float>(sum[1] / n / 255);
            c.b *= static_cast<float>(sum[2] / n / 255);
        }
    }
    return c;
}

std::string pathOf(const eng::SceneObject& o) {
    std::string p = o.name;
    for (const eng::SceneObject* up = o.parent(); up; up = up->parent())
        p = up->name + "/" + p;
    return p;
}

// A model's parts, one entry per joint (or one for an unskinned model): where the middle of what
// the joint carries is drawn, and the colour of the material most of it wears.
void noteModel(nlohmann::json& out, const eng::DrawItem& item, const eng::DrawList& list,
               const eng::Camera& cam, int width, int height, const std::string& path,
               const std::string& tag) {
    const eng::Model& m = *item.model;
    const size_t parts = std::max<size_t>(m.jointNames.size(), 1);
    std::vector<eng::Vec3> sum(parts, eng::Vec3(0));
    std::vector<int> count(parts, 0);
    std::vector<std::map<size_t, int>> uses(parts);
    auto jointOf = [&](const eng::ModelVertex& v) -> size_t { return m.skinned() ? v.joints[0] : 0; };
    auto posed = [&](const eng::ModelVertex& v) {
        eng::Vec4 p(v.position, 1);
        if (m.skinned() && item.firstJoint + jointOf(v) < list.joints.size())
            p = list.joints[item.firstJoint + jointOf(v)] * p;
        return eng::Vec3(item.world * p);
    };
    for (const auto& v : m.vertices) {
        size_t k = jointOf(v);
        if (k >= parts || v.weights[0] < 0.99f) continue;
        sum[k] += posed(v);
        ++count[k];
    }
    for (const auto& prim : m.primitives)
        for (uint32_t i = prim.firstIndex; i < prim.firstIndex + prim.indexCount; ++i)
            if (size_t k = jointOf(m.vertices[m.indices[i]]); k < parts) ++uses[k][prim.material];
    for (size_t k = 0; k < parts; ++k) {
        if (!count[k] || uses[k].empty()) continue;
        size_t mat = std::max_element(uses[k].begin(), uses[k].end(), [](auto& a, auto& b) {
                         return a.second < b.second;
                     })->first;
        const eng::Material* material = item.materials && mat < item.materials->size()
                                            ? (*item.materials)[mat].get()
                                            : (mat < m.materials.size() ? m.materials[mat].get() : nullptr);
        eng::Vec3 v = cam.worldToViewportPoint(sum[k] / static_cast<float>(count[k]));
        if (v.z <= 0) continue;
        std::string name = m.skinned() ? m.jointNames[k] : m.name;
        out.push_back({{"name", name},
                       {"path", m.skinned() ? path + "/" + name : path},
                       {"tag", tag},
                       {"pixel", {v.x * width, (1 - v.y) * height}},
                       {"depth", v.z},
                       {"albedo", rgb(albedo(material))}});
    }
}

// Beside a screenshot: where the model puts what the frame shows (pixels, origin top left), so a
// check can look at the right pixels whatever the camera or a replay did.
std::string writeFrameNotes(const std::filesystem::path& file, eng::World& w, int width, int height) {
    nlohmann::json j;
    j["frame"] = w.time().frameCount;
    j["width"] = width;
    j["height"] = height;
    eng::Camera* cam = eng::Camera::main(w);
    auto sky = eng::RenderSettings::of(w).sky();
    if (cam && cam->clear == eng::CameraClear::Sky && sky) {
        // The sky fills the screen top to bottom with its texture: its top row is at the top.
        eng::Color top = sky->color;
        if (auto t = sky->mainTexture(); t && t->width() > 0) {
            eng::Color p = t->pixel(t->width() / 2, 0);
            top = {top.r * p.r, top.g * p.g, top.b * p.b, 1};
        }
        j["skyTop"] = rgb(top);
    } else if (cam) {
        j["skyTop"] = rgb(cam->backgroundColor);
    }
    j["objects"] = nlohmann::json::array();
    if (auto* rs = w.findSystem<eng::RenderSystem>(); rs && cam) {
        for (const eng::DrawItem& item : rs->lastDrawList().items) {
            // Primitive meshes are centred on their object's origin.
            eng::Vec3 v = cam->worldToViewportPoint(eng::Vec3(item.world[3]));
            if (v.z <= 0) continue;
            const eng::SceneObject& o = item.renderer->object();
            if (item.model) {
                noteModel(j["objects"], item, rs->lastDrawList(), *cam, width, height, pathOf(o), o.tag);
                continue;
            }
            const eng::Material* m =
                item.materials && !item.materials->empty() ? (*item.materials)[0].get() : nullptr;
            j["objects"].push_back({{"name", o.name},
                                    {"path", pathOf(o)},
                                    {"tag", o.tag},
                                    {"pixel", {v.x * width, (1 - v.y) * height}},
                                    {"depth", v.z},
                                    {"albedo", rgb(albedo(m))}});
        }
    }
    // The UI as the frame drew it: one entry per element, its image's colour and its text.
    j["ui"] = nlohmann::json::array();
    if (auto* ui = w.findSystem<eng::UISystem>()) {
        const eng::SceneObject* last = nullptr;
        for (const eng::UiDraw& d : ui->lastDrawList().items) {
            const eng::SceneObject* o = d.source.get();
            if (!o) continue;
            if (o != last) {
                eng::Rect r = d.rect;
                nlohmann::json types = nlohmann::json::array();
                for (auto& comp : o->components())
                    types.push_back(comp->typeName());
                j["ui"].push_back({{"name", d.name},
                                   {"path", pathOf(*o)},
                                   {"rect", {r.min.x, height - r.max().y, r.size.x, r.size.y}},
                                   {"components", types},
                                   {"tint", eng::tintName(d.tint)}});
                last = o;
            }
            auto& e = j["ui"].back();
            if (d.kind == eng::UiDraw::Kind::Image && !e.contains("color"))
                e["color"] = {d.color.r, d.color.g, d.color.b, d.color.a};
            if (d.kind == eng::UiDraw::Kind::Text && !e.contains("text")) e["text"] = d.text;
        }
    }
    std::ofstream out(file, std::ios::trunc);
    out << j.dump(1) << "\n";
    return out ? std::string() : "cannot write \"" + file.string() + "\"";
}

} // namespace

std::filesystem::path frameNotesFile(const std::string& screenshot) {
    // Only the last extension changes: "out/shot.png" gives "out/shot.json".
    return std::filesystem::path(screenshot).replace_extension(".json");
}

bool windowAvailable(std::string* why) { return eng::Window::displayAvailable(why); }

const WindowEntry kWindowEntry{&windowAvailable, &runWindowed};

namespace {

// One windowed run: what the frame loop holds between frames (the browser calls frame() from its
// animation frames, after runWindowed has returned).
struct WindowedRun {
    Options o;
    std::vector<std::pair<long, std::string>> shots;
    bool shot = false;
    long lastShot = 0;
    std::unique_ptr<eng::Window> window;
    std::unique_ptr<Session> session;
    std::unique_ptr<ControlsLog> controls;
    eng::AppServices* app = nullptr;
    long frame = 0;
    double last = 0;
    std::uint64_t savedCommits = 0;
    int status = 0;

    // One frame; false once the run is over.
    bool step() {
        std::string err;
        eng::World& world = session->world();
        double start = eng::Window::now();
        if (!window->pollEvents()) return false;
        if (window->paused()) {
            window->waitEvents(100);
            last = eng::Window::now(); // the time away is not game time
            return true;
        }
        // The session feeds a replay and writes watch lines. A screenshot steps the simulated
        // clock, so it shows what a headless run with the same input reaches. Of several steps a
        // frame, only the last is drawn.
        const int steps = shot ? 1 : std::max(1, o.stepsPerFrame);
        auto& render = world.system<eng::RenderSystem>();
        for (int i = 0; i < steps; ++i) {
            render.setDrawing(i + 1 == steps);
            if (shot || o.fixedStep)
                session->frame();
            else
                session->frame(start - last);
            last = start;
            ++frame;
            if (const auto commits = session->store().commits(); commits != savedCommits) {
                savedCommits = commits;
                eng::Window::persistFiles();
            }
            if (!session->failure().empty()) {
                status = fail(session->failure());
                return false;
            }
            if (i + 1 < steps && over()) return false;
        }
        render.setDrawing(true);
        if (controls) controls->frame(world);
        window->drawOverlay();
        for (auto& [at, file] : shots) {
            if (at != frame || status != 0) continue;
            eng::RgbImage img;
            img.pixels = window->readPixels(img.width, img.height);
            if (err = eng::writePng(file, img); !err.empty())
                status = fail("--screenshot: " + err);
            else if (err = writeFrameNotes(frameNotesFile(file), world, img.width, img.height); !err.empty())
                status = fail("--screenshot: " + err);
            else
                eng::trace("frame {} written to \"{}\"", frame, file);
        }
        if (shot && (frame >= lastShot || status != 0)) return false;
        window->swap();
        // What start-up is measured to: the first picture the player sees.
        if (frame == 1) eng::trace("first window frame drawn");
        // A landed blow holds the picture a moment. The world does not step meanwhile, and the
        // time held is not game time, so the fight plays the same frames it would without.
        if (float hold = world.system<eng::RenderSystem>().effects().takeHold();
            hold > 0 && !shot && !o.fixedStep) {
            eng::Window::pace(eng::Window::now(), static_cast<int>(1 / std::min(hold, 0.25f)));
            last = eng::Window::now();
        }
        if (over()) return false;
        if (!shot && !o.fixedStep) eng::Window::pace(start, app->targetFrameRate());
        return true;
    }

    // Whether the run ends after the frame just stepped.
    bool over() const {
        if (app->quitRequested()) return true;
        if (!shot && o.frames && frame >= *o.frames) return true;
        return o.seconds && session->steppedSeconds() >= *o.seconds - 1e-9;
    }

    void finish() {
        eng::World& world = session->world();
        eng::trace("windowed run of \"{}\" ended after {} frames, {:.3f} s of game time", o.scene,
                   world.time().frameCount, world.time().time);
        window->detach();
        session->close();
        eng::Window::persistFiles();
        // A recording's last write, or the last save, may fail only now.
        if (status == 0 && !session->failure().empty()) status = fail(session->failure());
        if (!session->unsaved().empty()) {
            const int unsaved =
                fail("the run ended with progress unsaved: " + session->unsaved(), kUnsavedStatus);
            if (status == 0) status = unsaved;
        }
        session.reset();
        window.reset();
    }
};

} // namespace

int runWindowed(const Options& o) {
    auto run = std::make_shared<WindowedRun>();
    run->o = o;
    run->shots = o.screenshotsAt;
    if (!o.screenshot.empty()) {
        if (o.frames.value_or(1) < 1) return fail("--screenshot needs --frames of at least 1");
        run->shots.emplace_back(o.frames.value_or(1), o.screenshot);
    }
    run->shot = !run->shots.empty();
    for (auto& s : run->shots)
        run->lastShot = std::max(run->lastShot, s.first);

    eng::WindowOptions wo;
    wo.width = o.windowWidth;
    wo.height = o.windowHeight;
    // A screenshot is a check, not play: no sound, no waiting for the display, and a focus
    // change (a virtual display has no window manager) must not pause it.
    wo.vsync = !run->shot && !o.fixedStep;
    wo.sound = !run->shot;
    wo.ignoreFocus = run->shot;
    std::string err;
    run->window = eng::Window::open(wo, &err);
    if (!run->window) return fail(err, kNoDisplayStatus);

    run->session = std::make_unique<Session>();
    run->window->installBackends(run->session->context());
    if (err = run->session->open(o); !err.empty()) return fail(err);
    eng::World& world = run->session->world();
    run->window->attach(world);
    run->app = &world.system<eng::AppServices>();
    run->app->setTargetFrameRate(o.fps);
    run->savedCommits = run->session->store().commits();
    if (o.controls) run->controls = std::make_unique<ControlsLog>(stdout);
    run->last = eng::Window::now();
    eng::Window::runLoop([run] {
        if (run->step()) return true;
        run->finish();
        return false;
    });
    return run->status;
}

} // namespace app

// What the executable looks up when it loads this code as a module.
extern "C" const app::WindowEntry* fistline_window_entry() { return &app::kWindowEntry; }
