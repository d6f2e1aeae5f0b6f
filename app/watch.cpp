/*
 * Turns one frame of the world into JSON text, one line per active object carrying the watched
 * tag. Watch::lines builds a shared opening with frame and time, objectLine extends a copy of it
 * for each object, and Watch::write sends the results to the output stream. Fields are joined by
 * hand, so their order is fixed; the helpers probe components and report whether a value exists.
 */
#include "app/watch.h"

#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "game/core/health_system.h"
#include "game/core/unit_animator.h"
#include "game/core/unit_state.h"
#include "game/enemies/enemy_actions.h"
#include "game/player/player_movement.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace app {
namespace {

// Four decimals, rounded first so a tiny negative prints as 0.0000 rather than -0.0000. JSON has
// no inf or nan: those print as null, so every line stays valid JSON.
std::string num(double x) {
    if (!std::isfinite(x)) return "null";
    // Adding 0.0 turns negative zero into plain zero: -0.00003 scales to -0.3, rounds to -0.0 and
    // ends as 0.0.
    double r = std::round(x * 1e4) / 1e4 + 0.0;
    // Scaling can overflow for a huge finite x, so that case prints x unrounded.
    return std::isfinite(r) ? fmt::format("{:.4f}", r) : fmt::format("{:.4f}", x);
}
std::string vec3(eng::Vec3 v) { return "[" + num(v.x) + "," + num(v.y) + "," + num(v.z) + "]"; }

// The unit's facing, from whoever keeps it for this kind of unit.
bool facing(const eng::SceneObject& o, int& dir) {
    if (auto* m = o.getComponent<Fistline::PlayerMovement>()) {
        dir = static_cast<int>(m->currentDirection);
        return true;
    }
    if (auto* e = o.getComponent<Fistline::EnemyActions>()) {
        dir = static_cast<int>(e->currentDirection);
        return true;
    }
    if (auto* a = o.getComponentInChildren<Fistline::UnitAnimator>()) {
        dir = static_cast<int>(a->currentDirection);
        return true;
    }
    return false;
}

// UnitState wins when an object has both components; with EnemyActions alone, "state" and
// "enemyState" show the same value.
bool unitState(const eng::SceneObject& o, Fistline::UNITSTATE& s) {
    if (auto* u = o.getComponent<Fistline::UnitState>()) {
        s = u->currentState;
        return true;
    }
    if (auto* e = o.getComponent<Fistline::EnemyActions>()) {
        s = e->enemyState;
        return true;
    }
    return false;
}

} // namespace

namespace {

// Expects out to be an object still missing its closing brace, with a field already in it, since
// each addition starts with a comma.
std::string objectLine(eng::SceneObject& o, std::string out) {
    out += ",\"name\":" + nlohmann::json(o.name).dump();
    out += ",\"pos\":" + vec3(o.transform().position());
    if (auto* rb = o.getComponent<eng::Rigidbody>()) out += ",\"vel\":" + vec3(rb->velocity());
    if (int dir = 0; facing(o, dir)) out += fmt::format(",\"dir\":{}", dir);
    auto stateName = [](Fistline::UNITSTATE s) {
        const char* name = Fistline::unitStateName(s);
        // A state with an empty name is written as its number in quotes, such as "7", so the field
        // stays a string.
        return nlohmann::json(*name ? std::string(name) : std::to_string(static_cast<int>(s))).dump();
    };
    if (Fistline::UNITSTATE s{}; unitState(o, s)) out += ",\"state\":" + stateName(s);
    if (auto* enemy = o.getComponent<Fistline::EnemyActions>()) {
        out += ",\"enemyState\":" + stateName(enemy->enemyState);
        out += ",\"enemyTactic\":" + nlohmann::json(Fistline::enemyTacticName(enemy->enemyTactic)).dump();
        out += ",\"range\":" + nlohmann::json(Fistline::rangeName(enemy->range)).dump();
    }
    if (auto* h = o.getComponent<Fistline::HealthSystem>()) out += fmt::format(",\"hp\":{}", h->CurrentHp);
    return out + "}";
}

} // namespace

std::vector<std::string> Watch::lines(eng::World& world, long frame, const std::string& tag) {
    std::string head = fmt::format("{{\"frame\":{},\"time\":{}", frame, num(world.time().time));
    std::vector<std::string> out;
    for (auto* o : world.findAllWithTag(tag))
        if (o->activeInHierarchy()) out.push_back(objectLine(*o, head));
    // Keeps the result from ever being empty, which Watch::line needs for its front().
    if (out.empty()) out.push_back(head + "}");
    return out;
}

void Watch::write(eng::World& world, long frame) {
    for (std::string& s : lines(world, frame, tag_)) {
        s += '\n';
        std::fwrite(s.data(), 1, s.size(), out_);
    }
}

} // namespace app
