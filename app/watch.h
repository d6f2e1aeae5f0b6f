#pragma once
// One JSON line per frame for every active object with a tag, in the order they were created:
//   {"frame":N,"time":T,"name":"…","pos":[x,y,z],"vel":[x,y,z],"dir":D,"state":"…","hp":H}
// An enemy's line adds "enemyState", "enemyTactic" and "range" (names).
// Fields that do not apply to the object (no body, no facing, no state, no health) are left out;
// with no such object the frame has one line with the frame and the time only.
#include <cstdio>
#include <string>
#include <vector>

namespace eng {
class World;
class SceneObject;
} // namespace eng

namespace app {

class Watch {
public:
    explicit Watch(std::string tag, std::FILE* out = stdout) : tag_(std::move(tag)), out_(out) {}
    void write(eng::World& world, long frame);
    // The lines for one frame, each without its newline.
    static std::vector<std::string> lines(eng::World& world, long frame, const std::string& tag);
    // The first of them.
    static std::string line(eng::World& world, long frame, const std::string& tag) {
        return lines(world, frame, tag).front();
    }

private:
    std::string tag_;
    std::FILE* out_;
};

} // namespace app
