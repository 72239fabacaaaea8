/*
 * Pairs a fixed list of family, style and file names with font bytes linked into the program, and
 * hands out the result as one span. Row i takes entries 2i and 2i + 1 of an address table laid out
 * in assembly, so both lists must keep the same order. The combined table is built on the first
 * call and then stays unchanged in static storage.
 */
#include "text/builtin_fonts.h"

#include <cstdint>

extern "C" {
// Start and end address of each file, laid out by builtin_fonts.S in table order.
extern const std::uint8_t* const pelto_builtin_font_table[];
}

namespace brendosta::text {

namespace {

// All three point to string literals, so copies of the pointers stay valid throughout the program.
// Nothing here opens `file`; the bytes come from the address table.
struct Row {
    const char* family;
    const char* style;
    const char* file;
};

// A new font needs its row at the same place as its data in builtin_fonts.S. Style spelling
// differs by family, "SemiBold" for Inter and "Semibold" for Source Sans 3, which matters to an
// exact comparison.
constexpr Row kRows[] = {
    {"Inter", "Regular", "Inter-Regular.ttf"},
    {"Inter", "Italic", "Inter-Italic.ttf"},
    {"Inter", "SemiBold", "Inter-SemiBold.ttf"},
    {"Inter", "Bold", "Inter-Bold.ttf"},
    {"Carlito", "Regular", "Carlito-Regular.ttf"},
    {"Carlito", "Bold", "Carlito-Bold.ttf"},
    {"Carlito", "Italic", "Carlito-Italic.ttf"},
    {"Carlito", "Bold Italic", "Carlito-BoldItalic.ttf"},
    {"Caladea", "Regular", "Caladea-Regular.ttf"},
    {"Caladea", "Bold", "Caladea-Bold.ttf"},
    {"Caladea", "Italic", "Caladea-Italic.ttf"},
    {"Caladea", "Bold Italic", "Caladea-BoldItalic.ttf"},
    {"Liberation Sans", "Regular", "LiberationSans-Regular.ttf"},
    {"Liberation Sans", "Bold", "LiberationSans-Bold.ttf"},
    {"Liberation Sans", "Italic", "LiberationSans-Italic.ttf"},
    {"Liberation Sans", "Bold Italic", "LiberationSans-BoldItalic.ttf"},
    {"Liberation Serif", "Regular", "LiberationSerif-Regular.ttf"},
    {"Liberation Serif", "Bold", "LiberationSerif-Bold.ttf"},
    {"Liberation Serif", "Italic", "LiberationSerif-Italic.ttf"},
    {"Liberation Serif", "Bold Italic", "LiberationSerif-BoldItalic.ttf"},
    {"Liberation Mono", "Regular", "LiberationMono-Regular.ttf"},
    {"Liberation Mono", "Bold", "LiberationMono-Bold.ttf"},
    {"Liberation Mono", "Italic", "LiberationMono-Italic.ttf"},
    {"Liberation Mono", "Bold Italic", "LiberationMono-BoldItalic.ttf"},
    {"Source Sans 3", "Regular", "SourceSans3-Regular.ttf"},
    {"Source Sans 3", "Italic", "SourceSans3-Italic.ttf"},
    {"Source Sans 3", "Semibold", "SourceSans3-Semibold.ttf"},
    {"Source Sans 3", "Bold", "SourceSans3-Bold.ttf"},
    {"Source Serif 4", "Regular", "SourceSerif4-Regular.ttf"},
    {"Source Serif 4", "Italic", "SourceSerif4-Italic.ttf"},
    {"Source Serif 4", "Semibold", "SourceSerif4-Semibold.ttf"},
    {"Source Serif 4", "Bold", "SourceSerif4-Bold.ttf"},
    {"Montserrat", "Variable", "Montserrat-Variable.ttf"},
    {"Montserrat", "Italic Variable", "Montserrat-ItalicVariable.ttf"},
    {"Lato", "Regular", "Lato-Regular.ttf"},
    {"Lato", "Bold", "Lato-Bold.ttf"},
    {"Lato", "Italic", "Lato-Italic.ttf"},
    {"Open Sans", "Variable", "OpenSans-Variable.ttf"},
    {"Open Sans", "Italic Variable", "OpenSans-ItalicVariable.ttf"},
    {"Roboto", "Variable", "Roboto-Variable.ttf"},
    {"Roboto", "Italic Variable", "Roboto-ItalicVariable.ttf"},
    {"Merriweather", "Regular", "Merriweather-Regular.ttf"},
    {"Merriweather", "Bold", "Merriweather-Bold.ttf"},
    {"Merriweather", "Italic", "Merriweather-Italic.ttf"},
    {"Playfair Display", "Variable", "PlayfairDisplay-Variable.ttf"},
    {"Playfair Display", "Italic Variable", "PlayfairDisplay-ItalicVariable.ttf"},
    {"Poppins", "Regular", "Poppins-Regular.ttf"},
    {"Poppins", "Bold", "Poppins-Bold.ttf"},
    {"Poppins", "Italic", "Poppins-Italic.ttf"},
    {"Nunito Sans", "Variable", "NunitoSans-Variable.ttf"},
    {"Nunito Sans", "Italic Variable", "NunitoSans-ItalicVariable.ttf"},
    {"Shippori Mincho", "Regular", "ShipporiMincho-Regular.ttf"},
    {"BIZ UDPGothic", "Regular", "BIZUDPGothic-Regular.ttf"},
    {"BIZ UDPGothic", "Bold", "BIZUDPGothic-Bold.ttf"},
    {"BIZ UDMincho", "Regular", "BIZUDMincho-Regular.ttf"},
    {"Noto Sans Arabic", "Regular", "NotoSansArabic-Variable.ttf"},
    {"Noto Sans Georgian", "Regular", "NotoSansGeorgian-Regular.ttf"},
};
// Catches a row added or removed without changing the count. It cannot catch a different order,
// which would compile and join names to another font's bytes.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kBuiltinFontCount);

}  // namespace

std::span<const BuiltinFont> builtin_fonts() {
    // Runs once, even if several threads make the first call together.
    static const auto table = [] {
        std::array<BuiltinFont, kBuiltinFontCount> t{};
        for (std::size_t i = 0; i < kBuiltinFontCount; ++i) {
            // Row 2, Inter SemiBold, reads entries 4 and 5.
            const std::uint8_t* b = pelto_builtin_font_table[2 * i];
            const std::uint8_t* e = pelto_builtin_font_table[2 * i + 1];
            // The end address is exclusive, so the size is e - b. The span refers to the linked
            // data and copies none of it.
            t[i] = {kRows[i].family, kRows[i].style, kRows[i].file, std::span<const std::uint8_t>(b, e)};
        }
        return t;
    }();
    // The returned span views this array, which is why it has to be static: a plain local would be
    // gone once the function returned.
    return table;
}

}  // namespace brendosta::text
