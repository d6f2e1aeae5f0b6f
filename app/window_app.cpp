#include "app/window_app.h"

#include "app/session.h"

#include "engine/content/png.h"
#include "engine/platform/app_services.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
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

#include <cstdio>
#include <fstream>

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
            const eng::Material* m =
                item.materials && !item.materials->empty() ? (*item.materials)[0].get() : nullptr;
            const eng::SceneObject& o = item.renderer->object();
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
    return std::filesystem::path(screenshot).replace_extension(".json");
}

bool windowAvailable(std::string* why) { return eng::Window::displayAvailable(why); }

const WindowEntry kWindowEntry{&windowAvailable, &runWindowed};

int runWindowed(const Options& o) {
    std::vector<std::pair<long, std::string>> shots = o.screenshotsAt;
    if (!o.screenshot.empty()) {
        if (o.frames.value_or(1) < 1) return fail("--screenshot needs --frames of at least 1");
        shots.emplace_back(o.frames.value_or(1), o.screenshot);
    }
    const bool shot = !shots.empty();
    long lastShot = 0;
    for (auto& s : shots)
        lastShot = std::max(lastShot, s.first);

    eng::WindowOptions wo;
    // A screenshot is a check, not play: no sound, no waiting for the display, and a focus
    // change (a virtual display has no window manager) must not pause it.
    wo.vsync = !shot;
    wo.sound = !shot;
    wo.ignoreFocus = shot;
    std::string err;
    auto window = eng::Window::open(wo, &err);
    if (!window) return fail(err, kNoDisplayStatus);

    int status = 0;
    {
        Session session;
        window->installBackends(session.context());
        if (err = session.open(o); !err.empty()) return fail(err);
        eng::World& world = session.world();
        window->attach(world);
        auto& app = world.system<eng::AppServices>();
        app.setTargetFrameRate(o.fps);

        long frame = 0;
        double last = eng::Window::now();
        for (;;) {
            double start = eng::Window::now();
            if (!window->pollEvents()) break;
            if (window->paused()) {
                window->waitEvents(100);
                last = eng::Window::now(); // the time away is not game time
                continue;
            }
            // The session feeds a replay and writes watch lines. A screenshot steps the simulated
            // clock, so it shows what a headless run with the same input reaches.
            if (shot)
                session.frame();
            else
                session.frame(start - last);
            last = start;
            ++frame;
            if (!session.failure().empty()) {
                status = fail(session.failure());
                break;
            }
            window->drawOverlay();
            for (auto& [at, file] : shots) {
                if (at != frame || status != 0) continue;
                eng::RgbImage img;
                img.pixels = window->readPixels(img.width, img.height);
                if (err = eng::writePng(file, img); !err.empty())
                    status = fail("--screenshot: " + err);
                else if (err = writeFrameNotes(frameNotesFile(file), world, img.width, img.height);
                         !err.empty())
                    status = fail("--screenshot: " + err);
                else
                    eng::trace("frame {} written to \"{}\"", frame, file);
            }
            if (shot && (frame >= lastShot || status != 0)) break;
            window->swap();
            if (app.quitRequested()) break;
            if (!shot && o.frames && frame >= *o.frames) break;
            if (o.seconds && world.time().time >= *o.seconds - 1e-9) break;
            if (!shot) eng::Window::pace(start, app.targetFrameRate());
        }
        eng::trace("windowed run of \"{}\" ended after {} frames, {:.3f} s of game time", o.scene,
                   world.time().frameCount, world.time().time);
        window->detach();
        session.close();
        // A recording's last write, or the last save, may fail only now.
        if (status == 0 && !session.failure().empty()) status = fail(session.failure());
        if (!session.unsaved().empty()) {
            const int unsaved =
                fail("the run ended with progress unsaved: " + session.unsaved(), kUnsavedStatus);
            if (status == 0) status = unsaved;
        }
    }
    return status;
}

} // namespace app

// What the executable looks up when it loads this code as a module.
extern "C" const app::WindowEntry* fistline_window_entry() { return &app::kWindowEntry; }
