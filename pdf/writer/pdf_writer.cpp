/*
 * Turns drawing calls into the bytes of a PDF 1.7 file. Each call appends operators to the
 * innermost open content stream, and the text of numbered objects gathers in memory until finish
 * lays them out with a cross-reference table. A page runs from start_page to finish_page; in
 * between, pushes and pops must balance, and groups and sub-streams open a stream of their own
 * that later becomes a form, a mask or a tile. Each stream tracks the matrix, alpha and fill
 * colour its text has set, so that repeated operators can be left out, and that record must match
 * what a reader would hold. The first failure is kept in the shared state and makes finish return
 * an error in place of a file.
 */
#include "pdf/writer/pdf_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include "base/gcc_warnings.h"
#include "base/hash.h"
#include "pdf/writer/pdf_state.h"

namespace brendosta::pdf {

// The product applies B first and then A, so appending a transform m to a current matrix is
// multiply(ctm, m). Swapping the arguments would move content in the wrong space.
Matrix multiply(const Matrix& A, const Matrix& B) {
    return {A.a * B.a + A.c * B.b, A.b * B.a + A.d * B.b,       A.a * B.c + A.c * B.d,
            A.b * B.c + A.d * B.d, A.a * B.e + A.c * B.f + A.e, A.b * B.e + A.d * B.f + A.f};
}

// Inverse by the adjugate over the determinant. The offset is the original one sent through the
// inverted linear part and negated.
Matrix invert(const Matrix& m) {
    const double det = m.a * m.d - m.b * m.c;
    // The comparison is negated so that a NaN determinant fails it too. A singular matrix gives a
    // default Matrix rather than infinities, so a caller can't tell it from a real result.
    if (!(std::fabs(det) > 1e-300) || !std::isfinite(det)) return {};
    const double a = m.d / det, b = -m.b / det, c = -m.c / det, d = m.a / det;
    return {a, b, c, d, -(a * m.e + c * m.f), -(b * m.e + d * m.f)};
}

bool matrix_finite(const Matrix& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f})
        if (!std::isfinite(v)) return false;
    return true;
}

std::string format_number(double v) {
    if (!std::isfinite(v)) return "0";
    // The largest double has 309 digits before the point; with sign, point, six decimals and
    // terminator it still fits.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s(buf);
    // Zeros are stripped after a decimal point alone, or 100 would shrink to 1.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A tiny negative such as -0.0000001 prints as -0.000000 and is cut down to -0 by the steps
    // above.
    if (s == "-0") return "0";
    return s;
}

std::string format_coordinate(float v) {
    // Anything below half of the sixth decimal would round to zero anyway, and this also catches
    // negative zero.
    if (!std::isfinite(v) || std::fabs(v) < 5e-7f) return "0";
    // The shortest text that reads back as the same float, unless that needs an exponent (which a PDF
    // number cannot have) or more than six decimals (more than any reader resolves).
    std::string s = fmt::format("{}", v);
    // For example, the float nearest 123456.7 prints as 123456.7 here, where format_number would
    // give 123456.703125. A value such as 1e-05 goes to format_number and comes out as 0.00001.
    const std::size_t dot = s.find('.');
    if (s.find_first_of("eE") != std::string::npos || (dot != std::string::npos && s.size() - dot - 1 > 6))
        return format_number(v);
    return s;
}

std::string matrix_text(const Matrix& m) {
    return fmt::format("{} {} {} {} {} {}", format_number(m.a), format_number(m.b), format_number(m.c),
                       format_number(m.d), format_number(m.e), format_number(m.f));
}

// True once a line or curve follows a move. A path of moves and closes alone counts as empty, and
// so do segments that come before the first move.
bool path_drawable(const Path& path) {
    bool moved = false;
    for (const PathSeg& s : path.segs) {
        if (s.op == PathSeg::Op::move)
            moved = true;
        else if (moved && s.op != PathSeg::Op::close)
            return true;
    }
    return false;
}

std::string_view blend_mode_name(BlendMode mode) {
    // Indexed by the enumerator's value without a range check, so the table must keep the order of
    // BlendMode and grow with it.
    static constexpr std::string_view kNames[] = {"Normal",    "Multiply",   "Screen",     "Overlay",
                                                  "Darken",    "Lighten",    "ColorDodge", "ColorBurn",
                                                  "HardLight", "SoftLight",  "Difference", "Exclusion",
                                                  "Hue",       "Saturation", "Color",      "Luminosity"};
    return kNames[static_cast<std::size_t>(mode)];
}

// Parentheses and backslashes are escaped one by one, so the input needn't have balanced
// parentheses.
std::string pdf_literal(std::string_view bytes) {
    std::string out = "(";
    for (unsigned char c : bytes) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 32 || c >= 127) {
            // Three octal digits are written even for small values, so a digit that follows in the
            // text can't be read as part of the escape: a newline before 7 becomes \0127, not
            // \127.
            out += fmt::format("\\{:03o}", c);
        } else {
            out += char(c);
        }
    }
    return out + ")";
}

std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // High nibble first, so the byte 0x4F becomes 4F.
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

namespace {

// UTF-8 to code points; a broken sequence gives U+FFFD.
std::vector<char32_t> code_points(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        // The count of continuation bytes, from the lead byte's top bits; -1 marks a byte that
        // can't start a sequence, such as a stray continuation byte.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || i + n >= s.size() + (n == 0 ? 1 : 0)) {
            if (n != 0) {
                // Just one byte is skipped after a bad one, so decoding picks up again at the next
                // valid lead byte instead of swallowing good text.
                out.push_back(0xFFFD);
                ++i;
                continue;
            }
        }
        // The mask keeps the lead byte's payload: five bits for n = 1, four for 2, three for 3. E2
        // 82 AC starts as 2, becomes 0x82 after the second byte and 0x20AC after the third.
        char32_t cp = n == 0 ? c : c & (0x3F >> n);
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Surrogate values are refused here because utf16be would write them as halves of a pair
        // that doesn't exist.
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

}  // namespace

// Writes no byte order mark; a caller that needs one adds it, as pdf_text_string does.
std::string utf16be(std::string_view utf8) {
    std::string out;
    for (char32_t cp : code_points(utf8)) {
        auto put = [&](unsigned u) {
            out += char(u >> 8);
            out += char(u & 0xFF);
        };
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // Above the 16-bit range a code point becomes a surrogate pair: 0x1F600 less 0x10000
            // is 0xF600, whose top ten bits give D83D and low ten bits DE00.
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

// Printable ASCII reads the same in PDF's default text encoding, so it stays a plain literal, and
// so does an empty string. Anything else becomes UTF-16 behind the mark FEFF, so é gives
// <FEFF00E9>.
std::string pdf_text_string(std::string_view utf8) {
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127;
    });
    if (ascii) return pdf_literal(utf8);
    return "<FEFF" + hex(utf16be(utf8)) + ">";
}

