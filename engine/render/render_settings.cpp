/*
 * Holds the sky, ambient light and fog of the active scene and registers the scene properties that
 * set them. Each getter and setter first calls follow(), which compares the SceneManager's
 * activation count with the last one seen and restores the defaults when it differs. A property is
 * parsed into a function first and reaches the settings when that function runs on a world.
 */
#include "engine/render/render_settings.h"

#include "engine/content/codec.h"
#include "engine/content/scene_manager.h"
#include "engine/render/material.h"

#include <nlohmann/json.hpp>

namespace eng {

RenderSettings::RenderSettings(World& w) : System(w) {
    // Starting from the current count means scenes activated before this system existed cause no
    // reset.
    if (auto* sm = w.findSystem<SceneManager>()) sceneActivations_ = sm->activations();
}

void RenderSettings::follow() {
    auto* sm = world().findSystem<SceneManager>();
    // Without a SceneManager nothing is ever reset.
    if (!sm || sm->activations() == sceneActivations_) return;
    sceneActivations_ = sm->activations();
    sky_.reset();
    ambient_ = kDefaultAmbient;
    fog_ = Fog{};
}

void RenderSettings::frameStart() { follow(); }

std::shared_ptr<Material> RenderSettings::sky() {
    follow();
    return sky_;
}
void RenderSettings::setSky(std::shared_ptr<Material> m) {
    // Must come before the assignment: a reset still pending would otherwise wipe the new sky at
    // the next read. The other setters follow the same order.
    follow();
    sky_ = std::move(m);
}
Color RenderSettings::ambientLight() {
    follow();
    return ambient_;
}
void RenderSettings::setAmbientLight(Color c) {
    follow();
    ambient_ = c;
}
RenderSettings::Fog RenderSettings::fog() {
    follow();
    return fog_;
}
void RenderSettings::setFog(Fog f) {
    follow();
    fog_ = f;
}

namespace {

SceneProperty<> skyProperty("sky", [](const json& j, LoadContext& c) -> std::function<void(World&)> {
    std::shared_ptr<Material> sky;
    Codec<std::shared_ptr<Material>>::read(j, sky, c);
    if (!c.ok()) return nullptr;
    // The function shares ownership of the material, so the sky outlives the parsing.
    return [sky](World& w) { RenderSettings::of(w).setSky(sky); };
});

SceneProperty<> ambientProperty("ambientLight",
                                [](const json& j, LoadContext& c) -> std::function<void(World&)> {
                                    Color col;
                                    Codec<Color>::read(j, col, c);
                                    if (!c.ok()) return nullptr;
                                    return [col](World& w) { RenderSettings::of(w).setAmbientLight(col); };
                                });

SceneProperty<> fogProperty("fog", [](const json& j, LoadContext& c) -> std::function<void(World&)> {
    RenderSettings::Fog fog;
    if (!j.is_object()) {
        c.error(fmt::format("expected an object, found {}", jsonTypeName(j)));
        return nullptr;
    }
    // Naming fog turns it on unless "enabled" says otherwise, and absent fields keep their
    // defaults: {"end": 50} gives enabled fog from 20 to 50.
    fog.enabled = true;
    for (auto& [k, v] : j.items()) {
        auto s = c.at(k);
        if (k == "color")
            Codec<Color>::read(v, fog.color, c);
        else if (k == "start")
            Codec<float>::read(v, fog.start, c);
        else if (k == "end")
            Codec<float>::read(v, fog.end, c);
        else if (k == "enabled")
            Codec<bool>::read(v, fog.enabled, c);
        else
            c.error(fmt::format("unknown field \"{}\"", k));
    }
    if (!c.ok()) return nullptr;
    return [fog](World& w) { RenderSettings::of(w).setFog(fog); };
});

} // namespace

} // namespace eng
