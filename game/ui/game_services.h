#pragma once
// Every service game/core reaches through an interface (the level's sounds and camera, the
// screens, the launchers), installed in one session. The application does it for each session
// it opens; a session without them runs silent, without screens or launchers.
namespace eng {
class Context;
}

namespace Fistline {

void installGameServices(eng::Context& session);
// The screens' part alone.
void installScreenServices(eng::Context& session);

} // namespace Fistline
