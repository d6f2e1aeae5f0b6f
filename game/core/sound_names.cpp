#include "game/core/sound_names.h"

#include "engine/content/load_context.h"
#include "engine/content/resources.h"
#include "engine/scene/template.h"

#include <fmt/format.h>

#include <filesystem>

namespace Fistline {

namespace {
constexpr const char* kAudioPlayer = "AudioPlayer";

const SoundList* soundList(eng::Resources& resources) {
    std::error_code ec;
    auto file = resources.resolve(kAudioPlayer, ".json");
    if (!file || !std::filesystem::is_regular_file(*file, ec)) return nullptr;
    // Loaded once per session and cached, as the fight that creates it would.
    auto t = resources.load<eng::Template>(kAudioPlayer);
    if (!t || !t->root) return nullptr;
    for (auto& comp : t->root->components())
        if (auto* list = dynamic_cast<const SoundList*>(comp.get())) return list;
    return nullptr;
}
} // namespace

std::string unknownSound(const std::string& name, eng::LoadContext& c) {
    if (name.empty() || !c.resources()) return {};
    const SoundList* list = soundList(*c.resources());
    if (!list || list->hasSound(name)) return {};
    return fmt::format("no sound is named \"{}\" (the names are those of \"{}\")", name, kAudioPlayer);
}

} // namespace Fistline
