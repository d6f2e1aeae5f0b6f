#include "app/replay.h"

#include "game/input/input_manager.h"
#include "game/input/ui_button.h"
#include "game/input/ui_joystick.h"

#include "engine/input/input.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace app {
namespace {

constexpr std::array<const char*, 4> kButtons = {"PUNCH", "KICK", "JUMP", "DEFEND"};

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream s(line);
    for (std::string w; s >> w;)
        out.push_back(w);
    return out;
}

bool parseFrame(const std::string& w, long& out) {
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && end == w.data() + w.size() && out >= 0;
}

bool parseNumber(const std::string& w, float& out) {
    // from_chars for floats is not in every standard library we build with.
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(w.c_str(), &end);
    if (w.empty() || end != w.c_str() + w.size() || errno == ERANGE || !std::isfinite(v) ||
        std::fabs(v) > std::numeric_limits<float>::max())
        return false;
    out = static_cast<float>(v);
    return true;
}

bool knownButton(const std::string& name) {
    return std::find(kButtons.begin(), kButtons.end(), name) != kButtons.end();
}

Fistline::INPUTACTION actionOf(const std::string& name) {
    if (name == "PUNCH") return Fistline::INPUTACTION::PUNCH;
    if (name == "KICK") return Fistline::INPUTACTION::KICK;
    if (name == "JUMP") return Fistline::INPUTACTION::JUMP;
    return Fistline::INPUTACTION::DEFEND;
}

} // namespace

std::string Replay::load(const std::string& file) {
    std::ifstream in(file);
    if (!in) return fmt::format("--replay: cannot read \"{}\"", file);
    return parse(in, file);
}

std::string Replay::parse(std::istream& in, const std::string& sourceName) {
    events_.clear();
    next_ = 0;
    std::string text;
    int lineNo = 0;
    size_t total = 0;
    auto bad = [&](const std::string& why) {
        return fmt::format("--replay {}:{}: {}", sourceName, lineNo, why);
    };
    // Read by hand so that neither a line nor the file can grow without end (/dev/zero).
    // False at the end of the input or on an error, which goes to err.
    std::string err;
    std::streambuf* buf = in.rdbuf();
    auto nextLine = [&](std::string& out) {
        out.clear();
        if (!buf) return false;
        for (int ch; (ch = buf->sbumpc()) != std::char_traits<char>::eof();) {
            if (++total > kMaxFileBytes) {
                err = fmt::format("--replay {}:{}: the file is larger than {} bytes", sourceName, lineNo,
                                  kMaxFileBytes);
                return false;
            }
            if (ch == '\n') return true;
            if (out.size() >= kMaxLineBytes) {
                err = bad(fmt::format("the line is longer than {} bytes", kMaxLineBytes));
                return false;
            }
            out += static_cast<char>(ch);
        }
        return !out.empty();
    };
    long lastFrame = 0;
    for (;;) {
        ++lineNo;
        if (!nextLine(text)) {
            if (!err.empty()) return err;
            break;
        }
        if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        auto w = words(text);
        if (w.empty()) continue;
        ReplayEvent e;
        e.line = lineNo;
        if (!parseFrame(w[0], e.frame)) return bad(fmt::format("\"{}\" is not a frame number", w[0]));
        if (e.frame < lastFrame)
            return bad(
                fmt::format("frame {} comes after frame {}: frames never go backwards", e.frame, lastFrame));
        lastFrame = e.frame;
        if (w.size() < 2) return bad("a frame needs an event: stick, press, release, tap or click");
        const std::string& verb = w[1];
        if (verb == "stick") {
            if (w.size() == 3 && w[2] == "release") {
                e.kind = ReplayEvent::Kind::StickRelease;
            } else if (w.size() == 4) {
                e.kind = ReplayEvent::Kind::Stick;
                if (!parseNumber(w[2], e.stick.x) || !parseNumber(w[3], e.stick.y))
                    return bad("stick wants two numbers X Y, or \"release\"");
            } else {
                return bad("stick wants two numbers X Y, or \"release\"");
            }
        } else if (verb == "press" || verb == "release") {
            if (w.size() != 3)
                return bad(fmt::format("{} wants one button: PUNCH, KICK, JUMP or DEFEND", verb));
            if (!knownButton(w[2]))
                return bad(fmt::format("unknown button \"{}\" (PUNCH, KICK, JUMP or DEFEND)", w[2]));
            e.kind = verb == "press" ? ReplayEvent::Kind::Press : ReplayEvent::Kind::Release;
            e.button = w[2];
        } else if (verb == "tap") {
            e.kind = ReplayEvent::Kind::Tap;
            if (w.size() != 4 || !parseNumber(w[2], e.stick.x) || !parseNumber(w[3], e.stick.y))
                return bad("tap wants two numbers X Y (reference pixels from the bottom left)");
        } else if (verb == "click") {
            if (w.size() != 3) return bad("click wants one object name");
            e.kind = ReplayEvent::Kind::Click;
            e.button = w[2];
        } else {
            return bad(fmt::format("unknown event \"{}\" (stick, press, release, tap or click)", verb));
        }
        events_.push_back(std::move(e));
    }
    if (in.bad()) return fmt::format("--replay {}: read error", sourceName);
    return {};
}

int Replay::buttonPointer(const std::string& name) {
    for (size_t i = 0; i < kButtons.size(); ++i)
        if (name == kButtons[i]) return kStickPointer + 1 + static_cast<int>(i);
    return kStickPointer + 99;
}

