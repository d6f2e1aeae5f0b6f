#pragma once
// The keys a desktop player expects, once per frame: Esc (a phone's back key) closes an open
// advert, else pauses the fight or leaves the screen shown the way its back button would, and
// quits from the main menu; in a scene without screens it pauses and resumes; Ctrl+Q quits.
#include "engine/scene/world.h"

namespace Fistline {

class MenuKeys : public eng::System {
public:
    using System::System;
    int priority() const override { return -30; } // after the UI's pointer dispatch
    void input() override;
};

} // namespace Fistline
