/*
 * Checks that skips counted along the way end up as one note at the place of the first, and that
 * large counts get commas.
 */
#include <gtest/gtest.h>

#include "format/skip_notes.h"

namespace brendosta::format {
namespace {

TEST(SkipNotes, RepeatedSkipsAreOneNoteWhereTheFirstWasMet) {
    const struct {
        int skips;
        std::vector<std::string> notes;
    } cases[] = {
        {0, {"before", "after"}},
        {1, {"before", "one skipped", "after"}},
        {2, {"before", "2 skipped", "after"}},
        {99999, {"before", "99,999 skipped", "after"}},
    };
    for (const auto& c : cases) {
        SkipCount count("one skipped", "{} skipped");
        std::vector<std::string> notes{"before"};
        for (int i = 0; i < c.skips; ++i)
            count.add(notes);
        notes.push_back("after");
        // The total is known only now, after another note was added, so finish has to change the
        // earlier note in place and not append one.
        count.finish(notes);
        EXPECT_EQ(notes, c.notes) << c.skips;
    }
}

TEST(SkipNotes, CountsAreGroupedByThousands) {
    // The rows lie on both sides of the first comma and end with the largest 64-bit number.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},          {999, "999"},           {1000, "1,000"},
        {99999, "99,999"}, {1234567, "1,234,567"}, {18446744073709551615ull, "18,446,744,073,709,551,615"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(count_with_commas(n), text);
}

}  // namespace
}  // namespace brendosta::format
