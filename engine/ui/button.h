#pragma once
// A clickable element. Clicks run the calls wired in content:
//
//   {"type": "Button", "onClick": [
//       {"target": {"ref": "UIRoot"}, "method": "LoadCharacterSelection", "argument": 3},
//       {"target": {"ref": "UIRoot/RateUsPopUp"}, "method": "SetActive", "argument": false}]}
//
// Each call runs the named method on every component of the target object that has it (narrowed
// to one type by "component"), whatever their enabled state: a wiring is a direct call, not a
// message. "SetActive" with a true or false argument, when no component has such a method,
// shows or hides the target object itself. A call that reaches nothing is traced.
#include "engine/content/codec_fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/pointer.h"

#include <string>
#include <vector>

namespace eng {

// "argument": a string, a whole number (int), another number (float), true/false (int 1/0),
// or null/absent for none.
template <> struct Codec<MethodArg> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, MethodArg& v, LoadContext& c);
};

struct ButtonCall {
    Ref<SceneObject> target;
    std::string component; // optional type name
    std::string method;
    MethodArg argument;
    static void reflect(Reflect<ButtonCall>& r);
};

class Button : public Component, public PointerHandler {
public:
    bool interactable = true;
    std::vector<ButtonCall> onClick;

    void awake() override;
    void onPointerClick(const PointerEvent& e) override;
    // Runs the wired calls when the button is interactable, enabled and active; tells whether
    // it did.
    bool click();
    void checkLoaded(LoadContext& c) const override;

    static void reflect(Reflect<Button>& r);
};

} // namespace eng