// The zlib wrapping is what FlateDecode expects; raw deflate data would not be readable under that
// filter.
std::string deflate(std::string_view data) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    if (!c) return {};
    // The bound is the worst case for this input size, so the output fits, and the string is cut
    // to the real length afterwards.
    std::string out(libdeflate_zlib_compress_bound(c, data.size()), '\0');
    const std::size_t n = libdeflate_zlib_compress(c, data.data(), data.size(), out.data(), out.size());
    libdeflate_free_compressor(c);
    out.resize(n);
    return out;
}

// A colour byte as the shortest decimal of at most three places within a quarter step of the byte, so
// that any reader's rounding gives it back (128 → 0.502, not 0.5, which lies halfway; 51 → 0.2): a
// thousandth is always within 0.13 of a step of 1/255.
std::string colour_component(std::uint8_t v) {
    // Tries one decimal, then two, before settling for three. The byte 28 fails at 0.1, which is
    // 25.5, and passes at 0.11, which is 28.05.
    for (const double scale : {10.0, 100.0}) {
        const double t = std::round(v / 255.0 * scale) / scale;
        if (std::fabs(t * 255.0 - v) < 0.25) return format_number(t);
    }
    return format_number(std::round(v / 255.0 * 1000.0) / 1000.0);
}

// Components are followed by the operator letter, which also selects the device colour space.
// set_fill_color compares this whole text, so the same numbers in another colour space don't pass
// as the same colour.
std::string color_operator(const Color& c, bool stroke) {
    auto comp = [](std::uint8_t v) { return colour_component(v); };
    if (c.cmyk)
        return fmt::format("{} {} {} {} {}", comp(c.v[0]), comp(c.v[1]), comp(c.v[2]), comp(c.v[3]),
                           stroke ? "K" : "k");
    return fmt::format("{} {} {} {}", comp(c.v[0]), comp(c.v[1]), comp(c.v[2]), stroke ? "RG" : "rg");
}

// Object numbers start at 1, which leaves 0 free to mean failure. After a failure callers may go
// on with 0, even writing it into content, because the recorded error keeps finish from returning
// a file.
std::uint32_t Writer::State::reserve() {
    if (objects.size() >= kMaxObjects) {
        fail("too many objects");
        return 0;
    }
    // An empty body holds the place, so an object can be referred to before its text is known.
    objects.emplace_back();
    return static_cast<std::uint32_t>(objects.size());
}

void Writer::State::set(std::uint32_t object, std::string body) {
    // Ignoring 0 lets add pass on the result of a failed reserve without a check of its own.
    if (object == 0 || object > objects.size()) return;
    objects[object - 1] = std::move(body);
}

std::uint32_t Writer::State::add_stream(std::string dict_entries, std::string_view data, bool compress) {
    // The limit applies to the data before compression.
    if (data.size() > kMaxStreamBytes) {
        fail("a stream is too large");
        return 0;
    }
    std::string body;
    if (compress) {
        std::string packed = deflate(data);
        // Length counts the packed bytes alone; the newline written before endstream is not part
        // of the data.
        body = fmt::format("<< {} /Length {} /Filter /FlateDecode >>\nstream\n", dict_entries, packed.size());
        body += packed;
    } else {
        body = fmt::format("<< {} /Length {} >>\nstream\n", dict_entries, data.size());
        body += data;
    }
    body += "\nendstream";
    return add(std::move(body));
}

// The dictionary text is the cache key, so the same entries in another order or spacing would make
// a second object.
std::uint32_t Writer::State::gstate(const std::string& entries) {
    if (auto it = gstate_cache.find(entries); it != gstate_cache.end()) return it->second;
    const std::uint32_t n = add("<< /Type /ExtGState " + entries + " >>");
    gstate_cache.emplace(entries, n);
    return n;
}

// The key is built from the formatted number, so alphas that agree to six decimals share one
// object. Fill and stroke alpha are set together, which lets the stream track a single value.
std::uint32_t Writer::State::alpha_gstate(float alpha) {
    return gstate(fmt::format("/ca {0} /CA {0}", format_number(alpha)));
}

// Notes where the operator stands, or would stand, so that pop can fold an opacity group by
// putting another alpha there. Content must only be appended after this, or the offset would go
// stale.
void Writer::State::set_alpha(float alpha) {
    ContentStream& s = cur();
    s.alpha_at = s.content.size();
    s.op_alpha = alpha;
    // Nothing needs writing, but the place still counts: with content of two bytes and alpha
    // already 1, alpha_at is 2 and alpha_len 0, so folding inserts an operator instead of
    // replacing one.
    if (s.alpha == alpha) {
        s.alpha_len = 0;
        return;
    }
    const std::uint32_t g = alpha_gstate(alpha);
    s.ext_gstates.insert(g);
    const std::string text = fmt::format("/G{} gs\n", g);
    s.content += text;
    s.alpha_len = text.size();
    s.alpha = alpha;
}

// Skips the operator when the stream already has this colour. Code that changes the colour by
// other means must clear or restore the tracked text, or a later fill would come out in the wrong
// colour.
void Writer::State::set_fill_color(const Color& c) {
    std::string op = color_operator(c, false);
    if (cur().color == op) return;
    cur().content += op;
    cur().content += '\n';
    cur().color = std::move(op);
}

// A resource's name is a letter and its object number, such as /G7 for object 7. Names therefore
// mean the same in all streams, and text can move from a group into its parent without renaming.
std::string Writer::State::resources(const ContentStream& s) const {
    std::string out = "<<";
    auto group = [&](const char* key, const char* prefix, const std::set<std::uint32_t>& ids) {
        if (ids.empty()) return;
        out += fmt::format(" /{} <<", key);
        for (std::uint32_t id : ids)
            out += fmt::format(" /{}{} {} 0 R", prefix, id, id);
        out += " >>";
    };
    group("ExtGState", "G", s.ext_gstates);
    group("XObject", "X", s.xobjects);
    group("Pattern", "P", s.patterns);
    group("Shading", "S", s.shadings);
    group("Font", "F", s.fonts);
    return out + " >>";
}

// The page rectangle as seen from a stream's own space: all four corners go through the inverse of
// base, and their extremes make the box, so rotation and skew still leave the page covered.
Box Writer::State::media_in(const Matrix& base) const {
    const Matrix inv = invert(base);
    const double xs[] = {0, page_w}, ys[] = {0, page_h};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (double x : xs)
        for (double y : ys) {
            const double px = inv.a * x + inv.c * y + inv.e, py = inv.b * x + inv.d * y + inv.f;
            x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
        }
    // With no finite extent to go by, a unit box keeps the numbers in the dictionary valid.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return {0, 0, 1, 1};
    return {float(x0), float(y0), float(x1), float(y1)};
}

