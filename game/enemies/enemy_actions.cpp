#include "game/enemies/enemy_actions.h"

#include "engine/content/reflect.h"
#include "game/core/unit_animator.h"

namespace Fistline {

void EnemyActions::Ready() {
    enemyState = UNITSTATE::IDLE;
    if (UnitAnimator* a = animator.get()) {
        a->SetAnimatorTrigger("Idle");
        a->SetAnimatorFloat("MovementSpeed", 0);
    }
}

void EnemyActions::reflect(eng::Reflect<EnemyActions>& r) {
    r.field("animator", &EnemyActions::animator)
        .field("rangeAttack", &EnemyActions::rangeAttack)
        .field("enemyName", &EnemyActions::enemyName)
        .field("enemyState", &EnemyActions::enemyState)
        .field("currentDirection", &EnemyActions::currentDirection)
        .method(ReadyMessage, &EnemyActions::Ready)
        .method("CheckForHit", &EnemyActions::CheckForHit);
}

static eng::Registration<EnemyActions> reg("EnemyActions");

} // namespace Fistline
