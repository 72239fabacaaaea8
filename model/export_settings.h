#pragma once
// A layer's export presets and the short texts around them: format names, size texts (2x, 512w, 100h),
// lengths with units for the PDF bleed, millimetre display and the suffix an exported file gets.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/enum_names.h"

namespace brendosta::model {

enum class ExportFormat { png, jpg, svg, pdf, webp };
inline constexpr std::array<std::string_view, 5> kExportFormatNames = {"png", "jpg", "svg", "pdf", "webp"};
base::EnumNames<kExportFormatNames> enum_names(ExportFormat);

// A factor of the layer's size, or the exported width or height in pixels.
struct ExportScale {
    double value = 1;
    bool operator==(const ExportScale&) const = default;
};
struct ExportWidth {
    double value = 0;
    bool operator==(const ExportWidth&) const = default;
};
struct ExportHeight {
    double value = 0;
    bool operator==(const ExportHeight&) const = default;
};
using ExportSize = std::variant<ExportScale, ExportWidth, ExportHeight>;

// The kinds of ExportSize by index; the names are the values of its "by" key.
enum class ExportSizeBy { scale, width, height };
inline constexpr std::array<std::string_view, 3> kExportSizeByNames = {"scale", "width", "height"};

inline constexpr double kMaxExportScale = 64;
inline constexpr double kMaxExportDimension = 16384;
inline constexpr double kMaxBleed = 144;  // two inches in points

struct PrintSettings {
    double bleed = 0;  // points; 0 is none
    bool cropMarks = false;
    bool bleedMarks = false;  // drawn only with a bleed
    bool cmyk = false;
    bool operator==(const PrintSettings&) const = default;
};

struct ExportSetting {
    ExportSize size = ExportScale{1};
    std::string suffix;  // empty: the automatic suffix, see export_file_suffix
    ExportFormat format = ExportFormat::png;
    PrintSettings print;
    bool contentsOnly = true;
    bool includeBoundingBox = false;
    bool svgOutlineText = true;
    bool svgIdAttribute = false;
    bool svgSimplifyStroke = true;
    bool operator==(const ExportSetting&) const = default;
};

ExportSizeBy export_size_by(const ExportSize& size);
double export_size_value(const ExportSize& size);

// A format name or file extension ("JPEG", ".png"), ASCII case ignored.
std::optional<ExportFormat> export_format_from_name(std::string_view text);

// "2x", "1.5x", "512w", "100h".
std::string format_export_size(ExportSizeBy by, double value);
std::string format_export_size(const ExportSize& size);
// "2x", "@2x", "2", "512w", "100 h"; scales above 0 up to 64, widths and heights above 0 up to 16384.
std::optional<ExportSize> parse_export_size(std::string_view text);

std::string export_file_suffix(const ExportSetting& setting);
// What a newly added export setting starts from: the next whole scale after the layer's last one.
ExportSetting next_export_setting(const std::optional<ExportSetting>& previous);

// A length in points from "9", "9pt", "3mm", "0.3cm", "0.125in" or "0.125\""; never negative.
std::optional<double> parse_length_with_unit(std::string_view text);
// "3 mm" when the length is a whole number of tenths of a millimetre, else "9 pt".
std::string format_mm(double points);

double clamped_bleed(const PrintSettings& print);
bool print_shows_marks(const PrintSettings& print);
bool print_extends_page(const PrintSettings& print);

}  // namespace brendosta::model
