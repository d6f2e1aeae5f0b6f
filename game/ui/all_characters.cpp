/*
 * Hides the ad banner when the stand starts, then switches the stand to a single model on request.
 */
#include "game/ui/all_characters.h"

#include "engine/content/reflect.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"
#include "game/ads/lumox_ads_manager.h"

namespace Fistline {

void AllCharacters::start() {
    if (LumoxAdsManager* ads = LumoxAdsManager::get(*world())) {
        eng::trace("AllCharacters: hiding the banner");
        ads->hideBannerAdLumox();
    }
}

// The models are all switched off before the index is checked, so a bad index leaves the stand
// empty instead of keeping the previous model.
void AllCharacters::ShowHideCharacters(int on) {
    for (auto& c : characters)
        if (eng::SceneObject* o = c.get()) o->setActive(false);
    // With 15 entries, 14 is the last index accepted; 15 or -1 only logs a warning.
    if (on < 0 || on >= static_cast<int>(characters.size())) {
        eng::traceWarning("AllCharacters on {}: no model at entry {} of {}", name(), on, characters.size());
        return;
    }
    if (eng::SceneObject* o = characters[on].get()) o->setActive(true);
}

void AllCharacters::reflect(eng::Reflect<AllCharacters>& r) {
    r.field("characters", &AllCharacters::characters)
        .method("ShowHideCharacters", &AllCharacters::ShowHideCharacters);
}

void CharacterIndexing::reflect(eng::Reflect<CharacterIndexing>& r) {
    r.field("myIndex", &CharacterIndexing::myIndex);
}

static eng::Registration<AllCharacters> regAllCharacters("AllCharacters");
static eng::Registration<CharacterIndexing> regIndex("CharacterIndexing");

} // namespace Fistline