bool Replay::stickScreenPoint(eng::World& world, eng::Vec2 offset, eng::Vec2& out) const {
    auto* stick = world.findObjectOfType<Fistline::UIJoystick>();
    if (!stick || !stick->handle) return false;
    eng::UIRect* knob = stick->handle.get();
    // The knob's anchor inside the base is where its anchored position is zero.
    eng::UIRect::Frame f = knob->parentFrame();
    eng::Vec2 amin = f.rect.min + knob->anchorMin * f.rect.size;
    eng::Vec2 amax = f.rect.min + knob->anchorMax * f.rect.size;
    eng::Vec2 anchor = amin + (amax - amin) * knob->pivot;
    out = f.toScreen(anchor + offset);
    return true;
}

bool Replay::buttonScreenPoint(eng::World& world, const std::string& name, eng::Vec2& out) const {
    auto action = actionOf(name);
    Fistline::UIButton* found = nullptr;
    for (auto* b : world.findObjectsOfType<Fistline::UIButton>()) {
        if (b->actionDown == action || b->actionUp == action) {
            found = b;
            break;
        }
    }
    // The defend button is the one that drives the held defend state.
    if (!found && action == Fistline::INPUTACTION::DEFEND)
        for (auto* b : world.findObjectsOfType<Fistline::UIButton>())
            if (b->updateEveryFrame) {
                found = b;
                break;
            }
    if (!found) return false;
    auto* rt = found->object().getComponent<eng::UIRect>();
    if (!rt) return false;
    out = rt->screenRect().center();
    return true;
}

namespace {

// Screen pixels per reference pixel: the scale of the topmost canvas, 1 without any.
float referenceScale(eng::World& world) {
    eng::Canvas* top = nullptr;
    for (auto* c : world.findObjectsOfType<eng::Canvas>())
        if (c->isRoot() && (!top || c->sortOrder >= top->sortOrder)) top = c;
    return top ? top->scaleFactor() : 1.f;
}

// The topmost active, visible button of that object name.
eng::UIRect* clickable(eng::World& world, const std::string& name) {
    eng::UIRect* found = nullptr;
    for (eng::UIRect* rt : world.system<eng::UISystem>().drawOrder()) {
        if (rt->object().name != name) continue;
        auto* b = rt->object().getComponent<eng::Button>();
        eng::Rect r = rt->screenRect();
        if (b && b->isActiveAndEnabled() && r.size.x > 0 && r.size.y > 0) found = rt;
    }
    return found;
}

} // namespace

void Replay::tap(eng::World& world, eng::Vec2 screenPoint) {
    auto& input = world.system<eng::Input>();
    input.pointerDown(kTapPointer, screenPoint);
    input.pointerUp(kTapPointer, screenPoint);
}

void Replay::apply(eng::World& world, long frame) {
    auto& input = world.system<eng::Input>();
    while (error_.empty() && next_ < events_.size() && events_[next_].frame <= frame) {
        const ReplayEvent& e = events_[next_++];
        switch (e.kind) {
        case ReplayEvent::Kind::Tap:
            tap(world, e.stick * referenceScale(world));
            break;
        case ReplayEvent::Kind::Click: {
            eng::UIRect* rt = clickable(world, e.button);
            if (!rt) {
                error_ = fmt::format("--replay line {}: frame {}: no active, visible button \"{}\"", e.line,
                                     frame, e.button);
                break;
            }
            tap(world, rt->screenRect().center());
            break;
        }
        case ReplayEvent::Kind::Stick: {
            eng::Vec2 anchor, at, offset = e.stick;
            // Held at the joystick's reach: far beyond it the screen maths would lose the point.
            if (auto* stick = world.findObjectOfType<Fistline::UIJoystick>(); stick && stick->radius > 0) {
                // Scaled down first: squaring a huge offset would overflow.
                float big = std::max(std::fabs(offset.x), std::fabs(offset.y));
                if (big > stick->radius) {
                    eng::Vec2 unit = offset / big;
                    offset = unit / glm::length(unit) * stick->radius;
                }
            }
            if (!stickScreenPoint(world, {0, 0}, anchor) || !stickScreenPoint(world, offset, at)) {
                eng::traceWarning("replay line {}: no on-screen joystick at frame {}", e.line, frame);
                break;
            }
            // Down on the anchor, then over to the point, so a deflection beyond the base's
            // rectangle still reaches the joystick as a drag.
            if (!stickDown_) {
                input.pointerDown(kStickPointer, anchor);
                stickDown_ = true;
            }
            input.pointerMove(kStickPointer, at);
            stickAt_ = at;
            break;
        }
        case ReplayEvent::Kind::StickRelease:
            if (stickDown_) input.pointerUp(kStickPointer, stickAt_);
            stickDown_ = false;
            break;
        case ReplayEvent::Kind::Press: {
            auto held = std::find_if(buttonsDown_.begin(), buttonsDown_.end(),
                                     [&](auto& b) { return b.first == e.button; });
            if (held != buttonsDown_.end()) break; // already held down
            eng::Vec2 at;
            if (!buttonScreenPoint(world, e.button, at)) {
                eng::traceWarning("replay line {}: no on-screen button for {} at frame {}", e.line, e.button,
                                  frame);
                break;
            }
            input.pointerDown(buttonPointer(e.button), at);
            buttonsDown_.emplace_back(e.button, at);
            break;
        }
        case ReplayEvent::Kind::Release: {
            auto held = std::find_if(buttonsDown_.begin(), buttonsDown_.end(),
                                     [&](auto& b) { return b.first == e.button; });
            if (held == buttonsDown_.end()) break;
            input.pointerUp(buttonPointer(e.button), held->second);
            buttonsDown_.erase(held);
            break;
        }
        }
    }
}

} // namespace app
