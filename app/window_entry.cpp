/*
 * Hands callers the window's two functions as one pair of pointers, either linked in or fetched
 * from a shared module on the first call, whose outcome is kept in statics so that a failed load
 * is not tried again and gives the same reason each time.
 */
#include "app/window_app.h"

#ifdef FISTLINE_WINDOW_MODULE
#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#endif

namespace app {

#ifdef FISTLINE_WINDOW_MODULE

const WindowEntry* windowEntry(std::string* why) {
    static const WindowEntry* entry = nullptr;
    static std::string failed;
    if (entry || !failed.empty()) {
        if (!entry && why) *why = failed;
        return entry;
    }
    // Beside the executable, whatever the working folder.
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path module =
        (ec ? std::filesystem::path(".") : self.parent_path()) / FISTLINE_WINDOW_MODULE;
    // Everything bound now: a module that does not fit this executable fails here, not mid-game.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    using EntryFn = const WindowEntry* (*)();
    auto fn = handle ? reinterpret_cast<EntryFn>(dlsym(handle, "fistline_window_entry")) : nullptr;
    if (fn) entry = fn();
    if (!entry) {
        // Null when the module loaded and its entry function was found but returned null, hence
        // the "no entry" text.
        const char* error = dlerror();
        failed = "cannot load the window module " + module.string() + ": " + (error ? error : "no entry");
        if (why) *why = failed;
    }
    return entry;
}

#else

const WindowEntry* windowEntry(std::string*) {
    static const WindowEntry entry{&windowAvailable, &runWindowed};
    return &entry;
}

#endif

} // namespace app
