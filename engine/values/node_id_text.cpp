/*
 * Turns node ids, alone or paired with a signed number, into message and debug text. The debug
 * forms nest: the list form calls the pair form, which calls the single form, and the same
 * DebugForm is passed down so that radix and layout agree at each level. Pretty nesting is made by
 * re-indenting the finished inner text, not by tracking a depth.
 */
#include "engine/values/node_id_text.h"

#include <fmt/format.h>

namespace brendosta::engine {
namespace {

// Hexadecimal has no prefix or padding: 255 gives ff or FF.
std::string number_text(std::uint64_t n, DebugRadix radix) {
    switch (radix) {
        case DebugRadix::lower_hex:
            return fmt::format("{:x}", n);
        case DebugRadix::upper_hex:
            return fmt::format("{:X}", n);
        case DebugRadix::decimal:
            break;
    }
    return fmt::format("{}", n);
}

// The cast to 32 bits comes before number_text widens to 64. So -1 reads ffffffff; a direct
// conversion would extend the sign to sixteen digits.
std::string signed_text(std::int32_t n, DebugRadix radix) {
    // Hexadecimal debug shows the two's-complement bits, as it does for the id.
    if (radix != DebugRadix::decimal) return number_text(static_cast<std::uint32_t>(n), radix);
    return fmt::format("{}", n);
}

// Every line after the first indented by four more spaces.
std::string indent_lines(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char ch : text) {
        out += ch;
        // The first line gets nothing here because the callers write its indent themselves.
        if (ch == '\n') out += "    ";
    }
    return out;
}

}  // namespace

std::string node_id_display(model::NodeId id) {
    return fmt::format("{}", id);
}

std::string node_id_debug(model::NodeId id, DebugForm form) {
    const std::string n = number_text(id, form.radix);
    if (form.pretty) return fmt::format("NodeId(\n    {},\n)", n);
    return fmt::format("NodeId({})", n);
}

std::string node_id_pair_debug(model::NodeId id, std::int32_t value, DebugForm form) {
    const std::string first = node_id_debug(id, form);
    const std::string second = signed_text(value, form.radix);
    // Only the id can span lines; the number is a single line and needs no re-indenting.
    if (form.pretty) return fmt::format("(\n    {},\n    {},\n)", indent_lines(first), second);
    return fmt::format("({}, {})", first, second);
}

std::string node_id_pairs_debug(std::span<const std::pair<model::NodeId, std::int32_t>> pairs,
                                DebugForm form) {
    // Without this the pretty form of an empty list would be split over two lines.
    if (pairs.empty()) return "[]";
    std::string out = "[";
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::string pair = node_id_pair_debug(pairs[i].first, pairs[i].second, form);
        if (form.pretty) {
            out += "\n    " + indent_lines(pair) + ",";
        } else {
            if (i > 0) out += ", ";
            out += pair;
        }
    }
    out += form.pretty ? "\n]" : "]";
    return out;
}

}  // namespace brendosta::engine
