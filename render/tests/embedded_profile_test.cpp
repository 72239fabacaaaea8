/*
 * Checks which colour profile is read from an image file and what name it gets. Most tests build a
 * tiny file in memory, pass it to read_image_profile and compare the name and, where there is one,
 * the profile. In a PNG an ICC chunk decides alone, even when it is unusable; next comes the sRGB
 * chunk, then gamma, which chromaticities can refine. The last tests go a level lower:
 * icc_description_name gets records assembled byte by byte, and read_png_colour_chunks gets cut,
 * damaged and oversized input.
 */
#include "render/codecs/embedded_profile.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include "render/codecs/colour_management.h"
#include "render/codecs/image_encoders.h"
#include "render/codecs/png_chunks.h"
#include "render/tests/image_fixtures.h"

namespace brendosta::render {
namespace {

using testing::Bytes;
using testing::PngChunk;

const Bytes kPixel = {10, 20, 30, 255};

Bytes png_with(const std::vector<PngChunk>& chunks) {
    return testing::png_rgba8(1, 1, kPixel, chunks);
}

// Where a built profile puts a muted green, in sRGB.
std::array<std::uint8_t, 4> green_in_srgb(const Bytes& icc) {
    // A middling green leaves room to shift either way, where a full 255 could clip to the same
    // value under both profiles.
    auto out = transform_pixels(icc, false, testing::srgb_profile_with_descriptions({{"en", "x"}}),
                                Bytes{64, 160, 64, 255}, 1);
    // A failed transform gives four zeros, so two failures compare equal and cannot pass for a
    // difference between profiles.
    if (!out) return {};
    return {(*out)[0], (*out)[1], (*out)[2], (*out)[3]};
}

TEST(EmbeddedProfile, PngColourChunks) {
    // Pairs of x and y for white, red, green and blue, in units of 1/100000 as PNG stores them:
    // 31270 is 0.3127.
    const std::array<std::uint32_t, 8> standard = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
    std::array<std::uint32_t, 8> green = standard;
    // Moves the green primary from (0.30, 0.60) to (0.21, 0.71), which is still a valid
    // chromaticity.
    green[4] = 21000;
    green[5] = 71000;
    std::array<std::uint32_t, 8> flat_y = standard;
    flat_y[3] = 0;
    std::array<std::uint32_t, 8> over_one = standard;
    // Blue becomes (0.9, 0.2), whose sum of 1.1 no real chromaticity can have.
    over_one[6] = 90000;
    over_one[7] = 20000;
    struct Case {
        const char* what;
        std::vector<PngChunk> chunks;
        std::optional<std::string> name;  // none: absent
        // False with a name present means that the image counts as sRGB and no profile bytes are
        // supplied.
        bool has_profile;
    };
    // Names show the inverse of the stored gamma: 100000 / 45455 is 2.20 and 100000 / 45910 is
    // 2.18. The value 5000 would mean 20 and is refused. A dropped chromaticity chunk leaves the
    // gamma in force, so the result is the same as for gamma alone.
    const Case cases[] = {
        {"no colour chunks", {}, std::nullopt, false},
        {"sRGB chunk alone", {testing::srgb_chunk()}, "sRGB", false},
        {"sRGB wins over gamma", {testing::gama_chunk(100000), testing::srgb_chunk()}, "sRGB", false},
        {"gamma 1/2.2 is sRGB", {testing::gama_chunk(45455)}, "sRGB", false},
        {"gamma with standard primaries is sRGB",
         {testing::gama_chunk(45455), testing::chrm_chunk(standard)},
         "sRGB",
         false},
        {"custom green primary",
         {testing::gama_chunk(45455), testing::chrm_chunk(green)},
         "Gamma 2.20",
         true},
        {"gamma just off sRGB", {testing::gama_chunk(45910)}, "Gamma 2.18", true},
        {"linear", {testing::gama_chunk(100000)}, "Gamma 1.00", true},
        {"gamma out of range", {testing::gama_chunk(5000)}, std::nullopt, false},
        {"chromaticities alone", {testing::chrm_chunk(green)}, std::nullopt, false},
        {"a y of 0 drops the chunk",
         {testing::gama_chunk(45455), testing::chrm_chunk(flat_y)},
         "sRGB",
         false},
        {"x + y over 1 drops the chunk",
         {testing::gama_chunk(45910), testing::chrm_chunk(over_one)},
         "Gamma 2.18",
         true},
    };
    for (const Case& c : cases) {
        const Bytes file = png_with(c.chunks);
        const auto got = read_image_profile(file);
        // An assertion and not an expectation, since the lines below dereference both optionals.
        ASSERT_EQ(got.has_value(), c.name.has_value()) << c.what;
        if (!got) continue;
        EXPECT_EQ(got->name, *c.name) << c.what;
        EXPECT_EQ(got->profile.has_value(), c.has_profile) << c.what;
    }
    // The custom primaries reach the profile: green lands elsewhere than with the standard ones.
    const auto custom =
        read_image_profile(png_with({testing::gama_chunk(45910), testing::chrm_chunk(green)}));
    // Uses 45910 because 45455 with the standard primaries counts as sRGB and would give no
    // profile to transform with.
    const auto plain = read_image_profile(png_with({testing::gama_chunk(45910)}));
    ASSERT_TRUE(custom && custom->profile && plain && plain->profile);
    EXPECT_NE(green_in_srgb(*custom->profile), green_in_srgb(*plain->profile));
}

TEST(EmbeddedProfile, EmbeddedIccProfiles) {
    const Bytes described =
        testing::srgb_profile_with_descriptions({{"de", "Deutsch"}, {"en", "  English RGB "}});
    auto got = read_image_profile(png_with({testing::srgb_chunk(), testing::iccp_chunk(described)}));
    ASSERT_TRUE(got.has_value());
    // The English text wins although the German one comes first, and its outer spaces are trimmed.
    // The profile itself must come back byte for byte.
    EXPECT_EQ(got->name, "English RGB");
    EXPECT_EQ(got->profile, described);

    got = read_image_profile(png_with({testing::iccp_chunk(
        testing::srgb_profile_with_descriptions({{"de", "Deutsch"}, {"fr", "Francais"}}))}));
    ASSERT_TRUE(got.has_value());
    // With no English text the first record is taken.
    EXPECT_EQ(got->name, "Deutsch");

    // Too large or not a profile: absent, the sRGB and gamma chunks are not consulted.
    Bytes huge = described;
    // Padding the valid profile makes size the only reason for refusal.
    huge.resize(kMaxIccProfileBytes + 100, 0);
    EXPECT_FALSE(read_image_profile(
        png_with({testing::srgb_chunk(), testing::gama_chunk(45455), testing::iccp_chunk(huge)})));
    EXPECT_FALSE(read_image_profile(png_with({testing::srgb_chunk(), testing::iccp_chunk(Bytes(200, 7))})));
    EXPECT_FALSE(read_image_profile(png_with({testing::iccp_chunk(testing::cmyk_claiming_profile())})));

    const auto gray = read_image_profile(png_with({testing::iccp_chunk(testing::gray_profile())}));
    ASSERT_TRUE(gray.has_value());
    // Gray profiles are accepted but flagged, so that callers can tell them from RGB ones.
    EXPECT_TRUE(gray->gray);
}

TEST(EmbeddedProfile, OtherFormats) {
    const Bytes described = testing::srgb_profile_with_descriptions({{"en", "Camera RGB"}});
    const Bytes rgb(8 * 8 * 3, 100);
    // The same profile goes through JPEG, WebP and TIFF, so each container has to give back the
    // same name.
    auto jpg = encode_jpeg_rgb(rgb, 8, 8, 90, described);
    ASSERT_TRUE(jpg.has_value());
    auto got = read_image_profile(*jpg);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->name, "Camera RGB");

