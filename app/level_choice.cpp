/*
 * Turns a level number and a fighter number into the fight scene's settings. Both are checked, the
 * fighter's template file included, before anything is written, so a refusal leaves the options as
 * they were. The reason begins with "--level: " or "--fighter: ", and checkRun relies on those
 * prefixes.
 */
#include "app/options.h"

#include "engine/content/resources.h"
#include "engine/scene/template.h"
#include "game/core/progress.h"

#include <fmt/format.h>

#include <filesystem>

namespace app {

namespace {
constexpr int kRosterSize = 15; // the free fighter and the fourteen to buy
} // namespace

std::string chooseLevel(const eng::Resources& content, std::string_view level, bool tournament,
                        std::string_view fighter, Options& o) {
    const int last = tournament ? Fistline::Progress::kTournamentStages : Fistline::Progress::kLevels;
    unsigned long long n = 0;
    std::string why = parseWholeNumber(level, static_cast<unsigned long long>(last), n);
    if (!why.empty() || n < 1)
        return fmt::format("--level: {} is not a {} from 1 to {}", level, tournament ? "stage" : "level",
                           last);
    unsigned long long k = 0;
    why = parseWholeNumber(fighter, kRosterSize, k);
    std::string path = fmt::format("Fighters/Fighter{}", k);
    auto file = content.resolve(path, ".json");
    std::error_code ec;
    // A text that did not parse leaves k at 0, so "16" fails here by its reason even if a
    // Fighter16 template exists.
    if (!why.empty() || k < 1 || !file || !std::filesystem::exists(*file, ec))
        return fmt::format("--fighter: unknown fighter {} (the roster counts from 1)", fighter);
    o.scene = "1";
    o.level = std::to_string(n); // as the selection screens store it
    o.tournament = tournament;
    o.fighter = path;
    o.fighterNumber = std::to_string(k);
    return {};
}

} // namespace app
