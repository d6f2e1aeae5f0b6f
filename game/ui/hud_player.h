#pragma once
// The chosen fighter's name and portrait on the fight HUD.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <string>

namespace eng {
class Text;
class Image;
} // namespace eng

namespace Fistline {

class HUDPlayerName : public eng::Component {
public:
    eng::Ref<eng::Text> playerName;
    std::string testing;

    void onEnable() override;
    static void reflect(eng::Reflect<HUDPlayerName>& r);
};

class HUDPlayerPortrait : public eng::Component {
public:
    eng::Ref<eng::Image> playerPortrait;

    // Without a chosen portrait the image keeps its authored one.
    void onEnable() override;
    static void reflect(eng::Reflect<HUDPlayerPortrait>& r);
};

} // namespace Fistline
