#pragma once
// Delivers the advertising SDK's queued callbacks between frames, on the main thread.
#include "engine/ads/ads_sdk.h"
#include "engine/scene/world.h"

namespace eng {

class AdsPump : public System {
public:
    using System::System;
    int priority() const override { return -90; } // after scene loads, before input
    void frameStart() override { AdsSdk::of(world()).pump(world().time().realtimeSinceStartup); }
};

} // namespace eng
