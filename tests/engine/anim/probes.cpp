#include "anim_probes.h"

namespace animtest {

class AnimProbe : public eng::Component {
public:
    void Ping() { note(world(), "Ping"); }
    void Say(std::string s) { note(world(), "Say:" + s); }
    void Amount(float f) { note(world(), fmt::format("Amount:{}", f)); }
    void Count(int i) { note(world(), fmt::format("Count:{}", i)); }
    void Ready() { note(world(), "Ready"); }
    // Takes the whole model away in the middle of its own animation events.
    void Vanish() {
        note(world(), "Vanish");
        world()->destroyImmediate(&object());
    }
    static void reflect(eng::Reflect<AnimProbe>& r) {
        r.method("Ping", &AnimProbe::Ping)
            .method("Say", &AnimProbe::Say)
            .method("Amount", &AnimProbe::Amount)
            .method("Count", &AnimProbe::Count)
            .method("Ready", &AnimProbe::Ready)
            .method("Vanish", &AnimProbe::Vanish);
    }
};
static eng::Registration<AnimProbe> probeReg("AnimProbe");

// Notes when its state starts and ends, naming the owner; may send "Ready" on leaving.
class AnimExitProbe : public eng::StateBehaviour {
public:
    std::string label;
    bool sendReady = false;
    int exits = 0; // per animator: each has its own copy

    void onStateEnter(eng::Animator&, eng::SceneObject& owner) override {
        note(owner.world(), "enter:" + label + "@" + owner.name);
    }
    void onStateExit(eng::Animator&, eng::SceneObject& owner) override {
        ++exits;
        note(owner.world(), fmt::format("exit:{}@{}#{}", label, owner.name, exits));
        if (sendReady) owner.sendMessage(eng::Message<>{"Ready"});
    }
    static void reflect(eng::Reflect<AnimExitProbe>& r) {
        r.field("label", &AnimExitProbe::label).field("sendReady", &AnimExitProbe::sendReady);
    }
};
static eng::Registration<AnimExitProbe> exitProbeReg("AnimExitProbe");

} // namespace animtest
