/*
 * Reads ICC profiles through lcms2, builds gamma-based RGB profiles and converts 8-bit pixels
 * between profiles. Each operation that needs lcms2 creates its own Context, whose allocations
 * count against a budget, and opens its profiles and transforms inside it. The order of
 * declaration matters: the Context comes first, so it is destroyed last, after the objects that
 * its allocator has to free. Profile names take a separate path, parsed here from the raw
 * description tag and then tidied into UTF-8.
 */
#include "render/codecs/colour_management.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <lcms2.h>
#include <lcms2_plugin.h>

namespace brendosta::render {
namespace {

// lcms2 allocations of one context, counted against a budget.
struct Budget {
    // Includes the header of each block, so a 1000-byte request adds 1016 and freeing it takes
    // 1016 off again.
    std::size_t used = 0;
    std::size_t limit = 0;
};
// Space in front of each block that records its size. Using 16 bytes for a 4-byte number keeps the
// returned pointer aligned to 16 wherever malloc's is.
constexpr std::size_t kHeader = 16;

// Returning null makes lcms2 treat the request as a failed allocation, so a profile that needs too
// much memory ends as an ordinary failure.
void* budget_malloc(cmsContext ctx, cmsUInt32Number size) {
    auto* b = static_cast<Budget*>(cmsGetContextUserData(ctx));
    if (b == nullptr || size > b->limit || b->used > b->limit - size - kHeader) return nullptr;
    auto* p = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (p == nullptr) return nullptr;
    std::memcpy(p, &size, sizeof size);
    b->used += size + kHeader;
    return p + kHeader;
}
// lcms2 passes just the pointer, so the size to give back is read from the header. The pointer
// must therefore come from budget_malloc.
void budget_free(cmsContext ctx, void* ptr) {
    if (ptr == nullptr) return;
    auto* p = static_cast<unsigned char*>(ptr) - kHeader;
    cmsUInt32Number size = 0;
    std::memcpy(&size, p, sizeof size);
    if (auto* b = static_cast<Budget*>(cmsGetContextUserData(ctx))) b->used -= size + kHeader;
    std::free(p);
}
// Old and new blocks both count until the copy is done, so growing 100 bytes to 250 briefly needs
// 116 + 266 = 382 of the budget. On failure the old block stays valid, as with the standard
// realloc.
void* budget_realloc(cmsContext ctx, void* ptr, cmsUInt32Number size) {
    void* fresh = budget_malloc(ctx, size);
    if (fresh == nullptr) return nullptr;
    if (ptr != nullptr) {
        cmsUInt32Number old = 0;
        std::memcpy(&old, static_cast<unsigned char*>(ptr) - kHeader, sizeof old);
        std::memcpy(fresh, ptr, std::min(old, size));
        budget_free(ctx, ptr);
    }
    return fresh;
}

// Owns one lcms2 context together with the budget its allocator uses. lcms2 keeps the address of
// budget_ as user data, so the object must stay where it is; deleting the copy operations rules
// out moves as well.
class Context {
  public:
    explicit Context(std::size_t limit = 128u << 20) {
        budget_.limit = limit;
        plugin_.base.Magic = cmsPluginMagicNumber;
        // lcms2 refuses a plugin that expects a newer library than the one running, so this is the
        // lowest version accepted.
        plugin_.base.ExpectedVersion = 2060;
        plugin_.base.Type = cmsPluginMemHandlerSig;
        plugin_.base.Next = nullptr;
        plugin_.MallocPtr = budget_malloc;
        plugin_.FreePtr = budget_free;
        plugin_.ReallocPtr = budget_realloc;
        ctx_ = cmsCreateContext(&plugin_, &budget_);
    }
    ~Context() {
        if (ctx_) cmsDeleteContext(ctx_);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    cmsContext get() const { return ctx_; }

  private:
    Budget budget_;
    cmsPluginMemHandler plugin_{};
    cmsContext ctx_ = nullptr;
};

// Owns a profile handle and closes it once. It may hold null after a failed open, so callers test
// get() before use.
class Profile {
  public:
    Profile(cmsHPROFILE h = nullptr) : h_(h) {}
    ~Profile() {
        if (h_) cmsCloseProfile(h_);
    }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;
    cmsHPROFILE get() const { return h_; }

