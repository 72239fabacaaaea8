#pragma once
// How the comment commands name a thread (its id or a comment link) and read the options of a comment
// listing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/errors.h"
#include "json/value.h"
#include "model/node.h"

namespace brendosta::engine {

struct Session;

enum class CommentFilter : std::uint8_t { all, open, resolved, mine, unread };
enum class CommentSort : std::uint8_t { date, page };

struct CommentListFilter {
    std::optional<model::NodeId> page;  // none: every page
    CommentFilter filter = CommentFilter::all;
    CommentSort sort = CommentSort::date;
    std::optional<std::string> query;
    bool operator==(const CommentListFilter&) const = default;
};

// "date" or "page", trimmed, with only A-Z folded; none for any other text.
std::optional<CommentSort> comment_sort_from_text(std::string_view text);

// The id in "pelto://comment/42", "42/" or " +42 "; none otherwise.
std::optional<std::uint64_t> comment_ref_id(std::string_view text);
// The thread a command acts on: `link`, else `id`; it must be one of the document's threads.
EngineResult<std::uint64_t> comment_id_param(std::string_view command, const json::Json& params,
                                             const Session& s);
EngineResult<CommentListFilter> comment_list_filter(std::string_view command, const Session& s,
                                                    const json::Json& params);

}  // namespace brendosta::engine
