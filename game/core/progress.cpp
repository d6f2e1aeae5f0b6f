#include "game/core/progress.h"

#include "engine/store/kvstore.h"

namespace Fistline::Progress {

eng::KeyValueStore& store(const eng::World& world) { return eng::KeyValueStore::of(world); }

} // namespace Fistline::Progress
