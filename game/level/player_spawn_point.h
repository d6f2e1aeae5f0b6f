#pragma once
// What makes a fighting level: when the fight scene starts, the chosen fighter is created at
// the level's spawn point, then the level's waves, items, scenery, collision set and sky are
// copied in, and the fight is counted in the saved progress.
#include "engine/math/types.h"
#include "engine/scene/component.h"

#include <memory>
#include <vector>

namespace eng {
class Template;
}

namespace Fistline {

class PlayerSpawnPoint : public eng::Component {
public:
    std::shared_ptr<eng::Template> defaultPlayerTemplate; // a scene started directly
    std::vector<eng::Vec3> spawnPostion;                  // element n - 1 belongs to level n

    static constexpr size_t kTournamentStages = 10; // as many as the stage selection offers

    void awake() override;
    void loadPlayer(const eng::Template& playerTemplate);

    // spawnPostion[n - 1] for the level text, or (0, 0, 0) when the text is no level number
    // ("0" of a scene started directly, "abc") or past the end of the list.
    eng::Vec3 spawnOffset(const std::string& level) const;

    // Every level that spawnPostion lists (and every tournament stage up to 10 of them) must have
    // the templates and sky its number names.
    void checkLoaded(eng::LoadContext& c) const override;

    static void reflect(eng::Reflect<PlayerSpawnPoint>& r);
};

} // namespace Fistline
