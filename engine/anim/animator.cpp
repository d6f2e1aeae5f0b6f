/*
 * Plays a controller's state machine on a scene object: clips move bones, fire events and can move
 * the object itself. AnimationSystem calls advance on its started animators; advance binds the
 * controller if it changed, moves the fading and current states, finishes a fade, picks a
 * transition, then writes the pose and root motion. Events and state behaviours run outside code
 * in the middle of this, which may switch state, swap the controller or destroy the animator. So
 * play, setController and bind raise epoch_, callbacks are followed by an alive check, and a false
 * result means the caller must stop at once without touching members.
 */
#include "engine/anim/animator.h"

#include "engine/content/call_check.h"
#include "engine/content/reflect.h"
#include "engine/scene/trace.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace eng {

namespace {
// Event and exit-time windows are shifted by this much so that a time landing on a frame boundary
// (give or take rounding) belongs to exactly one frame.
constexpr double kEdge = 1e-5;
// A frame crossing more loops than this (a tiny clip at a huge step) raises the last ones only.
constexpr double kMaxCyclesPerStep = 64;

} // namespace

// Copies the settings only. Parameter values, playing state and behaviours are built when the copy
// binds, and it joins the system in its own onEnable.
Animator::Animator(const Animator& o)
    : Component(o), controller(o.controller), applyRootMotion(o.applyRootMotion), speed(o.speed) {}

Animator::~Animator() {
    // The system holds raw pointers, so an animator destroyed while still registered has to take
    // itself out.
    if (system_) system_->remove(this);
}

void Animator::reflect(Reflect<Animator>& r) {
    r.field("controller", &Animator::controller)
        .field("applyRootMotion", &Animator::applyRootMotion)
        .field("speed", &Animator::speed);
}

void Animator::onEnable() {
    if (World* w = world()) {
        system_ = &w->system<AnimationSystem>();
        system_->add(this);
    }
}

void Animator::onDisable() {
    if (system_) system_->remove(this);
    system_ = nullptr;
}

// ---- binding ----

bool Animator::bind() {
    // Binding is lazy: however controller was set, the next call here sees that it differs from
    // bound_. The result is false when there is no controller.
    if (bound_ == controller) return bound_ != nullptr;
    // A hook still running may belong to the behaviours replaced here.
    if (hooks_ > 0)
        retired_.insert(retired_.end(), std::make_move_iterator(behaviours_.begin()),
                        std::make_move_iterator(behaviours_.end()));
    // Everything below indexes the old controller's states, parameters or bones, so it is all
    // dropped together.
    behaviours_.clear();
    values_.clear();
    bound_ = controller;
    current_ = {};
    fading_ = {};
    fadeElapsed_ = fadeDuration_ = 0;
    entered_ = false;
    bonesBound_ = false;
    // Stops any step or hook of the old controller that is still on the call stack: its next alive
    // check fails.
    ++epoch_;
    if (!bound_) return false;
    values_.resize(bound_->params.size());
    for (size_t i = 0; i < bound_->params.size(); ++i) {
        const AnimParam& p = bound_->params[i];
        values_[i] = {p.defaultFloat, p.defaultInt, p.defaultBool};
    }
    behaviours_.resize(bound_->states.size());
    for (size_t s = 0; s < bound_->states.size(); ++s)
        for (auto& proto : bound_->states[s].behaviours) {
            // The controller is shared, so its behaviours serve as prototypes and each animator
            // runs its own clones. One whose type has no clone function is left out.
            const TypeInfo* t = proto->typeInfo();
            if (!t || !t->clone) continue;
            auto copy = t->clone(*proto);
            behaviours_[s].emplace_back(static_cast<StateBehaviour*>(copy.release()));
        }
    // The entry state is only selected here; its enter hooks run in the first advance that moves,
    // unless play comes first.
    current_.state = bound_->entry;
    return true;
}

