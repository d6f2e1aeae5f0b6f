// Each shipped ranged enemy: its ranged attack's animation raises the event that launches what it
// throws or shoots, carrying the enemy's ranged record toward the fighter.
#include "enemy_fixture.h"

#include "engine/scene/template.h"
#include "game/enemies/explosives.h"
#include "game/enemies/projectile.h"

namespace enemytest {
namespace {

// Runs the shipped enemy and projectile templates from the game's content instead of hand-built
// objects. One test triggers each enemy's ranged animation and inspects what appears among the
// world's roots; the other sets projectiles flying with nothing to hit and waits for them to go.
class RangedTemplates : public EnemyTest {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
};

TEST_F(RangedTemplates, EachKindLaunchesItsOwnThingFromItsAnimation) {
    struct Case {
        const char* enemy;
        EnemyAttackType kind;
        const char* launched;
        // How many separate objects with that name must appear within the 60 steps watched below;
        // the machine gunner's one animation yields three.
        int count;
    } cases[] = {
        {"KnifeThrower", EnemyAttackType::Knife, "EnemyKnife", 1},
        {"Gunman", EnemyAttackType::Pistol, "Bullet", 1},
        {"Grenadier", EnemyAttackType::Grenade, "Grenade", 1},
        {"Firebomber", EnemyAttackType::Molotov, "Molotov", 1},
        {"MachineGunner", EnemyAttackType::MachineGun, "Bullet", 3},
        {"LaserGunner", EnemyAttackType::LaserGun, "Laser", 1},
        {"Spearman", EnemyAttackType::Spear, "Spear", 1},
        {"ShurikenNinja", EnemyAttackType::Shuriken, "Shuriken", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enemy);
        fresh();
        floor();
        auto tmpl = eng::Resources::of(w()).load<eng::Template>(std::string("Enemies/") + c.enemy);
        ASSERT_TRUE(tmpl && tmpl->root);
        eng::SceneObject* root = w().instantiate(*tmpl, {0, 0, 0}, eng::Quat(1, 0, 0, 0));
        auto* ai = root->getComponent<EnemyAI>();
        ASSERT_NE(ai, nullptr);
        EXPECT_EQ(ai->enemyAttackType, c.kind);
        // Turned off before the first step so that the enemy does not act by itself. There is no
        // fighter in the scene, so the direction and the trigger are set by hand after that step.
        ai->enableAI = false;
        step();
        ai->currentDirection = DIRECTION::Left;
        ai->animator->SetAnimatorTrigger(ai->rangeAttack.animTrigger);
        std::vector<eng::SceneObject*> made;
        for (int i = 0; i < 60; ++i) {
            step();
            // Looks after each step and compares pointers, so a shot in flight counts once while
            // three bullets of the same name count as three.
            for (auto* r : w().roots())
                if (r->name == c.launched && std::find(made.begin(), made.end(), r) == made.end())
                    made.push_back(r);
        }
        ASSERT_EQ(made.size(), static_cast<size_t>(c.count));
        eng::SceneObject* m = made[0];
        if (auto* p = m->getComponent<Projectile>()) {
            // Compares addresses: the launched thing must refer to this enemy's own record, not to
            // an equal one.
            EXPECT_EQ(p->damage.get(), &ai->rangeAttack);
            EXPECT_EQ(p->direction, DIRECTION::Left);
            EXPECT_EQ(p->targetTag(), "Player");
        } else if (auto* g = m->getComponent<Grenade>()) {
            EXPECT_EQ(g->damage.get(), &ai->rangeAttack);
        } else {
            auto* mo = m->getComponent<Molotov>();
            ASSERT_NE(mo, nullptr);
            EXPECT_EQ(mo->damage.get(), &ai->rangeAttack);
        }
    }
}

// A shot that hits nothing does not fly for ever: each projectile is gone within a few seconds.
TEST_F(RangedTemplates, AMissedProjectileIsGoneAfterAWhile) {
    for (const char* name : {"EnemyKnife", "Bullet", "Laser", "Spear", "Shuriken", "PlayerKnife"}) {
        SCOPED_TRACE(name);
        fresh();
        auto tmpl = eng::Resources::of(w()).load<eng::Template>(std::string("Projectiles/") + name);
        ASSERT_TRUE(tmpl && tmpl->root);
        eng::Ref<eng::SceneObject> shot = w().instantiate(*tmpl, {0, 1, 0}, eng::Quat(1, 0, 0, 0));
        ASSERT_TRUE(shot && shot->getComponent<Projectile>());
        step(100);
        ASSERT_TRUE(shot) << "still flying after 2 s";
        // More than 10 units in 2 s, to either side, shows that it really flies and is not just
        // waiting to expire.
        EXPECT_GT(std::abs(shot->transform().position().x), 10.f);
        // Adds 3 s, for 250 steps or 5 s in all.
        step(150);
        EXPECT_FALSE(shot) << "gone by 5 s";
    }
}

} // namespace
} // namespace enemytest
