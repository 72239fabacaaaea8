#pragma once
// Copies linked from a team library are read-only in the file that uses them: they change only when
// the file takes a newer published version.

#include <optional>
#include <string_view>

#include "model/document.h"

namespace brendosta::engine {

inline constexpr std::string_view kLibraryEditRefusal =
    "library components, styles and variables can't be edited in this file: edit them in their library "
    "file and publish it";

// Whether the command may change linked copies: the library commands themselves, pastes and imports,
// which bring them in.
bool exempt_from_library_guard(std::string_view command);

// The refusal text when the change between the two documents edits a linked variable, collection or
// a layer on the hidden page of library components; none otherwise.
std::optional<std::string_view> library_edit_guard(std::string_view command, const model::Document& before,
                                                   const model::Document& after);

}  // namespace brendosta::engine
