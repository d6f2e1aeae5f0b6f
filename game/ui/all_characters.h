#pragma once
// The stand that shows one fighter model at a time beside the selection screen.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <cstdint>
#include <vector>

namespace Fistline {

class AllCharacters : public eng::Component {
public:
    // Entry 0 the free fighter, then "Wolve2" to "Wolve15".
    std::vector<eng::Ref<eng::SceneObject>> characters;

    void start() override;
    void ShowHideCharacters(int on);

    static void reflect(eng::Reflect<AllCharacters>& r);
};

// Marks a fighter model with its index; nothing reads it.
class CharacterIndexing : public eng::Component {
public:
    int32_t myIndex = 0;
    static void reflect(eng::Reflect<CharacterIndexing>& r);
};

} // namespace Fistline
