#pragma once
// Reading comment threads: opening one (page, view and read state), stepping through the list, fitting
// pins into the view, and the list with its filters, search and sort orders.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/cmd/comment/comment_refs.h"
#include "engine/registry.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

struct CommentListOptions {
    CommentListFilter filter;
    std::optional<model::NodeId> frame;  // only threads of this top-level frame
};

// The thread as the reading commands answer it, unread for the person when it tracks readers without them.
json::Json comment_json(const model::Document& doc, const model::Comment& thread, std::string_view person);
// The threads that pass the options, in list order.
std::vector<const model::Comment*> list_comments(const model::Document& doc,
                                                 const CommentListOptions& options, std::string_view person);

// The report of each listed thread, in the order of the ids; ids of no thread are passed over.
json::Json comment_rows(const model::Document& doc, std::span<const model::NodeId> ids,
                        std::string_view person);

std::vector<CommandRecord> reading_commands();

}  // namespace brendosta::engine
