#pragma once
// What the autoplay bot sees of one frame, read once before it decides: the fighter, the enemies
// (where they stand, which way they face, their pose), the pickups and the crates that hold one,
// the shots flying at the fighter, the fires and grenades, and the street's depth between its
// walls. Plain data, so the bot's rules can be tried on a situation made up by hand.
#include "game/core/unit_types.h"

#include "engine/math/types.h"

#include <vector>

namespace eng {
class Object;
class SceneObject;
class World;
} // namespace eng

namespace app::bot {

// The same thing from frame to frame (an enemy, an item), to be remembered with a weak reference.
using Id = eng::Object*;

struct Foe {
    Id id = nullptr;
    eng::Vec3 at{0, 0, 0};
    Fistline::UNITSTATE state = Fistline::UNITSTATE::IDLE; // its pose
    int facing = 0;                                        // -1 faces -x
    float reach = 1.75f;      // how far ahead of itself its blow reaches a fighter
    bool ranged = false;      // carries a gun or something to throw
    bool shootsClose = false; // shoots even from next to the fighter: its blows cannot be blocked
    bool down = false;        // lies on the ground: only a ground blow reaches it
    bool flying = false;      // knocked into the air: nothing reaches it
    bool boss = false;        // its fall ends the fight; its helpers only keep coming
};

struct Item {
    Id id = nullptr;
    eng::Vec3 at{0, 0, 0};
    bool health = false; // else a weapon
};

// A crate or barrel that drops something when broken.
struct Crate {
    Id id = nullptr;
    eng::Vec3 at{0, 0, 0};
};

// A shot in flight at the fighter.
struct Shot {
    eng::Vec3 at{0, 0, 0};
    int direction = 1; // flies toward +x (1) or -x (-1)
    float speed = 0;
};

// A grenade about to burst or a fire burning.
struct Fire {
    eng::Vec2 at{0, 0}; // x and z
    float radius = 0;
    bool blast = false; // a grenade
};

// The street's walkable depth: the inner faces of the walls at its back and front.
struct Street {
    float back = -3.15f, front = 2.35f;
};

struct Me {
    eng::Vec3 at{0, 0, 0};
    Fistline::UNITSTATE state = Fistline::UNITSTATE::IDLE;
    int facing = -1;    // where it walks and strikes: -1 faces -x
    int bodyFacing = 1; // the way the body is turned (the defence covers that side)
    float climb = 0;    // speed upward
    int hp = 1, maxHp = 0;
    bool armed = false;
};

struct Situation {
    long frame = 0;
    Me me;
    std::vector<Foe> foes;
    std::vector<Item> items; // health first, then weapons
    std::vector<Crate> crates;
    std::vector<Shot> shots;
    std::vector<Fire> fires;
    Street street;
    bool stickHeld = false; // the bot's own thumb is on the stick
};

// Finds the street's depth walls of the level that is loaded: long static boxes of the
// environment that stand above the ground in front of and behind the fighter. The defaults when
// there are none.
Street readStreet(eng::World& world, eng::Vec3 fighter);

// The frame as the screen shows it; `me` is the fighter.
void readSituation(eng::World& world, eng::SceneObject& me, long frame, Situation& out);

} // namespace app::bot
