/*
 * Checks colour profile handling from the bottom up: profile names, conversion matrices, the
 * transfer curve, single colours, pixel buffers and finally the bytes of the built ICC profiles.
 * The conversion tests first obtain an optional matrix and pass it on to the colour and pixel
 * functions, where an empty one means that nothing is converted. The ICC tests read big-endian
 * fields at fixed offsets, so a change in the size of one tag moves the expected position of those
 * after it. The tests share no state and can run in any order.
 */
#include "model/colour_profile.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brendosta::model {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each byte is widened to 32 bits before shifting, since a plain byte would become a signed int
// and a high bit could land in its sign. The bytes 0, 0, 2, 0x48 give 584.
std::uint32_t be32(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 |
           b[at + 3];
}
// There is no bounds check here or in `slice`; the caller must know that at + n lies within the
// bytes.
std::string text_at(const Bytes& b, std::size_t at, std::size_t n) {
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at),
                       b.begin() + static_cast<std::ptrdiff_t>(at + n));
}
Bytes slice(const Bytes& b, std::size_t at, std::size_t n) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at),
                 b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// The expected values carry seven decimals, so rounding alone can account for a difference of up
// to 5e-8.
void expect_matrix_near(const Matrix3& m, const Matrix3& want) {
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], want[i], 5e-8) << "entry " << i;
}

