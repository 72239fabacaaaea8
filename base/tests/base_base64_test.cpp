/*
 * Checks the base64 encoder, appender, decoder, size check and explaining decoder against fixed
 * texts and against each other. Known pairs and round trips pin the mapping, and a table of
 * malformed texts pins the refusals. A large set of generated texts then holds the size check to
 * the decoder's own verdict, so the two cannot drift apart. The last test pins the wording and
 * offsets of the refusal messages.
 */
#include "base/base64.h"

#include <random>

#include <gtest/gtest.h>

namespace brendosta::base {
namespace {

TEST(BaseBase64, Rfc4648Vectors) {
    const std::pair<std::string_view, std::string_view> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(base64_encode(bytes), text);
        EXPECT_EQ(base64_decode(text), std::string(bytes)) << text;
    }
}

TEST(BaseBase64, EveryByteRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // Cuts of 0 to 3 leave 256, 255, 254 and 253 bytes, so the last group is left with one, none,
    // two and one bytes: each padding form is met.
    for (std::size_t cut = 0; cut < 4; ++cut) {
        const std::string bytes = all.substr(cut);
        EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
    }
    EXPECT_EQ(base64_encode("\xFB\xFF"), "+/8=");
}

TEST(BaseBase64, AppendsAfterTheTextAlreadyThere) {
    for (std::string_view bytes : {"", "f", "fo", "foo", "foobar"}) {
        std::string text = "head:";
        base64_append(text, bytes);
        EXPECT_EQ(text, "head:" + base64_encode(bytes));
    }
}

TEST(BaseBase64, RejectsMalformedText) {
    // The last entry states its length because the NUL inside the literal would otherwise end it
    // after "Zm". "Zh==" and "Zm9=" have a proper shape but nonzero spare bits.
    const std::string_view bad_texts[] = {
        "Zg=",   "Zg",   "Z",    "Z===", "====", "=Zg=", "Zg==Zg==", "Zm9v\n",
        "Zm 9v", "Zm9-", "Zm9_", "Zg=a", "Z=g=", "Zh==", "Zm9=",     std::string_view("Zm\0v", 4)};
    for (std::string_view bad : bad_texts) {
        EXPECT_FALSE(base64_decode(bad)) << bad;
    }
}

TEST(BaseBase64, DecodedSizeAgreesWithDecoding) {
    // Random texts near the alphabet (padding and stray bytes in any place), some long enough for the
    // checker's blocks, and the malformed ones above.
    std::mt19937_64 rng(5);
    constexpr char kLetters[] = "AZaz09+/=Qh-_ \n\0\xff";
    const std::string_view letters(kLetters, sizeof kLetters - 1);
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        const std::size_t n = rng() % 13;
        for (std::size_t k = 0; k < n; ++k)
            t += letters[rng() % letters.size()];
        texts.push_back(std::move(t));
    }
    std::string bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += static_cast<char>(rng());
    for (std::size_t cut : {0, 1, 2, 4096 * 3, 4096 * 3 + 1}) {
        std::string t = base64_encode(std::string_view(bytes).substr(cut));
        texts.push_back(t);
        // Positions 4095 and 4096 lie on either side of a 4096-character boundary, and size minus
        // 5 is the last character before the closing group of four.
        for (std::size_t at : {std::size_t{0}, std::size_t{4095}, std::size_t{4096}, t.size() - 5}) {
            std::string broken = t;
            broken[at] = '=';
            texts.push_back(broken);
            broken[at] = '\x80';
            texts.push_back(std::move(broken));
        }
    }
    int accepted = 0;
    for (const std::string& t : texts) {
        const auto decoded = base64_decode(t);
        ASSERT_EQ(base64_decoded_size(t),
                  decoded ? std::optional<std::size_t>(decoded->size()) : std::nullopt)
            << t;
        accepted += decoded ? 1 : 0;
    }
    // Agreement on refusals alone would prove little, so more than 200 texts must have decoded.
    EXPECT_GT(accepted, 200);
    EXPECT_EQ(base64_decoded_size(""), 0u);
}

// A refused text says where and what: the first byte outside the alphabet, then the length, then spare bits.
TEST(Base64, RefusalsSayWhereAndWhat) {
    // Offsets count from zero and symbols are byte values. In "QR==" the R stands for 17, binary
    // 010001, whose low four bits belong to no output byte, so symbol 82 at offset 1 is refused.
    // "@@@" has a bad length too, but its symbol is reported first.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"@@@", "Invalid symbol 64, offset 0."},
        {"QUJD\x80"
         "A==",
         "Invalid symbol 128, offset 4."},
        {"QQ=A", "Invalid symbol 61, offset 2."},
        {"QUJ", "Invalid input length."},
        {"QR==", "Invalid last symbol 82, offset 1."},
        {"QUI=QUI=", "Invalid symbol 61, offset 3."},
        {"QUJ=", "Invalid last symbol 74, offset 2."},
    };
    for (const auto& [text, message] : cases) {
        auto r = base64_decode_explained(text);
        ASSERT_FALSE(r) << text;
        EXPECT_EQ(r.error(), message) << text;
    }
    EXPECT_EQ(base64_decode_explained("QUJD").value(), "ABC");
}

}  // namespace
}  // namespace brendosta::base
