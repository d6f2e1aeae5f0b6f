#pragma once
// Items lying in the level. A weapon pickup tells the fighter when it stands at it, and gives its
// weapon when the fighter takes it; a health pickup heals the fighter as soon as it comes close.
// HandWeapon marks an in-hand weapon model with the pickup it becomes when dropped.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/player/weapon.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {
class Template;
}

namespace Fistline {

// To the fighter: a pickup is in range, or no longer; from the fighter: it takes the item.
inline constexpr eng::Message<eng::SceneObject*> ItemInRangeMessage{"ItemInRange"};
inline constexpr eng::Message<eng::SceneObject*> ItemOutOfRangeMessage{"ItemOutOfRange"};
inline constexpr eng::Message<eng::SceneObject*> OnPickupMessage{"OnPickup"};

// What both pickups share: the fighters they look for. When none of those is left (a continue
// replaced the fighter), the "Player" tag is looked up again.
class PickupBase : public eng::Component {
public:
    void start() override { findPlayers(); }

protected:
    void findPlayers();
    // The fighters to look at this frame.
    const std::vector<eng::Ref<eng::SceneObject>>& players();
    std::vector<eng::Ref<eng::SceneObject>> Players;
};

class WeaponPickup : public PickupBase {
public:
    Weapon weapon;
    std::string SFX;
    std::shared_ptr<eng::Template> pickupEffect;
    float pickUpRange = 1;

    void lateUpdate() override;
    void OnPickup(eng::SceneObject* player);
    void GiveWeaponToPlayer(eng::SceneObject* player);
    eng::SceneObject* announcedTo() const { return playerinRange.get(); }

    static void reflect(eng::Reflect<WeaponPickup>& r);

private:
    eng::Ref<eng::SceneObject> playerinRange;
    bool taken_ = false;
};

class HealthPickup : public PickupBase {
public:
    int32_t RestoreHP = 1;
    std::string pickupSFX;
    std::shared_ptr<eng::Template> pickupEffect;
    float pickUpRange = 1;

    void lateUpdate() override;
    void AddHealthToPlayer(eng::SceneObject* player);

    static void reflect(eng::Reflect<HealthPickup>& r);

private:
    bool taken_ = false;
};

class HandWeapon : public eng::Component {
public:
    std::shared_ptr<eng::Template> pickupPrefab;
    static void reflect(eng::Reflect<HandWeapon>& r);
};

} // namespace Fistline
