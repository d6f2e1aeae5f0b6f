/*
 * Turns a blow or a landing into calls on the renderer's effects, and does nothing in a world
 * without a render system. Blow() derives one strength from damage and weight and scales the
 * effects by it; Landed() uses fixed strengths.
 */
#include "game/core/hit_feel.h"

#include "engine/render/render_system.h"
#include "engine/scene/world.h"

#include <algorithm>

namespace Fistline::HitFeel {

namespace {
// A world that draws nothing has nothing to show.
eng::RenderEffects* effectsOf(eng::World& world) {
    auto* rs = world.findSystem<eng::RenderSystem>();
    return rs ? &rs->effects() : nullptr;
}
} // namespace

float strengthOf(int damage, bool heavy) {
    // Damage 1 or less adds nothing and 7 or more adds the full 0.7; damage 4 gives 0.35, or 0.65
    // when heavy.
    return std::clamp(static_cast<float>(damage - 1) / 6.f, 0.f, 1.f) * 0.7f + (heavy ? 0.3f : 0.f);
}

void Blow(eng::World& world, const eng::SceneObject& target, eng::Vec3 contact, int damage, bool heavy) {
    eng::RenderEffects* fx = effectsOf(world);
    if (!fx) return;
    const double now = world.time().realtimeSinceStartup;
    const float s = strengthOf(damage, heavy);
    fx->impact(contact, s, now);
    fx->flash(target, s, now);
    fx->shake(0.25f + 0.75f * s, now);
    // A heavy blow holds for 0.1 whatever its damage; a light one, whose strength ends at 0.7,
    // stays between 0.035 and about 0.06.
    fx->hold(heavy ? 0.1f : 0.035f + 0.035f * s);
}

void Landed(eng::World& world, eng::Vec3 feet) {
    eng::RenderEffects* fx = effectsOf(world);
    if (!fx) return;
    const double now = world.time().realtimeSinceStartup;
    fx->dust(feet, 0.8f, now);
    fx->shake(0.35f, now);
}

} // namespace Fistline::HitFeel
