/*
 * Relates screen pixels to canvas units. size() divides the screen by scaleFactor(), and both are
 * computed afresh on each call, so a new screen size or changed field needs no refresh step.
 */
#include "engine/ui/canvas.h"

#include "engine/content/reflect.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace eng {

void Canvas::awake() {
    if (World* w = world()) w->system<UISystem>();
}

float Canvas::scaleFactor() const {
    Vec2 screen(Screen::kDefaultWidth, Screen::kDefaultHeight);
    if (World* w = world()) screen = w->system<Screen>().size();
    if (scaling == CanvasScaling::Constant) return scale > 0 ? scale : 1.f;
    // Written as negated comparisons so that NaN is rejected too, before the divisions below.
    if (!(referenceSize.x > 0) || !(referenceSize.y > 0)) return 1.f;
    float m = std::clamp(match, 0.f, 1.f);
    // Blend in log space: halfway between a factor of 2 and of 0.5 is 1, not 1.25.
    float lw = std::log2(screen.x / referenceSize.x);
    float lh = std::log2(screen.y / referenceSize.y);
    // A 1600x600 screen with an 800x600 reference gives lw = 1 and lh = 0; match 0.5 yields 2^0.5,
    // about 1.41.
    return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::size() const {
    Vec2 screen(Screen::kDefaultWidth, Screen::kDefaultHeight);
    if (World* w = world()) screen = w->system<Screen>().size();
    return screen / scaleFactor();
}

bool Canvas::isRoot() const {
    for (SceneObject* o = object().parent(); o; o = o->parent())
        if (o->getComponent<Canvas>()) return false;
    return true;
}

std::vector<Component::ContentProblem> Canvas::contentProblems() const {
    // Checked under either scaling, though only "constant" uses the value; there scaleFactor()
    // falls back to 1.
    if (scale > 0) return {};
    return {{"scale", "a canvas scale must be above 0"}};
}

void Canvas::reflect(Reflect<Canvas>& r) {
    r.field("scaling", &Canvas::scaling)
        .field("referenceSize", &Canvas::referenceSize)
        .field("match", &Canvas::match)
        .field("scale", &Canvas::scale)
        .field("sortOrder", &Canvas::sortOrder);
}

static Registration<Canvas> regCanvas("Canvas");

} // namespace eng
