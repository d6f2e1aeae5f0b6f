#include "game/core/progress.h"

#include "engine/store/kvstore.h"

namespace Fistline::Progress {

eng::KeyValueStore& store(const eng::World&) { return eng::KeyValueStore::instance(); }

} // namespace Fistline::Progress
