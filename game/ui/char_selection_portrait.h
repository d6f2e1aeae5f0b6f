#pragma once
// One fighter's portrait on the selection screen: a click selects that fighter.
#include "engine/content/asset_ref.h"
#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/pointer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace eng {
class Image;
class Template;
struct Sprite;
} // namespace eng

namespace Fistline {

class UICharSelectionPortrait : public eng::Component, public eng::PointerHandler {
public:
    // Loaded when the fighter is chosen: a scene carrying the screen need not read every fighter.
    eng::AssetRef<eng::Template> PlayerPrefab;
    eng::Ref<eng::Image> Border;
    eng::Color BorderColorDefault;
    eng::Color BorderColorOver;
    eng::Color BorderColorHighlight;
    std::string PlaySFXOnClick;
    bool Selected = false;
    std::shared_ptr<eng::Sprite> HUDPortrait;
    std::string fighterName;
    int32_t id = 0;

    void Select();
    void Deselect();
    void OnClick();
    void ResetAllButtons();

    void onPointerEnter(const eng::PointerEvent&) override { Select(); }
    void onPointerExit(const eng::PointerEvent&) override { Deselect(); }
    void onPointerClick(const eng::PointerEvent&) override { OnClick(); }

    static void reflect(eng::Reflect<UICharSelectionPortrait>& r);
};

} // namespace Fistline
