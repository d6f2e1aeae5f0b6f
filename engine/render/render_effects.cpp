/*
 * Keeps each effect as a start time and a strength, and works out its look from the current time
 * instead of stepping particles along. impact(), dust(), flash() and shake() record an event;
 * build() drops what has run out and turns impacts and dust into sprites, while flashOf() and
 * shakeOffset() answer for the renderers and the view. The times passed to all of them must come
 * from one clock.
 */
#include "engine/render/render_effects.h"

#include "engine/scene/scene_object.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

constexpr double kImpactLife = 0.3, kDustLife = 0.7;

// Maps a seed and a slot k to 0..1, both ends included. The same pair gives the same value, which
// keeps a spark on one path from frame to frame without storing it.
float unitHash(uint32_t seed, uint32_t k) {
    uint32_t h = seed * 0x9e3779b1u ^ (k + 1) * 0x85ebca77u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffff) / 16777215.f;
}

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float flashLife(float strength) { return 0.1f + 0.08f * strength; }
float shakeLife(float strength) { return 0.22f + 0.25f * strength; }

} // namespace

void RenderEffects::impact(Vec3 contact, float strength, double now) {
    impacts_.push_back({contact, std::clamp(strength, 0.f, 1.f), now, seeds_++});
}

void RenderEffects::flash(const SceneObject& root, float strength, double now) {
    // Held as a Ref because the object may go away while its flash runs; flashOf() and build()
    // both test for that.
    flashes_.push_back(
        {Ref<SceneObject>(const_cast<SceneObject*>(&root)), std::clamp(strength, 0.f, 1.f), now});
}

void RenderEffects::dust(Vec3 ground, float strength, double now) {
    dusts_.push_back({ground, std::clamp(strength, 0.f, 1.f), now, seeds_++});
}

void RenderEffects::shake(float strength, double now) {
    // What is left of a running shake, plus the new one.
    float left = 0;
    // The rest fades linearly. A 0.5 shake lasts 0.345 s; a 0.4 shake arriving halfway gives 0.25
    // + 0.4 = 0.65, which restarts the clock with 0.3825 s to run.
    if (now < shakeUntil_ && shakeUntil_ > shakeStart_)
        left = shakeStrength_ * static_cast<float>((shakeUntil_ - now) / (shakeUntil_ - shakeStart_));
    shakeStrength_ = std::min(left + std::max(strength, 0.f), 1.f);
    shakeStart_ = now;
    shakeUntil_ = now + shakeLife(shakeStrength_);
}

Vec3 RenderEffects::shakeOffset(double now) const {
    if (now >= shakeUntil_ || shakeUntil_ <= shakeStart_) return Vec3(0);
    float t = static_cast<float>((now - shakeStart_) / (shakeUntil_ - shakeStart_));
    // The sine weights below sum to 1, so neither axis exceeds a: at full strength 0.16 units at
    // the start and 0.04 halfway through.
    float a = 0.16f * shakeStrength_ * (1 - t) * (1 - t);
    auto s = static_cast<float>(now);
    return {a * (std::sin(s * 71.f) * 0.7f + std::sin(s * 113.f) * 0.3f),
            a * (std::sin(s * 89.f + 1.3f) * 0.7f + std::sin(s * 131.f) * 0.3f), 0};
}

float RenderEffects::flashOf(const SceneObject& o, double now) const {
    float best = 0;
    for (const Flash& f : flashes_) {
        const SceneObject* root = f.root.get();
        if (!root) continue;
        float life = flashLife(f.strength);
        float t = static_cast<float>(now - f.start) / life;
        if (t < 0 || t >= 1) continue;
        for (const SceneObject* up = &o; up; up = up->parent())
            if (up == root) {
                // Overlapping flashes give the brightest, not the sum, so the result stays within
                // 1.
                best = std::max(best, (0.55f + 0.45f * f.strength) * (1 - t));
                break;
            }
    }
    return best;
}

