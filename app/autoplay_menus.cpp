/*
 * Gets through the menus by reading the captions last drawn and tapping the buttons beneath them.
 * Each apply() first finishes a tap that is still down; otherwise controlsOn() lists the buttons,
 * the topmost one that belongs to a menu names the screen, and choose() picks a button there. A
 * new pick waits a random moment, kept in readyAt_, before tap() puts the finger down and sets
 * upAt_ for lifting it. levelChosen_ and fighterChosen_ carry what was tapped over to later
 * frames, and once error_ is set no further tap is made.
 */
#include "app/autoplay_menus.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_system.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace app {
namespace {

// The menus it finds its way through, by the screen's own name; the main menu is the start
// scene's canvas.
constexpr std::array<const char*, 5> kMenus = {"MainMenu", "LevelSelection", "TournamentSelection",
                                               "CharacterSelection", "RateUsPopUp"};
constexpr const char* kFirstFighter = "Fighter1";
// A player's moment to look at a new screen before tapping, in frames.
constexpr long kLookMin = 20, kLookMax = 45;
// A tap that did not take is tried again after this long.
constexpr long kRetry = 120;

// Climbs from the object itself through its parents; the nearest one named in kMenus wins, and
// empty means it belongs to none.
std::string menuOf(const eng::SceneObject* o) {
    for (; o; o = o->parent())
        for (const char* m : kMenus)
            if (o->name == m) return m;
    return {};
}

bool inside(const eng::SceneObject* o, const eng::SceneObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// A level's number as its button shows it, or 0.
int numberIn(const std::string& label) {
    int n = 0;
    auto [end, ec] = std::from_chars(label.data(), label.data() + label.size(), n);
    // The whole label has to be the number: "12" gives 12, while "STAGE 3", "12 A", an empty label
    // or one too large for an int gives 0.
    return ec == std::errc() && end == label.data() + label.size() ? n : 0;
}

} // namespace

bool AutoplayMenus::Control::says(const std::string& text) const {
    return std::find(labels.begin(), labels.end(), text) != labels.end();
}

AutoplayMenus::AutoplayMenus(uint64_t seed, int level, bool tournament)
    : rng_(seed ^ 0x6a09e667f3bcc909ull), level_(level), tournament_(tournament) {}

std::vector<AutoplayMenus::Control> AutoplayMenus::controlsOn(eng::World& w) {
    std::vector<Control> out;
    std::vector<const eng::SceneObject*> owners;
    auto* ui = w.findSystem<eng::UISystem>();
    if (!ui) return out;
    for (const eng::UiDraw& d : ui->lastDrawList().items) {
        if (d.kind != eng::UiDraw::Kind::Text || d.color.a < 0.5f || !d.source) continue;
        // What a finger on the caption would press: its own button, unless something lies over it.
        const eng::SceneObject* under = ui->receiverAt(d.rect.center());
        // A caption counts only if what receives the touch is the caption's own object or one of
        // its ancestors; anything else there is covering it.
        if (!under || !inside(d.source.get(), under)) continue;
        auto* rt = under->getComponent<eng::UIRect>();
        if (!rt) continue;
        // owners runs parallel to out, entry for entry, so a second caption on the same button
        // joins the first one's Control. Both lists must grow together.
        auto known = std::find(owners.begin(), owners.end(), under);
        if (known != owners.end()) {
            out[size_t(known - owners.begin())].labels.push_back(d.text);
            continue;
        }
        Control c;
        c.labels.push_back(d.text);
        c.name = under->name;
        c.screen = menuOf(under);
        c.rect = rt->screenRect();
        // Taken from the button's first caption; later ones add only their text.
        c.locked = d.tint == eng::UiTint::Locked;
        out.push_back(std::move(c));
        owners.push_back(under);
    }
    return out;
}

// The result points into shown, so it is valid only while the caller keeps that list unchanged.
const AutoplayMenus::Control* AutoplayMenus::choose(const std::string& screen,
                                                    const std::vector<Control>& shown) {
    auto find = [&](auto&& match) -> const Control* {
        const Control* found = nullptr;
        for (const Control& c : shown)
            if (c.screen == screen && match(c)) found = &c; // the topmost
        return found;
    };
    auto saying = [&](const std::string& text) {
        return find([&](const Control& c) { return c.says(text); });
    };

    if (screen == "RateUsPopUp") return saying("LATER");
    if (screen == "MainMenu") return saying(tournament_ ? "TOURNAMENT" : "PLAY");
    if (screen == "LevelSelection" || screen == "TournamentSelection") {
        if ((screen == "TournamentSelection") != tournament_) return saying("BACK"); // the other mode
        const std::string want = tournament_ ? fmt::format("STAGE {}", level_) : std::to_string(level_);
        if (const Control* c = saying(want)) return c;
        // On another page: the arrow toward it.
        bool lower = false;
        // One smaller number on the page is enough to go forward: for level 15, a page of 1 to 9
        // gives ">", while for level 3 a page of 10 to 18 gives "<".
        for (const Control& c : shown)
            for (const std::string& l : c.labels)
                if (c.screen == screen && numberIn(l) > 0 && numberIn(l) < level_) lower = true;
        return saying(lower ? ">" : "<");
    }
    if (screen == "CharacterSelection") {
        // Come by another way than its level: back to the levels.
        if (!levelChosen_) return saying("BACK");
        if (!fighterChosen_) {
            if (const Control* card = find([](const Control& c) { return c.name == kFirstFighter; }))
                return card;
            return saying("<"); // the first fighter is on the first page
        }
        return saying("FIGHT!");
    }
    return nullptr;
}

void AutoplayMenus::touch(eng::World& w, long frame, eng::InputEvent::Type type) {
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Device;
    e.input.type = type;
    e.input.pointerId = Replay::kTapPointer;
    e.input.position = downAt_;
    taps_.inject(w, e, frame);
}

void AutoplayMenus::tap(eng::World& w, long frame, const Control& c) {
    // Somewhere on the button, as a finger lands: inside its middle half.
    const float dx = rng_.range(-0.25f, 0.25f);
    // Kept in downAt_ so that the finger lifts exactly where it landed. On a button 200 wide, x
    // falls within 50 of the centre.
    downAt_ = c.rect.center() + eng::Vec2{dx * c.rect.size.x, rng_.range(-0.25f, 0.25f) * c.rect.size.y};
    touch(w, frame, eng::InputEvent::Type::PointerDown);
    upAt_ = frame + jitter(2, 5);
}

bool AutoplayMenus::apply(eng::World& w, long frame) {
    // While the finger is down the frame stays claimed, even if the menu has already gone, so
    // every down gets its up and no fight input mixes in.
    if (upAt_ >= 0) {
        if (frame < upAt_) return true;
        touch(w, frame, eng::InputEvent::Type::PointerUp);
        upAt_ = -1;
        lastUp_ = frame;
        return true;
    }
    if (!error_.empty()) return true;
    const std::vector<Control> shown = controlsOn(w);
    std::string screen;
    for (const Control& c : shown)
        if (!c.screen.empty()) screen = c.screen; // the one on top
    if (screen.empty()) {
        // Forgetting the aim makes the next menu count as new, even the same one, so it gets its
        // look before a tap.
        aim_.clear();
        return false;
    }
    const Control* target = choose(screen, shown);
    const std::string aim = screen + "/" + (target ? target->name : std::string());
    // A new target replaces whatever wait was left, including a retry. After a finger up at frame
    // 1003 the retry is due at 1123, but another screen seen at 1010 may be tapped from 1030 to
    // 1055. The same arrow on the next page is no new aim and waits out the retry.
    if (aim != aim_) {
        aim_ = aim;
        readyAt_ = std::max(frame, lastUp_) + jitter(kLookMin, kLookMax);
    }
    if (!target || frame < readyAt_) return true;
    // True only when the target is the level itself, not an arrow or BACK.
    const bool wanted = (screen == "LevelSelection" || screen == "TournamentSelection") &&
                        target->says(tournament_ ? fmt::format("STAGE {}", level_) : std::to_string(level_));
    if (wanted && target->locked) {
        error_ = fmt::format("--autoplay-level: {} {} is locked; win the one before it first",
                             tournament_ ? "stage" : "level", level_);
        return true;
    }
    if (screen != "CharacterSelection") {
        // Every tap outside the fighter selection rewrites this: the level's button sets it, any
        // other clears it. choose() goes on to a fighter only if the level was the last of those
        // taps.
        levelChosen_ = wanted;
        fighterChosen_ = false;
    } else if (target->name == kFirstFighter) {
        fighterChosen_ = true;
    }
    tap(w, frame, *target);
    // Must follow tap(), which sets upAt_; the retry time is counted from the finger's lift.
    readyAt_ = upAt_ + kRetry;
    return true;
}

} // namespace app
