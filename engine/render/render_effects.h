#pragma once
// What a landed blow looks like, on top of the scene and never part of it: an impact flash and
// sparks at the contact point, the struck unit flashing white, a shake of the view, dust where a
// unit lands, and a hit pause the window holds. Nothing here moves an object, touches game time
// or draws from the world's random numbers, so headless runs and replays stay the same; it all
// runs on the world's real-time clock.
#include "engine/math/types.h"
#include "engine/scene/handle.h"

#include <vector>

namespace eng {

class SceneObject;

// One camera-facing sprite of an effect, as the backend draws it.
struct EffectSprite {
    enum class Kind { Glow, Spark, Puff };
    Kind kind = Kind::Glow;
    Vec3 position{0};
    Vec3 direction{1, 0, 0}; // sparks: the streak's way, its length included
    float size = 0.1f;
    Color color;
};

class RenderEffects {
public:
    // strength: 0 (a jab) to 1 (a finisher); flash and sparks grow with it.
    void impact(Vec3 contact, float strength, double now);
    // Renderers on this object or below it draw toward white for a moment.
    void flash(const SceneObject& root, float strength, double now);
    // A shake of the view that dies away; strengths add up to a cap.
    void shake(float strength, double now);
    // A ring of dust on the ground at a unit's feet.
    void dust(Vec3 ground, float strength, double now);
    // A hit pause of this many real seconds, for the window to hold (the longest asked for wins).
    void hold(float seconds) { hold_ = std::max(hold_, seconds); }
    // The pause asked for since the last call, then none.
    float takeHold() {
        float h = hold_;
        hold_ = 0;
        return h;
    }

    // The frame's sprites, view offset and flash amounts; old effects are dropped.
    void build(double now, std::vector<EffectSprite>& out);
    // An offset for the camera, in world units (zero when still).
    Vec3 shakeOffset(double now) const;
    // How white a renderer on this object should draw now, 0 to 1.
    float flashOf(const SceneObject& o, double now) const;
    bool idle() const { return impacts_.empty() && flashes_.empty() && dusts_.empty() && shakeUntil_ <= 0; }

private:
    struct Impact {
        Vec3 at;
        float strength;
        double start;
        uint32_t seed;
    };
    struct Flash {
        Ref<SceneObject> root;
        float strength;
        double start;
    };
    std::vector<Impact> impacts_, dusts_;
    std::vector<Flash> flashes_;
    float shakeStrength_ = 0;
    double shakeStart_ = 0, shakeUntil_ = 0;
    float hold_ = 0;
    uint32_t seeds_ = 1;
};

} // namespace eng
