/*
 * Decides whether bytes are SVG markup, unpacks gzip-compressed SVG, and turns image hrefs into
 * raster bytes or a parsed nested SVG. An href goes through decode_data_url, which yields a
 * lower-case media type and raw bytes, and resolve_image_data then picks a format by that type or
 * by leading bytes. SVG data is further unpacked under a size limit, measured for element nesting
 * and handed to the caller's parse callback. One resolver keeps a shared budget of unpacked bytes
 * and current nesting across its calls. The markup scans work on text alone and build no tree.
 */
#include "svg/intake.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <fmt/format.h>
#include <zlib.h>

#include "base/base64.h"

namespace brendosta::svg {

namespace {

// Length of the Unicode white-space character at s[i], or 0.
std::size_t white_space_at(std::string_view s, std::size_t i) {
    // Reads s[i] unconditionally, so i must be below s.size(); skip_white checks this before each
    // call.
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    auto rest = s.substr(i);
    static constexpr std::string_view kWide[] = {
        "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
        "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
        "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
        "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    // Compares whole byte sequences, so a sequence cut off at the end of the text matches nothing
    // and counts as non-white.
    for (std::string_view w : kWide)
        if (rest.starts_with(w)) return w.size();
    return 0;
}

// Moves by the byte length of each white-space character, so multi-byte ones are never split.
// Returns s.size() when nothing else follows, and accepts i == s.size().
std::size_t skip_white(std::string_view s, std::size_t i) {
    while (i < s.size()) {
        std::size_t n = white_space_at(s, i);
        if (n == 0) break;
        i += n;
    }
    return i;
}

// Past the ">" that closes a declaration opened at i ("<!"), stepping over quoted text and a bracketed
// internal subset (whose own declarations hold ">"); npos when it never closes.
std::size_t skip_declaration(std::string_view s, std::size_t i) {
    int brackets = 0;
    for (std::size_t j = i + 2; j < s.size(); ++j) {
        char c = s[j];
        // A quoted literal may hold ">" or brackets, so the scan jumps to the matching quote; an
        // unclosed quote means the declaration never closes.
        if (c == '"' || c == '\'') {
            std::size_t close = s.find(c, j + 1);
            if (close == std::string_view::npos) return close;
            j = close;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            // A stray "]" outside a subset is ignored, which keeps the count from going negative
            // and hiding the closing ">".
            if (brackets > 0) --brackets;
        } else if (c == '>' && brackets == 0) {
            // For "<!DOCTYPE svg [<!ENTITY a 'b'>]>" the ">" after 'b' is passed over because
            // brackets is 1, and the last one ends the scan.
            return j + 1;
        } else if (brackets > 0 && s.substr(j).starts_with("<!--")) {
            std::size_t close = s.find("-->", j + 4);
            if (close == std::string_view::npos) return close;
            // Lands on the ">" of "-->", and the loop's ++j then steps past it. Comments are
            // skipped whole so that an apostrophe inside one isn't taken for an opening quote.
            j = close + 2;
        }
    }
    return std::string_view::npos;
}

// Integer division drops the fraction, so a limit of 1.5 MiB reads as "1" and anything under 1 MiB
// as "0".
std::string mib_text(std::uint64_t limit) {
    return fmt::format("{}", limit / (1024 * 1024));
}

}  // namespace

// Accepts text whose first element starts with "<svg", after byte order marks, white space,
// processing instructions, comments and declarations. The match is a case-sensitive prefix test,
// and any other leading text gives false.
bool looks_like_svg_markup(std::string_view text) {
    std::size_t i = 0;
    while (text.substr(i).starts_with("\xEF\xBB\xBF"))
        i += 3;
    i = skip_white(text, i);
    // Bounds the work on long prologues: "<svg" must turn up within 64 looks, so at most 63 items
    // may come before it.
    for (int item = 0; item < 64; ++item) {
        std::string_view rest = text.substr(i);
        if (rest.starts_with("<svg")) return true;
        std::size_t next;
        if (rest.starts_with("<?")) {
            next = rest.find("?>");
            if (next != std::string_view::npos) next += 2;
        } else if (rest.starts_with("<!--")) {
            next = rest.find("-->");
            if (next != std::string_view::npos) next += 3;
        } else if (rest.starts_with("<!")) {
            next = skip_declaration(rest, 0);
        } else {
            return false;
        }
        if (next == std::string_view::npos) return false;
        // next is an offset within rest, so i is added to get back to a position in text.
        i = skip_white(text, i + next);
    }
    return false;
}

// Returns the deepest count of open elements, but stops as soon as it passes limit. A result of
// limit + 1 therefore means "too deep", not the true depth: with limit 2, "<a><b><c><d>" gives 3.
std::size_t measure_nesting_depth(std::string_view s, std::size_t limit) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    std::size_t i = 0;
    while (deepest <= limit) {
        i = s.find('<', i);
        if (i == std::string_view::npos) break;
        std::string_view rest = s.substr(i);
        // Comments and CDATA sections are skipped whole, since a "<" inside them opens no element.
        // They must be tested before the general "<!" case, which would stop at their first ">".
        if (rest.starts_with("<!--")) {
            std::size_t end = s.find("-->", i + 4);
            if (end == std::string_view::npos) break;
            i = end + 3;
        } else if (rest.starts_with("<![CDATA[")) {
            std::size_t end = s.find("]]>", i + 9);
            if (end == std::string_view::npos) break;
            i = end + 3;
        } else if (rest.starts_with("<?") || rest.starts_with("<!") || rest.starts_with("</")) {
            // An unmatched end tag at depth 0 is ignored; the unsigned counter would otherwise
            // wrap round.
            if (rest[1] == '/' && depth > 0) --depth;
            std::size_t end = s.find('>', i + 2);
            if (end == std::string_view::npos) break;
            i = end + 1;
        } else {
            std::size_t j = i + 1;
            bool closed = false;
            bool empty = false;
            while (j < s.size()) {
                char c = s[j];
                // Attribute values may contain ">" or "/", so quoted text is jumped over before
                // looking for the end of the tag.
                if (c == '"' || c == '\'') {
                    std::size_t close = s.find(c, j + 1);
                    if (close == std::string_view::npos) {
                        j = s.size();
                        break;
                    }
                    j = close + 1;
                } else if (c == '>') {
                    closed = true;
                    empty = s[j - 1] == '/';
                    break;
                } else {
                    ++j;
                }
            }
            // Self-closing tags add no level, so "<g><path/></g>" measures 1. A tag cut off by the
            // end of the text still counts as opened.
            if (!empty) deepest = std::max(deepest, ++depth);
            if (!closed) break;
            i = j + 1;
        }
    }
    return deepest;
}

tl::expected<std::string, std::string> decompress_svg_bytes(std::string_view bytes, std::uint64_t limit) {
    // Without the two gzip signature bytes the input is taken as plain text and copied unchanged,
    // subject to the same limit.
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0x1F ||
        static_cast<unsigned char>(bytes[1]) != 0x8B) {
        if (bytes.size() > limit)
            return tl::unexpected(fmt::format("SVG larger than {} MiB", mib_text(limit)));
        return std::string(bytes);
    }
    z_stream z;
    // Zeroed allocator fields make zlib use its default allocation functions.
    std::memset(&z, 0, sizeof z);
    // Adding 16 to the window bits makes zlib expect a gzip wrapper rather than a zlib one.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return tl::unexpected(std::string("malformed compressed SVG"));
    std::string out;
    // Stops after limit + 1 bytes: one byte past the limit is enough to know it is too large.
    const std::uint64_t cap = limit == UINT64_MAX ? limit : limit + 1;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    // avail_in is narrower than size_t, so larger input is fed in pieces; fed counts the bytes
    // handed over so far.
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(bytes.size(), UINT32_MAX));
    std::size_t fed = z.avail_in;
    int rc = Z_OK;
    char chunk[1 << 16];
    while (true) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        // Never zero here: out.size() is at most limit at this point, and cap is one more unless
        // limit is already the maximum value.
        std::uint64_t room = cap - out.size();
        z.avail_out = static_cast<uInt>(std::min<std::uint64_t>(sizeof chunk, room));
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, reinterpret_cast<char*>(z.next_out) - chunk);
        // Checked before rc, so output past the limit is refused even when the stream ends in that
        // same call.
        if (out.size() > limit) {
            inflateEnd(&z);
            return tl::unexpected(fmt::format("compressed SVG expands past {} MiB", mib_text(limit)));
        }
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR only says that no progress was possible. With input still unfed it is
        // answered by a refill; with none left the stream is truncated and falls through to the
        // error below.
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && fed < bytes.size()) {
            std::size_t more = std::min<std::size_t>(bytes.size() - fed, UINT32_MAX);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + fed));
            z.avail_in = static_cast<uInt>(more);
            fed += more;
            continue;
        }
        if (rc != Z_OK) {
            inflateEnd(&z);
            return tl::unexpected(std::string("malformed compressed SVG"));
        }
        if (z.avail_in == 0 && fed < bytes.size()) {
            std::size_t more = std::min<std::size_t>(bytes.size() - fed, UINT32_MAX);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + fed));
            z.avail_in = static_cast<uInt>(more);
            fed += more;
        }
    }
    inflateEnd(&z);
    return out;
}

