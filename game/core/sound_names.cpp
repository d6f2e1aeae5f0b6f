/*
 * Checks sound names in content against the list carried by the audio player template.
 * unknownSound() asks soundList(), which loads the template once and remembers the outcome in the
 * resources' context.
 */
#include "game/core/sound_names.h"

#include "engine/content/load_context.h"
#include "engine/content/resources.h"
#include "engine/scene/context.h"
#include "engine/scene/template.h"

#include <fmt/format.h>

#include <filesystem>

namespace Fistline {

namespace {
constexpr const char* kAudioPlayer = "AudioPlayer";

// The session's audio player template, looked up once per content folder: every sound field of
// every unit asks.
struct SoundListMemo {
    // The two folders the answer was found in; a change of either makes it stale.
    std::filesystem::path root, overlay;
    bool looked = false;
    // Holds the template alive, since list points into one of its components.
    std::shared_ptr<eng::Template> audioPlayer;
    const SoundList* list = nullptr;
};

const SoundList* soundList(eng::Resources& resources) {
    auto& memo = resources.context().get<SoundListMemo>();
    if (memo.looked && memo.root == resources.contentRoot() && memo.overlay == resources.overlayRoot())
        return memo.list;
    // Marked as looked up before anything can fail, so a missing or broken template is remembered
    // as no list and not searched for at each field.
    memo = {resources.contentRoot(), resources.overlayRoot(), true, nullptr, nullptr};
    std::error_code ec;
    auto file = resources.resolve(kAudioPlayer, ".json");
    if (!file || !std::filesystem::is_regular_file(*file, ec)) return nullptr;
    memo.audioPlayer = resources.load<eng::Template>(kAudioPlayer);
    if (!memo.audioPlayer || !memo.audioPlayer->root) return nullptr;
    // With several lists on the root, the last one counts.
    for (auto& comp : memo.audioPlayer->root->components())
        if (auto* list = dynamic_cast<const SoundList*>(comp.get())) memo.list = list;
    return memo.list;
}
} // namespace

std::string unknownSound(const std::string& name, eng::LoadContext& c) {
    if (name.empty() || !c.resources()) return {};
    const SoundList* list = soundList(*c.resources());
    // Without a list no name can be judged, so every name passes.
    if (!list || list->hasSound(name)) return {};
    return fmt::format("no sound is named \"{}\" (the names are those of \"{}\")", name, kAudioPlayer);
}

} // namespace Fistline