void RenderEffects::build(double now, std::vector<EffectSprite>& out) {
    out.clear();
    // Dropping effects that start after now, as well as the expired ones, keeps t within 0..1
    // below; sqrt(t) and the fades depend on it.
    std::erase_if(impacts_, [&](const Impact& i) { return now - i.start > kImpactLife || now < i.start; });
    std::erase_if(dusts_, [&](const Impact& i) { return now - i.start > kDustLife || now < i.start; });
    std::erase_if(flashes_, [&](const Flash& f) { return !f.root || now - f.start > flashLife(f.strength); });
    // idle() tests for this zero, so without it a finished shake would keep the effects busy.
    if (now >= shakeUntil_) shakeUntil_ = 0;

    const Color white{1, 1, 0.95f, 1}, gold{1, 0.78f, 0.25f, 1}, ember{1, 0.35f, 0.1f, 0};
    for (const Impact& i : impacts_) {
        float t = static_cast<float>((now - i.start) / kImpactLife);
        float s = i.strength;
        // A burst that swells fast and fades, over a wider, fainter halo.
        float swell = std::min(1.f, t * 12.f);
        float fade = (1 - t) * (1 - t);
        Color core = mix(white, gold, t);
        core.a = fade;
        out.push_back(
            {EffectSprite::Kind::Glow, i.at, {1, 0, 0}, (0.3f + 0.55f * s) * (0.6f + 0.4f * swell), core});
        Color halo = gold;
        halo.a = 0.45f * fade;
        out.push_back(
            {EffectSprite::Kind::Glow, i.at, {1, 0, 0}, (0.7f + 1.1f * s) * (0.5f + 0.5f * swell), halo});
        // 6 sparks at strength 0, 18 at strength 1. Each uses three hash slots of its own (3k, 3k
        // + 1, 3k + 2) for angle, lift and speed.
        int sparks = 6 + static_cast<int>(12 * s);
        float age = static_cast<float>(now - i.start);
        for (int k = 0; k < sparks; ++k) {
            float ang = unitHash(i.seed, static_cast<uint32_t>(k) * 3) * 6.2831853f;
            float up = unitHash(i.seed, static_cast<uint32_t>(k) * 3 + 1) * 1.2f - 0.4f;
            float speed =
                (2.5f + 4.f * unitHash(i.seed, static_cast<uint32_t>(k) * 3 + 2)) * (0.7f + 0.6f * s);
            Vec3 v(std::cos(ang) * speed, (std::sin(ang) * 0.6f + up) * speed,
                   std::sin(ang * 1.7f) * 0.4f * speed);
            // Taken off before the position is computed, so the drop is 9 * age * age: 0.36 units
            // at 0.2 s. The streak below uses the same bent velocity.
            v.y -= 9.f * age;
            Vec3 p = i.at + v * age;
            Color c = mix(white, ember, t);
            c.a = 1 - t;
            out.push_back({EffectSprite::Kind::Spark, p, v * (0.05f + 0.03f * s), 0.04f + 0.03f * s, c});
        }
    }
    for (const Impact& d : dusts_) {
        float t = static_cast<float>((now - d.start) / kDustLife);
        int puffs = 8 + static_cast<int>(8 * d.strength);
        for (int k = 0; k < puffs; ++k) {
            // Each puff gets a random place inside its own slice of the circle, so the ring has no
            // large gaps: of 8 puffs, k = 2 lands between 90 and 135 degrees.
            float ang =
                (static_cast<float>(k) + unitHash(d.seed, static_cast<uint32_t>(k))) / puffs * 6.2831853f;
            // Slots from 50 up stay clear of the angle's slots, since there are at most 16 puffs.
            float reach = (0.25f + (0.6f + 0.5f * d.strength) * std::sqrt(t)) *
                          (0.8f + 0.4f * unitHash(d.seed, k + 50u));
            Vec3 p = d.at + Vec3(std::cos(ang) * reach, 0.08f + 0.25f * t, std::sin(ang) * reach * 0.6f);
            Color c{0.62f, 0.56f, 0.48f, 0.55f * (1 - t) * std::min(1.f, t * 8.f)};
            out.push_back({EffectSprite::Kind::Puff, p, {1, 0, 0}, 0.25f + 0.45f * t + 0.2f * d.strength, c});
        }
    }
}

} // namespace eng