// Makes a new form object on each call, so a caller that reuses a stream must keep the number. The
// form has no matrix of its own: its content is placed by the transform in force where it is
// drawn. group_entries must begin with a space, because it follows /Transparency directly.
std::uint32_t Writer::State::form_of(const ContentStream& s, std::string_view group_entries) {
    const Box b = media_in(s.base);
    return add_stream(
        fmt::format("/Type /XObject /Subtype /Form /BBox [{} {} {} {}] /Group << /S /Transparency{} >> "
                    "/Resources {}",
                    format_number(std::floor(b.x0)), format_number(std::floor(b.y0)),
                    format_number(std::ceil(b.x1)), format_number(std::ceil(b.y1)), group_entries,
                    resources(s)),
        s.content);
}

// These must be the first four reservations: finish_page and finish refer to the objects by fixed
// number.
Writer::Writer() : s_(std::make_unique<State>()) {
    // 1 catalog, 2 page tree, 3 information, 4 XMP metadata.
    for (int i = 0; i < 4; ++i)
        s_->reserve();
}

Writer::~Writer() = default;

// Replaces what was set before; the values are read in finish, so a call at any time before that
// takes effect.
void Writer::set_metadata(Metadata metadata) {
    s_->metadata = std::move(metadata);
}

namespace {

// Requires a positive width and height, so boxes with swapped corners are refused rather than put
// in order.
bool box_usable(const Box& b) {
    return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1) &&
           b.x1 > b.x0 && b.y1 > b.y0;
}

// A subpath m, three l, h whose first edge runs along x and the rest round an axis-aligned rectangle is
// exactly the rectangle operator's path (same corners, start and direction): one operator and four
// numbers in place of five operators and eight.
bool rectangle_at(const std::vector<PathSeg>& segs, std::size_t i) {
    if (i + 4 >= segs.size() || segs[i].op != PathSeg::Op::move) return false;
    if (segs[i + 1].op != PathSeg::Op::line || segs[i + 2].op != PathSeg::Op::line ||
        segs[i + 3].op != PathSeg::Op::line || segs[i + 4].op != PathSeg::Op::close)
        return false;
    const float x0 = segs[i].p[0], y0 = segs[i].p[1];
    const float x1 = segs[i + 1].p[0], y1 = segs[i + 1].p[1];
    const float x2 = segs[i + 2].p[0], y2 = segs[i + 2].p[1];
    const float x3 = segs[i + 3].p[0], y3 = segs[i + 3].p[1];
    // Exact comparison is meant, since a near rectangle must keep its own corners. (0,0) (10,0)
    // (10,5) (0,5) passes; the same shape starting with its vertical edge does not, as the
    // operator would trace it the other way.
    return y1 == y0 && x2 == x1 && y3 == y2 && x3 == x0 && x1 != x0 && y2 != y1;
}

}  // namespace

// Each rectangle takes five segments, so a path with a leftover tail fails on its last step. An
// empty path is not a rectangle path.
bool path_is_rectangles(const Path& path) {
    if (path.segs.empty()) return false;
    for (std::size_t i = 0; i < path.segs.size(); i += 5)
        if (!rectangle_at(path.segs, i)) return false;
    return true;
}

namespace {

void append_path(std::string& out, const Path& path) {
    // The current point and the start of the subpath; quadratic curves need the first, and closing
    // returns to the second.
    float cx = 0, cy = 0, sx = 0, sy = 0;
    auto n = [](float v) { return format_coordinate(v); };
    for (std::size_t i = 0; i < path.segs.size(); ++i) {
        const PathSeg& s = path.segs[i];
        const auto& p = s.p;
        if (rectangle_at(path.segs, i)) {
            // Either side may be negative, which keeps the corner order and so the winding
            // direction of the original subpath.
            const float w = path.segs[i + 1].p[0] - p[0], h = path.segs[i + 2].p[1] - p[1];
            out += fmt::format("{} {} {} {} re\n", n(p[0]), n(p[1]), n(w), n(h));
            cx = sx = p[0], cy = sy = p[1];
            // Skips the other four segments of the rectangle; the loop's own step takes the fifth.
            i += 4;
            continue;
        }
        switch (s.op) {
            case PathSeg::Op::move:
                out += fmt::format("{} {} m\n", n(p[0]), n(p[1]));
                cx = sx = p[0], cy = sy = p[1];
                break;
            case PathSeg::Op::line:
                out += fmt::format("{} {} l\n", n(p[0]), n(p[1]));
                cx = p[0], cy = p[1];
                break;
            case PathSeg::Op::quad: {
                // PDF has no quadratic operator, so the curve is raised to a cubic, each control
                // point two thirds of the way from an end to the quadratic one. From (0,0) by
                // (3,3) to (6,0) the controls are (2,2) and (4,2).
                const float c1x = cx + 2.0f / 3 * (p[0] - cx), c1y = cy + 2.0f / 3 * (p[1] - cy);
                const float c2x = p[2] + 2.0f / 3 * (p[0] - p[2]), c2y = p[3] + 2.0f / 3 * (p[1] - p[3]);
                out += fmt::format("{} {} {} {} {} {} c\n", n(c1x), n(c1y), n(c2x), n(c2y), n(p[2]), n(p[3]));
                cx = p[2], cy = p[3];
                break;
            }
            case PathSeg::Op::cubic:
                out += fmt::format("{} {} {} {} {} {} c\n", n(p[0]), n(p[1]), n(p[2]), n(p[3]), n(p[4]),
                                   n(p[5]));
                cx = p[4], cy = p[5];
                break;
            case PathSeg::Op::close:
                out += "h\n";
                // A segment after a close, with no move between, starts from the subpath's first
                // point.
                cx = sx, cy = sy;
                break;
        }
    }
}

// Rectangles with their corner and sides mapped by a matrix that only moves and scales: the sides are
// scaled apart from the corner, so a side keeps the digits it has rather than the difference of two
// page positions in floats.
void append_placed_rectangles(std::string& out, const Path& path, const Matrix& m) {
    // Reads the path in steps of five without testing its shape, and ignores the b and c terms of
    // m; draw_placed_path checks both beforehand. With a scale of 2 and an offset of 100, a corner
    // at x 5 and width 10 become 110 and 20.
    auto n = [](double v) { return format_coordinate(static_cast<float>(v)); };
    for (std::size_t i = 0; i + 4 < path.segs.size(); i += 5) {
        const auto& p = path.segs[i].p;
        const float w = path.segs[i + 1].p[0] - p[0], h = path.segs[i + 2].p[1] - p[1];
        out +=
            fmt::format("{} {} {} {} re\n", n(m.a * p[0] + m.e), n(m.d * p[1] + m.f), n(m.a * w), n(m.d * h));
    }
}

bool openable_uri(std::string_view uri) {
    if (uri.empty() || uri.size() > kMaxUriBytes) return false;
    for (unsigned char c : uri)
        if (c < 33 || c == 127) return false;
    // Just the address is lowered for the comparison, so the prefixes given here must be in lower
    // case.
    auto starts = [&](std::string_view p) {
        if (uri.size() < p.size()) return false;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(uri[i])) != p[i]) return false;
        return true;
    };
    if (starts("https://")) return uri.size() > 8;
    if (starts("http://")) return uri.size() > 7;
    if (starts("mailto:")) return uri.size() > 7;
    return false;
}

}  // namespace

