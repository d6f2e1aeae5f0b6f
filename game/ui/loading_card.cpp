/*
 * Ties a card's opacity and filling bar to the cover's fade. start() records the graphics under
 * this object with their authored alpha; lateUpdate() then asks UIManager whether a load is
 * pending and scales those alphas by the cover's.
 */
#include "game/ui/loading_card.h"

#include "engine/content/reflect.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_rect.h"
#include "game/ui/ui_manager.h"

#include <algorithm>

namespace Fistline {

void LoadingCard::collect(eng::SceneObject& o) {
    for (auto& c : o.components())
        if (auto* g = dynamic_cast<eng::Graphic*>(c.get())) parts_.push_back({g, g->color.a});
    for (size_t i = 0; i < o.childCount(); ++i)
        collect(*o.child(i));
}

void LoadingCard::start() {
    // Must come before the first lateUpdate(), which overwrites the alphas that collect() records.
    collect(object());
    lateUpdate();
}

void LoadingCard::lateUpdate() {
    UIManager* m = manager_.get();
    if (!m) manager_ = m = world()->findObjectOfType<UIManager>();
    const bool pending = m && m->loadPending();
    const eng::Image* c = cover.get();
    const float a = c && c->enabled() ? c->color.a : 0;
    if (pending) showing_ = true;
    // Once shown, the card stays until the cover is fully clear, so it fades out after the load is
    // no longer pending.
    if (!pending && a <= 0) showing_ = false;
    // The bar fills while the cover comes down and is full once the fight is there.
    if (pending)
        progress_ = std::min(0.9f, progress_ + world()->time().deltaTime * 1.8f);
    else
        progress_ = showing_ ? 1.f : 0.f;
    if (eng::UIRect* bar = barFill.get()) {
        bar->anchorMin.x = 0;
        bar->anchorMax.x = progress_;
    }
    const float shown = showing_ ? a : 0;
    for (Part& p : parts_)
        if (eng::Graphic* g = p.graphic.get()) {
            g->setEnabled(shown > 0);
            // A part authored at 0.5 under a cover at 0.4 is drawn at 0.2.
            g->color.a = p.alpha * shown;
        }
}

void LoadingCard::reflect(eng::Reflect<LoadingCard>& r) {
    r.field("cover", &LoadingCard::cover).field("barFill", &LoadingCard::barFill);
}

static eng::Registration<LoadingCard> regLoadingCard("LoadingCard");

} // namespace Fistline
