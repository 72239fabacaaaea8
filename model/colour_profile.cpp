/*
 * Converts colours and premultiplied RGBA pixels between RGB colour spaces that share the sRGB
 * transfer curve, finds values that do not fit the target, and writes the matching ICC profile.
 * Each space is defined by its primaries, from which rgb_to_xyz_matrix derives the matrix behind
 * both the conversions and the ICC tags. A caller gets a matrix from profile_conversion_matrix and
 * passes it to the converters and gamut tests, where an empty one means there is nothing to do.
 * The path is decode to linear, multiply, encode again. Conversion clips, so a gamut test has to
 * look at the source values, before convert_pixels_profile overwrites them.
 */
#include "model/colour_profile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "base/unicode.h"

namespace brendosta::model {

namespace {

// CIE xy chromaticities; z is not stored because it is 1 - x - y.
struct Primaries {
    double rx, ry, gx, gy, bx, by;
};

constexpr Primaries kSrgbPrimaries{0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
constexpr Primaries kDisplayP3Primaries{0.68, 0.32, 0.265, 0.69, 0.15, 0.06};

// D65 as XYZ.
constexpr double kWhite[3] = {0.9504559270516716, 1.0, 1.0890577507598784};

// Bradford adaptation from the D65 white above to D50, row-major.
constexpr Matrix3 kD65ToD50 = {
    1.0478860032225505,    0.022918765174779525, -0.05021609531173302,
    0.029581782498003504,  0.9904835184905488,   -0.0170787077044827,
    -0.009251880839208838, 0.015072607487031327, 0.7516781336176036,
};

// The D50 white of the ICC connection space, written to both the header and the wtpt tag, which
// should agree.
constexpr double kD50[3] = {0.9642, 1.0, 0.8249};

// 1 / 2.4, the inverse of the exponent in srgb_decode.
constexpr double kInverseGamma = 0.4166666666666667;
// Two 8-bit steps, measured on encoded values, so that rounding noise near the edge of the gamut
// is not reported.
constexpr double kTolerance = 2.0 / 255.0;

double determinant(const Matrix3& m) {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// None when the determinant is not finite or too small to trust.
std::optional<Matrix3> inverse(const Matrix3& m) {
    // The determinant divides every cofactor below, so a near-zero one would blow the entries up.
    const double det = determinant(m);
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
    return Matrix3{
        (m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det,
        (m[1] * m[5] - m[2] * m[4]) / det, (m[5] * m[6] - m[3] * m[8]) / det,
        (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
        (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det,
        (m[0] * m[4] - m[1] * m[3]) / det,
    };
}

// Gives a * b, which applies b first and then a to a column vector.
Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
    Matrix3 out{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
        }
    }
    return out;
}

struct Vec3 {
    double x, y, z;
};

Vec3 apply(const Matrix3& m, double r, double g, double b) {
    return {m[0] * r + m[1] * g + m[2] * b, m[3] * r + m[4] * g + m[5] * b, m[6] * r + m[7] * g + m[8] * b};
}

// The linear value of a colour channel on its way into a conversion.
double decode_channel(float c) {
    // Infinity becomes 0 here, whereas clamp_unit alone would turn positive infinity into 1.
    return std::isfinite(c) ? srgb_decode(clamp_unit(c)) : 0.0;
}

// Compares on the encoded scale, where the tolerance is defined. A negative value is mirrored and
// its magnitude encoded: -0.0005 gives 0.0065, below the 0.0078 tolerance, and passes, while
// -0.001 gives 0.0129 and is out. Above 1 the limit lies near linear 1.018. NaN fails both
// comparisons and counts as in range.
bool linear_out_of_range(double v) {
    if (v < 0) {
        const double n = -v;
        const double encoded = n <= 0.0031308 ? 12.92 * n : 1.055 * std::pow(n, kInverseGamma) - 0.055;
        return encoded > kTolerance;
    }
    if (v > 1) return srgb_encode(v) > 1 + kTolerance;
    return false;
}

// Colour bytes of a premultiplied pixel with alpha a (1..255) back to straight colour.
std::uint8_t unpremultiply(std::uint8_t c, unsigned a) {
    if (a == 255) return c;
    // Adding a / 2 rounds to nearest: c = 64 with a = 128 gives 16384 / 128 = 128. The min covers
    // bytes larger than their alpha, which valid premultiplied data does not have. Alpha 0 would
    // divide by zero, so callers skip those pixels first.
    return static_cast<std::uint8_t>(std::min(255u, (c * 255u + a / 2) / a));
}

// ICC numbers are big-endian.
struct IccWriter {
    std::vector<std::uint8_t> bytes;

    void u16(std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
    void u32(std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    // Appends the characters as they are, without padding or a length check; signatures must be
    // exactly four bytes, hence the trailing space in "XYZ ".
    void tag(std::string_view sig) { bytes.insert(bytes.end(), sig.begin(), sig.end()); }
    void zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
    void s15f16(double v) { u32(static_cast<std::uint32_t>(s15_fixed16(v))); }
    // Overwrites four bytes that already exist and does not grow the buffer.
    void put_u32_at(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }

    // Signed fixed point with 16 fraction bits: 1.0 becomes 65536 and 0.9642 becomes 63190.
    // Saturates at the ends because converting an out-of-range double to an integer is undefined.
    static std::int32_t s15_fixed16(double v) {
        if (!std::isfinite(v)) return 0;
        const double scaled = std::round(v * 65536.0);
        if (scaled >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
        if (scaled <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(scaled);
    }
};

// multiLocalizedUnicodeType with one en-US record of ASCII text.
std::vector<std::uint8_t> mluc_element(std::string_view text) {
    IccWriter w;
    w.tag("mluc");
    w.zeros(4);
    w.u32(1);
    w.u32(12);
    w.tag("enUS");
    w.u32(static_cast<std::uint32_t>(text.size() * 2));
    // The text starts after the 16 bytes of fixed fields and the one 12-byte record.
    w.u32(28);
    // Widening each byte to 16 bits is valid UTF-16 only for ASCII; the cast keeps a signed char
    // from being sign-extended.
    for (char c : text)
        w.u16(static_cast<unsigned char>(c));
    return w.bytes;
}

std::vector<std::uint8_t> xyz_element(double x, double y, double z) {
    IccWriter w;
    w.tag("XYZ ");
    w.zeros(4);
    w.s15f16(x);
    w.s15f16(y);
    w.s15f16(z);
    return w.bytes;
}

std::vector<std::uint8_t> chad_element() {
    IccWriter w;
    w.tag("sf32");
    w.zeros(4);
    for (double v : kD65ToD50)
        w.s15f16(v);
    return w.bytes;
}

// The sRGB curve as parametric function type 3.
std::vector<std::uint8_t> trc_element() {
    IccWriter w;
    w.tag("para");
    w.zeros(4);
    w.u16(3);
    w.zeros(2);
    // Order is g, a, b, c, d: (a * x + b)^g from d upwards and c * x below it, the same curve as
    // srgb_decode.
    w.s15f16(2.4);
    w.s15f16(1 / 1.055);
    w.s15f16(0.055 / 1.055);
    w.s15f16(1 / 12.92);
    w.s15f16(0.04045);
    return w.bytes;
}

}  // namespace

std::optional<ColorProfile> parse_color_profile(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '-' && c != '_') kept.push_back(c);
    }
    // "Display P3" and "display-p3" both arrive here as "displayp3"; other separators, such as
    // tabs, stay in and make the match fail.
    const std::string key = base::to_lower(kept);
    if (key == "srgb") return ColorProfile::srgb;
    if (key == "displayp3" || key == "p3") return ColorProfile::displayP3;
    return std::nullopt;
}

double srgb_decode(double c) {
    if (c <= 0.04045) return c / 12.92;
    return std::pow((c + 0.055) / 1.055, 2.4);
}

// Not clamped: inputs above 1 give results above 1, which linear_out_of_range relies on.
double srgb_encode(double v) {
    if (v <= 0.0031308) return 12.92 * v;
    return 1.055 * std::pow(v, kInverseGamma) - 0.055;
}

Matrix3 rgb_to_xyz_matrix(ColorProfile profile) {
    const Primaries& p = profile == ColorProfile::displayP3 ? kDisplayP3Primaries : kSrgbPrimaries;
    const double xs[3] = {p.rx, p.gx, p.bx};
    const double ys[3] = {p.ry, p.gy, p.by};
    Matrix3 prim{};
    for (int j = 0; j < 3; ++j) {
        // Each column is a primary's XYZ scaled to Y = 1; sRGB red gives 0.64 / 0.33 = 1.939, 1
        // and 0.03 / 0.33 = 0.091.
        prim[j] = xs[j] / ys[j];
        prim[3 + j] = 1.0;
        prim[6 + j] = (1 - xs[j] - ys[j]) / ys[j];
    }
    double s[3] = {kWhite[0], kWhite[1], kWhite[2]};
    // Solves prim * s = white, so that scaling column j by s[j] makes RGB (1, 1, 1) land exactly
    // on the D65 white.
    if (const auto inv = inverse(prim)) {
        const Vec3 v = apply(*inv, kWhite[0], kWhite[1], kWhite[2]);
        s[0] = v.x;
        s[1] = v.y;
        s[2] = v.z;
    }
    Matrix3 out = prim;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            out[i * 3 + j] = prim[i * 3 + j] * s[j];
    }
    return out;
}

std::optional<Matrix3> profile_conversion_matrix(ColorProfile from, ColorProfile to) {
    if (from == to) return std::nullopt;
    const Matrix3 to_xyz = rgb_to_xyz_matrix(to);
    const Matrix3 inv = inverse(to_xyz).value_or(Matrix3{1, 0, 0, 0, 1, 0, 0, 0, 1});
    // Goes from source RGB to XYZ, then to target RGB. Both spaces use the same white, so no
    // adaptation step is needed and white stays white.
    return multiply(inv, rgb_to_xyz_matrix(from));
}

Color convert_color_profile(const std::optional<Matrix3>& m, const Color& c) {
    if (!m) return c;
    const Vec3 v = apply(*m, decode_channel(c.r), decode_channel(c.g), decode_channel(c.b));
    auto encode = [](double x) {
        if (!std::isfinite(x)) return 0.0f;
        return clamp_unit(static_cast<float>(srgb_encode(std::max(x, 0.0))));
    };
    return {encode(v.x), encode(v.y), encode(v.z), clamp_unit(c.a)};
}

void convert_pixels_profile(const std::optional<Matrix3>& m, std::span<std::uint8_t> pixels) {
    if (!m) return;
    // A channel byte has only 256 values and the encoder 4096 steps, so tables replace a pow call
    // per channel. They are rebuilt on each call, which favours one call over many pixels.
    std::array<float, 256> decode{};
    for (int i = 0; i < 256; ++i) {
        decode[i] = static_cast<float>(srgb_decode(static_cast<float>(i) / 255.0f));
    }
    const std::array<std::uint8_t, 4096> encode = linear_to_srgb_table();
    std::array<float, 9> mf{};
    for (int i = 0; i < 9; ++i)
        mf[i] = static_cast<float>((*m)[i]);

    auto encode_value = [&](float v) -> std::uint8_t {
        // NaN has to go first, since std::clamp lets it through and casting it to an index is
        // undefined.
        const float clamped = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
        return encode[static_cast<std::size_t>(std::round(clamped * 4095.0f))];
    };

    const std::size_t whole = pixels.size() / 4 * 4;
    for (std::size_t i = 0; i < whole; i += 4) {
        const unsigned a = pixels[i + 3];
        // A fully transparent pixel has no colour to recover; its bytes stay as they are.
        if (a == 0) continue;
        const float r = decode[unpremultiply(pixels[i], a)];
        const float g = decode[unpremultiply(pixels[i + 1], a)];
        const float b = decode[unpremultiply(pixels[i + 2], a)];
        std::uint8_t out[3] = {
            encode_value(mf[0] * r + mf[1] * g + mf[2] * b),
            encode_value(mf[3] * r + mf[4] * g + mf[5] * b),
            encode_value(mf[6] * r + mf[7] * g + mf[8] * b),
        };
        // Premultiplies again with the unchanged alpha, rounding to nearest: 128 at alpha 128
        // gives 16511 / 255 = 64.
        for (int k = 0; k < 3; ++k) {
            pixels[i + k] = a == 255 ? out[k] : static_cast<std::uint8_t>((out[k] * a + 127) / 255);
        }
    }
}

bool color_out_of_gamut(const std::optional<Matrix3>& m, const Color& c) {
    if (!m) return false;
    const Vec3 v = apply(*m, decode_channel(c.r), decode_channel(c.g), decode_channel(c.b));
    return linear_out_of_range(v.x) || linear_out_of_range(v.y) || linear_out_of_range(v.z);
}

// One flag per whole pixel, indexed by pixel and not by byte. Fully transparent pixels stay
// unflagged, and without a matrix all flags are false.
std::vector<bool> pixels_out_of_gamut(const std::optional<Matrix3>& m, std::span<const std::uint8_t> pixels) {
    const std::size_t count = pixels.size() / 4;
    std::vector<bool> flags(count, false);
    if (!m) return flags;
    std::array<double, 256> decode{};
    for (int i = 0; i < 256; ++i)
        decode[i] = srgb_decode(i / 255.0);
    for (std::size_t p = 0; p < count; ++p) {
        const std::size_t i = p * 4;
        const unsigned a = pixels[i + 3];
        if (a == 0) continue;
        // Tests the unclamped linear result; the encode table of convert_pixels_profile would hide
        // any excess.
        const Vec3 v = apply(*m, decode[unpremultiply(pixels[i], a)], decode[unpremultiply(pixels[i + 1], a)],
                             decode[unpremultiply(pixels[i + 2], a)]);
        flags[p] = linear_out_of_range(v.x) || linear_out_of_range(v.y) || linear_out_of_range(v.z);
    }
    return flags;
}

std::array<std::uint8_t, 4096> linear_to_srgb_table() {
    std::array<std::uint8_t, 4096> table{};
    for (int j = 0; j < 4096; ++j) {
        const double x = std::min(j / 4095.0, 1.0);
        const float encoded = static_cast<float>(srgb_encode(x));
        const float v = std::round(encoded * 255.0f);
        table[j] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
    }
    return table;
}

std::vector<std::uint8_t> build_icc_profile(ColorProfile profile) {
    const Matrix3 to_xyz = rgb_to_xyz_matrix(profile);
    const Matrix3 adapted = multiply(kD65ToD50, to_xyz);  // columns are the D50 primaries

    struct Element {
        std::string_view sig;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<std::uint8_t> trc = trc_element();
    const Element elements[] = {
        {"desc", mluc_element(profile == ColorProfile::displayP3 ? "Display P3" : "sRGB")},
        {"cprt", mluc_element("No copyright, use freely")},
        {"wtpt", xyz_element(kD50[0], kD50[1], kD50[2])},
        {"chad", chad_element()},
        {"rXYZ", xyz_element(adapted[0], adapted[3], adapted[6])},
        {"gXYZ", xyz_element(adapted[1], adapted[4], adapted[7])},
        {"bXYZ", xyz_element(adapted[2], adapted[5], adapted[8])},
        // Each curve tag gets its own copy rather than sharing one offset.
        {"rTRC", trc},
        {"gTRC", trc},
        {"bTRC", trc},
    };
    constexpr std::size_t kTagCount = std::size(elements);

    IccWriter w;
    w.bytes.reserve(640);
    w.u32(0);  // size, filled in at the end
    w.u32(0);
    w.u32(0x04300000);
    w.tag("mntr");
    w.tag("RGB ");
    w.tag("XYZ ");
    // The creation time is constant, so a given profile produces identical bytes on each call.
    w.u16(2026);
    w.u16(1);
    w.u16(1);
    w.zeros(6);
    w.tag("acsp");
    w.zeros(24);
    w.u32(0);
    w.s15f16(kD50[0]);
    w.s15f16(kD50[1]);
    w.s15f16(kD50[2]);
    w.zeros(48);

    w.u32(kTagCount);
    // Data begins after the 128-byte header, the tag count and 12 bytes per tag: 128 + 4 + 120 =
    // 252.
    std::size_t offset = 128 + 4 + kTagCount * 12;
    for (const Element& e : elements) {
        w.tag(e.sig);
        w.u32(static_cast<std::uint32_t>(offset));
        w.u32(static_cast<std::uint32_t>(e.bytes.size()));
        // The table records the unpadded size, but offsets advance to the next multiple of 4: 38
        // bytes take up 40. The padding in the loop below must match this, and both loops must
        // keep the same order.
        offset += (e.bytes.size() + 3) / 4 * 4;
    }
    for (const Element& e : elements) {
        w.bytes.insert(w.bytes.end(), e.bytes.begin(), e.bytes.end());
        // The outer % 4 turns a padding of 4 into 0 when the size is already aligned.
        w.zeros((4 - e.bytes.size() % 4) % 4);
    }
    // The total is known only now, so it replaces the zero written first.
    w.put_u32_at(0, static_cast<std::uint32_t>(w.bytes.size()));
    return w.bytes;
}

}  // namespace brendosta::model
