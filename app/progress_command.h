#pragma once
// fistline --progress [--data-dir DIR] [--set KEY=VALUE]...: prepares and shows a save without
// playing. Every --set is checked before anything is written.
#include <cstdio>
#include <string>
#include <vector>

namespace app {

// Exit status: 0, or 2 after one line on err.
int runProgressCommand(const std::string& dataDir, const std::vector<std::string>& sets, std::FILE* out,
                       std::FILE* err);

} // namespace app
