/*
 * Searches text layers, and layer names on request, on the current page, ignoring case, and
 * optionally replaces what it finds. find_replace folds the needle and each candidate, collects
 * hits with occurrences, trims them with cap_growth and rewrites names through replaced and texts
 * through replace_text_ranges. Positions are counted in decoded characters, not UTF-8 bytes, all
 * the way through. replace_text_ranges also carries style runs and paragraph entries over to the
 * new text.
 */
#include "engine/cmd/edit/find_replace.h"

#include <algorithm>

#include "base/number_text.h"
#include "base/unicode.h"
#include "engine/layers/layer_lists.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/style_runs.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kFindReplace = "edit.findReplace";

// Reduces CR LF, a lone CR and the Unicode line and paragraph separators to LF.
// replace_text_ranges counts only LF when it adds paragraph entries, so another break left in the
// replacement would get no entry.
std::u32string normalised_line_breaks(std::string_view text) {
    std::u32string in = base::decode_utf8(text);
    std::u32string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c == U'\r' && i + 1 < in.size() && in[i + 1] == U'\n') continue;  // the pair becomes its LF
        if (c == U'\r' || c == 0x2028 || c == 0x2029) c = U'\n';
        out.push_back(c);
    }
    return out;
}

// Non-overlapping occurrences from the start, each search resuming after the previous one.
std::vector<CharRange> occurrences(const FoldedSearch& search, std::span<const std::uint32_t> hay,
                                   std::size_t limit) {
    std::vector<CharRange> out;
    std::size_t at = 0;
    while (out.size() < limit) {
        auto found = search.find(hay, at);
        if (!found) break;
        out.push_back({*found, *found + search.size()});
        // An empty needle would never advance here; find_replace refuses one before searching.
        // With a needle of two, \"aaaa\" gives 0-2 and 2-4, not 1-3.
        at = *found + search.size();
    }
    return out;
}

// Cut so that the text grows by at most kMaxTextGrowthChars.
void cap_growth(std::vector<CharRange>& hits, std::size_t find_len, std::size_t replace_len) {
    // Text that shrinks or keeps its length needs no cut, and returning here also keeps the
    // division below from dividing by zero.
    if (replace_len <= find_len) return;
    const std::size_t per_hit = replace_len - find_len;
    // Replacing 3 characters by 1003 adds 1000 per hit, so the first 1000 hits are kept and later
    // ones stay unreplaced.
    const std::size_t most = kMaxTextGrowthChars / per_hit;
    if (hits.size() > most) hits.resize(most);
}

// Copies the gaps between hits and puts the replacement in place of each hit. The hits must ascend
// without overlapping, or `h.start - at` would wrap around.
std::string replaced(const std::u32string& chars, const std::vector<CharRange>& hits,
                     std::u32string_view replacement) {
    std::u32string out;
    std::size_t at = 0;
    for (const CharRange& h : hits) {
        out.append(chars, at, h.start - at);
        out.append(replacement);
        at = h.end;
    }
    out.append(chars, at, std::u32string::npos);
    return base::encode_utf8(out);
}

CommandResult find_replace(Session& s, const json::Json& params) {
    auto find = text_param(params, "find");
    if (!find) return invalid_params(kFindReplace, "`find` must be a string");
    if (find->empty()) return invalid_params(kFindReplace, "`find` is empty");
    // Left unset, the command only lists and selects matches; set to an empty string, it deletes
    // them.
    std::optional<std::u32string> replacement;
    if (auto r = text_param(params, "replace")) replacement = normalised_line_breaks(*r);
    const bool names = bool_param(params, "layerNames").value_or(false);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const NodeId page = t.page;

    CaseFolder folder;
    std::u32string needle = base::decode_utf8(*find);
    FoldedSearch search(folder.fold(needle));
    std::vector<NodeId> matches;
    // The ids are gathered before the loop, so edits made on the way do not disturb the walk.
    std::vector<NodeId> walk = model::node_and_descendants(*t.document, page);
    for (NodeId id : walk) {
        auto n = model::node_by_id(*t.document, id);
        if (!n || model::is_kind<model::Page>(n->kind)) continue;
        const auto* text = std::get_if<model::Text>(&n->kind);
        std::u32string chars;
        std::vector<CharRange> text_hits;
        if (text) {
            chars = base::decode_utf8((**text).characters);
            // The hits are found in the folded text but applied to `chars`, which relies on
            // folding keeping one unit per character.
            text_hits = occurrences(search, folder.fold(chars), kMaxReplacementsPerText);
        }
        std::u32string name;
        std::vector<CharRange> name_hits;
        if (names) {
            name = base::decode_utf8(n->name);
            name_hits = occurrences(search, folder.fold(name), SIZE_MAX);
        }
        if (text_hits.empty() && name_hits.empty()) continue;
        // A layer is listed once, even when both its name and its text match.
        matches.push_back(id);
        if (!replacement) continue;
        model::Document& doc = document_make_mut(t.document);
        // The mutable document may be a new one, so the layer is looked up again and `n` and
        // `text` are not used from here on.
        model::Node* w = model::node_mut(doc, id);
        if (!w) return fail(NoSuchNode{id});
        if (!name_hits.empty()) {
            cap_growth(name_hits, needle.size(), replacement->size());
            w->name = replaced(name, name_hits, *replacement);
        }
        if (!text_hits.empty()) {
            cap_growth(text_hits, needle.size(), replacement->size());
            // Text hits exist only for a text layer, so std::get finds the alternative it asks
            // for.
            replace_text_ranges(*std::get<model::Text>(w->kind), text_hits, *replacement);
        }
    }
    const json::Json* select = param_value(params, "select");
    // Only a value that reads as false keeps the selection. Otherwise it is replaced, and with no
    // matches it becomes empty.
    const bool keep_selection = select && value_as_bool(*select) == false;
    if (!keep_selection) set_selection(s, matches);
    json::Json list = json::Json::array();
    for (NodeId id : matches)
        list.push_back(id);
    return json::Json{{"matches", std::move(list)}};
}

}  // namespace

