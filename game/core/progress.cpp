#include "game/core/progress.h"

#include "engine/store/kvstore.h"

namespace Fistline::Progress {

eng::KeyValueStore& store(const eng::World& w) { return eng::KeyValueStore::of(w); }

} // namespace Fistline::Progress
