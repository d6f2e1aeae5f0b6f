#pragma once
// A unit's hit points. Every change is announced on one event shared by all units of the world;
// reaching zero sends "Death" to the unit root's components.
#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace Fistline {

class HealthSystem : public eng::Component {
public:
    // (percentage 0..1, unit root)
    using OnHealthChange = eng::Event<float, eng::SceneObject*>;

    int MaxHp = 20; // content keeps it above 0; a unit without counts as having 1
    int CurrentHp = 20;
    bool invulnerable = false;
    static OnHealthChange& onHealthChange(eng::World& world);

    void start() override;

    void SubstractHealth(int damage);
    // The hit points SubstractHealth(damage) would leave.
    int hpAfter(int damage) const;
    void AddHealth(int amount);
    bool isDead() const { return CurrentHp == 0; }
    void SendUpdateEvent();

    static void reflect(eng::Reflect<HealthSystem>& r);

private:
    // MaxHp as the counter uses it: at least 1, so nothing divides by zero.
    int maxHp() const { return MaxHp > 0 ? MaxHp : 1; }
};

} // namespace Fistline
