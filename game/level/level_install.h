#pragma once
// The level's side of LevelServices, installed in a session.
namespace eng {
class Context;
}

namespace Fistline {

void installLevelServices(eng::Context& session);

} // namespace Fistline
