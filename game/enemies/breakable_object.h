#pragma once
// Scenery that reacts to blows: a crate, a barrel, a bin. Each blow plays its sound, leaves its
// debris, may drop an item and, when so authored, removes the object.
#include "engine/scene/component.h"
#include "game/core/damage_object.h"

#include <memory>
#include <string>

namespace eng {
class Template;
}

namespace Fistline {

class BreakableObject : public eng::Component, public IDamagable<DamageObject> {
public:
    std::string hitSFX;
    std::shared_ptr<eng::Template> destroyedGO;
    bool orientToImpactDir = false;
    std::shared_ptr<eng::Template> spawnItem;
    float spawnChance = 100; // percent
    bool destroyOnHit = false;

    void start() override;
    void Hit(DamageObject& DO) override;

    static void reflect(eng::Reflect<BreakableObject>& r);
};

} // namespace Fistline
