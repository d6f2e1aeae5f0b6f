#pragma once
// A screen-space canvas: the root of a UI hierarchy drawn over the scene.
//
// Its rectangle is the whole screen. Children are laid out in canvas units; scaling "screenSize"
// makes the canvas referenceSize units big along the matched side whatever the screen, so a
// layout authored for one screen fits any other. match blends which side: 0 the width, 1 the
// height, in between a geometric blend of the two factors.
//
// Drawing and pointer order: canvases with a higher sortOrder are on top; with equal order the
// one created later is. A disabled canvas is neither drawn nor hit. A canvas inside another
// canvas is not a root: it is a plain group of its parent canvas (its scaling and order are not
// used).
#include "engine/content/codec_fwd.h"
#include "engine/math/types.h"
#include "engine/scene/component.h"

namespace eng {

enum class CanvasScaling { Constant, ScreenSize };
template <> struct EnumNames<CanvasScaling> {
    static constexpr std::pair<CanvasScaling, const char*> values[] = {
        {CanvasScaling::Constant, "constant"},
        {CanvasScaling::ScreenSize, "screenSize"},
    };
};

class Canvas : public Component {
public:
    CanvasScaling scaling = CanvasScaling::ScreenSize;
    Vec2 referenceSize{800, 600};
    float match = 0; // 0 width .. 1 height
    float scale = 1; // screen pixels per unit with "constant" scaling
    int sortOrder = 0;

    void awake() override;

    // Screen pixels per canvas unit, for the current screen size.
    float scaleFactor() const;
    // The canvas's size in canvas units (the whole screen).
    Vec2 size() const;
    // No other canvas above it.
    bool isRoot() const;

    static void reflect(Reflect<Canvas>& r);
    std::vector<ContentProblem> contentProblems() const override;
};

} // namespace eng
