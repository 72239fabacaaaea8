/*
 * Converts SVG path text to a Path and back. Parsing moves a Reader through the text one argument
 * set at a time, while the current point, the subpath's start and the last control point carry
 * over to resolve relative coordinates, closes and the S and T shorthands into absolute elements.
 * The first error ends the parse with an offset and a reason, and the partial path is dropped.
 * Writing needs no such state, as it emits absolute commands only.
 */
#include "geom/svg_path.h"

#include <cmath>
#include <numbers>
#include <optional>

#include <fmt/format.h>

#include "base/number_text.h"
#include "geom/arc.h"

namespace brendosta::geom {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A cursor over text it does not own, which must outlive it. A failed read leaves the position at
// the offending token, past any blanks, so pos() can serve as the error offset.
class Reader {
  public:
    explicit Reader(std::string_view s) : s_(s) {}

    void skip_space() {
        while (pos_ < s_.size() && is_space(s_[pos_]))
            ++pos_;
    }
    // Blanks and at most one comma between arguments.
    void skip_separator() {
        skip_space();
        if (pos_ < s_.size() && s_[pos_] == ',') {
            ++pos_;
            skip_space();
        }
    }
    bool at_end() const { return pos_ >= s_.size(); }
    // Gives NUL at the end, which matches no digit, sign or command, so callers can compare
    // without a bounds check.
    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    std::size_t pos() const { return pos_; }
    void bump() { ++pos_; }
    void set_out_of_range() { out_of_range_ = true; }

    // Whether a number can start here (after blanks).
    bool number_ahead() {
        skip_space();
        char c = peek();
        return is_digit(c) || c == '.' || c == '-' || c == '+';
    }

    // Finds the extent of the number by hand before converting it, stopping at the first character
    // that cannot continue it. Numbers may thus touch: "10-5" reads as 10 and -5, "1.5.5" as 1.5
    // and .5.
    std::optional<double> number() {
        skip_space();
        std::size_t start = pos_;
        std::size_t i = pos_;
        if (i < s_.size() && (s_[i] == '+' || s_[i] == '-')) ++i;
        std::size_t int_digits = 0;
        while (i < s_.size() && is_digit(s_[i]))
            ++i, ++int_digits;
        std::size_t frac_digits = 0;
        if (i < s_.size() && s_[i] == '.') {
            ++i;
            while (i < s_.size() && is_digit(s_[i]))
                ++i, ++frac_digits;
        }
        // Digits on either side of the point will do: "5." and ".5" pass, a lone "." or sign does
        // not.
        if (int_digits + frac_digits == 0) return std::nullopt;
        if (i < s_.size() && (s_[i] == 'e' || s_[i] == 'E')) {
            std::size_t j = i + 1;
            if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
            // An exponent mark without digits refuses the whole number; "1e" is not read as 1.
            if (j >= s_.size() || !is_digit(s_[j])) return std::nullopt;
            while (j < s_.size() && is_digit(s_[j]))
                ++j;
            i = j;
        }
        // Too small a number reads as zero; too large is refused.
        std::optional<double> v = base::parse_f64(s_.substr(start, i - start));
        // The form was checked above, so a failure here is put down to the size of the number.
        if (!v || !std::isfinite(*v)) {
            out_of_range_ = true;
            return std::nullopt;
        }
        pos_ = i;
        return v;
    }

    // An arc flag: a lone '0' or '1', which may run straight into what follows.
    std::optional<bool> flag() {
        // Reading a single character matters: in "0110 10" the flags are 0 and 1 and the end point
        // is (10, 10), where number() would take 0110 as one value.
        skip_space();
        char c = peek();
        if (c != '0' && c != '1') return std::nullopt;
        ++pos_;
        return c == '1';
    }

    bool out_of_range() const { return out_of_range_; }

  private:
    std::string_view s_;
    std::size_t pos_ = 0;
    bool out_of_range_ = false;
};

// The offset goes both into its own field and into the message; it counts bytes from the start of
// the data.
tl::unexpected<SvgPathError> fail(std::size_t offset, std::string_view reason) {
    return tl::unexpected(
        SvgPathError{offset, fmt::format("invalid SVG path data at offset {}: {}", offset, reason)});
}

constexpr std::string_view kCommands = "MmZzLlHhVvCcSsQqTtAa";

}  // namespace