// Works from old positions throughout: first the paragraph entries, then the style runs, and the
// characters last. The ranges must lie within the text.
void replace_text_ranges(model::TextData& text, const std::vector<CharRange>& ranges,
                         std::u32string_view replacement) {
    if (ranges.empty()) return;
    const std::u32string chars = base::decode_utf8(text.characters);
    const std::uint64_t added = replacement.size();
    const std::uint64_t replacement_feeds =
        static_cast<std::uint64_t>(std::count(replacement.begin(), replacement.end(), U'\n'));

    if (!text.paragraphs.empty()) {
        // The entries are indexed by line number below, so the list must be in step with the old
        // text first.
        model::sync_paragraph_list(text);
        std::vector<model::ParaList> out;
        std::size_t cursor = 0;  // the next entry of the old list to copy
        std::uint64_t feeds = 0;
        std::size_t at = 0;
        for (const CharRange& r : ranges) {
            // `feeds` counts the line breaks of the old text before this range, which is the index
            // of the line the range starts on.
            feeds +=
                static_cast<std::uint64_t>(std::count(chars.begin() + at, chars.begin() + r.start, U'\n'));
            const auto removed =
                static_cast<std::uint64_t>(std::count(chars.begin() + r.start, chars.begin() + r.end, U'\n'));
            const auto f = static_cast<std::size_t>(feeds);
            // Keeps the entries up to and including the line the range starts on, unless an
            // earlier range has already passed them.
            while (cursor <= f && cursor < text.paragraphs.size())
                out.push_back(text.paragraphs[cursor++]);
            // Lines brought in by the replacement take the entry of the line the range starts on;
            // the index is clamped in case the list is shorter.
            const model::ParaList templ = text.paragraphs[std::min(f, text.paragraphs.size() - 1)];
            out.insert(out.end(), static_cast<std::size_t>(replacement_feeds), templ);
            // Skips the entries of lines joined by removed breaks. With \"a\\nb\\nc\" and the
            // first break replaced by \"-\", f is 0 and removed is 1, so the cursor goes to 2 and
            // the first and third entries remain.
            cursor = std::max(cursor, f + 1 + static_cast<std::size_t>(removed));
            feeds += removed;
            at = r.end;
        }
        while (cursor < text.paragraphs.size())
            out.push_back(text.paragraphs[cursor++]);
        text.paragraphs = std::move(out);
    }

    // Where a position of the old text lands: shifted by every range before it, at the end of the new
    // text of a range it lay inside.
    std::vector<std::uint64_t> new_start(ranges.size());
    {
        // Signed, because shorter replacements make it negative. For ranges 2-4 and 6-8 with five
        // new characters, the new starts are 2 and 9.
        std::int64_t shift = 0;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            new_start[i] = static_cast<std::uint64_t>(static_cast<std::int64_t>(ranges[i].start) + shift);
            shift +=
                static_cast<std::int64_t>(added) - static_cast<std::int64_t>(ranges[i].end - ranges[i].start);
        }
    }
    // With those same ranges, 2 stays 2, 3 lies inside the first range and goes to 7, and 5 goes
    // to 8.
    auto moved = [&](std::uint64_t v) -> std::uint64_t {
        // The last range starting before v.
        auto it = std::partition_point(ranges.begin(), ranges.end(),
                                       [&](const CharRange& r) { return r.start < v; });
        if (it == ranges.begin()) return v;
        std::size_t i = static_cast<std::size_t>(it - ranges.begin()) - 1;
        const CharRange& r = ranges[i];
        if (v < r.end) return base::sat_add(new_start[i], added);
        return base::sat_add(new_start[i] + added, v - r.end);
    };
    for (model::StyleRun& run : text.runs) {
        // The old bounds are kept because `run.start` is overwritten before the test on the end
        // needs it.
        const std::uint64_t x = run.start;
        const std::uint64_t y = run.end;
        run.start = moved(x);
        // A run ending exactly where a replacement starts grows over the new text.
        auto at = std::partition_point(ranges.begin(), ranges.end(),
                                       [&](const CharRange& r) { return r.start < y; });
        // `x < y` keeps an empty run from growing. With the ranges above, a run 0-2 becomes 0-7.
        if (at != ranges.end() && at->start == y && x < y)
            run.end = base::sat_add(new_start[static_cast<std::size_t>(at - ranges.begin())], added);
        else
            run.end = moved(y);
    }
    text.characters = replaced(chars, ranges, replacement);
    // A run that lay inside a range can collapse, as 3-4 does to 7-7, so the runs are normalised
    // after the move.
    model::normalize_style_runs(text);
}

std::vector<CommandRecord> find_replace_commands() {
    return {
        {"edit.findReplace", "Find and replace",
         "{find, replace? (text layers), layerNames? (bool), select? (default true)}", find_replace, true},
    };
}

}  // namespace brendosta::engine
