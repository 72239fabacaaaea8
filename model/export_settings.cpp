/*
 * Turns export presets into short texts and back, and works out the print values derived from
 * them. Size text is written by one formatter that the automatic suffix and the next preset share,
 * so file names and presets spell a scale alike. The parsers trim and lower-case their input,
 * split a unit from the number, and return nothing for input they can't use. The print helpers
 * treat a bleed that isn't finite as none.
 */
#include "model/export_settings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/number_text.h"
#include "model/text_format.h"

namespace brendosta::model {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
using base::ascii_lower;

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_space(s.back()))
        s.remove_suffix(1);
    return s;
}

// Indexed by ExportSizeBy, so the order must stay scale, width, height.
constexpr std::array<char, 3> kSizeLetters = {'x', 'w', 'h'};

}  // namespace

ExportSizeBy export_size_by(const ExportSize& size) {
    // Relies on ExportSizeBy listing the kinds in the same order as the variant's alternatives;
    // reordering either one alone mislabels sizes.
    return static_cast<ExportSizeBy>(size.index());
}

double export_size_value(const ExportSize& size) {
    return std::visit([](const auto& s) { return s.value; }, size);
}

std::optional<ExportFormat> export_format_from_name(std::string_view text) {
    std::string name = base::ascii_lowered(text);
    const std::size_t dots = name.find_first_not_of('.');
    // Drops every leading dot, so "..PNG" becomes "png"; a text of dots alone becomes empty.
    name.erase(0, dots == std::string::npos ? name.size() : dots);
    // The name table holds only "jpg", so the longer spelling is mapped by hand.
    if (name == "jpeg") return ExportFormat::jpg;
    return base::enum_from_name<ExportFormat>(name);
}

std::string format_export_size(ExportSizeBy by, double value) {
    // The shortest text that reads back to the value: rounded to hundredths, 0.004x was written "0x"
    // (which no reader takes) and 0.031x and 0.034x shared one suffix.
    std::string text = base::format_positional(value);
    text.push_back(kSizeLetters[static_cast<std::size_t>(by)]);
    return text;
}

std::string format_export_size(const ExportSize& size) {
    return format_export_size(export_size_by(size), export_size_value(size));
}

std::optional<ExportSize> parse_export_size(std::string_view text) {
    text = trim(text);
    while (!text.empty() && text.front() == '@')
        text.remove_prefix(1);
    const std::string lower = base::ascii_lowered(text);
    std::string_view number = lower;
    char unit = 'x';
    // A trailing letter is taken as the unit and the rest trimmed again: "100 h" gives unit h and
    // number "100". Without a letter, as in "2", the unit stays x.
    if (!number.empty() && is_letter(number.back())) {
        unit = number.back();
        number = trim(number.substr(0, number.size() - 1));
    }
    const std::optional<double> value = base::parse_f64(number);
    if (!value) return std::nullopt;
    const double v = *value;
    // Written so that NaN fails every test.
    switch (unit) {
        case 'x':
            if (v > 0 && v <= kMaxExportScale) return ExportScale{v};
            break;
        case 'w':
            if (v > 0 && v <= kMaxExportDimension) return ExportWidth{v};
            break;
        case 'h':
            if (v > 0 && v <= kMaxExportDimension) return ExportHeight{v};
            break;
        default:
            break;
    }
    return std::nullopt;
}

std::string export_file_suffix(const ExportSetting& setting) {
    if (!setting.suffix.empty()) return setting.suffix;
    const auto* scale = std::get_if<ExportScale>(&setting.size);
    // Only a scale that differs from 1 gets an automatic suffix, such as "@2x". Vector formats get
    // none, and neither do width or height sizes.
    if (scale && std::fabs(scale->value - 1) > 1e-9 && setting.format != ExportFormat::svg &&
        setting.format != ExportFormat::pdf) {
        return fmt::format("@{}", format_export_size(ExportSizeBy::scale, scale->value));
    }
    return {};
}

ExportSetting next_export_setting(const std::optional<ExportSetting>& previous) {
    ExportSetting next;
    if (!previous) return next;
    if (const auto* scale = std::get_if<ExportScale>(&previous->size)) {
        // A damaged scale counts as 1x; the result is always a usable scale.
        const double s = std::isfinite(scale->value) ? scale->value : 1.0;
        // Floor plus one moves to the next whole scale: 1.5 gives 2 and 2 gives 3. At 64 the clamp
        // keeps 64, and negative scales come out as 1.
        const double value = std::clamp(std::floor(s) + 1, 1.0, kMaxExportScale);
        next.size = ExportScale{value};
        next.suffix = fmt::format("@{}", format_export_size(ExportSizeBy::scale, value));
    }
    return next;
}

std::optional<double> parse_length_with_unit(std::string_view text) {
    const std::string lower = base::ascii_lowered(trim(text));
    // The letter e counts as part of the number so that exponents survive: "1e2pt" splits into
    // "1e2" and "pt".
    const std::size_t split = lower.find_first_not_of("0123456789+-.e");
    const std::string_view all = lower;
    const std::string_view number = trim(all.substr(0, split == std::string::npos ? all.size() : split));
    const std::string_view unit = split == std::string::npos ? std::string_view{} : trim(all.substr(split));
    const std::optional<double> value = base::parse_f64(number);
    if (!value) return std::nullopt;
    double factor = 0;
    if (unit.empty() || unit == "pt" || unit == "px") {
        factor = 1;
    } else if (unit == "mm") {
        // An inch is 72 points or 25.4 mm, so 3 mm is about 8.504 points.
        factor = 72 / 25.4;
    } else if (unit == "cm") {
        factor = 720 / 25.4;
    } else if (unit == "in" || unit == "\"") {
        factor = 72;
    } else {
        return std::nullopt;
    }
    const double length = *value * factor;
    if (!std::isfinite(length) || length < 0) return std::nullopt;
    return length == 0 ? 0.0 : length;  // no negative zero
}

std::string format_mm(double points) {
    if (!std::isfinite(points)) points = 0;
    const double tenths = points * 25.4 / 72 * 10;
    const double rounded = std::round(tenths);
    // The tolerance absorbs rounding from the unit conversion. 8.503937 points is 30 tenths within
    // it and shows as 3 mm; 9 points is 31.75 tenths and stays in points.
    if (std::fabs(rounded - tenths) < 1e-6) return display_number(rounded / 10) + " mm";
    return display_number(points) + " pt";
}

double clamped_bleed(const PrintSettings& print) {
    return std::isfinite(print.bleed) ? std::clamp(print.bleed, 0.0, kMaxBleed) : 0.0;
}

bool print_shows_marks(const PrintSettings& print) {
    // Bleed marks count only when the clamped bleed is above zero, while crop marks count without
    // any bleed.
    return print.cropMarks || (print.bleedMarks && clamped_bleed(print) > 0);
}

bool print_extends_page(const PrintSettings& print) {
    return (std::isfinite(print.bleed) && print.bleed > 0) || print.cropMarks;
}

}  // namespace brendosta::model