// Splits "data:type;params,payload" at the first comma and returns nullopt for another scheme, a
// missing comma or undecodable Base64. For example, "data:image/PNG;base64,QUI" gives type
// "image/png" and data "AB".
std::optional<DataUrl> decode_data_url(std::string_view href) {
    std::size_t start = 0;
    while (start < href.size() &&
           (href[start] == ' ' || href[start] == '\t' || href[start] == '\n' || href[start] == '\r'))
        ++start;
    href.remove_prefix(start);
    if (href.size() < 5) return std::nullopt;
    std::string scheme(href.substr(0, 5));
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "data:") return std::nullopt;
    std::size_t comma = href.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view header = href.substr(5, comma - 5);
    std::string_view payload = href.substr(comma + 1);
    bool base64 = false;
    DataUrl url;
    std::size_t semi = header.find(';');
    // With no ";" semi is npos, and substr then takes the whole header as the type.
    std::string_view type = header.substr(0, semi);
    while (!type.empty() && type.back() == ' ')
        type.remove_suffix(1);
    while (!type.empty() && type.front() == ' ')
        type.remove_prefix(1);
    url.media_type.assign(type);
    for (char& c : url.media_type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An omitted type becomes text/plain, which resolve_image_data treats as a cue to look at the
    // leading bytes.
    if (url.media_type.empty()) url.media_type = "text/plain";
    while (semi != std::string_view::npos) {
        std::size_t next = header.find(';', semi + 1);
        std::string_view param =
            header.substr(semi + 1, next == std::string_view::npos ? next : next - semi - 1);
        while (!param.empty() && param.front() == ' ')
            param.remove_prefix(1);
        while (!param.empty() && param.back() == ' ')
            param.remove_suffix(1);
        // Only the base64 parameter matters, at any position and in any letter case; others, such
        // as a charset, are passed over.
        if (param.size() == 6) {
            std::string p(param);
            for (char& c : p)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (p == "base64") base64 = true;
        }
        semi = next;
    }
    // Percent escapes first (Base64 text may carry them too), then Base64 without blanks.
    std::string decoded;
    decoded.reserve(payload.size());
    for (std::size_t i = 0; i < payload.size(); ++i) {
        char c = payload[i];
        auto hex = [](char h) -> int {
            if (h >= '0' && h <= '9') return h - '0';
            if (h >= 'a' && h <= 'f') return h - 'a' + 10;
            if (h >= 'A' && h <= 'F') return h - 'A' + 10;
            return -1;
        };
        // "%41" becomes "A", while a "%" without two hex digits after it is kept as written.
        if (c == '%' && i + 2 < payload.size() && hex(payload[i + 1]) >= 0 && hex(payload[i + 2]) >= 0) {
            decoded.push_back(static_cast<char>(hex(payload[i + 1]) * 16 + hex(payload[i + 2])));
            i += 2;
        } else if (base64 && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f')) {
            continue;
        } else {
            decoded.push_back(c);
        }
    }
    if (!base64) {
        url.data = std::move(decoded);
        return url;
    }
    // Missing padding is common in hand-written data URLs.
    while (decoded.size() % 4 != 0)
        decoded.push_back('=');
    auto bytes = base::base64_decode(decoded);
    if (!bytes) return std::nullopt;
    url.data = std::move(*bytes);
    return url;
}