    auto webp = encode_webp_lossless(Bytes(4 * 4 * 4, 200), 4, 4, described);
    ASSERT_TRUE(webp.has_value());
    got = read_image_profile(*webp);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->name, "Camera RGB");

    got = read_image_profile(testing::make_tiff(1, 1, {1, 2, 3, 255}, false, described));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->name, "Camera RGB");

    // Without a profile, and formats that carry none.
    EXPECT_FALSE(read_image_profile(*encode_jpeg_rgb(rgb, 8, 8, 90, std::nullopt)));
    EXPECT_FALSE(read_image_profile(*encode_webp_lossless(Bytes(16, 1), 2, 2, std::nullopt)));
    EXPECT_FALSE(read_image_profile(testing::make_tiff(1, 1, {1, 2, 3, 255}, false)));
    EXPECT_FALSE(read_image_profile(testing::make_bmp(1, 1, {1, 2, 3})));
    EXPECT_FALSE(read_image_profile(testing::make_gif(1, 1, {{0, 0, 0}, {1, 1, 1}}, {{0, 0, 1, 1, {1}}})));
    EXPECT_FALSE(read_image_profile(Bytes{1, 2, 3}));
}

// ICC numbers are big-endian: 0x01020304 becomes the bytes 1, 2, 3, 4.
Bytes be32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Adds no terminator; records that need a NUL append it themselves and include it in their length.
Bytes ascii(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
// High byte first, so 'W' becomes 0, 87. Lengths in the tests count units in a desc record but
// bytes in an mluc record.
Bytes utf16(const std::u16string& s) {
    Bytes out;
    for (char16_t c : s) {
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c));
    }
    return out;
}

