#pragma once
// Repaints a model made from a shared template: on creation, every material under this object
// whose colour is one of the "from" colours gets the matching "to" colour (an instance, so the
// shared material keeps its own). Two units built on one rig can so look like different people.
#include "engine/math/types.h"
#include "engine/scene/component.h"

#include <vector>

namespace eng {

struct ColourSwap {
    Color from;
    Color to;
    static void reflect(Reflect<ColourSwap>& r);
};

class Recolour : public Component {
public:
    std::vector<ColourSwap> swaps;

    void awake() override;

    static void reflect(Reflect<Recolour>& r);
};

} // namespace eng