bool Writer::start_page(float width, float height, std::optional<Box> trim, std::optional<Box> bleed) {
    State& s = *s_;
    // A refusal returns false without recording a failure, so the document can still be finished.
    if (s.page_open || !s.stack.empty()) return false;
    // The comparisons with zero are negated so that NaN is refused too.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height) || width > 200000 ||
        height > 200000 || s.page_objects.size() >= kMaxPages)
        return false;
    s.page_open = true;
    s.page_w = width;
    s.page_h = height;
    // An unusable trim or bleed box is dropped, and the page starts without it.
    s.trim = trim && box_usable(*trim) ? trim : std::nullopt;
    s.bleed = bleed && box_usable(*bleed) ? bleed : std::nullopt;
    s.annots.clear();
    s.streams.clear();
    s.streams.emplace_back();
    ContentStream& page = s.streams.back();
    // Callers draw with y running down from the top, PDF with y running up. The tracked matrix and
    // the operator below must describe the same flip: on a page 800 high, y 10 lands at 790.
    page.ctm = {1, 0, 0, -1, 0, height};
    page.content = fmt::format("1 0 0 -1 0 {} cm\n", format_number(height));
    // Paint doesn't carry over from one page to the next, whereas finished sub-streams stay
    // usable.
    s.fill.reset();
    s.stroke.reset();
    return true;
}

// The rectangle is in page coordinates from the top left and isn't affected by the current
// transform. Bad input is ignored without an error.
void Writer::add_link(const Box& rect, std::string_view uri) {
    State& s = *s_;
    if (!s.page_open || !box_usable(rect) || !openable_uri(uri)) return;
    const float h = s.page_h;
    s.annots.push_back(
        s.add(fmt::format("<< /Type /Annot /Subtype /Link /Rect [{} {} {} {}] /Border [0 0 0] "
                          "/A << /S /URI /URI {} >> >>",
                          format_number(rect.x0), format_number(h - rect.y1), format_number(rect.x1),
                          format_number(h - rect.y0), pdf_literal(uri))));
}

bool Writer::finish_page() {
    State& s = *s_;
    // The check also fails when no page is open, and in both cases the recorded failure spoils the
    // whole document.
    if (!s.page_open || !s.stack.empty() || s.streams.size() != 1) {
        s.fail("a page was finished with open groups");
        return false;
    }
    // A reference into the stream list, so that list may not be cleared until the resources have
    // been written below.
    const ContentStream& page = s.streams.front();
    const std::uint32_t content = s.add_stream("", page.content);
    const std::uint32_t page_obj = s.reserve();
    // Turns a box given from the top left into PDF coordinates, as add_link does.
    auto box = [&](const char* key, const Box& b) {
        return fmt::format(" /{} [{} {} {} {}]", key, format_number(b.x0), format_number(s.page_h - b.y1),
                           format_number(b.x1), format_number(s.page_h - b.y0));
    };
    std::string body = fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {} {}]",
                                   format_number(s.page_w), format_number(s.page_h));
    if (s.trim) body += box("TrimBox", *s.trim);
    if (s.bleed) body += box("BleedBox", *s.bleed);
    body += fmt::format(" /Resources {} /Contents {} 0 R", s.resources(page), content);
    if (!s.annots.empty()) {
        body += " /Annots [";
        for (std::uint32_t a : s.annots)
            body += fmt::format(" {} 0 R", a);
        body += " ]";
    }
    body += " /Group << /S /Transparency /CS /DeviceRGB >> >>";
    s.set(page_obj, std::move(body));
    s.page_objects.push_back(page_obj);
    s.page_open = false;
    s.streams.clear();
    return true;
}

// Counts open sub-streams along with pushes, so a caller can compare the depth before and after
// nested drawing.
std::size_t Writer::depth() const {
    return s_->stack.size();
}

namespace {

// A stream exists just while a page is open, so this also refuses pushes outside a page. The limit
// bounds how deeply frames can nest.
bool can_push(Writer::State& s) {
    return !s.streams.empty() && s.stack.size() < kMaxStackDepth;
}

// Must be taken before the push writes or changes anything, since pop restores exactly these
// values.
Frame frame_of(Writer::State& s, FrameKind kind) {
    Frame f;
    f.kind = kind;
    f.ctm = s.cur().ctm;
    f.alpha = s.cur().alpha;
    f.color = s.cur().color;
    return f;
}

// Starts a stream whose default space is the parent's current space. Its alpha and colour begin
// unset, so the first fill in it writes its own colour.
void open_group_stream(Writer::State& s) {
    ContentStream child;
    const ContentStream& parent = s.cur();
    // Worked out before the push below, which may move the streams and leave the parent reference
    // dangling.
    child.base = multiply(parent.base, parent.ctm);
    child.ctm = {};
    s.cur().foldable = false;  // the parent now holds a group
    s.streams.push_back(std::move(child));
}

}  // namespace

// Like the other pushes, it leaves the stack as it was when it returns false, so a refused push
// must not be popped.
bool Writer::push_transform(const Matrix& m) {
    State& s = *s_;
    if (!can_push(s) || !matrix_finite(m)) return false;
    s.stack.push_back(frame_of(s, FrameKind::transform));
    s.cur().content += "q " + matrix_text(m) + " cm\n";
    s.cur().ctm = multiply(s.cur().ctm, m);
    return true;
}

bool Writer::push_blend(BlendMode mode) {
    State& s = *s_;
    if (!can_push(s)) return false;
    s.stack.push_back(frame_of(s, FrameKind::blend));
    const std::uint32_t g = s.gstate(fmt::format("/BM /{}", blend_mode_name(mode)));
    s.cur().ext_gstates.insert(g);
    s.cur().content += fmt::format("q /G{} gs\n", g);
    // A stream that contains a blend mode keeps its own group, even if it holds a single fill.
    s.cur().foldable = false;
    return true;
}