void Animator::bindBones() {
    // Set even when bones turn out to be missing, so the search and its warnings do not repeat
    // every frame; rebind searches again.
    bonesBound_ = true;
    size_t n = bound_ ? bound_->bones.size() : 0;
    bones_.assign(n, Ref<SceneObject>());
    rest_.assign(n, Pose{});
    poseA_.assign(n, Pose{});
    poseB_.assign(n, Pose{});
    if (!objectPtr()) return;
    for (size_t i = 0; i < n; ++i) {
        SceneObject* b = object().find(bound_->bones[i]);
        if (!b) {
            traceWarning("Animator on {}: no bone \"{}\" below it", object().name, bound_->bones[i]);
            continue;
        }
        bones_[i] = Ref<SceneObject>(b);
        // The rest pose is whatever the bone has at this moment, and channels a clip does not
        // drive return to it. A rebind during playback therefore takes the current animated pose
        // as rest.
        rest_[i] = {b->transform().localPosition(), b->transform().localRotation(),
                    b->transform().localScale()};
    }
}

void Animator::rebind() {
    if (bound_ && bound_ == controller) bindBones();
}

void Animator::setController(std::shared_ptr<AnimController> c) {
    // Both must match: a controller that was assigned but not yet bound still goes on to bind.
    if (c == controller && c == bound_) return;
    if (bound_ && entered_ && objectPtr()) {
        int leaving = current_.state, cut = fading_.state;
        unsigned epoch = ++epoch_;
        // Cleared before the exit hooks, so a hook that calls play finds nothing left to leave and
        // the exits are not told twice.
        current_ = fading_ = {};
        entered_ = false;
        // If a hook switches state or controller itself, that newer call wins and c is discarded.
        if (cut >= 0 && !tellExit(cut, epoch)) return;
        if (leaving >= 0 && !tellExit(leaving, epoch)) return;
    }
    controller = std::move(c);
    bind();
}

// ---- parameters ----

const AnimController* Animator::viewed() const { return controller.get(); }

int Animator::viewedState() const {
    // Until the new controller is bound, queries answer with its entry state rather than the state
    // index of the old one.
    if (!controller) return -1;
    return bound_ == controller ? current_.state : controller->entry;
}

void Animator::reportOnce(std::string_view name, const std::string& text) const {
    const AnimController* c = viewed();
    if (!c) {
        if (reportedNoController_) return;
        reportedNoController_ = true;
    } else {
        // The list belongs to the controller, so all animators sharing it warn once per name
        // between them, whatever the problem with that name was. Without a controller the limit is
        // one warning per animator.
        if (c->reportedNames.count(name)) return;
        c->reportedNames.emplace(name);
    }
    traceWarning("{}", text);
}

int Animator::paramIndex(std::string_view name, AnimParamType want) const {
    const AnimController* c = viewed();
    auto who = [this] { return objectPtr() ? object().name : std::string(); };
    if (!c) {
        reportOnce(name, fmt::format("Animator on {} has no controller", who()));
        return -1;
    }
    int i = c->findParam(name);
    if (i < 0) {
        reportOnce(name, fmt::format("Animator on {}: no parameter \"{}\"", who(), name));
        return -1;
    }
    AnimParamType have = c->params[i].type;
    // A wrong type is treated like a missing parameter: setFloat on a Bool warns once and changes
    // nothing.
    if (have != want) {
        reportOnce(name, fmt::format("Animator on {}: parameter \"{}\" is a {}, not a {}", who(), name,
                                     paramTypeName(have), paramTypeName(want)));
        return -1;
    }
    return i;
}

Animator::Value Animator::read(std::string_view name, AnimParamType want) const {
    int i = paramIndex(name, want);
    if (i < 0) return {};
    if (bound_ != controller) {
        // Not bound yet: the default.
        const AnimParam& p = controller->params[i];
        return {p.defaultFloat, p.defaultInt, p.defaultBool};
    }
    return values_[i];
}

Animator::Value* Animator::write(std::string_view name, AnimParamType want) {
    // Must come before the lookup, so that values_ has a slot for the index found. The pointer
    // returned is good only until the next bind resizes values_.
    if (controller) bind();
    int i = paramIndex(name, want);
    return i < 0 ? nullptr : &values_[i];
}

