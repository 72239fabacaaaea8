/*
 * Builds new layer names by replacing matches of a text or regular expression and by filling in
 * whole-name patterns with running numbers. The command reads its parameters, puts the layers in
 * document order and gets each name from rename_one, then applies its own name pattern to that
 * result. Replacements and patterns both expand through the same helper into a text that stops
 * growing at the character limit. Matches, groups and surrounding text are passed as views, so the
 * name they point into must stay alive and unchanged until the expansion is done.
 */
#include "engine/cmd/edit/batch_rename.h"

#include <re2/re2.h>

#include <fmt/format.h>

#include "base/number_text.h"
#include "base/unicode.h"
#include "engine/cmd/edit/rename_template.h"
#include "engine/layers/layer_lists.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Appends while the text stays within kMaxRenamedChars characters.
class CappedText {
  public:
    bool full() const { return chars_ >= kMaxRenamedChars; }
    std::size_t chars() const { return chars_; }
    // Goes character by character, so the cut at the limit never falls inside a character of
    // several bytes.
    void append(std::string_view piece) {
        if (full()) return;
        std::size_t pos = 0;
        while (pos < piece.size() && chars_ < kMaxRenamedChars) {
            std::size_t start = pos;
            base::next_char(piece, pos);
            text_.append(piece.substr(start, pos - start));
            ++chars_;
        }
    }
    std::string take() { return std::move(text_); }

  private:
    std::string text_;
    // Counted apart from the text's size, which is in bytes and can be up to four times as large.
    std::size_t chars_ = 0;
};

// Holds views and a pointer and owns nothing, so it is built right before an expansion and not
// kept.
struct MatchContext {
    std::string_view match;
    std::string_view before;
    std::string_view after;
    const std::vector<std::optional<std::string_view>>* groups = nullptr;  // none: no such groups
};

void expand(std::string_view pattern, const MatchContext& m, std::uint64_t up, std::uint64_t down,
            CappedText& out) {
    if (out.full()) return;
    // A character is at most four bytes: the room left bounds what one expansion may write.
    std::string piece;
    // With 9,990 characters written, 10 are left and the expansion may write 40 bytes. Those can
    // still be 40 one-byte characters, so the append after it makes the exact cut.
    expand_rename_template(pattern, RenameMatch{m.match, m.before, m.after, m.groups, up, down}, piece,
                           4 * (kMaxRenamedChars - out.chars()));
    out.append(piece);
}

std::string replace_matches(const RenameOptions& options, std::string_view name, std::uint64_t up,
                            std::uint64_t down) {
    CappedText out;
    std::size_t at = 0;  // the end of the text already written
    // Writes the untouched text since the last match, then the expanded replacement. For the name
    // a-b with - replaced by +, the match at 1 to 2 writes a and +, and the tail b is added at the
    // very end.
    auto emit = [&](std::size_t start, std::size_t end,
                    const std::vector<std::optional<std::string_view>>* groups) {
        out.append(name.substr(at, start - at));
        MatchContext m{name.substr(start, end - start), name.substr(0, start), name.substr(end), groups};
        expand(options.replacement, m, up, down, out);
        at = end;
    };
    if (options.regex) {
        const re2::RE2& re = *options.regex;
        const int count = re.NumberOfCapturingGroups();
        // Slot 0 is the whole match, and the capturing groups follow from slot 1.
        std::vector<re2::StringPiece> parts(static_cast<std::size_t>(count) + 1);
        std::vector<std::optional<std::string_view>> groups(static_cast<std::size_t>(count));
        std::size_t search = 0;
        // A position equal to the size is still tried, as an empty match may sit at the end of the
        // name.
        while (search <= name.size() && !out.full()) {
            // The whole name is passed with a start position instead of a shortened text. That way
            // ^ does not match again after each replacement, and the parts found point into the
            // name, so their offsets can be computed below.
            if (!re.Match(re2::StringPiece(name.data(), name.size()), search, name.size(),
                          re2::RE2::UNANCHORED, parts.data(), count + 1))
                break;
            std::size_t start = static_cast<std::size_t>(parts[0].data() - name.data());
            std::size_t end = start + parts[0].size();
            // A group that took no part in the match has a null pointer and is kept as no value,
            // apart from a group that matched an empty text.
            for (int g = 1; g <= count; ++g) {
                const auto& p = parts[static_cast<std::size_t>(g)];
                groups[static_cast<std::size_t>(g - 1)] =
                    p.data() ? std::optional<std::string_view>(std::string_view(p.data(), p.size()))
                             : std::nullopt;
            }
            emit(start, end, &groups);
            // Without this step the same empty match would be found again. With x* replaced by -
            // in ab, the steps write - and a, then - and b, then - at the end, which gives -a-b-.
            if (end == start) {
                // An empty match moves on by one character, which stays as it is.
                std::size_t next = end;
                if (next >= name.size()) break;
                base::next_char(name, next);
                out.append(name.substr(end, next - end));
                at = next;
                search = next;
            } else {
                search = end;
            }
        }
    } else {
        // Only reached when a search text is set, as rename_one checks that first. Matches do not
        // overlap: aa in aaa is found once, and the last a is kept.
        const std::string& find = *options.find;
        std::size_t search = 0;
        while (!out.full()) {
            std::size_t found = name.find(find, search);
            if (found == std::string_view::npos) break;
            emit(found, found + find.size(), nullptr);
            search = found + find.size();
        }
    }
    // Adds the text after the last match, or the whole name when nothing matched.
    if (!out.full() && at < name.size()) out.append(name.substr(at));
    return out.take();
}