bool Writer::push_opacity(float opacity) {
    State& s = *s_;
    if (!can_push(s) || !std::isfinite(opacity)) return false;
    // The parent's state is saved, but nothing is written to it yet: what the group becomes is
    // decided in pop, once its content is known.
    Frame f = frame_of(s, FrameKind::opacity);
    f.opacity = std::clamp(opacity, 0.0f, 1.0f);
    s.stack.push_back(f);
    open_group_stream(s);
    return true;
}

bool Writer::push_isolated_group() {
    State& s = *s_;
    if (!can_push(s)) return false;
    s.stack.push_back(frame_of(s, FrameKind::group));
    open_group_stream(s);
    return true;
}

bool Writer::push_soft_mask(SoftMaskKind kind, StreamRef mask) {
    State& s = *s_;
    // The mask must already be finished, and its number counts from 1. The same mask may serve
    // several pushes.
    if (!can_push(s) || mask.id == 0 || mask.id > s.finished.size()) return false;
    Frame f = frame_of(s, FrameKind::soft_mask);
    f.mask_kind = kind;
    f.mask_stream = mask.id;
    s.stack.push_back(f);
    open_group_stream(s);
    return true;
}

bool Writer::push_clip(const Path& path, FillRule rule) {
    State& s = *s_;
    // An empty path is refused rather than clipping everything away, so the caller decides what to
    // draw.
    if (!can_push(s) || !path_drawable(path)) return false;
    s.stack.push_back(frame_of(s, FrameKind::clip));
    s.cur().content += "q\n";
    append_path(s.cur().content, path);
    // W marks the path as a clip and n ends it without painting; the clip lasts until the Q that
    // pop writes.
    s.cur().content += rule == FillRule::evenodd ? "W* n\n" : "W n\n";
    return true;
}

// Closes the innermost push. Transforms, blends and clips end with a Q in the same stream; the
// other kinds take their stream off the list and place it in the parent.
void Writer::pop() {
    State& s = *s_;
    if (s.stack.empty()) {
        s.fail("pop without a push");
        return;
    }
    const Frame f = s.stack.back();
    // A sub-stream has to end through finish_substream, which hands back its reference; popping it
    // here would lose the content.
    if (f.kind == FrameKind::substream) {
        s.fail("pop inside a sub-stream");
        return;
    }
    s.stack.pop_back();
    if (f.kind == FrameKind::transform || f.kind == FrameKind::blend || f.kind == FrameKind::clip) {
        ContentStream& c = s.cur();
        c.content += "Q\n";
        // Q brings back the reader's earlier state, so the record must go back as well. Without
        // this, a fill at the inner alpha would skip its operator and be painted with the outer
        // one.
        c.ctm = f.ctm;
        c.alpha = f.alpha;
        c.color = f.color;
        return;
    }
    ContentStream group = std::move(s.streams.back());
    s.streams.pop_back();
    ContentStream& parent = s.cur();
    // A group nothing was written to leaves no trace in the parent.
    if (group.content.empty()) return;
    // Folding is right for one paint alone: two overlapping fills at half alpha would show through
    // each other, while a group fades them as one.
    if (f.kind == FrameKind::opacity && group.paint_ops == 1 && group.foldable &&
        group.alpha_at != std::string::npos) {
        // One fill or image: its own alpha takes the group's opacity, no group needed.
        const float folded = group.op_alpha * f.opacity;
        // A fill at 0.5 in a group at 0.4 is painted at 0.2.
        const std::uint32_t g = s.alpha_gstate(folded);
        std::string text = group.content;
        // Replaces the fill's own alpha operator, or inserts one when the length is 0. The name
        // resolves in the parent once the resource sets are merged below.
        text.replace(group.alpha_at, group.alpha_len, fmt::format("/G{} gs\n", g));
        group.ext_gstates.insert(g);
        // The q and Q keep the folded alpha and colour from leaking, so the parent's tracked state
        // stays true.
        parent.content += "q\n" + text + "Q\n";
        for (auto sets : {&ContentStream::ext_gstates, &ContentStream::xobjects, &ContentStream::patterns,
                          &ContentStream::shadings, &ContentStream::fonts})
            (parent.*sets).insert((group.*sets).begin(), (group.*sets).end());
        return;
    }
    parent.foldable = false;
    const bool isolated = f.kind == FrameKind::group;
    const std::uint32_t form = s.form_of(group, isolated ? " /I true /K false" : " /I false /K false");
    parent.xobjects.insert(form);
    if (f.kind == FrameKind::group) {
        parent.content += fmt::format("/X{} Do\n", form);
        return;
    }
    std::uint32_t g = 0;
    if (f.kind == FrameKind::opacity) {
        g = s.alpha_gstate(f.opacity);
    } else {
        FinishedStream& mask = s.finished[f.mask_stream - 1];
        // The mask's form is made on first use and kept, so later pushes with the same mask share
        // it.
        if (mask.form_object == 0)
            mask.form_object = s.form_of(mask.stream, " /CS /DeviceRGB /I true /K false");
        // Alpha is set to 1 with the mask, because the parent may still hold the alpha of an
        // earlier fill, which would fade the group a second time.
        g = s.gstate(fmt::format("/SMask << /Type /Mask /S /{} /G {} 0 R >> /ca 1 /CA 1",
                                 f.mask_kind == SoftMaskKind::alpha ? "Alpha" : "Luminosity",
                                 mask.form_object));
    }
    parent.ext_gstates.insert(g);
    // The bracket drops the mask or alpha again right after the group is drawn.
    parent.content += fmt::format("q /G{} gs /X{} Do Q\n", g, form);
}

// Paint is not part of a frame: it stays in force through pushes and pops until it is set again,
// cleared, or a new page starts.
void Writer::set_fill(const Fill& fill) {
    s_->fill = fill;
}
void Writer::clear_fill() {
    s_->fill.reset();
}
void Writer::set_stroke(const Stroke& stroke) {
    s_->stroke = stroke;
}
void Writer::clear_stroke() {
    s_->stroke.reset();
}