void Animator::setTrigger(std::string_view name) {
    // Stays set across frames until a transition that tests it starts, resetTrigger clears it or
    // another controller is bound.
    if (Value* v = write(name, AnimParamType::Trigger)) v->b = true;
}
void Animator::resetTrigger(std::string_view name) {
    if (Value* v = write(name, AnimParamType::Trigger)) v->b = false;
}
void Animator::setBool(std::string_view name, bool value) {
    if (Value* v = write(name, AnimParamType::Bool)) v->b = value;
}
void Animator::setFloat(std::string_view name, float value) {
    if (Value* v = write(name, AnimParamType::Float)) v->f = value;
}
void Animator::setInteger(std::string_view name, int value) {
    if (Value* v = write(name, AnimParamType::Int)) v->i = value;
}
bool Animator::getBool(std::string_view name) const { return read(name, AnimParamType::Bool).b; }
float Animator::getFloat(std::string_view name) const { return read(name, AnimParamType::Float).f; }
int Animator::getInteger(std::string_view name) const { return read(name, AnimParamType::Int).i; }
bool Animator::isTriggerSet(std::string_view name) const { return read(name, AnimParamType::Trigger).b; }
bool Animator::hasParameter(std::string_view name) const {
    // Asks without a warning, and ignores the parameter's type.
    return controller && controller->findParam(name) >= 0;
}

// ---- state queries ----

const std::string& Animator::currentStateName() const {
    static const std::string none;
    int s = viewedState();
    return s >= 0 ? controller->states[s].name : none;
}

bool Animator::isInState(std::string_view state) const {
    int s = viewedState();
    return s >= 0 && controller->states[s].name == state;
}

float Animator::normalizedTime() const {
    int s = viewedState();
    if (s < 0 || bound_ != controller) return 0;
    // Not wrapped for loops: 5 s played of a state 2 s long gives 2.5.
    return static_cast<float>(current_.time / controller->states[s].length());
}

bool Animator::isInTransition() const { return bound_ && bound_ == controller && fading_.state >= 0; }

// ---- playing ----

bool Animator::alive(const Ref<Animator>& self, unsigned epoch) {
    // Asked after outside code has run. The reference is empty once the animator is gone, and a
    // changed epoch means another state or controller took over. The active check is skipped when
    // there is no world.
    Animator* a = self.get();
    return a && !a->destroyed() && a->epoch_ == epoch && a->enabled() && a->objectPtr() &&
           (!a->world() || a->objectPtr()->activeInHierarchy());
}

bool Animator::hook(int state, bool enter, unsigned epoch) {
    if (state < 0 || !objectPtr()) return true;
    Ref<Animator> self(this);
    for (size_t i = 0; i < behaviours_[state].size(); ++i) {
        StateBehaviour* b = behaviours_[state][i].get();
        if (!b->enabled()) continue;
        // While this count is above zero, bind parks replaced behaviours in retired_ instead of
        // destroying one whose method is still running. The outermost hook to finish frees them.
        ++hooks_;
        if (enter)
            b->onStateEnter(*this, object());
        else
            b->onStateExit(*this, object());
        // The behaviour may have destroyed this animator, so even hooks_ is out of reach until
        // this check passes.
        if (!self.get()) return false;
        if (--hooks_ == 0) retired_.clear();
        if (!alive(self, epoch)) return false;
    }
    return true;
}

bool Animator::tellEnter(int state, unsigned epoch) { return hook(state, true, epoch); }
bool Animator::tellExit(int state, unsigned epoch) { return hook(state, false, epoch); }

void Animator::play(std::string_view state) {
    if (!bind()) {
        reportOnce(state, fmt::format("Animator on {} has no controller", objectPtr() ? object().name : ""));
        return;
    }
    int to = bound_->findState(state);
    if (to < 0) {
        reportOnce(state,
                   fmt::format("Animator on {}: no state \"{}\"", objectPtr() ? object().name : "", state));
        return;
    }
    int cut = fading_.state;
    // A state whose enter hooks never ran, such as an entry state before the first advance, gets
    // no exit. Playing the current state again restarts it, with both exit and enter.
    int leaving = entered_ ? current_.state : -1;
    unsigned epoch = ++epoch_;
    fading_ = {};
    current_ = {to, 0, true};
    entered_ = true;
    // Exits run oldest first, then the enter. The new state is already in place, so hooks that
    // query the animator see it.
    if (cut >= 0 && !tellExit(cut, epoch)) return;
    if (leaving >= 0 && !tellExit(leaving, epoch)) return;
    tellEnter(to, epoch);
}

