#pragma once
// The autoplay bot's mind: an ordered table of rules over one frame's situation. Each rule says
// when it applies and what it wants; the first that applies and wants something has the frame.
// A rule may still decline in its want (an item given up, a roll of the dice); the next one is
// asked then. What the rules share of a frame (the enemy picked, blows and shots on their way,
// the fires) is worked out once, in `Frame::assess`, before any rule is asked.
#include "app/autoplay_situation.h"

#include "engine/scene/handle.h"
#include "engine/scene/random.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace app::bot {

enum Button { kPunch, kKick, kJump, kDefend, kButtons };

// What the bot wants done this frame; Autoplay turns it into touches in one place.
struct Intent {
    enum class Stick { Keep, LetGo, Push };
    Stick stick = Stick::Keep;
    eng::Vec2 walk{0, 0}; // when pushed: the way to walk, along the street's x and z
    bool defend = false;  // hold the defence; else it is let go
    std::optional<Button> tap;

    static Intent keep() { return {}; }
    static Intent letGo() {
        Intent i;
        i.stick = Stick::LetGo;
        return i;
    }
    static Intent push(eng::Vec2 walk) {
        Intent i;
        i.stick = Stick::Push;
        i.walk = walk;
        return i;
    }
    Intent& andTap(Button b) {
        tap = b;
        return *this;
    }
};

// What the bot remembers from frame to frame.
struct Memory {
    eng::Ref<eng::Object> target; // the enemy it fights
    long nextPress = 0;           // no blow sooner
    int jumpPlan = 0;             // 0 none; 1 a jump kick on its way; 2 kicked
    long jumpStarted = 0;         // frame of the take-off
    long nextJumpOut = 0;         // caught between two: the next jump out no sooner
    // Walking against something: where it stood, since when, and the way round it.
    eng::Vec3 stuckAt{0, 0, 0};
    long stuckSince = -1;
    float sidestep = 0; // the way round in depth (or width), -1 or 1
    long sidestepUntil = -1;
    int stuckTimes = 0; // since the last blow
    bool backOff = false;
    long holdSince = -1;   // letting several enemies come, since
    bool fleeing = false;  // out of a fire or a blast, last frame
    long noFleeUntil = -1; // the way out was blocked
    // An item or crate it walks to, since when, and those it gave up on (out of reach).
    eng::Ref<eng::Object> errand;
    long errandSince = 0;
    std::vector<eng::Ref<eng::Object>> givenUp;

    bool gaveUp(Id o) const;
    // Takes on `o` as the thing to get to; false once that has taken too long (it is given up).
    bool pursue(Id o, long frame);
};

// The bot's dice: its own seeded generator, so a seed plays the same every time, on every target
// (the standard library's distributions map numbers differently from one library to the next).
struct Dice {
    eng::Random& rng;
    // value() reaches 1: p = 1 is then not quite certain, so 1 and above always pass.
    bool chance(double p) { return p >= 1 || rng.value() < p; }
    // [lo, hi], both ends reachable.
    long between(long lo, long hi) { return rng.range(static_cast<int>(lo), static_cast<int>(hi) + 1); }
};

// A line a shot comes down (or will: a shooter winding up), in depth.
struct Line {
    float z = 0, t = 0, lane = 0; // its depth, the seconds until it reaches the fighter, its half width
    const Foe* from = nullptr;    // a shooter still winding up
};

// A frame as the rules see it: the situation, the memory, and what follows from them.
struct Frame {
    Frame(const Situation& situation, Memory& memory, Dice& d) : s(situation), m(memory), dice(d) {}
    Frame(const Frame&) = delete; // `danger` points into `lines`
    Frame& operator=(const Frame&) = delete;
    const Situation& s;
    Memory& m;
    Dice& dice;

    bool free = false;     // standing, walking or defending: free to do anything
    bool striking = false; // in a punch or kick: the chain goes on
    bool airborne = false;
    bool hurt = false;    // below half its hit points
    bool lacking = false; // short of enough hit points for a health pack not to be wasted
    const Foe* target = nullptr;
    float targetScore = 0; // how far it is, as targets are weighed
    // The nearest enemy winding up a blow that reaches the fighter, and how many do.
    const Foe* threat = nullptr;
    bool threatInFront = false;
    int threats = 0;
    std::vector<Line> lines;      // shots on their way (read only while free)
    const Line* danger = nullptr; // the soonest whose lane the fighter stands in
    const Item* item = nullptr;   // worth walking to

    // Works the rest out (and remembers what it must: the target, being stuck).
    void assess();
    // How far a spot is outside every fire and blast (below 0 inside one).
    float hazardRoom(float x, float z) const;
    // Whether a depth keeps clear of the street's walls.
    bool inStreet(float z) const;
};

struct Rule {
    std::string_view name;
    bool (*when)(const Frame&);
    std::optional<Intent> (*want)(Frame&);
};

// In the order they are asked.
std::span<const Rule> rules();
const Rule* rule(std::string_view name);
// The first rule that applies and wants something: its intent, its name in `chosen`.
Intent decide(Frame& f, std::string_view* chosen = nullptr);

} // namespace app::bot
