// The comment text box's mention logic on texts from other people and files: whatever the text, the
// cursor and the names, the mention range lies on character boundaries inside the text, the suggestions
// are people of the list other than the user, and inserting a name leaves valid UTF-8 with the cursor
// inside it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.h"
#include "fuzz/fuzz_check.h"
#include "ui/panels/comments/comment_text.h"

using namespace brendosta;

namespace {

bool boundary(std::string_view text, std::size_t at) {
    return at == text.size() || (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t cursor = static_cast<std::size_t>(data[0]) | (static_cast<std::size_t>(data[1]) << 8);
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    // Parts split at NUL: the text, the user, then the people; each made valid UTF-8 as the model keeps
    // texts.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= rest.size() && parts.size() < 16) {
        const std::size_t end = std::min(rest.find('\0', start), rest.size());
        parts.push_back(base::encode_utf8(base::decode_utf8(rest.substr(start, end - start))));
        start = end + 1;
    }
    std::string text = parts[0];
    const std::string user = parts.size() > 1 ? parts[1] : std::string("You");
    const std::vector<std::string> people(parts.size() > 2 ? parts.begin() + 2 : parts.end(), parts.end());

    const auto range = ui::mention_query_at(text, cursor);
    if (range) {
        FUZZ_CHECK(range->first < range->second && range->second <= text.size(), "range inside the text");
        FUZZ_CHECK(text[range->first] == '@', "the range starts at an at sign");
        FUZZ_CHECK(boundary(text, range->second), "the range ends on a boundary");
        const std::string_view query(text.data() + range->first + 1, range->second - range->first - 1);
        const std::vector<std::string> found = ui::mention_candidates(people, query, user);
        FUZZ_CHECK(found.size() <= ui::kMaxMentionCandidates, "at most six suggestions");
        for (const std::string& f : found) {
            FUZZ_CHECK(f != user, "never the user");
            FUZZ_CHECK(std::find(people.begin(), people.end(), f) != people.end(), "one of the people");
        }
        const std::string name = found.empty() ? (people.empty() ? std::string("x") : people[0]) : found[0];
        const std::size_t at = ui::insert_mention(text, range->first, range->second, name);
        FUZZ_CHECK(base::is_valid_utf8(text), "valid UTF-8 after inserting");
        FUZZ_CHECK(at <= base::char_count(text), "the cursor inside the text");
    }
    // Offsets anywhere, inside characters and past the end.
    std::string other = parts[0];
    const std::size_t a = cursor % (other.size() + 3), b = (cursor >> 3) % (other.size() + 3);
    const std::size_t at = ui::insert_mention(other, a, b, user);
    FUZZ_CHECK(base::is_valid_utf8(other), "valid UTF-8 at any offsets");
    FUZZ_CHECK(at <= base::char_count(other), "the cursor inside the text at any offsets");
    return 0;
}
