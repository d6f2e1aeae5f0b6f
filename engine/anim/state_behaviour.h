#pragma once
// Behaviours carried by states of an animation controller. The controller holds one prototype per
// state; every animator gets its own copy, so a behaviour may keep per-animator state in fields.
// A behaviour is a registered component type that lives inside the animator, not on a scene
// object: use the owner handed to each hook, never object() or transform().
//
//   class Notifier : public eng::StateBehaviour {
//   public:
//       bool notify = false;
//       void onStateExit(eng::Animator& a, eng::SceneObject& owner) override { ... }
//       static void reflect(eng::Reflect<Notifier>& r) { r.field("notify", &Notifier::notify); }
//   };
//   static eng::Registration<Notifier> reg("Notifier");
//
// In a controller state: "behaviours": [{"type": "Notifier", "notify": true}].
#include "engine/scene/component.h"

namespace eng {

class Animator;

class StateBehaviour : public Component {
public:
    // The animator started playing the state.
    virtual void onStateEnter(Animator& animator, SceneObject& owner) {}
    // The animator has left the state: after the cross-fade out of it, at once without one, or
    // when the state is cut short (another transition, play()).
    virtual void onStateExit(Animator& animator, SceneObject& owner) {}
};

} // namespace eng