// Case, spaces, hyphens and underscores do not matter, but the rest must match as a whole: "p33"
// is not accepted for starting with "p3".
TEST(ProfileNames, Parse) {
    struct Case {
        const char* text;
        std::optional<ColorProfile> want;
    };
    const Case cases[] = {
        {"sRGB", ColorProfile::srgb},
        {"s-rgb", ColorProfile::srgb},
        {"Display P3", ColorProfile::displayP3},
        {"DisplayP3", ColorProfile::displayP3},
        {"display_p3", ColorProfile::displayP3},
        {"  p3 ", ColorProfile::displayP3},
        {"p-3", ColorProfile::displayP3},
        {"adobe rgb", std::nullopt},
        {"", std::nullopt},
        {"p33", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_color_profile(c.text), c.want) << c.text;
}

TEST(ProfileMatrices, RgbToXyz) {
    // Entries run row by row, X, Y, Z, with one column per primary. The middle row sums to 1, so
    // full white has luminance 1.
    expect_matrix_near(
        rgb_to_xyz_matrix(ColorProfile::srgb),
        {0.4123908, 0.3575843, 0.1804808, 0.2126390, 0.7151687, 0.0721923, 0.0193308, 0.1191948, 0.9505322});
    expect_matrix_near(
        rgb_to_xyz_matrix(ColorProfile::displayP3),
        {0.4865709, 0.2656677, 0.1982173, 0.2289746, 0.6917385, 0.0792869, 0, 0.0451134, 1.0439444});
}

TEST(ProfileMatrices, Conversion) {
    // Equal profiles give no matrix instead of an identity matrix, so callers can skip the work.
    EXPECT_FALSE(profile_conversion_matrix(ColorProfile::srgb, ColorProfile::srgb));
    EXPECT_FALSE(profile_conversion_matrix(ColorProfile::displayP3, ColorProfile::displayP3));
    // Each row sums to 1, so greys and white keep their values. The negative entries are what push
    // saturated P3 colours out of sRGB: pure P3 red gets a linear green of about -0.042.
    expect_matrix_near(
        *profile_conversion_matrix(ColorProfile::displayP3, ColorProfile::srgb),
        {1.2249402, -0.2249402, 0, -0.0420570, 1.0420570, 0, -0.0196376, -0.0786360, 1.0982736});
    // No entry is negative and the rows sum to 1 within rounding, so a colour inside sRGB stays
    // inside P3.
    expect_matrix_near(*profile_conversion_matrix(ColorProfile::srgb, ColorProfile::displayP3),
                       {0.8224620, 0.1775380, 0, 0.0331942, 0.9668058, 0, 0.0170826, 0.0723974, 0.9105199});
}

TEST(ProfileCurve, EncodeDecode) {
    // Both inputs are the points where the curve changes formula. The near-exact comparison
    // requires them to take the straight part, the one with the factor 12.92.
    EXPECT_DOUBLE_EQ(srgb_decode(0.04045), 0.04045 / 12.92);
    EXPECT_DOUBLE_EQ(srgb_encode(0.0031308), 12.92 * 0.0031308);
    // 0.02 lies on the straight part and 0.2 and above on the power part, so the round trip covers
    // both.
    for (double c : {0.0, 0.02, 0.2, 0.5, 0.9, 1.0})
        EXPECT_NEAR(srgb_encode(srgb_decode(c)), c, 1e-12);
}

TEST(ProfileConvert, ColourWithoutMatrixIsUntouched) {
    // Out-of-range channels and alpha must come back as they are: without a matrix there is not
    // even clamping.
    const Color odd{2, -1, 0.5f, 3};
    EXPECT_EQ(convert_color_profile(std::nullopt, odd), odd);
    EXPECT_FALSE(color_out_of_gamut(std::nullopt, odd));
}

TEST(ProfileConvert, Colours) {
    const auto p3_to_srgb = profile_conversion_matrix(ColorProfile::displayP3, ColorProfile::srgb);
    const auto srgb_to_p3 = profile_conversion_matrix(ColorProfile::srgb, ColorProfile::displayP3);
    // In linear sRGB, P3 red is about (1.225, -0.042, -0.020). Clamping brings that to exactly (1,
    // 0, 0), which is why plain equality works.
    EXPECT_EQ(convert_color_profile(p3_to_srgb, Color{1, 0, 0, 1}), (Color{1, 0, 0, 1}));
    for (const auto& m : {p3_to_srgb, srgb_to_p3}) {
        const Color w = convert_color_profile(m, Color{1, 1, 1, 0.5f});
        EXPECT_NEAR(w.r, 1, 1e-6);
        EXPECT_NEAR(w.g, 1, 1e-6);
        EXPECT_NEAR(w.b, 1, 1e-6);
        EXPECT_EQ(w.a, 0.5f);
    }
    // Non-finite channels count as 0; alpha is clamped.
    const Color n = convert_color_profile(srgb_to_p3, Color{NAN, INFINITY, 0, 2});
    // Infinity becomes 0 like NaN; it is not clamped to 1.
    EXPECT_EQ(n, (Color{0, 0, 0, 1}));
    // sRGB red inside P3 and back.
    const Color red_in_p3 = convert_color_profile(srgb_to_p3, Color{1, 0, 0, 1});
    // The linear result is about (0.822, 0.033, 0.017): less red than P3's own primary, with a
    // little green and blue.
    EXPECT_LT(red_in_p3.r, 1.0f);
    EXPECT_GT(red_in_p3.g, 0.0f);
    const Color back = convert_color_profile(p3_to_srgb, red_in_p3);
    EXPECT_NEAR(back.r, 1, 1e-5);
    // Green and blue get a wider tolerance than red because the encoding curve is steepest near 0,
    // where it multiplies small linear errors by 12.92.
    EXPECT_NEAR(back.g, 0, 1e-4);
    EXPECT_NEAR(back.b, 0, 1e-4);
}

TEST(ProfileConvert, OutOfGamut) {
    const auto m = profile_conversion_matrix(ColorProfile::displayP3, ColorProfile::srgb);
    EXPECT_TRUE(color_out_of_gamut(m, Color{1, 0, 0, 1}));
    EXPECT_FALSE(color_out_of_gamut(m, Color{0.5f, 0.5f, 0.5f, 1}));
    // Linear red 0.1 and green chosen so the converted green is about -0.0002: tolerated.
    const double lg = (-0.0002 + 0.0420570 * 0.1) / 1.0420570;
    // The encoded magnitude is 12.92 * 0.0002, about 0.0026, which is below 2/255 (about 0.0078).
    // Red and blue stay within range, so green alone decides the outcome.
    const Color slight{static_cast<float>(srgb_encode(0.1)), static_cast<float>(srgb_encode(lg)),
                       static_cast<float>(srgb_encode(0.1)), 1};
    EXPECT_FALSE(color_out_of_gamut(m, slight));
    // Converted green about -0.01: encoded magnitude well past 2/255.
    const double lg2 = (-0.01 + 0.0420570 * 0.5) / 1.0420570;
    // Here the magnitude lies on the power part of the curve: 0.01 encodes to about 0.1.
    const Color clear{static_cast<float>(srgb_encode(0.5)), static_cast<float>(srgb_encode(lg2)),
                      static_cast<float>(srgb_encode(0.5)), 1};
    EXPECT_TRUE(color_out_of_gamut(m, clear));
    // sRGB colours all fit in P3.
    const auto to_p3 = profile_conversion_matrix(ColorProfile::srgb, ColorProfile::displayP3);
    for (const Color& c : {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}, Color{1, 1, 1, 1}}) {
        EXPECT_FALSE(color_out_of_gamut(to_p3, c));
    }
}