void Animator::checkLoaded(LoadContext& c) const {
    if (!controller || !objectPtr()) return;
    auto s = c.at("controller");
    std::set<const AnimClip*> seen;
    for (auto& st : controller->states) {
        const AnimClip* clip = st.clip.get();
        // A clip used by several states is checked once, and its events are reported under the
        // first of them.
        if (!clip || !seen.insert(clip).second) continue;
        for (auto& e : clip->events)
            if (CallProblem p = callProblem(object(), "", e.method, e.arg))
                c.error(fmt::format("clip \"{}\" /events/{} (\"{}\" at {} s): {}",
                                    clip->path.empty() ? controller->path + " state " + st.name : clip->path,
                                    e.index, e.method, e.time, p.reason));
    }
}

bool Animator::raise(const ClipEvent& e, unsigned epoch) {
    Ref<Animator> self(this);
    // Collected as references first, because a handler may add or destroy components during the
    // calls. The list can be a shared member since inStep_ keeps advance from nesting.
    receivers_.clear();
    for (auto& c : object().components())
        if (!c->destroyed()) receivers_.emplace_back(c.get());
    bool answered = false;
    for (size_t i = 0; i < receivers_.size(); ++i) {
        Component* c = receivers_[i].get();
        if (!c || c->destroyed()) continue;
        // Every live receiver is called, not just the first that answers; |= does not
        // short-circuit.
        answered |= c->call(e.method, e.arg);
        if (!alive(self, epoch)) return false;
    }
    if (!answered && !silentEvents_.count(e.method)) {
        // Remembered per animator, so an unanswered event is traced once for each method name.
        silentEvents_.emplace(e.method);
        trace("Animator on {}: nothing answers the animation event \"{}\"", object().name, e.method);
    }
    return true;
}

bool Animator::advanceState(Playing& p, float dt, Vec3& rootDelta, unsigned epoch) {
    const AnimState& st = bound_->states[p.state];
    const AnimClip* clip = st.clip.get();
    double prev = p.time;
    // State time keeps growing across loops. That lets the code below count which cycles a frame
    // crossed.
    double now = prev + static_cast<double>(dt) * st.speed;
    bool fresh = p.fresh;
    // Stored before any event fires, so handlers read the new time. A handler may also replace the
    // state behind p, so from here on only local copies are used.
    p.time = now;
    p.fresh = false;
    if (!clip) return true;
    if (clip->hasRootMotion()) rootDelta += clip->rootDisplacement(now) - clip->rootDisplacement(prev);
    if (clip->events.empty() || (now == prev && !fresh)) return true;

    const double len = clip->length;
    // Events fire for times in (lo, hi]; a fresh state includes its very start.
    if (!clip->loop) {
        // -1 lets an event at time 0 fire in a fresh state. Otherwise an event at 0.5 fires in a
        // frame ending at 0.499995, as hi is 0.500005, and the next frame's lo of 0.500005 keeps
        // it from firing again.
        double lo = fresh ? -1.0 : std::min(prev, len) + kEdge;
        // Once the clip has run out, lo and hi are both len + kEdge, so its last events do not
        // repeat.
        double hi = std::min(now, len) + kEdge;
        for (const ClipEvent& e : clip->events)
            if (e.time > lo && e.time <= hi)
                if (!raise(e, epoch)) return false;
        return true;
    }
    double lo = fresh ? -1.0 : prev + kEdge;
    double hi = now + kEdge;
    // For a 2 s clip going from 3.5 to 4.5, the cycles are 1 and 2. An event at 0.25 gives 2.25,
    // which is before lo, and 4.25, which fires.
    double first = std::floor(std::max(lo, 0.0) / len);
    double last = std::floor(hi / len);
    if (last - first > kMaxCyclesPerStep) {
        // The key goes into the same list as the reported names, so this is traced once per
        // controller, not once per state.
        reportOnce("#cycles",
                   fmt::format("Animator on {}: state \"{}\" loops more than {} times in one frame",
                               object().name, st.name, kMaxCyclesPerStep));
        first = last - kMaxCyclesPerStep;
    }
    for (double cycle = first; cycle <= last; cycle += 1) {
        for (const ClipEvent& e : clip->events) {
            double at = cycle * len + e.time;
            if (at > lo && at <= hi)
                if (!raise(e, epoch)) return false;
        }
    }
    return true;
}