namespace {

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
// A shading dictionary of the gradient's colours (or, for the mask, its stop opacities as grey).
std::string shading_dict(const Gradient& g, bool opacity_as_grey) {
    // The first stop decides for all, so the gradient must have passed gradient_usable, which also
    // guarantees the two stops the code below relies on.
    const bool cmyk = !opacity_as_grey && g.stops.front().color.cmyk;
    auto comps = [&](const GradientStop& st) {
        if (opacity_as_grey) return format_number(std::clamp(st.opacity, 0.0f, 1.0f));
        const int n = cmyk ? 4 : 3;
        std::string out;
        for (int i = 0; i < n; ++i) {
            if (i) out += ' ';
            out += format_number(st.color.v[i] / 255.0);
        }
        return out;
    };
    // The whole axis, 0..1, in segments between the stops, every stop kept. Before the first stop and
    // past the last the ends' colours hold. Two stops at one offset make a zero-width segment of the
    // later colour alone: the edge is hard, and at the very end the extension takes that colour.
    struct Segment {
        double from, to;
        std::string c0, c1;
    };
    std::vector<Segment> segments;
    const auto& stops = g.stops;
    // Offsets outside the axis are pulled to its ends.
    auto offset = [&](std::size_t i) { return std::clamp(double(stops[i].offset), 0.0, 1.0); };
    if (offset(0) > 0) segments.push_back({0, offset(0), comps(stops.front()), comps(stops.front())});
    // Stops sharing the start: the extension before the axis takes the first of them. Readers take the
    // later function where bounds meet, so the first colour holds a sliver of the axis too thin to see.
    if (offset(0) <= 0 && stops.size() > 1 && offset(1) <= 0)
        segments.push_back({0, 1e-5, comps(stops.front()), comps(stops.front())});
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        // Starting no earlier than the last segment's end keeps the bounds from running backwards.
        // Offsets 0, 0.6, 0.4, 1 give 0 to 0.6, an empty segment at 0.6, and 0.6 to 1.
        const double from = std::max(offset(i), segments.empty() ? 0.0 : segments.back().to);
        const double to = std::max(offset(i + 1), from);
        const std::string after = comps(stops[i + 1]);
        segments.push_back({from, to, to > from ? comps(stops[i]) : after, after});
    }
    if (segments.back().to < 1)
        segments.push_back({segments.back().to, 1.0, comps(stops.back()), comps(stops.back())});
    auto segment_function = [](const Segment& sg) {
        return fmt::format("<< /FunctionType 2 /Domain [0 1] /C0 [{}] /C1 [{}] /N 1 >>", sg.c0, sg.c1);
    };
    std::string function;
    // A single segment covers the whole axis and needs no stitching function around it.
    if (segments.size() == 1) {
        function = segment_function(segments.front());
    } else {
        std::string functions, bounds, encode;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            functions += " " + segment_function(segments[i]);
            // Stitching k functions takes k - 1 bounds, so the first segment adds none. Stops at
            // 0.2, 0.5, 0.5 and 1 make four segments with the bounds 0.2 0.5 0.5.
            if (i > 0) bounds += (bounds.empty() ? "" : " ") + format_number(segments[i].from);
            encode += (encode.empty() ? "" : " ") + std::string("0 1");
        }
        function =
            fmt::format("<< /FunctionType 3 /Domain [0 1] /Functions [{} ] /Bounds [{}] /Encode [{}] >>",
                        functions, bounds, encode);
    }
    std::string coords;
    if (g.radial) {
        coords =
            fmt::format("{} {} {} {} {} {}", format_number(g.x0), format_number(g.y0), format_number(g.r0),
                        format_number(g.x1), format_number(g.y1), format_number(g.r1));
    } else {
        coords = fmt::format("{} {} {} {}", format_number(g.x0), format_number(g.y0), format_number(g.x1),
                             format_number(g.y1));
    }
    // Extending both ends makes the end colours fill the rest of the clip beyond the axis or
    // circles.
    return fmt::format("<< /ShadingType {} /ColorSpace /{} /Coords [{}] /Function {} /Extend [true true] >>",
                       g.radial ? 3 : 2,
                       opacity_as_grey ? "DeviceGray"
                       : cmyk          ? "DeviceCMYK"
                                       : "DeviceRGB",
                       coords, function);
}
PELTO_GCC12_END

}  // namespace

// Requires two stops, finite geometry and one colour model for all stops, because a shading has a
// single colour space.
bool gradient_usable(const Gradient& g) {
    if (g.stops.size() < 2 || !matrix_finite(g.transform)) return false;
    for (double v : {g.x0, g.y0, g.r0, g.x1, g.y1, g.r1})
        if (!std::isfinite(v)) return false;
    for (const auto& st : g.stops)
        if (!std::isfinite(st.offset) || st.color.cmyk != g.stops.front().color.cmyk) return false;
    return true;
}