TEST(ProfilePixels, Convert) {
    const auto m = profile_conversion_matrix(ColorProfile::displayP3, ColorProfile::srgb);
    // Channels are premultiplied by alpha. In the third pixel 128 over alpha 128 is a red of 1; it
    // converts and clamps to full red again, and multiplying by alpha returns 128.
    Bytes px = {
        200, 10,  10,  0,    // transparent: untouched whatever its bytes
        255, 255, 255, 255,  // opaque white
        128, 0,   0,   128,  // half-transparent full red
        255, 0,   0,   255,  // opaque P3 red
        90,  91,             // trailing partial pixel
    };
    convert_pixels_profile(m, px);
    EXPECT_EQ(slice(px, 0, 4), (Bytes{200, 10, 10, 0}));
    EXPECT_EQ(slice(px, 4, 4), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(px[11], 128);
    // A premultiplied channel may not exceed its alpha, whatever the conversion does to the
    // colour.
    for (int k = 8; k < 11; ++k)
        EXPECT_LE(px[k], 128) << k;
    EXPECT_EQ(slice(px, 8, 4), (Bytes{128, 0, 0, 128}));
    EXPECT_EQ(slice(px, 12, 4), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(slice(px, 16, 2), (Bytes{90, 91}));

    Bytes same = {1, 2, 3, 4};
    convert_pixels_profile(std::nullopt, same);
    EXPECT_EQ(same, (Bytes{1, 2, 3, 4}));
}

TEST(ProfilePixels, AgreesWithColourConversion) {
    const auto m = profile_conversion_matrix(ColorProfile::srgb, ColorProfile::displayP3);
    const Color colours[] = {{1, 0, 0, 1}, {0.2f, 0.6f, 0.9f, 1}, {0.5f, 0.5f, 0.1f, 1}};
    for (const Color& c : colours) {
        Bytes px = {color_channel_u8(c.r), color_channel_u8(c.g), color_channel_u8(c.b), 255};
        // The reference colour starts from the rounded bytes, not from `c`, so both routes begin
        // with the same value. Full alpha keeps premultiplication out of the comparison.
        const Color from_bytes{px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1};
        const Color want = convert_color_profile(m, from_bytes);
        convert_pixels_profile(m, px);
        // One step of difference is allowed, since the two routes may round differently.
        EXPECT_NEAR(px[0], color_channel_u8(want.r), 1);
        EXPECT_NEAR(px[1], color_channel_u8(want.g), 1);
        EXPECT_NEAR(px[2], color_channel_u8(want.b), 1);
    }
}

TEST(ProfilePixels, OutOfGamutFlags) {
    const auto m = profile_conversion_matrix(ColorProfile::displayP3, ColorProfile::srgb);
    // Opaque P3 red is flagged and grey is not. The third pixel has alpha 0 and is never flagged;
    // the fourth is full red once its alpha is divided out. The last byte completes no pixel, so
    // 17 bytes give four flags.
    const Bytes px = {255, 0, 0, 255, 128, 128, 128, 255, 255, 0, 0, 0, 128, 0, 0, 128, 7};
    EXPECT_EQ(pixels_out_of_gamut(m, px), (std::vector<bool>{true, false, false, true}));
    // Without a matrix there is still one flag per whole pixel, all false.
    EXPECT_EQ(pixels_out_of_gamut(std::nullopt, px), (std::vector<bool>(4, false)));
}

TEST(ProfileTable, LinearToSrgb) {
    const auto t = linear_to_srgb_table();
    EXPECT_EQ(t[0], 0);
    // Taking index 4095 as linear 1, 13 / 4095 is about 0.00317, just past the straight part of
    // the curve; it encodes to 0.041, and times 255 rounds to 10. Index 2048 gives about 0.7354 *
    // 255 = 187.5, rounded up to 188.
    EXPECT_EQ(t[13], 10);
    EXPECT_EQ(t[2048], 188);
    EXPECT_EQ(t[4095], 255);
    // A brighter input must never give a darker byte.
    for (std::size_t j = 1; j < t.size(); ++j)
        EXPECT_LE(t[j - 1], t[j]) << j;
}

TEST(ProfileIcc, SrgbHeaderAndTags) {
    const Bytes icc = build_icc_profile(ColorProfile::srgb);
    // This must stop the test on failure, as the reads below rely on the full length. The header's
    // first field repeats the size: 0x248 is 584.
    ASSERT_EQ(icc.size(), 584u);
    EXPECT_EQ(slice(icc, 0, 4), (Bytes{0x00, 0x00, 0x02, 0x48}));
    EXPECT_EQ(be32(icc, 4), 0u);
    EXPECT_EQ(slice(icc, 8, 4), (Bytes{0x04, 0x30, 0x00, 0x00}));
    EXPECT_EQ(text_at(icc, 12, 12), "mntrRGB XYZ ");
    // The creation time is fixed, so building the same profile twice can give identical bytes.
    EXPECT_EQ(slice(icc, 24, 12), (Bytes{0x07, 0xEA, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(text_at(icc, 36, 4), "acsp");
    EXPECT_EQ(slice(icc, 40, 28), Bytes(28, 0));
    // These are fixed-point numbers with 16 fraction bits: 0xF6D6 / 65536 is about 0.9642,
    // followed by 1.0 and about 0.8249, the D50 white point.
    EXPECT_EQ(slice(icc, 68, 12), (Bytes{0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D}));
    EXPECT_EQ(slice(icc, 80, 48), Bytes(48, 0));
    EXPECT_EQ(be32(icc, 128), 10u);

    const char* sigs[] = {"desc", "cprt", "wtpt", "chad", "rXYZ", "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC"};
    const std::uint32_t sizes[] = {36, 76, 20, 44, 20, 20, 20, 32, 32, 32};
    // Tag data begins after the 128-byte header, the 4-byte count and ten 12-byte entries: 128 + 4
    // + 120 = 252. The sizes add up to 332, which ends the data at 584. Each size is a multiple of
    // 4, so the tags stay aligned without padding.
    std::uint32_t expected_offset = 252;
    for (int i = 0; i < 10; ++i) {
        const std::size_t entry = 132 + 12 * static_cast<std::size_t>(i);
        EXPECT_EQ(text_at(icc, entry, 4), sigs[i]);
        EXPECT_EQ(be32(icc, entry + 4), expected_offset) << sigs[i];
        EXPECT_EQ(be32(icc, entry + 8), sizes[i]) << sigs[i];
        expected_offset += sizes[i];
    }
    EXPECT_EQ(expected_offset, 584u);

    // desc: mluc with one en-US record holding "sRGB" in UTF-16BE.
    EXPECT_EQ(text_at(icc, 252, 4), "mluc");
    EXPECT_EQ(be32(icc, 252 + 8), 1u);
    EXPECT_EQ(be32(icc, 252 + 12), 12u);
    EXPECT_EQ(text_at(icc, 252 + 16, 4), "enUS");
    // The length is in bytes, two for each of the four letters. The text offset of 28 counts from
    // the start of the tag, and 28 + 8 gives its size of 36.
    EXPECT_EQ(be32(icc, 252 + 20), 8u);
    EXPECT_EQ(be32(icc, 252 + 24), 28u);
    EXPECT_EQ(slice(icc, 252 + 28, 8), (Bytes{0, 's', 0, 'R', 0, 'G', 0, 'B'}));
}

TEST(ProfileIcc, FixedElements) {
    const Bytes icc = build_icc_profile(ColorProfile::srgb);
    // cprt text
    std::string cprt;
    // The tag starts at 252 + 36 = 288. Its text takes 76 - 28 = 48 bytes, or 24 characters, and
    // the low byte of each pair is enough for ASCII.
    for (std::size_t i = 288 + 28; i < 288 + 76; i += 2)
        cprt.push_back(static_cast<char>(icc[i + 1]));
    EXPECT_EQ(cprt, "No copyright, use freely");
    // wtpt: D50
    EXPECT_EQ(slice(icc, 364, 20),
              (Bytes{'X', 'Y', 'Z', ' ', 0, 0, 0, 0, 0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D}));
    // chad
    EXPECT_EQ(text_at(icc, 384, 4), "sf32");
    // Nine fixed-point matrix entries follow the 8-byte type header. The first, 0x00010C42, is
    // about 1.0479; those starting with 0xFFFF are negative.
    EXPECT_EQ(slice(icc, 392, 36),
              (Bytes{0x00, 0x01, 0x0C, 0x42, 0x00, 0x00, 0x05, 0xDE, 0xFF, 0xFF, 0xF3, 0x25,
                     0x00, 0x00, 0x07, 0x93, 0x00, 0x00, 0xFD, 0x90, 0xFF, 0xFF, 0xFB, 0xA1,
                     0xFF, 0xFF, 0xFD, 0xA2, 0x00, 0x00, 0x03, 0xDC, 0x00, 0x00, 0xC0, 0x6E}));
    // Three identical parametric curves, each its own copy.
    const Bytes para = {'p',  'a',  'r',  'a',  0,    0,    0,    0,    0,    3,    0,
                        0,    0x00, 0x02, 0x66, 0x66, 0x00, 0x00, 0xF2, 0xA7, 0x00, 0x00,
                        0x0D, 0x59, 0x00, 0x00, 0x13, 0xD0, 0x00, 0x00, 0x0A, 0x5B};
    EXPECT_EQ(slice(icc, 488, 32), para);
    EXPECT_EQ(slice(icc, 520, 32), para);
    EXPECT_EQ(slice(icc, 552, 32), para);
}

TEST(ProfileIcc, PrimariesAreAdaptedToD50) {
    struct Case {
        ColorProfile profile;
        std::size_t first_xyz;
        double want[9];
    };
    // Each group of three is the X, Y, Z of one primary, so the values run column by column,
    // unlike the matrices above. The P3 tags start 12 bytes later because the description is
    // longer.
    const Case cases[] = {
        {ColorProfile::srgb,
         428,
         {0.436041, 0.222485, 0.013920, 0.385113, 0.716905, 0.097067, 0.143046, 0.060610, 0.713913}},
        {ColorProfile::displayP3,
         440,
         {0.515119, 0.241189, -0.001050, 0.291978, 0.692244, 0.041879, 0.157103, 0.066567, 0.784071}},
    };
    for (const Case& c : cases) {
        const Bytes icc = build_icc_profile(c.profile);
        for (int tag = 0; tag < 3; ++tag) {
            const std::size_t at = c.first_xyz + 20 * static_cast<std::size_t>(tag);
            EXPECT_EQ(text_at(icc, at, 4), "XYZ ");
            for (int k = 0; k < 3; ++k) {
                // The signed cast matters for P3 red, whose Z is slightly below zero.
                const auto raw =
                    static_cast<std::int32_t>(be32(icc, at + 8 + 4 * static_cast<std::size_t>(k)));
                // One fixed-point step is 1/65536, about 1.53e-5, so the tolerance leaves room for
                // rounding to the nearest step but not for a full step.
                EXPECT_NEAR(raw / 65536.0, c.want[tag * 3 + k], 1.5e-5) << tag << "," << k;
            }
        }
    }
}

TEST(ProfileIcc, DisplayP3) {
    const Bytes icc = build_icc_profile(ColorProfile::displayP3);
    ASSERT_EQ(icc.size(), 596u);
    EXPECT_EQ(be32(icc, 0), 596u);
    // Ten letters take 20 bytes after the 28 bytes in front of them. That is 12 more than for
    // "sRGB", which also explains the total of 596.
    EXPECT_EQ(be32(icc, 132 + 8), 48u);  // desc size
    std::string desc;
    for (std::size_t i = 252 + 28; i < 252 + 48; i += 2) {
        EXPECT_EQ(icc[i], 0);
        desc.push_back(static_cast<char>(icc[i + 1]));
    }
    EXPECT_EQ(desc, "Display P3");
    EXPECT_EQ(be32(icc, 144 + 4), 300u);  // cprt follows desc directly
    // Everything but desc, the primaries and the sizes matches the sRGB profile.
    const Bytes srgb = build_icc_profile(ColorProfile::srgb);
    // The comparison skips the first four bytes, which hold the differing total size. The last 96
    // bytes are the three 32-byte curves, and both profiles use the same ones.
    EXPECT_EQ(slice(icc, 4, 124), slice(srgb, 4, 124));
    EXPECT_EQ(slice(icc, 596 - 96, 96), slice(srgb, 584 - 96, 96));
}

}  // namespace
}  // namespace brendosta::model
