/*
 * Checks a rename request once and turns it into settings that can then be matched against many
 * names. The pattern is compiled here and shared, so matching a name does not compile again.
 */
#include "engine/params/rename_options.h"

#include <cmath>

#include <fmt/format.h>
#include <re2/re2.h>

#include "base/unicode.h"

namespace brendosta::engine {

EngineResult<RenameOptions> rename_options(std::string_view command, RenameRequest request) {
    RenameOptions out;
    if (request.find && !request.find->empty()) {
        if (base::char_count(*request.find) > kMaxRenameMatchChars)
            return invalid_params(
                command, fmt::format("the match is longer than {} characters", kMaxRenameMatchChars));
        if (request.use_regex) {
            re2::RE2::Options options;
            options.set_max_mem(kMaxRegexProgramBytes);
            options.set_log_errors(false);
            auto re = std::make_shared<const re2::RE2>(*request.find, options);
            // RE2 reports a bad pattern through `ok()` rather than by throwing.
            if (!re->ok())
                return invalid_params(command, fmt::format("invalid regular expression: {}", re->error()));
            out.regex = std::move(re);
        }
        out.find = std::move(request.find);
    }
    // Clamped before the cast, as converting a negative double to unsigned is undefined; NaN and
    // infinities keep the default 1.
    if (request.start && std::isfinite(*request.start))
        out.start = static_cast<std::uint64_t>(std::round(std::clamp(*request.start, 0.0, 1e12)));
    out.replacement = std::move(request.replacement);
    out.name_pattern = std::move(request.name_pattern);
    return out;
}

bool rename_matches(const RenameOptions& options, std::string_view name) {
    if (!options.find) return true;
    // Matches anywhere in the name, so a whole-name match needs `^` and `$` in the pattern.
    if (options.regex) return re2::RE2::PartialMatch(name, *options.regex);
    return name.find(*options.find) != std::string_view::npos;
}

}  // namespace brendosta::engine