void emit_gradient(Writer::State& s, const Gradient& g, float opacity) {
    // Adding objects doesn't touch the stream list, so this reference stays valid throughout.
    ContentStream& c = s.cur();
    const std::uint32_t sh = s.add(shading_dict(g, false));
    c.shadings.insert(sh);
    // An opacity that isn't finite counts as 0, so such a fill is invisible instead of writing a
    // bad number.
    const float alpha = std::clamp(std::isfinite(opacity) ? opacity : 0.0f, 0.0f, 1.0f);
    const bool stop_alpha =
        std::any_of(g.stops.begin(), g.stops.end(), [](const GradientStop& st) { return st.opacity < 1; });
    if (stop_alpha) {
        // Stop opacities become a luminosity soft mask of the same geometry in grey.
        const std::uint32_t grey = s.add(shading_dict(g, true));
        ContentStream mask;
        // The mask is fixed in the space in force when its graphics state is set, which is before
        // the gradient's own transform. It therefore takes the current space as base and repeats
        // that transform in its content.
        mask.base = multiply(c.base, c.ctm);
        mask.shadings.insert(grey);
        mask.content = fmt::format("{} cm\n/S{} sh\n", matrix_text(g.transform), grey);
        const std::uint32_t form = s.form_of(mask, " /CS /DeviceGray /I true /K false");
        const std::uint32_t gs =
            s.gstate(fmt::format("/SMask << /Type /Mask /S /Luminosity /G {0} 0 R >> /ca {1} /CA {1}", form,
                                 format_number(alpha)));
        c.ext_gstates.insert(gs);
        c.content += fmt::format("/G{} gs\n", gs);
    } else if (alpha < 1 || c.alpha != 1) {
        const std::uint32_t gs = s.alpha_gstate(alpha);
        c.ext_gstates.insert(gs);
        c.content += fmt::format("/G{} gs\n", gs);
    }
    // The transform and alpha written here are not tracked, so the caller must wrap the call in q
    // and Q.
    c.content += fmt::format("{} cm\n/S{} sh\n", matrix_text(g.transform), sh);
}

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
void Writer::draw_path(const Path& path) {
    State& s = *s_;
    // Fill comes first and stroke second, so the stroke lies over the fill's edge. With neither
    // set, nothing is drawn.
    if (s.streams.empty() || !path_drawable(path)) return;
    if (s.fill) {
        const Fill& fill = *s.fill;
        ContentStream& c = s.cur();
        if (const auto* colour = std::get_if<Color>(&fill.paint)) {
            ++c.paint_ops;
            s.set_alpha(std::clamp(std::isfinite(fill.opacity) ? fill.opacity : 0.0f, 0.0f, 1.0f));
            s.set_fill_color(*colour);
            append_path(s.cur().content, path);
            s.cur().content += fill.rule == FillRule::evenodd ? "f*\n" : "f\n";
        } else if (const auto* g = std::get_if<Gradient>(&fill.paint)) {
            // A gradient doesn't go through set_alpha, so there is no noted place where a group's
            // opacity could be folded in.
            c.foldable = false;
            if (gradient_usable(*g)) {
                // sh paints the whole clip area, so the path becomes the clip, and the bracket
                // ends it afterwards.
                c.content += "q\n";
                append_path(c.content, path);
                c.content += fill.rule == FillRule::evenodd ? "W* n\n" : "W n\n";
                emit_gradient(s, *g, fill.opacity);
                c.content += "Q\n";
                ++c.paint_ops;
            }
        } else if (const auto* p = std::get_if<PatternRef>(&fill.paint)) {
            c.foldable = false;
            if (p->id >= 1 && p->id <= s.finished.size()) {
                // The tile and its transform are kept in the finished stream's record; the pattern's
                // /Matrix is composed with the current transform now, at use.
                FinishedStream& tile = s.finished[p->id - 1];
                // A pattern's matrix leads to the default space of the stream that uses it, not to
                // the current one, hence c.ctm. As that can differ from one use to the next, each
                // use makes its own pattern object.
                const Matrix m = multiply(c.ctm, tile.stream.base);  // base holds the pattern transform
                const std::uint32_t pat = s.add_stream(
                    fmt::format(
                        "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 {0} {1}] "
                        "/XStep {0} /YStep {1} /Matrix [{2}] /Resources {3}",
                        format_number(tile.stream.ctm.a), format_number(tile.stream.ctm.d), matrix_text(m),
                        s.resources(tile.stream)),
                    tile.stream.content);
                ContentStream& cc = s.cur();
                cc.patterns.insert(pat);
                s.set_alpha(std::clamp(std::isfinite(fill.opacity) ? fill.opacity : 0.0f, 0.0f, 1.0f));
                cc.content += fmt::format("/Pattern cs /P{} scn\n", pat);
                // The stream's colour is now a pattern, which the tracked text can't express.
                // Clearing it makes the next solid fill write its colour operator again.
                cc.color.clear();
                append_path(cc.content, path);
                cc.content += fill.rule == FillRule::evenodd ? "f*\n" : "f\n";
                ++cc.paint_ops;
            }
        }
    }
    if (s.stroke) {
        const Stroke& st = *s.stroke;
        ContentStream& c = s.cur();
        // The stroke carries an alpha of its own outside set_alpha, so a group holding it can't be
        // folded.
        c.foldable = false;
        ++c.paint_ops;
        const std::uint32_t gs =
            s.alpha_gstate(std::clamp(std::isfinite(st.opacity) ? st.opacity : 0.0f, 0.0f, 1.0f));
        c.ext_gstates.insert(gs);
        std::string dash;
        for (float d : st.dash)
            dash += (dash.empty() ? "" : " ") + format_number(d);
        // Everything set for the stroke stays inside q and Q, so the tracked alpha and colour are
        // left alone. Cap and join are written as their enumerators' values, which must match
        // PDF's numbers. An empty dash list gives a solid line.
        c.content +=
            fmt::format("q /G{} gs {} {} w {} J {} j {} M [{}] 0 d\n", gs, color_operator(st.color, true),
                        format_number(st.width), static_cast<int>(st.cap), static_cast<int>(st.join),
                        format_number(std::max(1.0f, st.miter_limit)), dash);
        append_path(c.content, path);
        c.content += "S\nQ\n";
    }
}
PELTO_GCC12_END

void Writer::draw_image(const ImageRef& image, double width, double height) {
    State& s = *s_;
    // The reference holds an object number, so it is checked against the object list.
    if (s.streams.empty() || image.id == 0 || image.id > s.objects.size()) return;
    if (!std::isfinite(width) || !std::isfinite(height)) return;
    ContentStream& c = s.cur();
    ++c.paint_ops;
    const float before = c.alpha;
    c.content += "q\n";
    // The current fill's opacity doesn't apply to images; they fade through an enclosing
    // push_opacity. The call also notes the place inside the bracket where a folded group's alpha
    // goes.
    s.set_alpha(1);
    ContentStream& cc = s.cur();
    cc.xobjects.insert(image.id);
    // PDF draws an image in a unit square with its top at y 1. The negative height and the shift
    // put that top at y 0 and the bottom at y height, upright in the flipped page space.
    cc.content += fmt::format("{} 0 0 {} 0 {} cm /X{} Do\nQ\n", format_number(width), format_number(-height),
                              format_number(height), image.id);
    cc.alpha = before;  // Q restores it
}

void Writer::draw_placed_path(const Path& path, const Matrix& place) {
    State& s = *s_;
    // Tells whether the transform can be worked into the numbers. A stroke rules it out, because
    // its width would have to be scaled too.
    auto placed = [&] {
        if (s.streams.empty() || s.stroke || !s.fill || !std::holds_alternative<Color>(s.fill->paint))
            return false;
        if (place.b != 0 || place.c != 0 || !matrix_finite(place) || !path_is_rectangles(path)) return false;
        // The first three corners hold both x and both y values of a rectangle. The limit keeps
        // the results well inside a float, and the negated test refuses NaN.
        for (std::size_t i = 0; i < path.segs.size(); i += 5)
            for (std::size_t k = i; k < i + 3; ++k)
                for (const double v :
                     {place.a * path.segs[k].p[0] + place.e, place.d * path.segs[k].p[1] + place.f})
                    if (!(std::fabs(v) < 1e9)) return false;
        return true;
    };
    // The general way gives the same picture at the cost of q, cm and Q. If the push is refused,
    // nothing is drawn.
    if (!placed()) {
        if (push_transform(place)) {
            draw_path(path);
            pop();
        }
        return;
    }
    const Fill& fill = *s.fill;
    ContentStream& c = s.cur();
    // Counted and given its alpha as in draw_path, so a group holding just this fill can still be
    // folded.
    ++c.paint_ops;
    s.set_alpha(std::clamp(std::isfinite(fill.opacity) ? fill.opacity : 0.0f, 0.0f, 1.0f));
    s.set_fill_color(std::get<Color>(fill.paint));
    append_placed_rectangles(s.cur().content, path, place);
    s.cur().content += fill.rule == FillRule::evenodd ? "f*\n" : "f\n";
}