bool Animator::conditionsHold(const AnimTransition& t) const {
    // All conditions must hold, and an empty list holds. Triggers are only tested here, so one
    // stays set when another condition fails.
    for (const AnimCondition& c : t.conditions) {
        const Value& v = values_[c.param];
        switch (bound_->params[c.param].type) {
        case AnimParamType::Trigger:
            if (!v.b) return false;
            break;
        case AnimParamType::Bool:
            if (v.b != (c.threshold != 0)) return false;
            break;
        case AnimParamType::Float:
            if (c.op == ConditionOp::Greater ? !(v.f > c.threshold) : !(v.f < c.threshold)) return false;
            break;
        case AnimParamType::Int: {
            float x = static_cast<float>(v.i);
            // Order is compared as float, equality as int with the threshold cut to a whole
            // number: 2.7 matches 2.
            bool ok = c.op == ConditionOp::Greater  ? x > c.threshold
                      : c.op == ConditionOp::Less   ? x < c.threshold
                      : c.op == ConditionOp::Equals ? v.i == static_cast<int>(c.threshold)
                                                    : v.i != static_cast<int>(c.threshold);
            if (!ok) return false;
            break;
        }
        }
    }
    return true;
}

const AnimTransition* Animator::pickTransition() const {
    // Any-state transitions go before the state's own, and in both lists the first that holds
    // wins. Exit times are not considered here.
    for (const AnimTransition& t : bound_->anyState) {
        // Without this a condition that stays true would restart its target state every frame.
        if (t.to == current_.state && !t.toSelf) continue;
        if (conditionsHold(t)) return &t;
    }
    const AnimState& st = bound_->states[current_.state];
    double played = current_.time / st.length();
    for (const AnimTransition& t : st.transitions) {
        // Measured in unwrapped lengths: an exit time of 0.9 on a 2 s state opens at 1.8 s and
        // stays open in later loops.
        if (t.hasExitTime && played + kEdge < t.exitTime) continue;
        if (conditionsHold(t)) return &t;
    }
    return nullptr;
}

bool Animator::startTransition(const AnimTransition& t, unsigned epoch) {
    // Consumed before the hooks run, so a trigger that a hook sets again survives for the next
    // transition.
    for (const AnimCondition& c : t.conditions)
        if (bound_->params[c.param].type == AnimParamType::Trigger) values_[c.param].b = false;
    int cut = fading_.state;
    int leaving = -1;
    if (t.fade > 0) {
        // Only two states blend at a time. A fade already under way is cut, and its old state
        // exits now; the state left here exits when the new fade ends or is cut in turn.
        fading_ = current_;
        fadeElapsed_ = 0;
        fadeDuration_ = t.fade;
    } else {
        fading_ = {};
        leaving = current_.state;
    }
    current_ = {t.to, 0, true};
    if (cut >= 0 && !tellExit(cut, epoch)) return false;
    if (leaving >= 0 && !tellExit(leaving, epoch)) return false;
    return tellEnter(t.to, epoch);
}

void Animator::samplePose(const Playing& p, std::vector<Pose>& out) const {
    std::copy(rest_.begin(), rest_.end(), out.begin());
    const AnimState& st = bound_->states[p.state];
    const AnimClip* clip = st.clip.get();
    if (!clip) return;
    double len = clip->length;
    // In a looping 2 s clip, 5 s played samples at 1 s; a clip that does not loop holds its last
    // pose.
    float t =
        static_cast<float>(clip->loop ? p.time - std::floor(p.time / len) * len : std::min(p.time, len));
    for (size_t k = 0; k < clip->tracks.size(); ++k) {
        const BoneTrack& tr = clip->tracks[k];
        // Tracks are numbered by clip and poses by the controller's bone list; trackBones maps one
        // to the other.
        Pose& pose = out[st.trackBones[k]];
        if (!tr.position.empty()) pose.position = tr.position.sample(t, tr.interpolation);
        if (!tr.rotation.empty()) pose.rotation = tr.rotation.sample(t, tr.interpolation);
        if (!tr.scale.empty()) pose.scale = tr.scale.sample(t, tr.interpolation);
    }
}

