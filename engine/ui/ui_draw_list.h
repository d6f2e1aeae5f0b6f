#pragma once
// What the UI shows in one frame, bottom first: built by the UI system from the UI state in the
// drawing phase, drawn by a backend as it stands, kept by the null one for tests and screenshot
// notes. Which element looks pressed or dimmed is decided here, never in a backend.
#include "engine/math/types.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_rect.h"

#include <string>
#include <vector>

namespace eng {

class SceneObject;
enum class TextAlignment;
enum class TextFont;

// How a button's state shows. Dimmed: the button cannot be used. Locked: a graphic inside a
// button that cannot be used (its label, say), drawn as authored. Pressed: a pointer holds the
// button down and is still over it.
enum class UiTint { Normal, Pressed, Dimmed, Locked };
const char* tintName(UiTint t);
// The colour a tint multiplies a graphic's own colour by.
Color tintColor(UiTint t);

struct UiDraw {
    enum class Kind { Rect, Image, Text };
    Kind kind = Kind::Rect;
    Rect rect;   // screen pixels, origin at the bottom left
    Color color; // final: own colour, sprite colour and tint multiplied
    UiTint tint = UiTint::Normal;
    std::string texture; // Image: the sprite's texture resource path; empty for a plain colour
    // Image in nine parts: the corners' size on screen in pixels and the texture's fraction
    // they show; 0 stretches the whole texture over the rectangle.
    float slicePx = 0;
    float sliceUv = 0;
    std::string text; // Text
    float fontPx = 0; // Text: font size in screen pixels
    TextAlignment alignment{};
    TextFont font{};
    std::string name;        // the element's object; empty for overlays
    Ref<SceneObject> source; // the same, while it lives
};

struct UiDrawList {
    std::vector<UiDraw> items;
    void clear() { items.clear(); }
    // The first item drawn for the named object, or nullptr.
    const UiDraw* find(std::string_view name, UiDraw::Kind kind) const;
};

} // namespace eng
