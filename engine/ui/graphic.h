#pragma once
// What a UI element shows: images and text labels. Nothing is drawn here; the drawing backend
// reads these in the UI system's draw order. A disabled graphic is not drawn and takes no
// pointers.
#include "engine/content/codec_fwd.h"
#include "engine/math/types.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>

namespace eng {

// A picture for images: a texture by resource path, tinted by a colour (a plain colour when
// the texture is empty). Content: {"kind": "sprite", "texture": "UI/Portraits/Hero",
// "color": "#ffffff"}.
//
// A sprite with a "border" (a fraction of the texture at each edge, below 0.5) is drawn in nine
// parts: its corners keep their shape at "borderSize" canvas units, its edges and middle stretch.
// Rounded panels and buttons take any size that way.
struct Sprite {
    std::string texture;
    Color color;
    float border = 0;
    float borderSize = 0;
    static void reflect(Reflect<Sprite>& r);
};

class Graphic : public Component {
public:
    Color color;
    // Takes pointer events, and blocks elements below it from them.
    bool raycastTarget = true;

    void awake() override;
    void setAlpha(float a) { color.a = a; }
    static void reflect(Reflect<Graphic>& r);
};

class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    // Shown instead of sprite while set.
    std::shared_ptr<Sprite> overrideSprite;

    const Sprite* shownSprite() const { return overrideSprite ? overrideSprite.get() : sprite.get(); }
    static void reflect(Reflect<Image>& r);
};

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
template <> struct EnumNames<TextAlignment> {
    static constexpr std::pair<TextAlignment, const char*> values[] = {
        {TextAlignment::TopLeft, "topLeft"},         {TextAlignment::Top, "top"},
        {TextAlignment::TopRight, "topRight"},       {TextAlignment::Left, "left"},
        {TextAlignment::Center, "center"},           {TextAlignment::Right, "right"},
        {TextAlignment::BottomLeft, "bottomLeft"},   {TextAlignment::Bottom, "bottom"},
        {TextAlignment::BottomRight, "bottomRight"},
    };
};

// Which face a text is set in: the text face for reading, the display face for titles.
enum class TextFont { Text, Display };
template <> struct EnumNames<TextFont> {
    static constexpr std::pair<TextFont, const char*> values[] = {{TextFont::Text, "text"},
                                                                  {TextFont::Display, "display"}};
};

class Text : public Graphic {
public:
    std::string text;
    TextFont font = TextFont::Text;
    int fontSize = 14; // canvas units
    TextAlignment alignment = TextAlignment::TopLeft;
    bool shadow = false; // a dark edge around the letters, for text over the game's scenery

    static void reflect(Reflect<Text>& r);
};

} // namespace eng
