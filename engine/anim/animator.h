#pragma once
// The animator: plays a controller on the model object it sits on. Content:
//   {"type": "Animator", "controller": {"asset": "Anim/Fighter"}, "applyRootMotion": true, "speed": 1}
// Each frame (after update and delayed calls) it advances by scaled time, raises the events its
// clips crossed by calling the named method on every component of its own object, takes the first
// transition whose conditions hold, tells state behaviours when their state is left, and poses the
// bones found by path below its object. With applyRootMotion the clips' root motion moves this
// object's local position; whoever owns the unit moves that on to the unit root.
//
// Rigs: a model is a tree of bone objects below the model object, each drawn by a MeshRenderer
// whose mesh centre sits along the bone. A rig is written once as a template and copied into each
// model: {"name": "Model", "copyOf": "Rigs/Humanoid", "components": [{"type": "Animator", ...}]}.
// Clips address bones by path below the model object ("Hips/Spine/Chest").
#include "engine/anim/controller.h"
#include "engine/scene/handle.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

template <class T> class Reflect;
class AnimationSystem;

class Animator : public Component {
public:
    std::shared_ptr<AnimController> controller;
    bool applyRootMotion = false;
    float speed = 1; // playback rate; negative counts as 0

    Animator() = default;
    // Copies carry the content fields only; the copy binds its own bones and parameters.
    Animator(const Animator& o);
    ~Animator() override;

    // Parameters. Unknown names (or the wrong kind) are traced once per name and ignored.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    void setBool(std::string_view name, bool value);
    void setFloat(std::string_view name, float value);
    void setInteger(std::string_view name, int value);
    bool getBool(std::string_view name) const;
    float getFloat(std::string_view name) const;
    int getInteger(std::string_view name) const;
    bool isTriggerSet(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

    // The state playing (the one being faded into during a cross-fade).
    const std::string& currentStateName() const;
    bool isInState(std::string_view state) const;
    // Plays of the current state's clip so far: 0.5 halfway through the first, 2.25 a quarter into
    // the third loop. Non-looping clips hold their last pose beyond 1.
    float normalizedTime() const;
    bool isInTransition() const;

    // Switches to a state at once, from its start; the state left is told.
    void play(std::string_view state);
    // Another controller: the state playing is told it is left, parameters start from defaults.
    void setController(std::shared_ptr<AnimController> c);
    // Finds the bones again (after the rig below changed).
    void rebind();
    // One step of dt seconds (already scaled); the animation system calls this every frame.
    void advance(float dt);

    void onEnable() override;
    void onDisable() override;
    // Every clip event must name a method some component of this object has.
    void checkLoaded(LoadContext& c) const override;

    static void reflect(Reflect<Animator>& r);

private:
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Playing {
        int state = -1;
        double time = 0;   // seconds of clip time since the state started
        bool fresh = true; // nothing played yet: events at the very start still to come
    };
    struct Pose {
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1};
    };

    bool bind();
    void bindBones();
    const AnimController* viewed() const; // the controller the getters answer for
    int viewedState() const;
    int paramIndex(std::string_view name, AnimParamType want) const; // -1 (traced once) when unusable
    Value read(std::string_view name, AnimParamType want) const;
    Value* write(std::string_view name, AnimParamType want);
    void reportOnce(std::string_view name, const std::string& text) const;
    bool advanceState(Playing& p, float dt, Vec3& rootDelta, unsigned epoch);
    bool raise(const ClipEvent& e, unsigned epoch);
    bool conditionsHold(const AnimTransition& t) const;
    const AnimTransition* pickTransition() const;
    bool startTransition(const AnimTransition& t, unsigned epoch);
    bool hook(int state, bool enter, unsigned epoch);
    bool tellExit(int state, unsigned epoch);
    bool tellEnter(int state, unsigned epoch);
    void samplePose(const Playing& p, std::vector<Pose>& out) const;
    void applyPose(float weight);
    // Static: after a callback, this may be gone.
    static bool alive(const Ref<Animator>& self, unsigned epoch);

    // Run-time state, never copied.
    std::shared_ptr<AnimController> bound_;
    std::vector<Value> values_;
    std::vector<std::vector<std::unique_ptr<StateBehaviour>>> behaviours_;
    std::vector<std::vector<std::unique_ptr<StateBehaviour>>> retired_; // replaced during a step
    Playing current_;
    Playing fading_;
    float fadeElapsed_ = 0;
    float fadeDuration_ = 0;
    bool entered_ = false; // the entry state has been told it started
    bool inStep_ = false;
    int hooks_ = 0;      // behaviour hooks running
    unsigned epoch_ = 0; // bumped by play() and controller changes: stops a step in progress
    bool bonesBound_ = false;
    mutable bool reportedNoController_ = false;
    std::vector<Ref<SceneObject>> bones_;
    std::vector<Pose> rest_, poseA_, poseB_;
    std::vector<Ref<Component>> receivers_;
    std::set<std::string, std::less<>> silentEvents_; // events nobody answered, traced once
    AnimationSystem* system_ = nullptr;
};

// Advances every live animator of its world each frame.
class AnimationSystem : public System {
public:
    explicit AnimationSystem(World& w) : System(w) {}
    void animate(float dt) override;
    void add(Animator* a);
    void remove(Animator* a);
    size_t count() const;

private:
    std::vector<Animator*> animators_;
    bool holes_ = false;
};

} // namespace eng
