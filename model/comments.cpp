/*
 * Answers questions about comment threads and edits them in place, by plain scans with nothing
 * cached between calls. Authors and mentions are looked up through thread_messages, which lines up
 * the opening message and the replies so that both are treated alike. Mention search is one
 * template behind both public overloads, and thread_involves runs it with the person as the sole
 * candidate. Read state turns on whether read_by exists: without a list everybody has read the
 * thread, so marking one person unread first has to write out who else has.
 */
#include "model/comments.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

#include "base/ascii.h"
#include "base/unicode.h"

namespace brendosta::model {
namespace {

constexpr std::uint64_t kMaxId = std::numeric_limits<std::uint64_t>::max();

bool letter_or_digit(char32_t c) {
    return base::is_alphabetic(c) || base::is_numeric(c);
}

using base::ascii_iequal;

// An empty name counts as blank too, because the loop ends before it meets a character that is not
// white space.
bool blank(std::string_view name) {
    std::size_t pos = 0;
    while (const auto c = base::next_char(name, pos))
        if (!base::is_white_space(*c)) return false;
    return true;
}

bool lists(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Decodes from the start, since characters differ in byte length; empty text gives 0.
char32_t last_char(std::string_view text) {
    char32_t last = 0;
    std::size_t pos = 0;
    while (const auto c = base::next_char(text, pos))
        last = *c;
    return last;
}

// An '@' counts when no letter or digit stands right before it, and a name when none follows it:
// "a@Bob" and "@Bobby" hold no mention of Bob. In "hi @Ann Lee" with the candidates Ann and Ann
// Lee, the '@' is at byte 3, the longer name wins and the range is {3, 11}.
template <class Names>
std::vector<Mention> mentions_of(std::string_view text, const Names& names) {
    std::vector<Mention> out;
    std::size_t pos = 0;
    std::optional<char32_t> previous;
    while (pos < text.size()) {
        // Kept because next_char moves pos past the '@', and the range has to start on it.
        const std::size_t at = pos;
        const std::optional<char32_t> c = base::next_char(text, pos);
        if (!c) break;
        const bool counts = *c == U'@' && !(previous && letter_or_digit(*previous));
        previous = c;
        if (!counts) continue;
        std::string_view best;
        for (const auto& candidate : names) {
            const std::string_view name(candidate);
            // An empty name would turn every lone '@' into a mention.
            if (name.empty() || name.size() <= best.size()) continue;
            // substr stops at the end of the text, so a candidate longer than the rest does not
            // read past it.
            if (!ascii_iequal(text.substr(pos, name.size()), name)) continue;
            std::size_t after = pos + name.size();
            const std::optional<char32_t> next = base::next_char(text, after);
            if (next && letter_or_digit(*next)) continue;
            best = name;
        }
        if (best.empty()) continue;
        pos += best.size();
        out.push_back({at, pos});
        // The next '@' is judged by the end of the name just taken: "@Bob@Ann" gives one mention,
        // as the second '@' follows a letter.
        previous = last_char(best);
    }
    return out;
}

// The lowest id in [lo, hi] that no thread has, if any.
std::optional<std::uint64_t> lowest_free_id(std::span<const Comment> threads, std::uint64_t lo,
                                            std::uint64_t hi) {
    // Sorting lets one pass find the first gap: with lo 1 and ids 1, 2, 2, 4 the candidate climbs
    // to 3, the second 2 is passed over, and 4 lies above it, so 3 is free.
    std::vector<std::uint64_t> ids;
    for (const Comment& c : threads)
        if (c.id >= lo && c.id <= hi) ids.push_back(c.id);
    std::sort(ids.begin(), ids.end());
    std::uint64_t candidate = lo;
    for (const std::uint64_t id : ids) {
        if (id > candidate) return candidate;
        if (id == candidate) {
            // Tested before the increment, because hi may be the largest 64-bit value and one more
            // would wrap to 0.
            if (candidate == hi) return std::nullopt;
            ++candidate;
        }
    }
    return candidate;
}

}  // namespace

bool has_reaction(const Message& message, std::string_view emoji, std::string_view person) {
    return std::any_of(message.reactions.begin(), message.reactions.end(),
                       [&](const Reaction& r) { return r.emoji == emoji && lists(r.users, person); });
}

bool toggle_reaction(Message& message, std::string_view emoji, std::string_view person, ReactionMode mode) {
    const bool present = has_reaction(message, emoji, person);
    // The mode is turned into a wanted state first, so adding twice or removing an absent person
    // changes nothing and returns false.
    const bool wanted = mode == ReactionMode::add ? true : mode == ReactionMode::remove ? false : !present;
    if (wanted == present) return false;
    auto& reactions = message.reactions;
    if (!wanted) {
        // Every record of the emoji, so that a file holding two of them cannot keep the person in.
        for (Reaction& r : reactions)
            if (r.emoji == emoji) std::erase(r.users, person);
        // Comes after the person is taken out, so that a record whose last user left goes with
        // them.
        std::erase_if(reactions, [&](const Reaction& r) { return r.emoji == emoji && r.users.empty(); });
        return true;
    }
    const auto it =
        std::find_if(reactions.begin(), reactions.end(), [&](const Reaction& r) { return r.emoji == emoji; });
    if (it != reactions.end())
        it->users.emplace_back(person);
    else
        reactions.push_back({std::string(emoji), {std::string(person)}});
    return true;
}

// The pointers lead into the thread itself and hold only while it lives and its replies are
// neither added to nor removed.
std::vector<const Message*> thread_messages(const Comment& thread) {
    std::vector<const Message*> out;
    out.reserve(thread.replies.size() + 1);
    out.push_back(&thread.message);
    for (const Message& reply : thread.replies)
        out.push_back(&reply);
    return out;
}

std::vector<std::string> thread_participants(const Comment& thread) {
    std::vector<std::string> out;
    // The views refer to the thread's own author strings, not to those in out, which move when out
    // grows.
    std::unordered_set<std::string_view> seen;
    for (const Message* m : thread_messages(thread))
        if (seen.insert(m->author).second) out.push_back(m->author);
    return out;
}

// Goes by creation times alone, so an edit does not make a thread newer; replies out of order do
// no harm.
std::uint64_t thread_latest_time(const Comment& thread) {
    std::uint64_t latest = thread.message.created;
    for (const Message& reply : thread.replies)
        latest = std::max(latest, reply.created);
    return latest;
}

std::vector<Mention> find_mentions(std::string_view text, std::span<const std::string> names) {
    return mentions_of(text, names);
}

std::vector<Mention> find_mentions(std::string_view text, std::span<const std::string_view> names) {
    return mentions_of(text, names);
}

bool thread_involves(const Comment& thread, std::string_view person) {
    const std::string_view candidates[] = {person};
    for (const Message* m : thread_messages(thread))
        if (m->author == person || !mentions_of(m->text, candidates).empty()) return true;
    return false;
}

void reset_read_by(Comment& thread, std::string_view writer) {
    thread.read_by = std::vector<std::string>{std::string(writer)};
}

bool set_thread_read(Comment& thread, std::string_view person, bool read) {
    // With no list, marking as read changes nothing. Marking as unread lists the other
    // participants as readers, and from then on whoever is not listed counts as unread.
    if (!thread.read_by) {
        if (read) return false;
        std::vector<std::string> others = thread_participants(thread);
        std::erase(others, person);
        thread.read_by = std::move(others);
        return true;
    }
    std::vector<std::string>& readers = *thread.read_by;
    const bool listed = lists(readers, person);
    if (read == listed) return false;
    if (read)
        readers.emplace_back(person);
    else
        std::erase(readers, person);
    return true;
}

bool thread_is_unread(const Comment& thread, std::string_view person) {
    return thread.read_by && !lists(*thread.read_by, person);
}

std::vector<std::string> comment_people(std::span<const Comment> threads) {
    std::vector<std::pair<std::string, std::string>> keyed;  // lower-case form, name
    const auto take = [&keyed](const std::string& name) {
        if (!blank(name)) keyed.emplace_back(base::to_lower(name), name);
    };
    const auto take_message = [&take](const Message& m) {
        take(m.author);
        for (const Reaction& r : m.reactions)
            for (const std::string& user : r.users)
                take(user);
    };
    for (const Comment& thread : threads) {
        take_message(thread.message);
        for (const Message& reply : thread.replies)
            take_message(reply);
    }
    // Pairs sort by lower-case form, then by name, so exact repeats become neighbours and one
    // comparison with the last name drops them. "Ann" and "ann" both stay, in that order.
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> out;
    out.reserve(keyed.size());
    for (auto& [lower, name] : keyed)
        if (out.empty() || out.back() != name) out.push_back(std::move(name));
    return out;
}

// Client 2 gets ids from 8589934593 to 12884901887, its number being the upper 32 bits.
std::uint64_t new_comment_id(std::span<const Comment> threads, std::uint32_t client_id) {
    if (client_id != 0) {
        const std::uint64_t lo = (std::uint64_t{client_id} << 32) + 1;  // low part 0 is never handed out
        const std::uint64_t hi = (std::uint64_t{client_id} << 32) | 0xFFFFFFFFu;
        std::optional<std::uint64_t> largest;
        for (const Comment& c : threads)
            if (c.id >> 32 == client_id) largest = std::max(largest.value_or(0), c.id);
        // The largest id found can be the block's low part 0, which lies below lo.
        if (!largest || *largest < lo) return lo;
        if (*largest < hi) return *largest + 1;
        // The top of the space is taken: reuse a gap rather than hand out an id twice.
        if (const auto free = lowest_free_id(threads, lo, hi)) return *free;
    }
    // Reached for client 0, and for a client whose space has no gap left. An empty list gives 1.
    std::uint64_t largest = 0;
    for (const Comment& c : threads)
        largest = std::max(largest, c.id);
    if (largest < kMaxId) return largest + 1;
    // One past the largest would repeat it.
    return lowest_free_id(threads, 1, kMaxId).value_or(kMaxId);
}

const Comment* find_comment(std::span<const Comment> threads, std::uint64_t id) {
    const auto it =
        std::find_if(threads.begin(), threads.end(), [id](const Comment& c) { return c.id == id; });
    return it == threads.end() ? nullptr : &*it;
}

Comment* find_comment_mut(std::span<Comment> threads, std::uint64_t id) {
    const auto it =
        std::find_if(threads.begin(), threads.end(), [id](const Comment& c) { return c.id == id; });
    return it == threads.end() ? nullptr : &*it;
}

}  // namespace brendosta::model
