/*
 * Shows the saved progress, after storing the given assignments if there are any. The assignments
 * are parsed before the store is opened, so one bad --set among several means that none is stored.
 * Warnings and failures go to err, which keeps out to the key=value lines.
 */
#include "app/progress_command.h"

#include "engine/store/kvstore.h"
#include "engine/store/utf8.h"
#include "game/core/progress.h"

#include <fmt/format.h>

#include <filesystem>

namespace app {

std::string setAsideWarning(const eng::KeyValueStore& store) {
    if (store.setAsideAs().empty()) return {};
    return fmt::format("the saved progress {} {}; it was moved to {} and the game starts from defaults",
                       store.filePath().string(), store.setAsideReason(), store.setAsideAs().string());
}

int runProgressCommand(const std::string& dataDir, const std::vector<std::string>& sets, std::FILE* out,
                       std::FILE* err) {
    auto fail = [err](const std::string& message) {
        std::fprintf(err, "fistline: %s\n", message.c_str());
        return 2;
    };
    std::vector<Fistline::Progress::Assignment> assignments;
    for (const std::string& arg : sets) {
        std::string why;
        auto a = Fistline::Progress::parseAssignment(arg, why);
        if (!a) return fail("--set: " + why);
        // A recording writes texts as JSON, which holds UTF-8 only.
        if (!eng::isUtf8(a->text))
            return fail("--set: the value of " + std::string(a->key->name) + " is not UTF-8 text");
        assignments.push_back(std::move(*a));
    }
    std::filesystem::path dir =
        dataDir.empty() ? eng::KeyValueStore::defaultDataDir() : std::filesystem::path(dataDir);
    // Opening may itself move a damaged file aside, which is why the warning below is asked for
    // straight after the store is known to be usable.
    eng::KeyValueStore store(dir);
    // Defaults printed for a store that cannot be opened would pass for a fresh one.
    if (!store.isPersistent()) return fail("saved progress: " + store.unavailableReason());
    if (std::string w = setAsideWarning(store); !w.empty())
        std::fprintf(err, "fistline: warning: %s\n", w.c_str());
    // Just looking does not call save. Assignments go in as given on the command line, so when a
    // key is repeated its last value is applied last.
    if (!assignments.empty()) {
        for (const auto& a : assignments)
            Fistline::Progress::apply(store, a);
        if (!store.save())
            return fail("saving the progress in " + dir.string() + " failed: " + store.saveError());
    }
    for (const std::string& line : Fistline::Progress::describe(store))
        std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
    return 0;
}

} // namespace app
