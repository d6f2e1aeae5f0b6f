#pragma once
// How a landed blow looks: a flash and sparks at the contact point sized to the blow, the struck
// unit flashing, a shake of the picture scaled to the blow and a hit pause the window holds
// (longer for a knock-down or a finisher); dust where a knocked-down unit lands. All of it is
// drawn only: the fight, its timeline and its random numbers never see it.
#include "engine/math/types.h"

namespace eng {
class SceneObject;
class World;
} // namespace eng

namespace Fistline::HitFeel {

// 0 for the lightest blow to 1 for the heaviest.
float strengthOf(int damage, bool heavy);
void Blow(eng::World& world, const eng::SceneObject& target, eng::Vec3 contact, int damage, bool heavy);
void Landed(eng::World& world, eng::Vec3 feet);

} // namespace Fistline::HitFeel