void Animator::applyPose(float weight) {
    if (bones_.empty()) return;
    samplePose(current_, poseA_);
    if (fading_.state >= 0) {
        samplePose(fading_, poseB_);
        for (size_t i = 0; i < poseA_.size(); ++i) {
            // Weight 0 is entirely the fading state and 1 entirely the current one.
            poseA_[i].position = glm::mix(poseB_[i].position, poseA_[i].position, weight);
            poseA_[i].rotation = glm::slerp(poseB_[i].rotation, poseA_[i].rotation, weight);
            poseA_[i].scale = glm::mix(poseB_[i].scale, poseA_[i].scale, weight);
        }
    }
    for (size_t i = 0; i < bones_.size(); ++i) {
        SceneObject* b = bones_[i].get();
        // Empty for a bone that was not found at binding or has since been destroyed.
        if (!b) continue;
        b->transform().setLocalPosition(poseA_[i].position);
        b->transform().setLocalRotation(poseA_[i].rotation);
        b->transform().setLocalScale(poseA_[i].scale);
    }
}

void Animator::advance(float dt) {
    // A callback that calls advance again would move the state in the middle of its own step.
    if (inStep_ || !objectPtr()) return;
    if (!bind()) return;
    float d = dt * std::max(0.f, speed);
    // A negative speed was raised to 0 above, so playback never runs backwards; written this way
    // the test also stops a NaN step.
    if (!(d > 0)) return; // paused: nothing moves, nothing fires
    if (!bonesBound_) bindBones();

    inStep_ = true;
    // Clears the flag on each early return below, through a reference because a callback may have
    // destroyed the animator.
    struct Finish {
        Ref<Animator> self;
        ~Finish() {
            if (Animator* a = self.get()) a->inStep_ = false;
        }
    } finish{Ref<Animator>(this)};

    unsigned epoch = epoch_;
    if (!entered_) {
        entered_ = true;
        if (!tellEnter(current_.state, epoch)) return;
    }

    Vec3 rootNew(0), rootOld(0);
    // The fading state goes first, so its events come before those of the state replacing it.
    if (fading_.state >= 0 && !advanceState(fading_, d, rootOld, epoch)) return;
    if (!advanceState(current_, d, rootNew, epoch)) return;

    float weight = 1;
    Vec3 root = rootNew;
    if (fading_.state >= 0) {
        fadeElapsed_ += d;
        // With a fade of 0.25 s, 0.1 s elapsed gives a weight of 0.4.
        weight = std::min(1.f, fadeElapsed_ / fadeDuration_);
        root = glm::mix(rootOld, rootNew, weight);
        // The margin keeps rounding in the summed steps from adding one more frame to the fade.
        // fading_ is cleared before the exit hook, so the hook no longer sees a transition.
        if (fadeElapsed_ + kEdge >= fadeDuration_) {
            int done = fading_.state;
            fading_ = {};
            if (!tellExit(done, epoch)) return;
        }
    }

    if (const AnimTransition* t = pickTransition()) {
        if (!startTransition(*t, epoch)) return;
        // A new fade starts from the old state's full pose. Without a fade the new state is shown
        // at its start in this same frame.
        if (fading_.state >= 0) weight = 0;
    }

    applyPose(weight);
    if (applyRootMotion && (root.x != 0 || root.y != 0 || root.z != 0)) {
        Transform& tr = object().transform();
        // The displacement is in the object's own axes, so it is turned by the object's rotation.
        // It was measured before the transition, so movement of the state just left still counts.
        tr.setLocalPosition(tr.localPosition() + tr.localRotation() * root);
    }
}

// ---- system ----

void AnimationSystem::add(Animator* a) {
    if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}

void AnimationSystem::remove(Animator* a) {
    for (auto& p : animators_)
        if (p == a) {
            // Leaves a hole instead of erasing, because an animator may be disabled or destroyed
            // during animate and the positions there must not shift.
            p = nullptr;
            holes_ = true;
        }
}

size_t AnimationSystem::count() const {
    return static_cast<size_t>(
        std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

void AnimationSystem::animate(float dt) {
    // Animators enabled during the pass wait for their start, as components do.
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        if (a && a->started() && !a->destroyed()) a->advance(dt);
    }
    if (holes_) {
        // Runs after the loop, when no index is in use; holes made between passes stay until the
        // next one ends.
        std::erase(animators_, nullptr);
        holes_ = false;
    }
}

static Registration<Animator> animatorReg("Animator");

} // namespace eng
