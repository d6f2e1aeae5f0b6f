/*
 * Loads sprites from content and describes the graphic components' fields. The sprite loader fills
 * a Sprite through its reflected fields, then range-checks the two border values. Image and Text
 * add their own fields to those of Graphic, and share its awake, which brings the UI system into
 * the world.
 */
#include "engine/ui/graphic.h"

#include "engine/content/reflect.h"
#include "engine/ui/ui_system.h"

namespace eng {

void Sprite::reflect(Reflect<Sprite>& r) {
    r.field("texture", &Sprite::texture)
        .field("color", &Sprite::color)
        .field("border", &Sprite::border)
        .field("borderSize", &Sprite::borderSize);
}

static AssetKind<Sprite> spriteKind("sprite", [](const json& doc, LoadContext& c) -> std::shared_ptr<Sprite> {
    auto s = std::make_shared<Sprite>();
    readFields(recordFields<Sprite>(), s.get(), doc, c, {"kind"});
    // Written as a negated range test so that a not-a-number value fails too.
    if (!(s->border >= 0 && s->border < 0.5f)) {
        auto at = c.at("border");
        c.error("border must be from 0 to below 0.5");
    }
    if (!(s->borderSize >= 0 && s->borderSize < 1e4f)) {
        auto at = c.at("borderSize");
        c.error("borderSize must be from 0 to 10000");
    }
    // Reached after both checks, so one load can report both border problems; any error yields no
    // sprite.
    return c.ok() ? s : nullptr;
});

void Graphic::awake() {
    if (World* w = world()) w->system<UISystem>();
}

void Graphic::reflect(Reflect<Graphic>& r) {
    r.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

void Image::reflect(Reflect<Image>& r) {
    r.base<Graphic>().field("sprite", &Image::sprite).field("overrideSprite", &Image::overrideSprite);
}

void Text::reflect(Reflect<Text>& r) {
    r.base<Graphic>()
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("font", &Text::font)
        .field("shadow", &Text::shadow);
}

static Registration<Image> imageReg("Image");
static Registration<Text> textReg("Text");

} // namespace eng
