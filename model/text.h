#pragma once
// The content of a text layer: characters, a base style, style runs, per-paragraph list settings, box
// settings and an optional path to follow. Positions count characters (Unicode scalar values) of the
// UTF-8 storage; a paragraph is the text between line feeds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/enum_names.h"
#include "geom/geom.h"
#include "model/colour.h"
#include "model/paint.h"

namespace brendosta::model {

enum class TextDecoration { none, underline, strikethrough };
inline constexpr std::array<std::string_view, 3> kTextDecorationNames = {"none", "underline",
                                                                         "strikethrough"};
base::EnumNames<kTextDecorationNames> enum_names(TextDecoration);

enum class DecorationStyle { solid, dotted, wavy };
inline constexpr std::array<std::string_view, 3> kDecorationStyleNames = {"solid", "dotted", "wavy"};
base::EnumNames<kDecorationStyleNames> enum_names(DecorationStyle);

enum class TextCase { original, upper, lower, title, smallCaps };
inline constexpr std::array<std::string_view, 5> kTextCaseNames = {"original", "upper", "lower", "title",
                                                                   "smallCaps"};
base::EnumNames<kTextCaseNames> enum_names(TextCase);

enum class TextAlignH { left, center, right, justified };
inline constexpr std::array<std::string_view, 4> kTextAlignHNames = {"left", "center", "right", "justified"};
base::EnumNames<kTextAlignHNames> enum_names(TextAlignH);

enum class TextAlignV { top, middle, bottom };
inline constexpr std::array<std::string_view, 3> kTextAlignVNames = {"top", "middle", "bottom"};
base::EnumNames<kTextAlignVNames> enum_names(TextAlignV);

enum class TextAutoResize { widthAndHeight, height, none, truncate };
inline constexpr std::array<std::string_view, 4> kTextAutoResizeNames = {"widthAndHeight", "height", "none",
                                                                         "truncate"};
base::EnumNames<kTextAutoResizeNames> enum_names(TextAutoResize);

enum class LeadingTrim { none, capHeight };
inline constexpr std::array<std::string_view, 2> kLeadingTrimNames = {"none", "capHeight"};
base::EnumNames<kLeadingTrimNames> enum_names(LeadingTrim);

enum class ListStyle { none, bulleted, numbered };
inline constexpr std::array<std::string_view, 3> kListStyleNames = {"none", "bulleted", "numbered"};
base::EnumNames<kListStyleNames> enum_names(ListStyle);

// Line height: from the font, in pixels, or in per cent of the font size (150 is one and a half times).
struct LineHeightAuto {
    bool operator==(const LineHeightAuto&) const = default;
};
struct LineHeightPixels {
    double value = 0;
    bool operator==(const LineHeightPixels&) const = default;
};
struct LineHeightPercent {
    double value = 0;
    bool operator==(const LineHeightPercent&) const = default;
};
using LineHeight = std::variant<LineHeightAuto, LineHeightPixels, LineHeightPercent>;
// The "unit" names of the alternatives, in declaration order.
inline constexpr std::array<std::string_view, 3> kLineHeightUnitNames = {"auto", "pixels", "percent"};

struct LetterSpacingPixels {
    double value = 0;
    bool operator==(const LetterSpacingPixels&) const = default;
};
struct LetterSpacingPercent {
    double value = 0;
    bool operator==(const LetterSpacingPercent&) const = default;
};
using LetterSpacing = std::variant<LetterSpacingPixels, LetterSpacingPercent>;
inline constexpr std::array<std::string_view, 2> kLetterSpacingUnitNames = {"pixels", "percent"};

// How an underline or strikethrough is drawn. Thickness and offset are automatic, in pixels or in per
// cent of the font size, as a line height is.
struct DecorationLook {
    DecorationStyle style = DecorationStyle::solid;
    LineHeight thickness = LineHeightAuto{};
    LineHeight offset = LineHeightAuto{};
    bool skip_ink = false;
    std::optional<Color> color;  // none: the colour of the text
    bool operator==(const DecorationLook&) const = default;
};

// A complete style (runs hold whole styles, never differences from the base style).
struct TextStyle {
    std::string font_family = "Inter";
    std::string font_style = "Regular";  // "Bold Italic"; weight and slant derive from it
    double font_size = 12;
    LineHeight line_height = LineHeightAuto{};
    LetterSpacing letter_spacing = LetterSpacingPercent{0};  // zero per cent, not zero pixels
    TextDecoration decoration = TextDecoration::none;
    std::optional<DecorationLook> decoration_look;
    TextCase text_case = TextCase::original;  // the record's "case"; stored characters keep their case
    std::optional<std::vector<Paint>> fills;  // none: the layer's own fills apply
    std::optional<std::string> link;
    std::map<std::string, double> variations;  // axis tag -> value ("wght" -> 650)
    std::optional<std::string> style_id;       // the shared text style these values come from
    bool operator==(const TextStyle&) const = default;
};

// Characters [start, end) with a style of their own.
struct StyleRun {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    TextStyle style;
    bool operator==(const StyleRun&) const = default;
};

// List settings of one paragraph.
struct ParaList {
    ListStyle list = ListStyle::none;
    std::uint8_t indent = 0;  // nesting level, 0 outermost
    std::uint32_t start_offset = 0;
    bool operator==(const ParaList&) const = default;
};

// The path a text follows, as SVG path data in the layer's own coordinates.
struct TextPath {
    std::string d;
    double start = 0;  // fraction 0..1 of the path's length
    bool flip = false;
    bool operator==(const TextPath&) const = default;
};

struct TextData {
    std::string characters;  // UTF-8
    TextStyle style;         // for every character no run covers
    std::vector<StyleRun> runs;
    TextAutoResize auto_resize = TextAutoResize::widthAndHeight;
    TextAlignH align_h = TextAlignH::left;
    TextAlignV align_v = TextAlignV::top;
    double paragraph_spacing = 0;
    double paragraph_indent = 0;
    ListStyle list = ListStyle::none;  // for paragraphs without an entry in `paragraphs`
    std::vector<ParaList> paragraphs;  // entry i: paragraph i; missing entries use the paragraph default
    double list_spacing = 0;
    bool hanging_punctuation = false;
    bool hanging_list = false;
    LeadingTrim leading_trim = LeadingTrim::none;
    std::uint32_t max_lines = 0;           // 0: no limit
    std::map<std::string, bool> features;  // OpenType feature tag -> on/off
    std::optional<TextPath> path;
    bool operator==(const TextData&) const = default;
};

TextStyle default_text_style();

// Typography only: fills, link and style id are not compared.
bool text_styles_equal(const TextStyle& a, const TextStyle& b);

std::uint64_t text_char_count(const TextData& text);
// Over the stored UTF-8: the byte offset of character `pos` (the size at or past the end), and the number
// of line feeds.
std::size_t byte_at(std::string_view s, std::uint64_t pos);
std::uint64_t count_line_feeds(std::string_view s);
// Line feeds plus one; the empty text has one paragraph.
std::uint64_t paragraph_count(const TextData& text);
// The number of line feeds among the first `pos` characters.
std::uint64_t paragraph_index_at(const TextData& text, std::uint64_t pos);

struct ParagraphSpan {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    bool operator==(const ParagraphSpan&) const = default;
};
// The first and last paragraph the range between a and b touches (in either order). A range that ends
// just after a line feed does not touch the next paragraph.
ParagraphSpan paragraph_span(const TextData& text, std::uint64_t a, std::uint64_t b);

// {the text's `list`, indent 0, start offset 0}: the entry of a paragraph without one of its own.
ParaList paragraph_default(const TextData& text);
// Makes `paragraphs` hold exactly one entry per paragraph; returns that number.
std::uint64_t sync_paragraph_list(TextData& text);
// The entry shared (list and indent) by every paragraph the range touches; none when they differ.
std::optional<ParaList> list_style_of_range(const TextData& text, std::uint64_t start, std::uint64_t end);

// Exactly four bytes, each printable ASCII (32..126).
bool is_valid_tag(std::string_view tag);

// `d` is written as absolute SVG path data (M, L, Q, C, Z; shortest round-trip numbers).
TextPath text_path_from_path(const geom::Path& path);
// Data that does not parse gives the empty path.
geom::Path text_path_to_path(const TextPath& path);
// Scales the path about the layer origin; nothing changes when sx or sy is not finite.
void scale_text_path(TextPath& path, double sx, double sy);
// `start` clamped to 0..1; a start that is not finite gives 0.
double text_path_start(const TextPath& path);

}  // namespace brendosta::model
