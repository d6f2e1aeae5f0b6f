#pragma once
// What gameplay asks of the ads manager: whether one is alive, the advertising SDK's two
// readiness answers, and showing an interstitial. The ads manager installs itself while it lives;
// without one, gameplay sees no ads manager and takes the way that needs no advert.
namespace Fistline {

class AdsLink {
public:
    virtual ~AdsLink() = default;
    virtual bool isRewardedVideoAvailable() = 0;
    virtual bool isInterstitialReady() = 0;
    virtual void showInterstitialAdLumox() = 0;

    // The live ads manager, or null.
    static AdsLink* current();
    // Null when it goes away. The caller keeps ownership.
    static void install(AdsLink* link);
};

} // namespace Fistline
