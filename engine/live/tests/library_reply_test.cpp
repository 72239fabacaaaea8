// The text a library request fails with when the server answers something else.

#include "engine/live/library_reply.h"

#include <gtest/gtest.h>

namespace brendosta::engine {
namespace {

using namespace library_reply;

TEST(LibraryReply, EveryReplyPrintsOnOneLine) {
    struct Case {
        LibraryReply reply;
        const char* want;
    };
    // Archive bytes print as unsigned numbers, so ff reads 255 and not -1. The quotes and the line
    // break in the `Failed` row come out escaped, which keeps the text on one line.
    const Case cases[] = {
        {Ready{collab::Access::view}, "the server answered Ready { access: View }"},
        {Published{7}, "the server answered Published { version: 7 }"},
        {Unchanged{3}, "the server answered Unchanged { version: 3 }"},
        {Empty{}, "the server answered Empty"},
        {Usage{{FileUsage{{"Home", {{12, 3}}}, 2}}},
         "the server answered Usage([FileUsage { usage: Usage { file: \"Home\", components: [(NodeId(12), "
         "3)] }, "
         "updated: 2 }])"},
        {Usage{}, "the server answered Usage([])"},
        {Library{2, std::string("\x01\x00\xff", 3)},
         "the server answered Library { version: 2, archive: [1, 0, 255] }"},
        {Failed{"no \"lib\"\nhere"}, "the server answered Failed { reason: \"no \\\"lib\\\"\\nhere\" }"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unexpected_reply_text(c.reply), c.want);
}

TEST(LibraryReply, AnArchivePastFourKilobytesIsSummarised) {
    // An archive of exactly the limit is still listed in full; the summary starts one byte later.
    Library whole{1, std::string(kMaxListedArchiveBytes, '\x07')};
    const std::string listed = library_reply_debug_text(whole);
    // Each byte prints as the single digit 7, which makes 4096 digits, with a comma and a blank
    // between neighbours, 4095 times two characters.
    EXPECT_EQ(listed.size(), std::string("Library { version: 1, archive: [] }").size() + 4096 + 2 * 4095);
    // One byte over the limit, the bytes give way to their count, 4097.
    Library big{1, std::string(kMaxListedArchiveBytes + 1, '\x07')};
    EXPECT_EQ(library_reply_debug_text(big), "Library { version: 1, archive: [\u2026 4097 bytes] }");
}

}  // namespace
}  // namespace brendosta::engine