// Records content for later use as a mask or tile. Nothing is written to the parent, so its
// tracked state and foldable mark stay as they are.
bool Writer::begin_substream() {
    State& s = *s_;
    if (!can_push(s)) return false;
    Frame f = frame_of(s, FrameKind::substream);
    s.stack.push_back(f);
    ContentStream child;
    child.base = multiply(s.cur().base, s.cur().ctm);
    s.streams.push_back(std::move(child));
    return true;
}

std::optional<StreamRef> Writer::finish_substream() {
    State& s = *s_;
    // The top frame must be the sub-stream itself, so all pushes made inside it have to be popped
    // first.
    if (s.stack.empty() || s.stack.back().kind != FrameKind::substream || s.streams.size() < 2) {
        s.fail("a sub-stream was finished without being begun");
        return std::nullopt;
    }
    s.stack.pop_back();
    s.finished.push_back({std::move(s.streams.back()), 0});
    s.streams.pop_back();
    // References count from 1, leaving 0 as no stream. Entries are not removed, so a number stays
    // valid for the rest of the document.
    return StreamRef{static_cast<std::uint32_t>(s.finished.size())};
}

std::optional<PatternRef> Writer::tiling_pattern(StreamRef tile, const Matrix& transform, double tile_width,
                                                 double tile_height) {
    State& s = *s_;
    if (tile.id == 0 || tile.id > s.finished.size() || !matrix_finite(transform)) return std::nullopt;
    if (!(tile_width > 0) || !(tile_height > 0) || !std::isfinite(tile_width) ||
        !std::isfinite(tile_height) || tile_width > 1e9 || tile_height > 1e9)
        return std::nullopt;
    // A pattern is its own record: the tile's content, the transform in `base`, the size in `ctm`.
    FinishedStream p;
    // The tile is copied, so one sub-stream can serve several patterns with different transforms
    // and sizes.
    p.stream.content = s.finished[tile.id - 1].stream.content;
    const ContentStream& src = s.finished[tile.id - 1].stream;
    p.stream.ext_gstates = src.ext_gstates;
    p.stream.xobjects = src.xobjects;
    p.stream.patterns = src.patterns;
    p.stream.shadings = src.shadings;
    p.stream.fonts = src.fonts;
    p.stream.base = transform;
    // draw_path reads the a and d terms back as the tile's box and step, and base as the pattern
    // transform.
    p.stream.ctm = {tile_width, 0, 0, tile_height, 0, 0};
    // May move the records, so src must not be used after this. Patterns and sub-streams share the
    // one list and its numbering.
    s.finished.push_back(std::move(p));
    return PatternRef{static_cast<std::uint32_t>(s.finished.size())};
}

namespace {

std::string xmp_escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // XML allows no control characters but tab, line feed and carriage return, so the
                // rest become spaces. Bytes above 127 pass through as UTF-8.
                if (static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\n' && c != '\r')
                    out += ' ';
                else
                    out += c;
        }
    }
    return out;
}

}  // namespace

// Checks the balance, completes the fonts, fills the four reserved objects, and then writes
// everything in number order. Since the first failure wins, an error from drawing is reported
// ahead of those found here.
tl::expected<std::string, std::string> Writer::finish() {
    State& s = *s_;
    if (s.page_open) s.fail("a page is still open");
    if (!s.stack.empty()) s.fail("the drawing stack is not balanced");
    if (s.page_objects.empty()) s.fail("the document has no pages");
    // Must come before the layout below, because the offsets cover a fixed list of objects.
    const std::string font_error = s.finish_fonts();
    if (!font_error.empty()) s.fail(font_error);
    if (!s.error.empty()) return tl::unexpected(s.error);

    // Pages appear in the order they were finished.
    std::string kids;
    for (std::uint32_t p : s.page_objects)
        kids += fmt::format(" {} 0 R", p);
    s.set(2, fmt::format("<< /Type /Pages /Kids [{} ] /Count {} >>", kids, s.page_objects.size()));
    s.set(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>");
    std::string info = "<<";
    if (s.metadata.title) info += " /Title " + pdf_text_string(*s.metadata.title);
    info += " /Creator " + pdf_text_string(s.metadata.creator);
    info += " /Producer " + pdf_text_string(s.metadata.producer) + " >>";
    s.set(3, std::move(info));
    std::string xmp =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n";
    if (s.metadata.title)
        xmp += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xmp_escape(*s.metadata.title) +
               "</rdf:li></rdf:Alt></dc:title>\n";
    xmp += "<xmp:CreatorTool>" + xmp_escape(s.metadata.creator) + "</xmp:CreatorTool>\n";
    xmp += "<pdf:Producer>" + xmp_escape(s.metadata.producer) + "</pdf:Producer>\n";
    xmp += "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
    {
        // Built by hand and not through add_stream, which would give it a new number, while the
        // catalog points to object 4.
        std::string body =
            fmt::format("<< /Type /Metadata /Subtype /XML /Length {} >>\nstream\n", xmp.size());
        body += xmp;
        body += "\nendstream";
        s.set(4, std::move(body));
    }
    if (!s.error.empty()) return tl::unexpected(s.error);

    // The second line is a comment of four bytes above 127, which tells transfer tools that the
    // file is binary.
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets(s.objects.size());
    for (std::size_t i = 0; i < s.objects.size(); ++i) {
        // Taken before the object's header, as the table must point at its number.
        offsets[i] = out.size();
        out += fmt::format("{} 0 obj\n", i + 1);
        // A number that was reserved but not filled still needs an object, and null is a valid
        // one.
        out += s.objects[i].empty() ? std::string("null") : s.objects[i];
        out += "\nendobj\n";
    }
    // The identifier comes from the bytes written so far, so the same document gets the same one
    // each time. Sixteen bytes of the digest give 32 hex digits, used for both halves.
    const auto digest = base::sha256(out);
    const std::string id = hex(std::string_view(reinterpret_cast<const char*>(digest.data()), 16));
    const std::size_t xref = out.size();
    // The table starts with the free entry 0, hence one more than the number of objects. Each
    // entry must be exactly 20 bytes, so the space before the newline can't be dropped.
    out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", s.objects.size() + 1);
    for (std::size_t off : offsets)
        out += fmt::format("{:010} 00000 n \n", off);
    out +=
        fmt::format("trailer\n<< /Size {} /Root 1 0 R /Info 3 0 R /ID [<{}> <{}>] >>\nstartxref\n{}\n%%EOF\n",
                    s.objects.size() + 1, id, id, xref);
    return out;
}

}  // namespace brendosta::pdf