namespace {

// A reflected control point lies as far past the current point as the last one before it: twice a
// large coordinate overflows.
bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

tl::expected<Path, SvgPathError> parse_svg_path(std::string_view data, double arc_tolerance) {
    Reader r(data);
    Path path;
    Point cur;
    Point start;
    // Last control point of the previous element, for S and T reflections.
    enum class Prev { None, Cubic, Quad } prev = Prev::None;
    Point prev_ctrl;
    r.skip_space();
    // Empty or blank text is a valid empty path, not an error.
    if (r.at_end()) return path;
    if (r.peek() != 'M' && r.peek() != 'm') return fail(r.pos(), "path data must begin with a move");

    // Outlives the loop pass, so that arguments without a letter can repeat the last command. The
    // check above guarantees that the first pass sets it to a move.
    char cmd = 0;
    while (true) {
        r.skip_space();
        if (r.at_end()) break;
        char c = r.peek();
        if (kCommands.find(c) != std::string_view::npos) {
            cmd = c;
            r.bump();
        } else if (cmd == 'Z' || cmd == 'z') {
            return fail(r.pos(), "expected a command");
        } else if (!r.number_ahead()) {
            return fail(r.pos(), "expected a command");
        } else {
            // Another argument set of the same command; after a move, repeats are lines.
            if (cmd == 'M') cmd = 'L';
            if (cmd == 'm') cmd = 'l';
        }
        bool rel = cmd >= 'a' && cmd <= 'z';
        // Fixed once per argument set, so all points of a relative curve are measured from where
        // it starts. From (10, 10), "c1 2 3 4 5 6" gives (11, 12), (13, 14) and (15, 16).
        Vec2 off = rel ? Vec2{cur.x, cur.y} : Vec2{};
        auto num = [&](std::optional<double>& out) {
            if (!out) out = r.number();
            return out.has_value();
        };
        // The out-of-range mark is never cleared, which does no harm because the parse ends at the
        // first failed read.
        auto error_here = [&]() {
            return fail(r.pos(), r.out_of_range() ? "number out of range" : "expected a number");
        };
        auto point = [&](Point& out) -> bool {
            std::optional<double> x, y;
            if (!num(x)) return false;
            r.skip_separator();
            if (!num(y)) return false;
            out = Point{*x + off.x, *y + off.y};
            // A relative step can carry a finite position past the largest double.
            if (!std::isfinite(out.x) || !std::isfinite(out.y)) {
                r.set_out_of_range();
                return false;
            }
            return true;
        };
        auto sep = [&] { r.skip_separator(); };

        switch (cmd) {
            case 'M':
            case 'm': {
                Point p;
                if (!point(p)) return error_here();
                path.move_to(p);
                // The start is kept for the close, which returns the current point to it.
                cur = start = p;
                prev = Prev::None;
                break;
            }
            case 'Z':
            case 'z':
                path.close();
                // Later relative commands count from the subpath's start: after "M5 5h10z", "l1 1"
                // goes to (6, 6).
                cur = start;
                prev = Prev::None;
                break;
            case 'L':
            case 'l': {
                Point p;
                if (!point(p)) return error_here();
                path.line_to(p);
                cur = p;
                prev = Prev::None;
                break;
            }
            case 'H':
            case 'h': {
                std::optional<double> x;
                if (!num(x)) return error_here();
                // H and V bypass point(), so they check the sum for overflow themselves.
                if (!std::isfinite(*x + off.x)) return fail(r.pos(), "number out of range");
                cur = Point{*x + off.x, cur.y};
                path.line_to(cur);
                prev = Prev::None;
                break;
            }
            case 'V':
            case 'v': {
                std::optional<double> y;
                if (!num(y)) return error_here();
                if (!std::isfinite(*y + off.y)) return fail(r.pos(), "number out of range");
                cur = Point{cur.x, *y + off.y};
                path.line_to(cur);
                prev = Prev::None;
                break;
            }
            case 'C':
            case 'c': {
                Point c1, c2, p;
                if (!point(c1)) return error_here();
                sep();
                if (!point(c2)) return error_here();
                sep();
                if (!point(p)) return error_here();
                path.cubic_to(c1, c2, p);
                prev = Prev::Cubic;
                // S reflects the second control point, the one next to the curve's end.
                prev_ctrl = c2;
                cur = p;
                break;
            }
            case 'S':
            case 's': {
                Point c2, p;
                if (!point(c2)) return error_here();
                sep();
                if (!point(p)) return error_here();
                // With the current point at (10, 0) and the last control point at (8, 3), the
                // reflection is (12, -3). After anything but a cubic, the control point is the
                // current point.
                Point c1 = prev == Prev::Cubic ? cur + (cur - prev_ctrl) : cur;
                if (!finite(c1)) return fail(r.pos(), "number out of range");
                path.cubic_to(c1, c2, p);
                prev = Prev::Cubic;
                prev_ctrl = c2;
                cur = p;
                break;
            }
            case 'Q':
            case 'q': {
                Point c1, p;
                if (!point(c1)) return error_here();
                sep();
                if (!point(p)) return error_here();
                path.quad_to(c1, p);
                prev = Prev::Quad;
                prev_ctrl = c1;
                cur = p;
                break;
            }
            case 'T':
            case 't': {
                Point p;
                if (!point(p)) return error_here();
                Point c1 = prev == Prev::Quad ? cur + (cur - prev_ctrl) : cur;
                if (!finite(c1)) return fail(r.pos(), "number out of range");
                path.quad_to(c1, p);
                prev = Prev::Quad;
                // Store the reflected point, so a run of T commands keeps alternating: after
                // control (5, 5) and end (10, 0) comes (15, -5), and with the next end at (20, 0)
                // then (25, 5).
                prev_ctrl = c1;
                cur = p;
                break;
            }
            case 'A':
            case 'a': {
                std::optional<double> rx, ry, rot;
                if (!num(rx)) return error_here();
                sep();
                if (!num(ry)) return error_here();
                sep();
                if (!num(rot)) return error_here();
                sep();
                std::optional<bool> large = r.flag();
                if (!large) return fail(r.pos(), "expected an arc flag");
                sep();
                std::optional<bool> sweep = r.flag();
                if (!sweep) return fail(r.pos(), "expected an arc flag");
                sep();
                Point p;
                if (!point(p)) return error_here();
                // Only the end point follows the relative offset; radii and rotation are taken as
                // written, the rotation turned from degrees into radians.
                SvgArc svg{cur, p, {*rx, *ry}, *rot * (std::numbers::pi / 180), *large, *sweep};
                if (auto arc = arc_from_svg(svg)) {
                    // If append_arc adds nothing, the last element belongs to an earlier command
                    // and its end must stay as it is.
                    std::size_t before = path.els.size();
                    append_arc(path, *arc, arc_tolerance);
                    // The arc ends exactly where the data says.
                    if (path.els.size() > before) {
                        std::visit(
                            [&p](auto& el) {
                                if constexpr (requires { el.p; }) el.p = p;
                            },
                            path.els.back());
                    }
                } else if (p != cur) {
                    path.line_to(p);
                }
                // An S or T after an arc has nothing to reflect and starts from the current point.
                prev = Prev::None;
                cur = p;
                break;
            }
            default:
                return fail(r.pos(), "expected a command");
        }
        if (cmd != 'Z' && cmd != 'z') {
            // Arguments and the next command may be split by a comma.
            r.skip_space();
            // A comma here commits to another argument set: "L1 1,2 2" goes on, while "L1 1," and
            // "L1 1,L2 2" are refused. After a close no comma is accepted at all.
            if (r.peek() == ',') {
                r.bump();
                if (!r.number_ahead()) return fail(r.pos(), "expected a number");
            }
        }
    }
    return path;
}

std::string to_svg_path(const Path& path) {
    std::string out;
    // A rough guess at the text per element; longer output just grows the string.
    out.reserve(path.els.size() * 24);
    auto pt = [&out](Point p) {
        out += base::format_positional(p.x);
        out += ',';
        out += base::format_positional(p.y);
    };
    for (const PathEl& el : path.els) {
        if (!out.empty()) out += ' ';
        // The cases follow the order of the alternatives in PathEl. If that order changes they
        // must change too, or std::get throws; any index past 3 is written as a close.
        switch (el.index()) {
            case 0:
                out += 'M';
                pt(std::get<MoveTo>(el).p);
                break;
            case 1:
                out += 'L';
                pt(std::get<LineTo>(el).p);
                break;
            case 2: {
                const auto& q = std::get<QuadTo>(el);
                out += 'Q';
                pt(q.c);
                out += ' ';
                pt(q.p);
                break;
            }
            case 3: {
                const auto& c = std::get<CubicTo>(el);
                out += 'C';
                pt(c.c1);
                out += ' ';
                pt(c.c2);
                out += ' ';
                pt(c.p);
                break;
            }
            default:
                out += 'Z';
                break;
        }
    }
    return out;
}

}  // namespace brendosta::geom
