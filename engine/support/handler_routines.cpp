/*
 * Holds separate helpers for command handlers: they choose a flow name, compare digests, build
 * errors, measure spacing and test links. They share no state and call each other only through the
 * two ASCII case functions. normalise_overlay_point edits its argument in place, while the others
 * return a value.
 */
#include "engine/support/handler_routines.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/unicode.h"

namespace brendosta::engine {
namespace {

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(x) == ascii_lower(y);
           });
}

}  // namespace

std::string next_flow_name(std::span<const model::Flow> flows) {
    // Counting starts one past the number of flows and scans again after each clash, since an
    // earlier flow may hold the next name. With "Flow 4" and "Flow 3", n goes from 3 to 4 to 5.
    std::size_t n = flows.size() + 1;
    for (bool again = true; again;) {
        again = false;
        const std::string name = fmt::format("Flow {}", n);
        for (const model::Flow& f : flows) {
            if (f.name == name) {
                ++n;
                again = true;
                break;
            }
        }
    }
    return fmt::format("Flow {}", n);
}

bool sha256_differs(std::string_view digest, std::string_view param) {
    // Only the parameter is trimmed; the digest is compared as it stands, with letter case
    // ignored.
    return !iequals(digest, base::trim_white_space(param));
}

EngineError plugin_not_installed_error(std::string_view name, std::string_view reason) {
    return Message{fmt::format("{} wasn't installed: {}", name, reason)};
}

EngineError nothing_to_undo_error() {
    return Unavailable{"collab.diff", "nothing to undo"};
}

EngineError device_colour_error(std::span<const model::DeviceColor> colours, std::string_view command) {
    if (colours.empty()) return InvalidParams{std::string(command), "this device has no colours"};
    std::string names;
    for (const auto& c : colours)
        names += (names.empty() ? "" : "|") + c.name;
    return InvalidParams{std::string(command), fmt::format("color: {}", names)};
}

void normalise_overlay_point(model::Action& action) {
    auto* overlay = std::get_if<model::OpenOverlay>(&action.kind);
    if (!overlay || !overlay->offset) return;
    auto& p = *overlay->offset;
    // The finite test has to come before the clamp, because std::clamp hands a NaN back unchanged.
    // An offset that fails, or that belongs to a position other than manual, is dropped.
    if (overlay->position == model::OverlayPosition::manual && std::isfinite(p.x) && std::isfinite(p.y)) {
        p.x = std::clamp(p.x, -100000.0, 100000.0);
        p.y = std::clamp(p.y, -100000.0, 100000.0);
    } else {
        overlay->offset.reset();
    }
}

double tidy_spacing(std::span<const std::vector<LineEntry>> lines) {
    // Also the smallest result, so overlapping layers with a negative gap cannot lower it.
    double best = 10;
    for (const auto& line : lines) {
        if (line.size() < 2) continue;
        double lo = INFINITY, hi = -INFINITY, extents = 0;
        for (const LineEntry& e : line) {
            lo = std::min(lo, e.main_start);
            hi = std::max(hi, e.main_end);
            extents += e.main_end - e.main_start;
        }
        // The average gap in the line: 0..40 and 70..110 span 110 with 80 covered, which gives 30.
        // Lines of one entry were skipped above, so the divisor is at least 1.
        best = std::max(best, (hi - lo - extents) / static_cast<double>(line.size() - 1));
    }
    return best;
}

bool is_openable_link(std::string_view text) {
    text = base::trim_white_space(text);
    if (text.empty()) return false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto c = base::next_char(text, pos);
        // Control characters are refused anywhere in the text, including the range 127 to 159.
        if (c && (*c < 32 || (*c >= 127 && *c <= 159))) return false;
    }
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view scheme = text.substr(0, colon);
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(scheme[0])) return false;
    for (char c : scheme.substr(1))
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    const std::string_view rest = text.substr(colon + 1);
    if (iequals(scheme, "mailto")) return !rest.empty();
    if (iequals(scheme, "http") || iequals(scheme, "https"))
        return rest.size() >= 3 && rest.starts_with("//") && rest[2] != '/';
    return false;
}

}  // namespace brendosta::engine
