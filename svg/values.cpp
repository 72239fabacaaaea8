/*
 * Turns the text of SVG attributes (numbers, lengths, transform lists, view boxes, aspect ratios,
 * path data) into values and geometry. The readers work on a string_view that they shorten from
 * the front as they accept text, so each step starts where the last one stopped; they rest on
 * take_number, and the whole-string parsers also require that nothing is left. Bad input is
 * answered in three ways: numbers, lengths and view boxes give nullopt, transforms and aspect
 * ratios fall back to a default value, and path data keeps the segments read before the error. Two
 * later steps work on parsed results: view_box_transform fits a view box into a given size, and
 * path_vertices derives the direction of the path at each vertex.
 */
#include "svg/values.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

#include "geom/arc.h"

namespace brendosta::svg {

namespace {

// Unlike std::isspace, this does not count a vertical tab and does not depend on the locale.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

void skip_space(std::string_view& s) {
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
}

// Takes at most one comma, with white space on either side. In "1,,2" the second comma stays in
// place, so the next number read fails and the list is refused.
void skip_separator(std::string_view& s) {
    skip_space(s);
    if (!s.empty() && s.front() == ',') {
        s.remove_prefix(1);
        skip_space(s);
    }
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the number at the start of s, 0 when none.
std::size_t number_length(std::string_view s) {
    // Only measures; nothing is consumed or converted here. Because it stops at the first
    // character that cannot continue the number, values may follow each other without a separator:
    // "10-5" splits into 10 and -5, and "1.5.5" into 1.5 and .5.
    std::size_t n = 0;
    if (n < s.size() && (s[n] == '+' || s[n] == '-')) ++n;
    std::size_t digits = 0;
    while (n < s.size() && is_digit(s[n]))
        ++n, ++digits;
    if (n < s.size() && s[n] == '.') {
        std::size_t m = n + 1;
        std::size_t frac = 0;
        while (m < s.size() && is_digit(s[m]))
            ++m, ++frac;
        // Digits on one side of the point are enough, so ".5" and "5." both count, while a lone
        // "." is not a number.
        if (frac > 0 || digits > 0) {
            n = m;
            digits += frac;
        }
    }
    // A sign, a point or an exponent without any digit is no number.
    if (digits == 0) return 0;
    // The exponent is taken only when a digit follows, after an optional sign. That keeps the
    // units apart: in "2em" the number ends at "2" and "em" is left for read_length, whereas "2e3"
    // is read whole.
    if (n < s.size() && (s[n] == 'e' || s[n] == 'E')) {
        std::size_t m = n + 1;
        if (m < s.size() && (s[m] == '+' || s[m] == '-')) ++m;
        if (m < s.size() && is_digit(s[m])) {
            while (m < s.size() && is_digit(s[m]))
                ++m;
            n = m;
        }
    }
    return n;
}

// Consumes the number only on success; on failure s is unchanged. It skips no white space on
// either side, which lets read_length look for a unit directly behind the digits.
std::optional<double> take_number(std::string_view& s) {
    std::size_t n = number_length(s);
    if (n == 0) return std::nullopt;
    std::string_view text = s.substr(0, n);
    // std::from_chars does not accept a leading plus sign, though SVG numbers may have one.
    if (text.front() == '+') text.remove_prefix(1);
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Too small reads as zero; too large is refused.
        std::size_t e = text.find_first_of("eE");
        // from_chars reports overflow and underflow with the same error, so the sign of the
        // exponent tells them apart: "1e-400" becomes 0 and "1e400" is refused.
        bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
        if (!tiny) return std::nullopt;
        v = 0;
    } else if (ec != std::errc() || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    if (!std::isfinite(v)) return std::nullopt;
    s.remove_prefix(n);
    return v;
}

}  // namespace

// Also eats the separator after the number, so a caller can loop until s is empty without handling
// commas itself. On failure the leading white space is gone but the offending text remains.
std::optional<double> read_svg_number(std::string_view& s) {
    skip_space(s);
    auto v = take_number(s);
    if (!v) return std::nullopt;
    skip_separator(s);
    return v;
}

std::optional<double> parse_svg_number(std::string_view s) {
    auto v = read_svg_number(s);
    // Trailing white space has already been skipped, so anything still here, such as a unit, makes
    // the whole string invalid.
    if (!v || !s.empty()) return std::nullopt;
    return v;
}

// An empty or blank string gives an empty list, not nullopt; one unreadable entry discards the
// whole list.
std::optional<std::vector<double>> parse_number_list(std::string_view s) {
    std::vector<double> out;
    skip_space(s);
    while (!s.empty()) {
        auto v = read_svg_number(s);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

// The unit must touch the number: "10px" is 10 px, but "10 px" is read as a plain 10 with "px"
// left in s, which parse_length then refuses.
std::optional<Length> read_length(std::string_view& s) {
    skip_space(s);
    auto v = take_number(s);
    if (!v) return std::nullopt;
    Length l{*v, LengthUnit::none};
    static constexpr std::pair<std::string_view, LengthUnit> kUnits[] = {
        {"px", LengthUnit::px},    {"pt", LengthUnit::pt},     {"pc", LengthUnit::pc},
        {"in", LengthUnit::in},    {"cm", LengthUnit::cm},     {"mm", LengthUnit::mm},
        {"em", LengthUnit::em},    {"ex", LengthUnit::ex},     {"vw", LengthUnit::vw},
        {"vh", LengthUnit::vh},    {"vmin", LengthUnit::vmin}, {"vmax", LengthUnit::vmax},
        {"%", LengthUnit::percent}};
    for (auto [name, unit] : kUnits) {
        if (s.size() >= name.size()) {
            bool same = true;
            for (std::size_t i = 0; i < name.size(); ++i)
                same = same && std::tolower(static_cast<unsigned char>(s[i])) == name[i];
            if (same) {
                l.unit = unit;
                s.remove_prefix(name.size());
                break;
            }
        }
    }
    skip_separator(s);
    return l;
}

std::optional<Length> parse_length(std::string_view s) {
    auto l = read_length(s);
    if (!l || !s.empty()) return std::nullopt;
    return l;
}

// Converts to user units at 96 to the inch: 12pt gives 12 * 4 / 3 = 16, and 25.4mm gives 96. Font
// and viewport units take their scale from ctx, so the caller must fill it in for the element at
// hand; `axis` matters only for percentages.
double resolve_length(const Length& l, LengthAxis axis, const LengthContext& ctx) {
    switch (l.unit) {
        case LengthUnit::none:
        case LengthUnit::px:
            return l.value;
        case LengthUnit::pt:
            return l.value * 4.0 / 3.0;
        case LengthUnit::pc:
            return l.value * 16;
        case LengthUnit::in:
            return l.value * 96;
        case LengthUnit::cm:
            return l.value * 96 / 2.54;
        case LengthUnit::mm:
            return l.value * 96 / 25.4;
        case LengthUnit::em:
            return l.value * ctx.font_size;
        case LengthUnit::ex:
            // An ex is taken as half the font size; no font metrics are consulted.
            return l.value * ctx.font_size / 2;
        case LengthUnit::vw:
            return l.value * ctx.viewport_width / 100;
        case LengthUnit::vh:
            return l.value * ctx.viewport_height / 100;
        case LengthUnit::vmin:
            return l.value * std::min(ctx.viewport_width, ctx.viewport_height) / 100;
        case LengthUnit::vmax:
            return l.value * std::max(ctx.viewport_width, ctx.viewport_height) / 100;
        case LengthUnit::percent:
            if (axis == LengthAxis::x) return l.value * ctx.viewport_width / 100;
            if (axis == LengthAxis::y) return l.value * ctx.viewport_height / 100;
            // Lengths that belong to neither axis use the viewport's diagonal divided by the
            // square root of 2. In a 300 by 400 viewport that is sqrt((90000 + 160000) / 2), about
            // 353.6, so 10% is about 35.4.
            return l.value *
                   std::sqrt(
                       (ctx.viewport_width * ctx.viewport_width + ctx.viewport_height * ctx.viewport_height) /
                       2) /
                   100;
    }
    return l.value;
}

// All or nothing: an unknown function, a wrong argument count or a syntax error drops the
// functions already read as well and returns a default Affine.
geom::Affine parse_transform_list(std::string_view s) {
    geom::Affine m;
    skip_space(s);
    while (!s.empty()) {
        std::size_t n = 0;
        while (n < s.size() && std::isalpha(static_cast<unsigned char>(s[n])))
            ++n;
        std::string_view name = s.substr(0, n);
        s.remove_prefix(n);
        skip_space(s);
        if (s.empty() || s.front() != '(') return {};
        s.remove_prefix(1);
        double args[6];
        int count = 0;
        skip_space(s);
        while (!s.empty() && s.front() != ')') {
            // Checked before the read, since args has room for six values and a seventh would be
            // written past its end.
            if (count == 6) return {};
            auto v = read_svg_number(s);
            if (!v) return {};
            double value = *v;
            // The CSS form of the property writes units: lengths in px, angles in deg, rad or turn.
            static constexpr std::pair<std::string_view, double> kUnits[] = {
                {"px", 1}, {"deg", 1}, {"rad", 180 / std::numbers::pi}, {"turn", 360}};
            // Units are brought to what the functions below expect, px or degrees, so "0.25turn"
            // becomes 90. The match does not look at which function is being read. read_svg_number
            // stops before the unit, so the separator after it has to be skipped here.
            for (auto [unit, factor] : kUnits)
                if (s.starts_with(unit)) {
                    s.remove_prefix(unit.size());
                    value *= factor;
                    skip_separator(s);
                    break;
                }
            args[count++] = value;
        }
        if (s.empty()) return {};
        s.remove_prefix(1);
        geom::Affine t;
        constexpr double kDeg = std::numbers::pi / 180;
        if (name == "matrix" && count == 6) {
            t = {args[0], args[1], args[2], args[3], args[4], args[5]};
        } else if (name == "translate" && (count == 1 || count == 2)) {
            t = geom::Affine::translate(args[0], count == 2 ? args[1] : 0);
        } else if (name == "scale" && (count == 1 || count == 2)) {
            t = geom::Affine::scale(args[0], count == 2 ? args[1] : args[0]);
        } else if (name == "rotate" && (count == 1 || count == 3)) {
            double a = args[0] * kDeg;
            double c = std::cos(a), sn = std::sin(a);
            // Exact quarter turns keep exact coordinates.
            if (std::fmod(args[0], 90.0) == 0) {
                c = std::round(c);
                sn = std::round(sn);
            }
            t = {c, sn, -sn, c, 0, 0};
            // Rotation about a point: the rightmost factor moves the centre to the origin, the
            // middle one turns, and the leftmost moves it back.
            if (count == 3)
                t = geom::Affine::translate(args[1], args[2]) * t *
                    geom::Affine::translate(-args[1], -args[2]);
        } else if (name == "skewX" && count == 1) {
            t = {1, 0, std::tan(args[0] * kDeg), 1, 0, 0};
        } else if (name == "skewY" && count == 1) {
            t = {1, std::tan(args[0] * kDeg), 0, 1, 0, 0};
        } else {
            return {};
        }
        // Each function is multiplied on the right, so the last one written acts on a point first:
        // "translate(10) scale(2)" sends x = 3 to 3 * 2 + 10 = 16.
        m = m * t;
        skip_separator(s);
    }
    return m;
}

std::optional<ViewBox> parse_view_box(std::string_view s) {
    auto list = parse_number_list(s);
    if (!list || list->size() != 4) return std::nullopt;
    ViewBox vb{(*list)[0], (*list)[1], (*list)[2], (*list)[3]};
    // view_box_transform divides by both sizes, so zero and negative ones must be stopped here.
    if (!(vb.width > 0) || !(vb.height > 0)) return std::nullopt;
    return vb;
}

PreserveAspectRatio parse_preserve_aspect_ratio(std::string_view s) {
    PreserveAspectRatio par;
    skip_space(s);
    // A leading "defer" is accepted and has no effect on the result.
    if (s.starts_with("defer")) {
        s.remove_prefix(5);
        skip_space(s);
    }
    static constexpr std::pair<std::string_view, Align> kAligns[] = {{"none", Align::none},
                                                                     {"xMinYMin", Align::x_min_y_min},
                                                                     {"xMidYMin", Align::x_mid_y_min},
                                                                     {"xMaxYMin", Align::x_max_y_min},
                                                                     {"xMinYMid", Align::x_min_y_mid},
                                                                     {"xMidYMid", Align::x_mid_y_mid},
                                                                     {"xMaxYMid", Align::x_max_y_mid},
                                                                     {"xMinYMax", Align::x_min_y_max},
                                                                     {"xMidYMax", Align::x_mid_y_max},
                                                                     {"xMaxYMax", Align::x_max_y_max}};
    std::size_t n = 0;
    while (n < s.size() && !is_space(s[n]))
        ++n;
    std::string_view word = s.substr(0, n);
    bool known = false;
    for (auto [name, align] : kAligns)
        if (word == name) par.align = align, known = true;
    // An unknown alignment, or an unknown word after a known one, gives the default value as a
    // whole rather than a half-read one.
    if (!known) return {};
    s.remove_prefix(n);
    skip_space(s);
    if (s == "slice")
        par.slice = true;
    else if (!s.empty() && s != "meet")
        return {};
    return par;
}

// Maps view box coordinates into a width by height area at the origin. Needs a vb with non-zero
// sizes, as parse_view_box ensures.
geom::Affine view_box_transform(const ViewBox& vb, const PreserveAspectRatio& par, double width,
                                double height) {
    double sx = width / vb.width;
    double sy = height / vb.height;
    // With `none` the axes are scaled independently, so the content fills the area exactly and may
    // be distorted; `slice` plays no part.
    if (par.align == Align::none) return geom::Affine{sx, 0, 0, sy, -vb.x * sx, -vb.y * sy};
    // Meet takes the smaller scale so that all content fits; slice takes the larger so that the
    // area is covered. For a 100 by 50 box in a 200 by 200 area the scales are 2 and 4: meet uses
    // 2 and leaves free_y = 100, slice uses 4 and makes free_x = 200 - 400 = -200.
    double s = par.slice ? std::max(sx, sy) : std::min(sx, sy);
    double free_x = width - vb.width * s;
    double free_y = height - vb.height * s;
    int ax = 0, ay = 0;  // 0 min, 1 mid, 2 max
    switch (par.align) {
        case Align::x_min_y_min:
            ax = 0, ay = 0;
            break;
        case Align::x_mid_y_min:
            ax = 1, ay = 0;
            break;
        case Align::x_max_y_min:
            ax = 2, ay = 0;
            break;
        case Align::x_min_y_mid:
            ax = 0, ay = 1;
            break;
        case Align::x_mid_y_mid:
            ax = 1, ay = 1;
            break;
        case Align::x_max_y_mid:
            ax = 2, ay = 1;
            break;
        case Align::x_min_y_max:
            ax = 0, ay = 2;
            break;
        case Align::x_mid_y_max:
            ax = 1, ay = 2;
            break;
        case Align::x_max_y_max:
            ax = 2, ay = 2;
            break;
        case Align::none:
            break;
    }
    // The alignment hands out 0, half or all of the free space. In the 100 by 50 example at mid,
    // meet shifts down by 50, and slice shifts left by 100 so that both sides overflow equally.
    // Subtracting the scaled origin puts the box's own corner at the start.
    double tx = free_x * ax / 2 - vb.x * s;
    double ty = free_y * ay / 2 - vb.y * s;
    return geom::Affine{s, 0, 0, s, tx, ty};
}

// Runs one segment per turn of the loop. Any error ends the loop, and the path built up to then is
// returned, so a broken tail does not lose the valid beginning.
geom::Path parse_path_data(std::string_view s) {
    geom::Path path;
    geom::Point current, start, last_control;
    char last_command = 0;
    char command = 0;
    skip_space(s);
    // Reads a whole segment's numbers before anything is added, so a broken segment adds nothing.
    auto numbers = [&](double* out, int count) {
        // Works on a copy of s, which is written back only once all the numbers are in.
        std::string_view t = s;
        for (int i = 0; i < count; ++i) {
            skip_space(t);
            auto v = take_number(t);
            if (!v) return false;
            out[i] = *v;
            skip_separator(t);
        }
        s = t;
        return true;
    };
    // Arc flags are single characters and need no separator: in "0110" the two flags are 0 and 1
    // and the x that follows is 10. A number reader would swallow all four digits at once.
    auto flag = [](std::string_view& t, bool& out) {
        skip_space(t);
        if (t.empty() || (t.front() != '0' && t.front() != '1')) return false;
        out = t.front() == '1';
        t.remove_prefix(1);
        skip_separator(t);
        return true;
    };
    while (!s.empty()) {
        char c = s.front();
        if (std::isalpha(static_cast<unsigned char>(c))) {
            command = c;
            s.remove_prefix(1);
            skip_space(s);
        } else if (command == 0) {
            // Data that starts with something other than a letter has no command to repeat, so the
            // path stays empty.
            break;
        } else if (command == 'M') {
            // Coordinates without a new letter repeat the previous command, except that further
            // pairs after a move are lines: "M0 0 10 0" is a move and then a line. The case is
            // kept, so "m" goes on as a relative "l".
            command = 'L';
        } else if (command == 'm') {
            command = 'l';
        } else if (command == 'Z' || command == 'z') {
            break;  // numbers after a close
        }
        // Nothing can be drawn before the first move sets a current point.
        if (path.empty() && command != 'M' && command != 'm') break;
        bool rel = std::islower(static_cast<unsigned char>(command));
        char up = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        // Fixed before `current` changes, so in a relative curve the control points and the end
        // point are all measured from where the segment starts.
        geom::Point base = rel ? current : geom::Point{};
        auto pt = [&](double x, double y) { return geom::Point{base.x + x, base.y + y}; };
        double v[7];
        bool ok = true;
        switch (up) {
            case 'M':
                if ((ok = numbers(v, 2))) {
                    current = start = pt(v[0], v[1]);
                    path.move_to(current);
                }
                break;
            case 'L':
                if ((ok = numbers(v, 2))) path.line_to(current = pt(v[0], v[1]));
                break;
            case 'H':
                if ((ok = numbers(v, 1))) path.line_to(current = {rel ? current.x + v[0] : v[0], current.y});
                break;
            case 'V':
                if ((ok = numbers(v, 1))) path.line_to(current = {current.x, rel ? current.y + v[0] : v[0]});
                break;
            case 'C':
                if ((ok = numbers(v, 6))) {
                    geom::Point c1 = pt(v[0], v[1]), c2 = pt(v[2], v[3]);
                    current = pt(v[4], v[5]);
                    path.cubic_to(c1, c2, current);
                    last_control = c2;
                }
                break;
            case 'S':
                if ((ok = numbers(v, 4))) {
                    // The first control point mirrors the previous one about the current point:
                    // with current (10, 10) and last_control (8, 6) it is (12, 14). After anything
                    // but a cubic last_control would be stale or belong to a quadratic, so the
                    // current point is used. This must be worked out before `current` moves on.
                    bool smooth = last_command == 'C' || last_command == 'S';
                    geom::Point c1 =
                        smooth ? geom::Point{2 * current.x - last_control.x, 2 * current.y - last_control.y}
                               : current;
                    geom::Point c2 = pt(v[0], v[1]);
                    current = pt(v[2], v[3]);
                    path.cubic_to(c1, c2, current);
                    last_control = c2;
                }
                break;
            case 'Q':
                if ((ok = numbers(v, 4))) {
                    geom::Point c = pt(v[0], v[1]);
                    current = pt(v[2], v[3]);
                    path.quad_to(c, current);
                    last_control = c;
                }
                break;
            case 'T':
                if ((ok = numbers(v, 2))) {
                    bool smooth = last_command == 'Q' || last_command == 'T';
                    geom::Point c =
                        smooth ? geom::Point{2 * current.x - last_control.x, 2 * current.y - last_control.y}
                               : current;
                    current = pt(v[0], v[1]);
                    path.quad_to(c, current);
                    // The derived control point is stored as well, so that a chain of T segments
                    // keeps reflecting from one to the next.
                    last_control = c;
                }
                break;
            case 'A': {
                // Flags and numbers are mixed here, so `numbers` cannot be used; the same rule is
                // kept by reading from a copy and assigning s only when all seven values are
                // valid.
                std::string_view t = s;
                bool large = false, sweep = false;
                auto rx = read_svg_number(t);
                auto ry = rx ? read_svg_number(t) : std::nullopt;
                auto rot = ry ? read_svg_number(t) : std::nullopt;
                ok = rot && flag(t, large) && flag(t, sweep);
                auto x = ok ? read_svg_number(t) : std::nullopt;
                auto y = x ? read_svg_number(t) : std::nullopt;
                ok = ok && y;
                if (ok) {
                    s = t;
                    geom::Point to = pt(*x, *y);
                    geom::SvgArc arc{
                        current, to,   {std::abs(*rx), std::abs(*ry)}, *rot * std::numbers::pi / 180,
                        large,   sweep};
                    // When no arc can be formed, a straight line stands in for it, unless both
                    // ends coincide and there is nothing to draw.
                    if (auto a = geom::arc_from_svg(arc))
                        geom::append_arc(path, *a, 0.01);
                    else if (current != to)
                        path.line_to(to);
                    // Set from the given end point rather than from the arc's computed one, so
                    // rounding does not build up in the relative segments that follow.
                    current = to;
                }
                break;
            }
            case 'Z':
                path.close();
                // A segment after a close without a new move starts from the subpath's first
                // point.
                current = start;
                skip_separator(s);
                break;
            default:
                ok = false;
        }
        if (!ok) break;
        // Kept in upper case and after implicit repeats are resolved, so the S and T tests hold
        // for relative commands too.
        last_command = up;
    }
    return path;
}

// Gives one vertex per move and one per segment end, with angles in radians from atan2. For "M0 0
// H10 V10 Z" there are four: (0,0), (10,0), (10,10) and (0,0) again from the close. At (10,0) the
// path arrives at angle 0 and leaves at pi/2.
std::vector<PathVertex> path_vertices(const geom::Path& path) {
    std::vector<PathVertex> out;
    geom::Point current, start;
    std::size_t subpath_first = 0;
    auto angle = [](geom::Point a, geom::Point b) { return std::atan2(b.y - a.y, b.x - a.x); };
    // Direction of a segment at its start and end, falling back to the chord for degenerate controls.
    for (const auto& el : path.els) {
        if (auto m = std::get_if<geom::MoveTo>(&el)) {
            current = start = m->p;
            // Remembers the index of the subpath's first vertex, whose arriving angle can be
            // settled only when a close is met.
            subpath_first = out.size();
            out.push_back({m->p, 0, 0});
            continue;
        }
        geom::Point from = current;
        geom::Point to, c_in, c_out;
        if (auto l = std::get_if<geom::LineTo>(&el)) {
            to = l->p, c_out = to, c_in = from;
        } else if (auto q = std::get_if<geom::QuadTo>(&el)) {
            to = q->p, c_out = q->c, c_in = q->c;
        } else if (auto c = std::get_if<geom::CubicTo>(&el)) {
            to = c->p, c_out = c->c1, c_in = c->c2;
            // A control point lying on its own end of the cubic gives no direction there, so the
            // other control is tried, and then the opposite end point.
            if (c_out == from) c_out = c->c2 == from ? to : c->c2;
            if (c_in == to) c_in = c->c1 == to ? from : c->c1;
        } else {
            to = start, c_out = to, c_in = from;
        }
        if (std::holds_alternative<geom::LineTo>(el) || std::holds_alternative<geom::ClosePath>(el))
            c_in = from;
        double leave = angle(from, c_out);
        double arrive = angle(c_in, to);
        // Covers a path that does not begin with a move: it gets a starting vertex at the default
        // point, so out.back() below is valid.
        if (out.empty()) out.push_back({from, 0, 0});
        // A vertex's leaving angle is known only once the next segment is read, so it is filled in
        // one step late.
        out.back().out_angle = leave;
        // Nothing arrives at the start of a subpath, so it takes the leaving direction for both
        // angles until a close replaces the arriving one.
        if (out.size() - 1 == subpath_first) out.back().in_angle = leave;
        // The arriving angle doubles as the leaving one until another segment overwrites it; the
        // last vertex of an open path keeps both equal.
        out.push_back({to, arrive, arrive});
        current = to;
        if (std::holds_alternative<geom::ClosePath>(el)) {
            // A closed subpath's first vertex turns between the closing segment and its first segment.
            out[subpath_first].in_angle = arrive;
            // The closing vertex lies on the first one, so it leaves in the direction of the first
            // segment and both end up with the same pair of angles.
            out.back().out_angle = out[subpath_first].out_angle;
        }
    }
    return out;
}

}  // namespace brendosta::svg
