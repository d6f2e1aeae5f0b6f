#pragma once
// The bridge between a unit's animation and its game code. It sits on the model object (the
// child of the unit root that carries the animator): clip events land here and go on to the
// unit root's combat component, and the movement and combat code set every animation parameter
// through it. It also shows effects, pushes the unit back and makes a dead unit blink out.
#include "engine/anim/state_behaviour.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"
#include "game/core/launchers.h"
#include "game/core/unit_types.h"

#include <memory>
#include <string>

namespace eng {
class Animator;
class Template;
} // namespace eng

namespace Fistline {

class CombatUnit;

class UnitAnimator : public eng::Component {
public:
    DIRECTION currentDirection = DIRECTION::Right;
    std::shared_ptr<eng::Template> DustEffectLand;
    std::shared_ptr<eng::Template> DustEffectJump;
    std::shared_ptr<eng::Template> HitEffect;
    std::shared_ptr<eng::Template> DefendEffect;
    eng::Ref<eng::Animator> animator;
    bool isplayer = false;

    void awake() override;
    // The sounds the animator's clips play through this bridge are sounds of the audio player.
    void checkLoaded(eng::LoadContext& c) const override;

    void SetAnimatorTrigger(const std::string& triggerName);
    void SetAnimatorBool(const std::string& name, bool state);
    void SetAnimatorFloat(const std::string& name, float value);
    // A value outside DIRECTION is traced and not stored.
    void SetDirection(DIRECTION dir);

    void ShowHitEffect();
    void ShowDefendEffect();
    void ShowDustEffectLand();
    void ShowDustEffectJump();

    // Knock-back along the facing the unit has now, for 1/8 s of physics time.
    void AddForce(float force);
    // Blinks the model out and destroys the unit root. Not started here: the caller picks the
    // component that runs it.
    eng::Routine FadeOut(float delayBeforeStart);

    // Animation events.
    void Ready();
    void Check4Hit();
    void ResetHitCount();
    void PlaySFX(const std::string& sfxName);
    void CamShake(float intensity);
    void SpawnProjectile(const std::string& name);
    void SpawnProjectileEnemy(const std::string& name);
    void ThrowGrenade(const std::string& name);
    void ThrowMolotov(const std::string& name);
    void ThrowGrenadePlayer(const std::string& name);
    void ThrowMolotovPlayer(const std::string& name);

    // The model object's parent; the model itself when it has none.
    eng::SceneObject& unitRoot() const;
    // The unit root's combat of this bridge's side, or null.
    CombatUnit* combatUnit() const;

    static void reflect(eng::Reflect<UnitAnimator>& r);

private:
    void showEffect(const std::shared_ptr<eng::Template>& effect, float height);
    void throwExplosive(const std::string& name, bool byPlayer, Launchers::Explosive what);
    eng::Routine push(float force);
};

// Carried by animation states: tells the model object that its state has finished.
class StateMachineFunctions : public eng::StateBehaviour {
public:
    bool NotifyAnimatorOnFinish = false;

    void onStateExit(eng::Animator& animator, eng::SceneObject& owner) override;

    static void reflect(eng::Reflect<StateMachineFunctions>& r);
};

} // namespace Fistline