  private:
    cmsHPROFILE h_;
};

class Transform {
  public:
    Transform(cmsHTRANSFORM t) : t_(t) {}
    ~Transform() {
        if (t_) cmsDeleteTransform(t_);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    cmsHTRANSFORM get() const { return t_; }

  private:
    cmsHTRANSFORM t_;
};

// Gives null for an empty or oversized profile or a context that could not be created. The caller
// owns the handle and wraps it in a Profile.
cmsHPROFILE open_profile(const Context& ctx, std::span<const std::uint8_t> icc) {
    if (ctx.get() == nullptr || icc.empty() || icc.size() > kMaxIccProfileBytes) return nullptr;
    return cmsOpenProfileFromMemTHR(ctx.get(), icc.data(), static_cast<cmsUInt32Number>(icc.size()));
}

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// UTF-16BE to code points; unpaired surrogates become U+FFFD.
std::u32string utf16be(std::span<const std::uint8_t> s) {
    std::u32string out;
    // Stopping at i + 1 leaves out an odd last byte.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        char32_t u = (char32_t{s[i]} << 8) | s[i + 1];
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < s.size()) {
            const char32_t lo = (char32_t{s[i + 2]} << 8) | s[i + 3];
            if (lo >= 0xDC00 && lo < 0xE000) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of 2 then
                // skips the low half.
                out.push_back(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                i += 2;
                continue;
            }
        }
        if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;
        out.push_back(u);
    }
    return out;
}

std::u32string latin1(std::span<const std::uint8_t> s) {
    std::u32string out;
    for (std::uint8_t c : s)
        out.push_back(c);
    return out;
}

bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The limit of 64 counts code points after control characters are dropped but before spaces are
// trimmed: three spaces and 70 letters come out as 61 letters.
std::string tidy_name(const std::u32string& text) {
    std::u32string kept;
    for (char32_t c : text) {
        if (kept.size() >= 64) break;
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) continue;
        kept.push_back(c);
    }
    std::size_t b = 0, e = kept.size();
    while (b < e && is_space(kept[b]))
        ++b;
    while (e > b && is_space(kept[e - 1]))
        --e;
    std::string out;
    for (std::size_t i = b; i < e; ++i) {
        char32_t c = kept[i];
        if (c > 0x10FFFF) c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Reads the three tag types that can hold a description. The tag comes from the profile, so each
// length in it is checked against the bytes present before use, and a malformed tag gives an empty
// text.
std::u32string description_text(std::span<const std::uint8_t> tag) {
    if (tag.size() < 8) return {};
    const std::uint8_t* t = tag.data();
    if (std::memcmp(t, "text", 4) == 0) {
        auto body = tag.subspan(8);
        const auto nul = std::find(body.begin(), body.end(), 0);
        return latin1(body.first(static_cast<std::size_t>(nul - body.begin())));
    }
    if (std::memcmp(t, "desc", 4) == 0) {
        if (tag.size() < 12) return {};
        const std::uint32_t count = be32(t + 8);
        // Compared by subtraction, which can't wrap because the size is at least 12 here; adding
        // to count could wrap in 32 bits.
        if (count > tag.size() - 12) return {};
        auto ascii = tag.subspan(12, count);
        std::size_t end = ascii.size();
        while (end > 0 && ascii[end - 1] == 0)
            --end;
        // The ASCII text wins if it holds anything but zeros, and it ends at its first zero.
        // Otherwise the Unicode text that follows is used.
        if (end > 0) {
            const auto nul = std::find(ascii.begin(), ascii.begin() + static_cast<std::ptrdiff_t>(end), 0);
            return latin1(ascii.first(static_cast<std::size_t>(nul - ascii.begin())));
        }
        // Four bytes of language code and four of unit count precede the Unicode text: with count
        // 5, at is 17, the unit count is at 21 and the text starts at 25.
        const std::size_t at = 12 + std::size_t{count};
        if (tag.size() < at + 8) return {};
        const std::uint32_t units = be32(t + at + 4);
        if (units > (tag.size() - at - 8) / 2) return {};
        std::u32string u = utf16be(tag.subspan(at + 8, std::size_t{units} * 2));
        while (!u.empty() && u.back() == 0)
            u.pop_back();
        return u;
    }
    if (std::memcmp(t, "mluc", 4) == 0) {
        if (tag.size() < 16) return {};
        const std::uint32_t n = be32(t + 8);
        const std::uint32_t rec = be32(t + 12);
        // An entry needs 12 bytes for language, country, length and offset. A larger record size
        // is accepted and used as the stride.
        if (n == 0 || rec < 12) return {};
        std::optional<std::size_t> chosen;
        for (std::uint32_t i = 0; i < n; ++i) {
            // Computed in 64 bits so that a large index times a large record size can't wrap.
            // Leaving at the first entry past the end bounds the loop by the tag's size, whatever
            // n claims.
            const std::uint64_t at = 16 + std::uint64_t{i} * rec;
            if (at + 12 > tag.size()) break;
            if (!chosen) chosen = static_cast<std::size_t>(at);  // the first entry
            // The first English entry of any country is preferred; failing that, the first entry
            // stays chosen.
            if (t[at] == 'e' && t[at + 1] == 'n') {
                chosen = static_cast<std::size_t>(at);
                break;
            }
        }
        if (!chosen) return {};
        const std::uint32_t len = be32(t + *chosen + 4);
        const std::uint32_t off = be32(t + *chosen + 8);
        // The offset counts from the start of the tag, not from the entry.
        if (off > tag.size() || len > tag.size() - off) return {};
        return utf16be(tag.subspan(off, len));
    }
    return {};
}

}  // namespace

std::string icc_description_name(std::span<const std::uint8_t> tag) {
    return tidy_name(description_text(tag));
}

tl::expected<IccSummary, std::string> inspect_icc_profile(std::span<const std::uint8_t> icc) {
    if (icc.size() > kMaxIccProfileBytes) return tl::unexpected(std::string("the profile is too large"));
    Context ctx;
    Profile p(open_profile(ctx, icc));
    if (p.get() == nullptr) return tl::unexpected(std::string("the profile does not parse"));
    IccSummary out;
    const cmsColorSpaceSignature space = cmsGetColorSpace(p.get());
    out.space = space == cmsSigRgbData    ? IccColourSpace::rgb
                : space == cmsSigGrayData ? IccColourSpace::gray
                                          : IccColourSpace::other;
    for (cmsTagSignature sig : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        // A colorant that is absent does not count as a bad one, so a gray profile without these
        // tags keeps the flag as it was.
        if (!cmsIsTag(p.get(), sig)) continue;
        // The value belongs to the profile, so it must not be freed here.
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(p.get(), sig));
        if (xyz == nullptr || !std::isfinite(xyz->X) || !std::isfinite(xyz->Y) || !std::isfinite(xyz->Z)) {
            out.colorants_finite = false;
        }
    }
    if (cmsIsTag(p.get(), cmsSigProfileDescriptionTag)) {
        // The first call, without a buffer, just asks for the size, which is held to the profile's
        // own size before memory is taken. If the second call returns another length, the name
        // stays empty.
        const cmsUInt32Number size = cmsReadRawTag(p.get(), cmsSigProfileDescriptionTag, nullptr, 0);
        if (size > 0 && size <= icc.size()) {
            std::vector<std::uint8_t> raw(size);
            if (cmsReadRawTag(p.get(), cmsSigProfileDescriptionTag, raw.data(), size) == size) {
                out.name = icc_description_name(raw);
            }
        }
    }
    return out;
}

bool icc_transforms_to_srgb(std::span<const std::uint8_t> icc, bool gray) {
    Context ctx;
    Profile p(open_profile(ctx, icc));
    if (p.get() == nullptr) return false;
    Profile srgb(cmsCreate_sRGBProfileTHR(ctx.get()));
    if (srgb.get() == nullptr) return false;
    // Creating the transform is the whole test; no pixel is converted. Formats, intent and flags
    // match those of transform_pixels, so keep the two in step for the answer to hold there.
    Transform t(cmsCreateTransformTHR(ctx.get(), p.get(), gray ? TYPE_GRAYA_8 : TYPE_RGBA_8, srgb.get(),
                                      TYPE_RGBA_8, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA));
    return t.get() != nullptr;
}

std::optional<std::vector<std::uint8_t>> build_gamma_profile(const std::optional<std::array<double, 8>>& chrm,
                                                             float exponent) {
    Context ctx;
    // The defaults are the sRGB primaries with a D65 white point, used when no chromaticities are
    // given.
    cmsCIExyY white{0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    if (chrm) {
        // The eight numbers are x, y pairs in the order white, red, green, blue.
        const auto& c = *chrm;
        white = {c[0], c[1], 1.0};
        primaries = {{c[2], c[3], 1.0}, {c[4], c[5], 1.0}, {c[6], c[7], 1.0}};
    }
    cmsToneCurve* curve = cmsBuildGamma(ctx.get(), static_cast<double>(exponent));
    if (curve == nullptr) return std::nullopt;
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Profile p(cmsCreateRGBProfileTHR(ctx.get(), &white, &primaries, curves));
    // The profile keeps its own copy of the curve, so it is freed here whether or not the profile
    // was made.
    cmsFreeToneCurve(curve);
    if (p.get() == nullptr) return std::nullopt;
    cmsUInt32Number size = 0;
    // The first save has no buffer and just reports the size needed; the second writes the bytes.
    if (!cmsSaveProfileToMem(p.get(), nullptr, &size) || size == 0 || size > kMaxIccProfileBytes)
        return std::nullopt;
    std::vector<std::uint8_t> out(size);
    if (!cmsSaveProfileToMem(p.get(), out.data(), &size)) return std::nullopt;
    out.resize(size);
    return out;
}

std::optional<std::vector<std::uint8_t>> transform_pixels(std::span<const std::uint8_t> from_icc, bool gray,
                                                          std::span<const std::uint8_t> to_icc,
                                                          std::span<const std::uint8_t> pixels,
                                                          std::size_t count) {
    // Gray input is two bytes per pixel, gray and alpha; the output has four bytes in either case.
    const std::size_t in_ch = gray ? 2 : 4;
    if (pixels.size() < count * in_ch) return std::nullopt;
    Context ctx;
    Profile from(open_profile(ctx, from_icc));
    Profile to(open_profile(ctx, to_icc));
    if (from.get() == nullptr || to.get() == nullptr) return std::nullopt;
    // Alpha is copied through by the flag. Without it lcms2 leaves the extra channel alone, and
    // the output's alpha would stay at the 0 the vector starts with.
    Transform t(cmsCreateTransformTHR(ctx.get(), from.get(), gray ? TYPE_GRAYA_8 : TYPE_RGBA_8, to.get(),
                                      TYPE_RGBA_8, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA));
    if (t.get() == nullptr) return std::nullopt;
    std::vector<std::uint8_t> out(count * 4);
    constexpr std::size_t kPiece = 1 << 20;
    // lcms2 takes a 32-bit pixel count, so the work goes in pieces that fit: 2,500,000 pixels run
    // as 1,048,576 twice and then 402,848.
    for (std::size_t done = 0; done < count; done += kPiece) {
        const std::size_t n = std::min(kPiece, count - done);
        cmsDoTransform(t.get(), pixels.data() + done * in_ch, out.data() + done * 4,
                       static_cast<cmsUInt32Number>(n));
    }
    return out;
}

}  // namespace brendosta::render
