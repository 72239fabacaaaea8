// Short texts people type into settings: export sizes, print lengths, key combinations, colour profile
// names and the spellings of enumerations. The first byte picks the reader; what reads writes back to
// text that reads equal (print lengths within the two decimals they are shown with).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/enum_names.h"
#include "base/number_text.h"
#include "fuzz/fuzz_check.h"
#include "model/colour_profile.h"
#include "model/effect.h"
#include "model/export_settings.h"
#include "model/node.h"
#include "model/paint.h"
#include "model/prototype.h"
#include "model/stroke.h"
#include "model/text.h"

using namespace brendosta;

namespace {

// Text that isn't a size is a valid answer and ends the run quietly; the checks apply only to what
// parses.
void export_sizes(std::string_view text) {
    auto size = model::parse_export_size(text);
    if (!size) return;
    const double v = model::export_size_value(*size);
    FUZZ_CHECK(v > 0 && std::isfinite(v), "a size is positive and finite");
    // The cap follows the kind of size: a scale is held to kMaxExportScale and any other kind to
    // kMaxExportDimension, so a new ExportSizeBy value would fall under the dimension cap.
    const double cap = model::export_size_by(*size) == model::ExportSizeBy::scale
                           ? model::kMaxExportScale
                           : model::kMaxExportDimension;
    FUZZ_CHECK(v <= cap, "a size within its cap");
    auto back = model::parse_export_size(model::format_export_size(*size));
    FUZZ_CHECK(back && *back == *size, "a written size reads equal");
}

void print_lengths(std::string_view text) {
    auto points = model::parse_length_with_unit(text);
    if (!points) return;
    // Negative zero satisfies >= 0, so its sign bit is tested separately.
    FUZZ_CHECK(std::isfinite(*points) && *points >= 0 && !std::signbit(*points),
               "a length is finite, not negative");
    // Exact equality needs format_positional to write enough digits to recover the same double.
    auto exact = model::parse_length_with_unit(base::format_positional(*points) + " pt");
    FUZZ_CHECK(exact && *exact == *points, "points written in full read equal");
    const std::string shown = model::format_mm(*points);
    auto back = model::parse_length_with_unit(shown);
    FUZZ_CHECK(back.has_value(), "a shown length reads");
    const double slack = shown.ends_with(" mm") ? 1e-6 : 0.005 * 72 / 25.4;
    // The 1e-12 share grows with the length, as floating-point rounding does: at 1e9 points it
    // adds 0.001.
    FUZZ_CHECK(std::fabs(*back - *points) <= slack + 1e-12 * *points, "a shown length reads close");
}

// parse_key_combo gives a combination for any text, so nothing returns early; combinations are
// compared, not the typed and written texts.
void key_combinations(std::string_view text) {
    const model::KeyCombo combo = model::parse_key_combo(text);
    const std::string written = model::key_combo_text(combo);
    FUZZ_CHECK(model::parse_key_combo(written) == combo, "a written key combination reads equal");
    if (auto special = model::special_key_name(text))
        FUZZ_CHECK(model::special_key_name(*special) == *special, "a key's own name reads as itself");
}

void colour_profiles(std::string_view text) {
    auto profile = model::parse_color_profile(text);
    if (!profile) return;
    // An empty optional never equals a value, so a name that fails to parse is caught along with
    // one that gives another profile.
    FUZZ_CHECK(model::parse_color_profile(base::name_of(*profile)) == *profile,
               "a profile's name reads equal");
}

template <class E>
void spelling(std::string_view text) {
    // The match must be exact: a lookup that ignored case or trimmed spaces would fail here.
    if (auto e = base::enum_from_name<E>(text))
        FUZZ_CHECK(base::name_of(*e) == text, "a name reads as itself");
    const auto names = base::names_of<E>();
    // The index is cast to the enumeration, so names_of must list names in value order, from 0
    // without gaps. A repeated name fails too, as one lookup can't give both indices.
    for (std::size_t i = 0; i < names.size(); ++i)
        FUZZ_CHECK(base::enum_from_name<E>(names[i]) == static_cast<E>(i),
                   "each name reads to its own value");
}

void enumerations(std::string_view text) {
    spelling<model::BlendMode>(text);
    spelling<model::GradientKind>(text);
    spelling<model::ImageScaleMode>(text);
    spelling<model::StrokeCap>(text);
    spelling<model::StrokeJoin>(text);
    spelling<model::StrokeAlign>(text);
    spelling<model::TextCase>(text);
    spelling<model::TextAlignH>(text);
    spelling<model::TextAutoResize>(text);
    spelling<model::ListStyle>(text);
    spelling<model::BlurType>(text);
    spelling<model::MaskType>(text);
    spelling<model::BoolOp>(text);
    spelling<model::Direction>(text);
    spelling<model::ExportFormat>(text);
    spelling<model::ColorProfile>(text);
    // This compares values, where spelling compares texts, so other spellings than the format's
    // own name may be accepted.
    if (auto format = model::export_format_from_name(text))
        FUZZ_CHECK(model::export_format_from_name(base::name_of(*format)) == *format,
                   "an export format's name reads equal");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // data[0] is read below, so empty input must leave first; a single byte goes on and gives its
    // reader empty text.
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // A first byte of 7 leaves 2 and picks key combinations. Changing the divisor or case numbers
    // sends saved inputs to other readers.
    switch (data[0] % 5) {
        case 0:
            export_sizes(text);
            break;
        case 1:
            print_lengths(text);
            break;
        case 2:
            key_combinations(text);
            break;
        case 3:
            colour_profiles(text);
            break;
        default:
            enumerations(text);
            break;
    }
    return 0;
}
