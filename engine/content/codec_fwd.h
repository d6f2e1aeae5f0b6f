#pragma once
// Enough to declare reflected fields, enumeration names and field codecs in a header without the
// full JSON header; the .cpp that defines reflect() or a codec's read includes codec.h.
#include "engine/content/load_context.h"
#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/registry.h"

#include <nlohmann/json_fwd.hpp>

#include <utility>

namespace eng {

using json = nlohmann::json;

template <class T> class Reflect;

// Names of an enumeration's values for content: specialise with
//   static constexpr std::pair<E, const char*> values[] = {...};
template <class E> struct EnumNames;

template <class T, class Enable = void> struct Codec; // unsupported field types fail to compile

} // namespace eng
