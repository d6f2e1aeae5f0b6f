#pragma once
// Playing in a window: the scene of the options on real time, capped at the target frame rate,
// until the window is closed or the game quits. With a screenshot file it steps the simulated
// clock instead (the same frames as a headless run with the same input), writes frame
// `frames` (default 1) as a PNG and exits; beside it (same name, .json) go the frame's notes: where
// the camera puts each drawn mesh and its colour, the sky's colour at the top, and each UI image's
// rectangle and colour as drawn (pixels, origin top left), for checks of the picture.
#include "app/options.h"

#include <filesystem>
#include <string>

namespace app {

// Exit status when no window can be opened (no display); the message is already printed.
inline constexpr int kNoDisplayStatus = 3;

int runWindowed(const Options& o);
std::filesystem::path frameNotesFile(const std::string& screenshot);
// Whether a window could open here, and if not, why.
bool windowAvailable(std::string* why = nullptr);

// The two above, as main reaches them. Where the window's code is a module of its own
// (FISTLINE_WINDOW_MODULE, beside the executable), it is loaded only now, so a headless run loads
// no window, GL or sound library; elsewhere (the browser) it is linked in. Null, with the reason in
// *why, when the module cannot be loaded.
struct WindowEntry {
    bool (*available)(std::string* why);
    int (*run)(const Options& o);
};
const WindowEntry* windowEntry(std::string* why);

} // namespace app
