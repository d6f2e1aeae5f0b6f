#pragma once
// fistline --progress [--data-dir DIR] [--set KEY=VALUE]...: prepares and shows a save without
// playing. Every --set is checked before anything is written.
#include <cstdio>
#include <string>
#include <vector>

namespace eng {
class KeyValueStore;
}

namespace app {

// What a run says on standard error when opening the store set a damaged file aside; empty when
// it set none aside.
std::string setAsideWarning(const eng::KeyValueStore& store);

// Exit status: 0, or 2 after one line on err (a store it cannot open, a bad --set). A damaged file
// set aside is told on err as a game run tells it.
int runProgressCommand(const std::string& dataDir, const std::vector<std::string>& sets, std::FILE* out,
                       std::FILE* err);

} // namespace app
