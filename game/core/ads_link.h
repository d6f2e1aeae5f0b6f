#pragma once
// What gameplay asks of the ads manager: whether one is alive, the advertising SDK's two
// readiness answers, showing the banner and showing an interstitial. The ads manager installs itself in its
// session while it lives; without one, gameplay sees no ads manager and takes the way that needs no advert.
namespace eng {
class Context;
class World;
} // namespace eng

namespace Fistline {

class AdsLink {
public:
    virtual ~AdsLink() = default;
    virtual bool isRewardedVideoAvailable() = 0;
    virtual bool isInterstitialReady() = 0;
    virtual void showBannerAdLumox() = 0;
    virtual void showInterstitialAdLumox() = 0;

    // The session's live ads manager, or null.
    static AdsLink* current(const eng::World& world);
    // Null when it goes away. The caller keeps ownership.
    static void install(eng::Context& session, AdsLink* link);
};

} // namespace Fistline
