#pragma once
// One JSON line per frame about the first active object with a tag:
//   {"frame":N,"time":T,"name":"…","pos":[x,y,z],"vel":[x,y,z],"dir":D,"state":"…","hp":H}
// Fields that do not apply to the object (no body, no facing, no state, no health) are left out;
// with no such object the line has the frame and the time only.
#include <cstdio>
#include <string>

namespace eng {
class World;
class SceneObject;
} // namespace eng

namespace app {

class Watch {
public:
    explicit Watch(std::string tag, std::FILE* out = stdout) : tag_(std::move(tag)), out_(out) {}
    void write(eng::World& world, long frame);
    // The line for one frame, without its newline.
    static std::string line(eng::World& world, long frame, const std::string& tag);

private:
    std::string tag_;
    std::FILE* out_;
};

} // namespace app
