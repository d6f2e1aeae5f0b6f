#pragma once
// What the cover shows while a fight loads: a card ("GET READY", a filling bar) that comes and
// goes with the cover's own fade, in place of plain black. Put it on a child of the fader's
// object; it shows only for a fight the player asked for, not for other fades.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <vector>

namespace eng {
class Graphic;
class Image;
class UIRect;
} // namespace eng

namespace Fistline {

class UIManager;

class LoadingCard : public eng::Component {
public:
    eng::Ref<eng::Image> cover;
    eng::Ref<eng::UIRect> barFill;

    void start() override;
    void lateUpdate() override;
    bool showing() const { return showing_; }

    static void reflect(eng::Reflect<LoadingCard>& r);

private:
    struct Part {
        eng::Ref<eng::Graphic> graphic;
        float alpha;
    };
    void collect(eng::SceneObject& o);

    std::vector<Part> parts_;
    eng::Ref<UIManager> manager_;
    bool showing_ = false;
    float progress_ = 0;
};

} // namespace Fistline
