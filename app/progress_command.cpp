#include "app/progress_command.h"

#include "engine/store/kvstore.h"
#include "game/core/progress.h"

#include <filesystem>

namespace app {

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
        assignments.push_back(std::move(*a));
    }
    std::filesystem::path dir =
        dataDir.empty() ? eng::KeyValueStore::defaultDataDir() : std::filesystem::path(dataDir);
    eng::KeyValueStore store(dir);
    if (!assignments.empty()) {
        if (!store.isPersistent()) return fail("cannot write the saved progress in " + dir.string());
        for (const auto& a : assignments)
            Fistline::Progress::apply(store, a);
        if (!store.save()) return fail("saving the progress in " + dir.string() + " failed");
    }
    for (const std::string& line : Fistline::Progress::describe(store))
        std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
    return 0;
}

} // namespace app
