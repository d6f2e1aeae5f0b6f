#pragma once
// The fighter of the movement fixture with its combat component, health and three-step punch and
// kick chains; targets that record the blows they take; enemies the registry lists.
#include "player_fixture.h"

#include "game/core/damage_object.h"
#include "game/core/health_system.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/enemy_manager.h"
#include "game/player/player_combat.h"

#include <string>
#include <vector>

namespace playertest {

using fltest::BlowProbe;

class CombatTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        InputManager::defendKeyDown(w()) = false;
    }
    void TearDown() override { PlayerTest::TearDown(); }

    static DamageObject record(const char* trigger, int damage, float duration = 0.3f) {
        DamageObject d(damage, nullptr);
        d.animTrigger = trigger;
        d.duration = duration;
        d.comboResetTime = 0.5f;
        d.CollSize = 1;
        d.collDistance = 0.8f;
        d.collHeight = 1;
        return d;
    }

    struct Armed : Fighter {
        PlayerCombat* combat = nullptr;
        HealthSystem* health = nullptr;
        PlayerCombat* operator->() const { return combat; }
    };
    // Facing Right (front toward -x), started and standing on the floor when withFloor.
    Armed armed(eng::Vec3 pos = {0, 0, 0}, bool withFloor = true) {
        if (withFloor) floor();
        Armed a;
        static_cast<Fighter&>(a) = fighter(pos);
        a.animator->setController(resources().load<eng::AnimController>("Player/Combat"));
        a.health = a.root->addComponent<HealthSystem>();
        a.combat = a.root->addComponent<PlayerCombat>();
        a.combat->PunchCombo = {record("P1", 2), record("P2", 3), record("P3", 5)};
        a.combat->PunchCombo[2].knockDown = true;
        a.combat->KickCombo = {record("K1", 3), record("K2", 4), record("K3", 6)};
        a.combat->JumpKickData = record("JK", 4);
        a.combat->GroundPunchData = record("GP", 3);
        a.combat->GroundPunchData.isGroundAttack = true;
        a.combat->GroundKickData = record("GK", 4);
        a.combat->GroundKickData.isGroundAttack = true;
        step(3);
        return a;
    }

    // A box on the "Enemy" layer in front of a fighter at the origin facing Right.
    BlowProbe* target(eng::Vec3 pos = {-0.8f, 1, 0}, eng::Vec3 size = {0.6f, 1.8f, 0.6f}) {
        auto* o = box("Target", pos, size, layers().byName("Enemy"));
        return o->addComponent<BlowProbe>();
    }

    // An enemy the registry lists as active; its AI is off.
    EnemyAI* listedEnemy(eng::Vec3 pos) {
        auto* o = w().createObject("Enemy");
        o->tag = "Enemy";
        o->setLayer(layers().byName("Enemy"));
        o->transform().setPosition(pos);
        auto* ai = o->addComponent<EnemyAI>();
        ai->randomizeValues = false;
        EnemyManager::of(w()).enemyList.emplace_back(o);
        EnemyManager::of(w()).getActiveEnemies();
        return ai;
    }

    void press(INPUTACTION a) { InputManager::CombatInputEvent(w(), a); }
    static std::string stateName(const Armed& a) { return unitStateName(a.state->currentState); }
    float now() { return static_cast<float>(w().time().time); }
    // Steps until game time reaches t.
    void until(float t) {
        while (now() < t - 1e-4f)
            step();
    }
};

} // namespace playertest
