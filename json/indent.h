#pragma once
// Indenting JSON text without building a value tree: every scalar keeps its bytes, and a large document
// is never held as a tree of values beside its text.

#include <optional>
#include <string>
#include <string_view>

namespace brendosta::json {

enum class MemberOrder { as_written, by_key };

// `text` is JSON (scalars are copied, not checked); whitespace between tokens is dropped. Non-empty
// containers open a line per entry, indented by `indent` per level; empty ones stay "{}" and "[]"; a key is
// followed by ": ". `by_key` orders each object's members by the bytes of their keys (as decoded). None when
// the text is not JSON or nests deeper than 1000 levels.
std::optional<std::string> indent_json_text(std::string_view text, std::string_view indent,
                                            MemberOrder order = MemberOrder::as_written);

}  // namespace brendosta::json
