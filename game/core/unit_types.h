#pragma once
// The shared vocabulary of every fighting unit: states, facings and attack kinds.
#include "engine/content/codec_fwd.h"

#include <cstdint>
#include <utility>

namespace Fistline {

// Values are fixed: lists of allowed states are authored and compared by number.
enum class UNITSTATE : int32_t {
    IDLE = 0,
    WALK = 1,
    JUMPING = 2,
    LAND = 3,
    JUMPKICK = 4,
    PUNCH = 5,
    KICK = 6,
    ATTACK = 7,
    DEFEND = 8,
    HIT = 9,
    DEATH = 10,
    THROW = 11,
    PICKUPITEM = 12,
    KNOCKDOWN = 13,
    KNOCKDOWNGROUNDED = 14,
    GROUNDPUNCH = 15,
    GROUNDKICK = 16,
    GROUNDHIT = 17,
    STANDUP = 18,
    USEWEAPON = 19,
};

// Doubles as the sign along world x of everything in front of a unit: facing Right means its
// front points toward -x.
enum class DIRECTION : int32_t {
    Right = -1,
    Left = 1,
    Up = 2,
    Down = -2,
};

enum class AttackType : int32_t {
    Default = 0,
    SoftPunch = 10,
    MediumPunch = 20,
    KnockDown = 30,
    SoftKick = 40,
    HardKick = 50,
    SpecialMove = 60,
    DeathBlow = 70,
};

// -1 for Right, +1 for Left: multiply an x distance in front of the unit by this.
inline int facingNumber(DIRECTION d) { return static_cast<int>(d); }

// Positive horizontal input means Right (-1); zero input gives 0, which is no facing.
inline int directionSignFromInput(float horizontal) {
    float n = -horizontal;
    return n > 0 ? 1 : (n < 0 ? -1 : 0);
}

// Name of a state as content writes it; "" for a number outside the table.
const char* unitStateName(UNITSTATE s);

} // namespace Fistline

namespace eng {

template <> struct EnumNames<Fistline::UNITSTATE> {
    using S = Fistline::UNITSTATE;
    static constexpr std::pair<S, const char*> values[] = {
        {S::IDLE, "IDLE"},
        {S::WALK, "WALK"},
        {S::JUMPING, "JUMPING"},
        {S::LAND, "LAND"},
        {S::JUMPKICK, "JUMPKICK"},
        {S::PUNCH, "PUNCH"},
        {S::KICK, "KICK"},
        {S::ATTACK, "ATTACK"},
        {S::DEFEND, "DEFEND"},
        {S::HIT, "HIT"},
        {S::DEATH, "DEATH"},
        {S::THROW, "THROW"},
        {S::PICKUPITEM, "PICKUPITEM"},
        {S::KNOCKDOWN, "KNOCKDOWN"},
        {S::KNOCKDOWNGROUNDED, "KNOCKDOWNGROUNDED"},
        {S::GROUNDPUNCH, "GROUNDPUNCH"},
        {S::GROUNDKICK, "GROUNDKICK"},
        {S::GROUNDHIT, "GROUNDHIT"},
        {S::STANDUP, "STANDUP"},
        {S::USEWEAPON, "USEWEAPON"},
    };
};

template <> struct EnumNames<Fistline::DIRECTION> {
    using D = Fistline::DIRECTION;
    static constexpr std::pair<D, const char*> values[] = {
        {D::Right, "Right"},
        {D::Left, "Left"},
        {D::Up, "Up"},
        {D::Down, "Down"},
    };
};

template <> struct EnumNames<Fistline::AttackType> {
    using A = Fistline::AttackType;
    static constexpr std::pair<A, const char*> values[] = {
        {A::Default, "Default"},         {A::SoftPunch, "SoftPunch"}, {A::MediumPunch, "MediumPunch"},
        {A::KnockDown, "KnockDown"},     {A::SoftKick, "SoftKick"},   {A::HardKick, "HardKick"},
        {A::SpecialMove, "SpecialMove"}, {A::DeathBlow, "DeathBlow"},
    };
};

} // namespace eng

namespace Fistline {

// Messages to a unit root's components: health reached zero; an action is over.
inline constexpr eng::Message<> DeathMessage{"Death"};
inline constexpr eng::Message<> ReadyMessage{"Ready"};

} // namespace Fistline
