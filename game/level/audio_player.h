#pragma once
// Every sound the game's code plays goes by name through the scene's audio player, reached
// through the GlobalAudioPlayer facade. For now the player knows no sounds, so every name is
// reported as missing.
#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <string>

namespace Fistline {

class AudioPlayer : public eng::Component {
public:
    void awake() override;

    void playSFX(const std::string& name);
    void playSFXAtPosition(const std::string& name, eng::Vec3 position, eng::SceneObject* parent);
    // Attached to the root of the audio player's own hierarchy.
    void playSFXAtPosition(const std::string& name, eng::Vec3 position);

    static void reflect(eng::Reflect<AudioPlayer>& r);
};

class GlobalAudioPlayer {
public:
    // The audio player created last; not cleared when it goes away.
    static eng::Ref<AudioPlayer> audioPlayer;

    // Each does nothing for an empty name or when no audio player is alive.
    static void PlaySFX(const std::string& sfxName);
    static void PlayMusic(const std::string& musicName);
    static void PlaySFXAtPosition(const std::string& sfxName, eng::Vec3 position);
    static void PlaySFXAtPosition(const std::string& sfxName, eng::Vec3 position, eng::SceneObject* parent);
};

} // namespace Fistline
