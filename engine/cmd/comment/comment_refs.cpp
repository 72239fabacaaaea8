/*
 * Turns the parameters of a comment command into a thread id or a set of listing options, or into
 * an error. An id is first parsed and then looked up among the comments of the current tab, so the
 * id handed back belongs to a thread that exists. Listing options start from their defaults and
 * are overwritten one after another; an unknown filter or sort word ends the reading with an
 * error.
 */
#include "engine/cmd/comment/comment_refs.h"

#include <algorithm>
#include <array>
#include <charconv>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/unicode.h"
#include "engine/params/params.h"
#include "engine/session.h"

namespace brendosta::engine {
namespace {

std::string lower_trimmed(std::string_view text) {
    std::string out(base::trim_white_space(text));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::optional<std::uint64_t> comment_ref_id(std::string_view text) {
    text = base::trim_white_space(text);
    constexpr std::string_view prefix = "pelto://comment/";
    if (text.size() >= 16 && text.starts_with(prefix)) text.remove_prefix(prefix.size());
    while (text.ends_with('/'))
        text.remove_suffix(1);
    // std::from_chars takes no leading plus, so one is dropped by hand; a second one fails the
    // digit check.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::uint64_t id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    // Digits can still overflow: twenty nines exceed 64 bits and give none.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return id;
}

EngineResult<std::uint64_t> comment_id_param(std::string_view command, const json::Json& params,
                                             const Session& s) {
    std::optional<std::uint64_t> id;
    // A text `link` wins over `id`, and a malformed one fails instead of falling back to `id`. A
    // `link` of another type is ignored.
    if (const json::Json* link = param_value(params, "link"); link && link->is_string()) {
        const auto& text = link->get_ref<const std::string&>();
        id = comment_ref_id(text);
        if (!id) return invalid_params(command, fmt::format("not a comment link: {}", text));
    } else {
        id = node_id_param(params, "id");
        if (!id) return invalid_params(command, "`id` must be a comment id");
    }
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    if (!(*tab)->document->comments.find(*id))
        return invalid_params(command, fmt::format("no comment {}", *id));
    return *id;
}

std::optional<CommentSort> comment_sort_from_text(std::string_view text) {
    const std::string_view word = base::trim_white_space(text);
    if (base::ascii_iequal(word, "date")) return CommentSort::date;
    if (base::ascii_iequal(word, "page")) return CommentSort::page;
    return std::nullopt;
}

EngineResult<CommentListFilter> comment_list_filter(std::string_view command, const Session& s,
                                                    const json::Json& params) {
    CommentListFilter out;
    const json::Json* page = param_value(params, "page");
    // The match is exact, so "ALL" is not taken as every page.
    if (!(page && page->is_string() && page->get_ref<const std::string&>() == "all")) {
        if (auto id = node_id_param(params, "page")) {
            out.page = *id;
        } else {
            auto tab = current_tab(s);
            if (!tab) return fail(tab.error());
            out.page = (*tab)->page;
        }
    }
    if (const json::Json* f = param_value(params, "filter"); f && f->is_string()) {
        const std::string word = lower_trimmed(f->get_ref<const std::string&>());
        constexpr std::array<std::string_view, 5> names = {"all", "open", "resolved", "mine", "unread"};
        auto it = std::find(names.begin(), names.end(), word);
        if (it == names.end())
            return invalid_params(command, "`filter` must be all, open, resolved, mine or unread");
        // The position is cast to the enumerator: "resolved" at 2 is CommentFilter::resolved. The
        // two orders must change together.
        out.filter = static_cast<CommentFilter>(it - names.begin());
    } else if (const json::Json* r = param_value(params, "resolved"); r && !r->is_null()) {
        // Read when `filter` is no text. False hides resolved threads; true lists all of them, not
        // just the resolved.
        out.filter = value_as_bool(*r) == false ? CommentFilter::open : CommentFilter::all;
    }
    if (const json::Json* sort = param_value(params, "sort"); sort && sort->is_string()) {
        auto order = comment_sort_from_text(sort->get_ref<const std::string&>());
        if (!order) return invalid_params(command, "`sort` must be date or page");
        out.sort = *order;
    }
    out.query = text_param(params, "query");
    return out;
}

}  // namespace brendosta::engine
