#pragma once
// The settings of a batch rename, which `object.batchRename` and the rename dialog build through one
// function: the text or regular expression to find, where `$n` counting starts, the replacement and the
// name pattern.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/errors.h"

namespace re2 {
class RE2;
}

namespace brendosta::engine {

inline constexpr std::size_t kMaxRenameMatchChars = 1000;
// Compiled programs of a pattern may take this many bytes.
inline constexpr std::int64_t kMaxRegexProgramBytes = 1 << 20;

struct RenameOptions {
    std::optional<std::string> find;        // none: no search
    std::shared_ptr<const re2::RE2> regex;  // set when `find` is a regular expression
    std::uint64_t start = 1;
    std::string replacement;
    std::string name_pattern;
};

struct RenameRequest {
    std::optional<std::string> find;
    bool use_regex = false;
    std::optional<double> start;
    std::string replacement;
    std::string name_pattern;
};

// "the match is longer than 1000 characters" is checked before anything else; a pattern that does not
// compile within the size limit gives "invalid regular expression: {}".
EngineResult<RenameOptions> rename_options(std::string_view command, RenameRequest request);

// Whether the options' search finds something in `name` (always true without a search).
bool rename_matches(const RenameOptions& options, std::string_view name);

}  // namespace brendosta::engine
