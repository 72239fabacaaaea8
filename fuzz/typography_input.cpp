// The typography entries over any text and current value: each gives nothing, a finite number, "auto" or
// a percent text of a finite number, so nothing that is not a number ever reaches the engine.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/number_text.h"
#include "fuzz/fuzz_check.h"
#include "ui/panels/typography/typography_input.h"

using namespace brendosta;

namespace {

// A number ("auto" accepted) or a percent text whose number reads back finite.
bool sound(const json::Json& v, bool auto_allowed) {
    if (v.is_number()) return std::isfinite(v.get<double>());
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    if (s == "auto") return auto_allowed;
    if (s.size() < 2 || s.back() != '%') return false;
    const auto n = base::parse_f64(std::string_view(s).substr(0, s.size() - 1));
    return n && std::isfinite(*n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    double current = 0;
    std::memcpy(&current, data, sizeof current);
    const std::uint8_t kind = data[8];
    const std::string_view text(reinterpret_cast<const char*>(data + 9), size - 9);
    const auto lh = ui::parse_line_height_input(text, static_cast<ui::LineHeightKind>(kind % 4), current);
    if (lh) FUZZ_CHECK(sound(*lh, true), "line height");
    const auto ls =
        ui::parse_letter_spacing_input(text, static_cast<ui::LetterSpacingKind>(kind % 3), current);
    if (ls) FUZZ_CHECK(sound(*ls, false), "letter spacing");
    const auto ps =
        ui::paragraph_spacing_input(text, kind & 4 ? std::optional<double>(current) : std::nullopt);
    if (ps) FUZZ_CHECK(std::isfinite(*ps) && *ps >= 0 && *ps <= 10000, "paragraph spacing");
    FUZZ_CHECK(sound(ui::percent_value_text(current), false), "percent text");
    const auto n = ui::parse_numeric_input(text);
    if (n) FUZZ_CHECK(std::isfinite(n->value), "numeric input");
    return 0;
}