ImageHrefResolver::ImageHrefResolver(std::uint64_t budget, unsigned depth_limit)
    : budget_(std::make_shared<NestedSvgBudget>()), budget_limit_(budget), depth_limit_(depth_limit) {}

// Expects type in lower case, as decode_data_url leaves it. Raster data is copied out undecoded
// and isn't charged to the budget; only SVG takes the path below.
std::optional<ResolvedImage> ImageHrefResolver::resolve_image_data(std::string_view type,
                                                                   std::string_view data,
                                                                   const NestedSvgParser& parse) const {
    auto raster = [&](ImageKind kind) { return ResolvedImage{kind, std::string(data), nullptr}; };
    if (type == "image/jpg" || type == "image/jpeg") return raster(ImageKind::jpeg);
    if (type == "image/png") return raster(ImageKind::png);
    if (type == "image/gif") return raster(ImageKind::gif);
    if (type == "image/webp") return raster(ImageKind::webp);
    if (type == "text/plain") {
        auto at = [&](std::size_t i) { return static_cast<unsigned char>(data[i]); };
        bool image = false;
        // The length checks keep the indexed reads and substr calls in range. Three bytes can only
        // match the JPEG signature, as the others need more. Text with no known signature goes on
        // to be tried as SVG.
        if (data.size() >= 4)
            image = (at(0) == 0x89 && data.substr(1, 3) == "PNG") ||
                    (at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF) || data.starts_with("GIF8") ||
                    (data.size() >= 13 && data.substr(8, 4) == "WEBP");
        else if (data.size() == 3)
            image = at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF;
        if (image) {
            if (data[0] == 'G') return raster(ImageKind::gif);
            if (at(0) == 0x89) return raster(ImageKind::png);
            if (at(0) == 0xFF) return raster(ImageKind::jpeg);
            return raster(ImageKind::webp);
        }
    } else if (type != "image/svg+xml") {
        return std::nullopt;
    }
    // With a depth limit of 1, a top-level call passes at depth 0, and an SVG image resolved
    // through this resolver during its parse is refused at depth 1.
    if (budget_->nested_depth.load() >= depth_limit_) return std::nullopt;
    std::uint64_t taken = budget_->bytes_taken.load();
    // Clamped at zero because the unsigned subtraction would wrap if more than the limit had been
    // taken.
    std::uint64_t remaining = taken >= budget_limit_ ? 0 : budget_limit_ - taken;
    auto plain = decompress_svg_bytes(data, remaining);
    if (!plain) return std::nullopt;
    // Charges the unpacked size, not the compressed one, and doesn't give it back if a later step
    // fails. With a budget of 100 and 60 taken, the next SVG may unpack to at most 40 bytes.
    budget_->bytes_taken.fetch_add(plain->size());
    if (measure_nesting_depth(*plain, kSvgNestingLimit) > kSvgNestingLimit) return std::nullopt;
    // Raised only while parse runs, so that images resolved within it see the deeper level, and
    // lowered before the result is examined so that a null result also restores it.
    budget_->nested_depth.fetch_add(1);
    // An empty callback is treated like a failed parse: both give null and so nullopt.
    std::shared_ptr<const void> nested = parse ? parse(*plain) : nullptr;
    budget_->nested_depth.fetch_sub(1);
    if (!nested) return std::nullopt;
    return ResolvedImage{ImageKind::svg, {}, std::move(nested)};
}

std::optional<ResolvedImage> ImageHrefResolver::resolve_href(std::string_view href,
                                                             const NestedSvgParser& parse) const {
    auto url = decode_data_url(href);
    if (!url) return std::nullopt;
    return resolve_image_data(url->media_type, url->data, parse);
}

}  // namespace brendosta::svg
