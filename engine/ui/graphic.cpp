#include "engine/ui/graphic.h"

#include "engine/content/reflect.h"
#include "engine/ui/ui_system.h"

namespace eng {

void Sprite::reflect(Reflect<Sprite>& r) {
    r.field("texture", &Sprite::texture).field("color", &Sprite::color);
}

static AssetKind<Sprite> spriteKind("sprite", [](const json& doc, LoadContext& c) -> std::shared_ptr<Sprite> {
    auto s = std::make_shared<Sprite>();
    readFields(recordFields<Sprite>(), s.get(), doc, c, {"kind"});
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
        .field("shadow", &Text::shadow);
}

static Registration<Image> imageReg("Image");
static Registration<Text> textReg("Text");

} // namespace eng
