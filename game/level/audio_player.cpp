#include "game/level/audio_player.h"

#include "engine/content/reflect.h"
#include "engine/scene/context.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"
#include "game/core/game_events.h"

namespace Fistline {

eng::Ref<AudioPlayer> GlobalAudioPlayer::audioPlayer;
static eng::SessionReset resetAudioPlayer([] { GlobalAudioPlayer::audioPlayer.reset(); });

namespace {
void missing(const std::string& name) {
    eng::Trace::log(eng::TraceLevel::Debug, "no sfx found with name: " + name);
}
} // namespace

void AudioPlayer::awake() { GlobalAudioPlayer::audioPlayer = this; }

void AudioPlayer::playSFX(const std::string& name) { missing(name); }

void AudioPlayer::playSFXAtPosition(const std::string& name, eng::Vec3, eng::SceneObject*) { missing(name); }

void AudioPlayer::playSFXAtPosition(const std::string& name, eng::Vec3 position) {
    playSFXAtPosition(name, position, object().root());
}

void AudioPlayer::reflect(eng::Reflect<AudioPlayer>& r) { r.method("playSFX", &AudioPlayer::playSFX); }

static eng::Registration<AudioPlayer> reg("AudioPlayer");

namespace {
AudioPlayer* playerFor(const std::string& sfxName) {
    if (sfxName.empty()) return nullptr;
    AudioPlayer* p = GlobalAudioPlayer::audioPlayer.get();
    if (p) GameEvents::raise("sfx", {{"name", sfxName}});
    return p;
}
} // namespace

void GlobalAudioPlayer::PlaySFX(const std::string& sfxName) {
    if (AudioPlayer* p = playerFor(sfxName)) p->playSFX(sfxName);
}

void GlobalAudioPlayer::PlaySFXAtPosition(const std::string& sfxName, eng::Vec3 position) {
    if (AudioPlayer* p = playerFor(sfxName)) p->playSFXAtPosition(sfxName, position);
}

void GlobalAudioPlayer::PlaySFXAtPosition(const std::string& sfxName, eng::Vec3 position,
                                          eng::SceneObject* parent) {
    if (AudioPlayer* p = playerFor(sfxName)) p->playSFXAtPosition(sfxName, position, parent);
}

} // namespace Fistline
