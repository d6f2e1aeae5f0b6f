#pragma once
// Fields that name a sound. The names are those of the list on the "AudioPlayer" template, the
// audio player every fight creates; "" means no sound. A name the list lacks is a content error,
// where at run time it would only be traced and never heard.
#include <string>
#include <string_view>

namespace eng {
class LoadContext;
}

namespace Fistline {

// What the audio player offers the content check.
class SoundList {
public:
    virtual ~SoundList() = default;
    virtual bool hasSound(std::string_view name) const = 0;
};

// Why name is no sound of the content's audio player: "" when it is one, when it is empty, or
// when the content has no audio player to check against.
std::string unknownSound(const std::string& name, eng::LoadContext& c);

} // namespace Fistline