CommandResult batch_rename(Session& s, const json::Json& params) {
    constexpr std::string_view id = "object.batchRename";
    auto targets = target_ids_param(id, s, params);
    if (!targets) return fail(targets.error());
    RenameRequest request;
    request.find = text_param(params, "find");
    request.use_regex = bool_param(params, "regex").value_or(false);
    request.start = number_param(params, "start");
    request.replacement = text_param(params, "replace").value_or("");
    auto pattern = text_param(params, "name");
    auto options = rename_options(id, request);
    if (!options) return fail(options.error());
    // The document is opened for writing only after the parameters have been read, so bad ones
    // fail before it is touched.
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    model::Document& d = **doc;
    // The numbering follows document order, not the order in which the ids were passed.
    std::vector<NodeId> ordered = sort_by_document_order(d, *targets);
    const auto n = static_cast<std::uint64_t>(ordered.size());
    json::Json names = json::Json::array();
    for (std::uint64_t i = 0; i < n; ++i) {
        NodeId layer = ordered[static_cast<std::size_t>(i)];
        auto current = model::node_by_id(d, layer);
        // A layer that is not found is skipped but keeps its place in the numbering.
        if (!current) continue;
        RenameOptions one = *options;
        std::string name = rename_one(one, current->name, i, n);
        // Runs on the name that find and replace produced, so the current name in the pattern is
        // already the changed one. There is no text before or after it and there are no groups.
        if (pattern) {
            CappedText out;
            MatchContext m{name, {}, {}, nullptr};
            const std::uint64_t up = base::sat_add(options->start, i);
            // With a start of 1 and three layers, the numbers up are 1, 2, 3 and the numbers down
            // are 3, 2, 1.
            const std::uint64_t down = base::sat_add(options->start, n - 1 - i);
            expand(*pattern, m, up, down, out);
            name = out.take();
        }
        model::Node* w = model::node_mut(d, layer);
        if (!w) return fail(NoSuchNode{layer});
        // Copied here because the next line moves the string into the answer.
        w->name = name;
        names.push_back(json::Json{{"id", layer}, {"name", std::move(name)}});
    }
    return json::Json{{"names", std::move(names)}};
}

}  // namespace

std::string rename_one(const RenameOptions& options, std::string_view name, std::uint64_t i,
                       std::uint64_t n) {
    const std::uint64_t up = base::sat_add(options.start, i);
    // The position must be below n, or the unsigned subtraction would wrap around.
    const std::uint64_t down = base::sat_add(options.start, n - 1 - i);
    std::string result = options.find ? replace_matches(options, name, up, down) : std::string(name);
    if (!options.name_pattern.empty()) {
        CappedText out;
        MatchContext m{result, {}, {}, nullptr};
        expand(options.name_pattern, m, up, down, out);
        return out.take();
    }
    // A name with no pattern passes through the cap as well, so an old name over the limit is
    // shortened even when nothing matched.
    CappedText out;
    out.append(result);
    return out.take();
}

std::vector<CommandRecord> batch_rename_commands() {
    return {
        {"object.batchRename", "Batch rename",
         "{ids?, find? (match; empty: none), regex? (find is a regular expression), replace? (for each "
         "match), "
         "name? (pattern for the whole name), start? (where $n starts and $N stops; default 1)} codes in "
         "replace and name: $& current name (or the match), $` and $' text before and after the match, $1…$9 "
         "groups, $n up, $N down, $nnn padded; layers are numbered in stacking order, bottom first",
         batch_rename, true},
    };
}

}  // namespace brendosta::engine
