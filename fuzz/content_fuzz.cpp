// The content loader: a document read as a resource, and as a scene that is loaded and run for a
// frame. Bad content is traced and yields nothing; it never crashes or hangs.
#include "engine/content/load_context.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/scene/context.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A content root of our own that sees all the shipped content plus the document under test, so
// its references to real assets and scenes resolve.
fs::path fuzzRoot;

void makeRoot() {
    fs::path real = FISTLINE_CONTENT_DIR;
    fuzzRoot = fs::temp_directory_path() / ("fistline-fuzz-" + std::to_string(getpid()));
    for (const char* top : {"Scenes", "Resources"}) {
        fs::create_directories(fuzzRoot / top);
        for (auto& e : fs::directory_iterator(real / top)) {
            std::error_code ec;
            fs::create_symlink(e.path(), fuzzRoot / top / e.path().filename(), ec);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    makeRoot();
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(fuzzRoot, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Trace::Capture quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    // A session of its own for each input: nothing carries over from the one before.
    eng::Context session;
    eng::Resources& resources = eng::Resources::of(session);
    resources.setContentRoot(fuzzRoot);
    {
        // As the resource loader reads a document.
        auto doc = nlohmann::json::parse(text, nullptr, false);
        if (!doc.is_discarded()) {
            eng::LoadContext c = resources.loadContext("Fuzz.json");
            eng::Resources::loadDocument(doc, c);
        }
    }
    // As a scene file: read from disk, built, activated and run for a frame.
    std::ofstream(fuzzRoot / "Scenes" / "Fuzz.json", std::ios::binary | std::ios::trunc) << text;
    eng::World world(session);
    if (eng::SceneManager::of(world).loadSceneNow("Fuzz")) world.step();
    return 0;
}
