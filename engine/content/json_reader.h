#pragma once
// Reads a content file's JSON text into a document, turning everything the text may hold that the
// loaders cannot (a number too large for a double, nesting deeper than kMaxDepth) into a content
// error with the JSON pointer where it was found, instead of an exception or a deep recursion.
#include "engine/content/load_context.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace eng {

// Arrays and objects inside each other: far beyond any real scene (an object's child is two
// levels: its "children" array and the child), far below what the builders' recursion can take.
inline constexpr int kMaxJsonDepth = 128;

std::optional<nlohmann::json> parseContentJson(std::string_view text, LoadContext& c);

} // namespace eng