TEST(EmbeddedProfile, DescriptionNames) {
    // A description record with an empty (all NUL) ASCII part falls back to its Unicode part.
    const Bytes desc_unicode = cat(
        {ascii("desc"), be32(0), be32(3), Bytes{0, 0, 0}, be32(0), be32(4), utf16(u"Wide"), Bytes(70, 0)});
    EXPECT_EQ(icc_description_name(desc_unicode), "Wide");
    const Bytes desc_ascii =
        cat({ascii("desc"), be32(0), be32(6), ascii("Plain"), Bytes{0}, be32(0), be32(4), utf16(u"Wide")});
    // The ASCII length of 6 is five letters and the NUL. A filled ASCII part is preferred to the
    // Unicode one, and the record may end right after the Unicode text.
    EXPECT_EQ(icc_description_name(desc_ascii), "Plain");
    EXPECT_EQ(icc_description_name(cat({ascii("text"), be32(0), ascii(" Old text\n "), Bytes{0}})),
              "Old text");

    // Control characters do not count towards the 64 kept; trimming comes after the cut.
    std::string long_text = "\x01\x02\x03";
    // Three control characters and then 70 letters: if the controls counted, only 61 letters would
    // be kept instead of 64.
    for (int i = 0; i < 70; ++i)
        long_text.push_back(static_cast<char>('a' + i % 26));
    const std::string cut = icc_description_name(cat({ascii("text"), be32(0), ascii(long_text), Bytes{0}}));
    EXPECT_EQ(cut.size(), 64u);
    EXPECT_EQ(cut.substr(0, 3), "abc");

    // The no-break space at the end must be trimmed like the plain spaces in front.
    std::u16string spaced = u"  Name\u00A0";
    // One French record: seven units make a length of 14 bytes, and the text starts at 28, after a
    // 16 byte header and the 12 byte record.
    EXPECT_EQ(icc_description_name(
                  cat({ascii("mluc"), be32(0), be32(1), be32(12), ascii("fr"), ascii("FR"),
                       be32(static_cast<std::uint32_t>(spaced.size() * 2)), be32(28), utf16(spaced)})),
              "Name");
    // No records, or data too short to hold a type, gives an empty name and not a failure.
    EXPECT_EQ(icc_description_name(cat({ascii("mluc"), be32(0), be32(0), be32(12)})), "");
    EXPECT_EQ(icc_description_name(Bytes{1, 2}), "");
}

TEST(PngColourChunks, ReaderBounds) {
    EXPECT_FALSE(read_png_colour_chunks(Bytes{1, 2, 3}));
    Bytes file = png_with({testing::gama_chunk(45455)});
    auto chunks = read_png_colour_chunks(file);
    ASSERT_TRUE(chunks.has_value());
    EXPECT_EQ(chunks->gama, 45455u);
    // A chunk running past the end of the file.
    Bytes cut(file.begin(), file.begin() + 40);
    // The signature and header chunk fill 33 bytes, so a cut at 40 falls inside the gamma chunk's
    // type. The whole read fails, without returning what came before.
    EXPECT_FALSE(read_png_colour_chunks(cut));
    // A damaged CRC skips the chunk.
    file[33 + 8 + 3] ^= 1;
    // The flipped bit is in the last byte of the gamma value, at 33 plus 8 for length and type
    // plus 3, so the stored checksum no longer fits. Unlike a cut file, this loses only the one
    // chunk.
    chunks = read_png_colour_chunks(file);
    ASSERT_TRUE(chunks.has_value());
    EXPECT_FALSE(chunks->gama.has_value());
    // Profiles inflate to at most one byte over the largest accepted.
    const Bytes big(kMaxIccInflate + 5000, 0);
    chunks = read_png_colour_chunks(png_with({testing::iccp_chunk(big)}));
    ASSERT_TRUE(chunks.has_value());
    // Two levels: the outer optional tells whether the chunk was there, the inner one whether it
    // yielded data.
    ASSERT_TRUE(chunks->iccp.has_value() && chunks->iccp->has_value());
    // Inflation stops at the limit instead of failing, and the one extra byte is enough to show
    // that the profile is too large.
    EXPECT_EQ((*chunks->iccp)->size(), kMaxIccInflate);
}

}  // namespace
}  // namespace brendosta::render
