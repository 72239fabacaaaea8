#pragma once
// The names new layers take: numbered wrappers (a boolean operation keeps its base name) and
// the flattened "Vector".

#include <cstdint>
#include <string>
#include <string_view>

#include "model/document.h"
#include "model/node.h"

namespace brendosta::engine {

inline constexpr std::string_view kFlattenedName = "Vector";

enum class WrapperKind : std::uint8_t { group, frame, section, booleanOp };

// The next free numbered form of the base name; a boolean operation keeps the base name ("Union").
std::string wrapper_name(const model::Document& doc, WrapperKind kind, std::string_view base);

}  // namespace brendosta::engine
