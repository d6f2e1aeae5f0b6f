#pragma once
// The scene's look beyond its objects: the sky material, the ambient light and fog. A scene file
// sets them under "properties" ("sky": {"asset": "Skies/Default"}, "ambientLight": "#606070",
// "fog": {"color": ..., "start": 20, "end": 80}); every scene starts from the defaults, and the
// game may change them at run time (a level swapping in its own sky).
#include "engine/math/types.h"
#include "engine/scene/world.h"

#include <memory>

namespace eng {

class Material;

class RenderSettings : public System {
public:
    explicit RenderSettings(World& w);
    static RenderSettings& of(World& w) { return w.system<RenderSettings>(); }
    int priority() const override { return -90; } // right after scene loads

    std::shared_ptr<Material> sky();
    void setSky(std::shared_ptr<Material> m);
    Color ambientLight();
    void setAmbientLight(Color c);

    struct Fog {
        bool enabled = false;
        Color color = Color::rgba(0.5f, 0.5f, 0.5f);
        float start = 20;
        float end = 80;
    };
    Fog fog();
    void setFog(Fog f);

    void frameStart() override;

private:
    // Back to the defaults when another scene has become active since we last looked.
    void follow();

    uint64_t sceneActivations_ = 0;
    std::shared_ptr<Material> sky_;
    static constexpr Color kDefaultAmbient{0.35f, 0.35f, 0.40f, 1};
    Color ambient_ = kDefaultAmbient;
    Fog fog_;
};

} // namespace eng
