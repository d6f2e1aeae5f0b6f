#pragma once
// Objects that remove or hide themselves after a while.
#include "engine/scene/component.h"

namespace Fistline {

// Destroys its object LifeTime seconds of game time after it starts (one-shot sounds carry it).
class TimeToLive : public eng::Component {
public:
    float LifeTime = 1;
    void start() override;
    void DestroyGO();
    static void reflect(eng::Reflect<TimeToLive>& r);
};

// Destroys its object selfdestruct_in seconds after it starts; 0 keeps it for ever.
class SelfDestruct : public eng::Component {
public:
    float selfdestruct_in = 4;
    void start() override;
    static void reflect(eng::Reflect<SelfDestruct>& r);
};

// Destroys its object destroyTime seconds after it starts; 0 at the end of that frame.
class Destroy : public eng::Component {
public:
    float destroyTime = 3;
    void start() override;
    static void reflect(eng::Reflect<Destroy>& r);
};

// Deactivates its object sec seconds after each time it is enabled.
class DecativateAfterXSecond : public eng::Component {
public:
    float sec = 3;
    void onEnable() override;
    static void reflect(eng::Reflect<DecativateAfterXSecond>& r);
};

} // namespace Fistline
