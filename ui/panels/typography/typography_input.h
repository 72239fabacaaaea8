#pragma once
// What the typography controls make of the user's input: the one reader of line-height and
// letter-spacing entries (absolute or relative, pixels or per cent, "auto"), the paragraph-spacing
// entry, the edits of a text style, the values the type settings rows send, and where an edit goes
// (the edited character range, or whole layers, a drag being one undo step). Pure functions except the
// command runners at the end.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/value.h"
#include "model/document.h"
#include "model/text.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/panel_input.h"
#include "ui/panels/text_style_edits.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

using model::NodeId;

// ---- Numbers as text

// Two decimals, whole numbers without a point, shortest form; magnitudes of 9e18 and more unrounded.
std::string typography_number_text(double v);
// The same followed by "%".
std::string typography_percent_text(double v);
// A percentage as the engine's JSON string; negative numbers and NaN become "0%".
json::Json percent_value_text(double v);

// ---- Entries

enum class NumericOp : std::uint8_t { none, add, multiply, divide };
struct NumericInput {
    NumericOp op = NumericOp::none;
    double value = 0;
    bool operator==(const NumericInput&) const = default;
};
// A leading "+", "*" or "/" is the operator, the rest an expression of the toolkit's number entry with
// per cent signs refused; a leading "-" belongs to the number. None when unreadable or not finite.
std::optional<NumericInput> parse_numeric_input(std::string_view text);

enum class LineHeightKind : std::uint8_t { mixed, automatic, pixels, percent };
enum class LetterSpacingKind : std::uint8_t { mixed, pixels, percent };
// The JSON value for `lineHeight` ("auto", pixels as a number, or a percent text), none for nothing.
std::optional<json::Json> parse_line_height_input(std::string_view text, LineHeightKind kind, double current);
// The JSON value for `letterSpacing` (pixels as a number or a percent text).
std::optional<json::Json> parse_letter_spacing_input(std::string_view text, LetterSpacingKind kind,
                                                     double current);
// The shared kind and number of a line height or letter spacing over styles (mixed when they differ).
std::pair<LineHeightKind, double> line_height_kind(std::span<const model::TextStyle> styles);
std::pair<LetterSpacingKind, double> letter_spacing_kind(std::span<const model::TextStyle> styles);
// Paragraph spacing typed (or scrubbed, as text) against the shared value (none when mixed), within
// 0..10000; none when it changes nothing.
std::optional<double> paragraph_spacing_input(std::string_view text, std::optional<double> current);

// ---- Type settings values

// Max lines: rounded, within 0..10000, NaN null.
json::Json max_lines_value(double v);
// Decoration thickness (0 or less is "auto") and offset: within -1000..1000, NaN null.
json::Json decoration_number_value(std::string_view key, double v);
// The decoration colour typed: "auto", or "#RRGGBB"; the trimmed text when it is no colour.
std::variant<json::Json, std::string> decoration_color_value(std::string_view text);
// List spacing within 0..10000, NaN null.
json::Json list_spacing_value(double v);

struct FontAxisRange {
    std::string tag;
    std::string name;
    double min = 0, def = 0, max = 0;
};
// Whole numbers over a range of more than 20, else one decimal.
double axis_rounded(const FontAxisRange& axis, double v);
double axis_drag_speed(const FontAxisRange& axis);
// "Weight (wght): 100 – 900, default 400. Double-click …" (translated).
std::string axis_tooltip(const FontAxisRange& axis);
// The slider's value at the pointer: min + (max − min) × t, rounded; null when not a number.
json::Json axis_slider_value(const FontAxisRange& axis, float pointer_x, float track_x0, float track_length);
// A typed or dragged field value: rounded, within the range; the default when not finite.
double axis_field_value(const FontAxisRange& axis, double v);

// OpenType features of the type settings window.
struct OfferedFeature {
    std::string_view tag;
    std::string_view label;
    bool default_on;
};
inline constexpr std::array<OfferedFeature, 12> kOfferedFeatures = {
    {{"liga", i18n::tr_key("Standard ligatures"), true},
     {"calt", i18n::tr_key("Contextual alternates"), true},
     {"tnum", i18n::tr_key("Tabular numbers"), false},
     {"frac", i18n::tr_key("Fractions"), false},
     {"case", i18n::tr_key("Case-sensitive forms"), false},
     {"zero", i18n::tr_key("Slashed zero"), false},
     {"ss01", i18n::tr_key("Stylistic set 1"), false},
     {"ss02", i18n::tr_key("Stylistic set 2"), false},
     {"ss03", i18n::tr_key("Stylistic set 3"), false},
     {"ss04", i18n::tr_key("Stylistic set 4"), false},
     {"ss05", i18n::tr_key("Stylistic set 5"), false},
     {"smcp", i18n::tr_key("Small capitals"), false}}};
enum class FeatureState : std::uint8_t { off, on, mixed };
// Stored values compared across the layers (missing ids skipped; a layer that is no text, or none at
// all, is mixed).
FeatureState feature_state(const model::Document& doc, std::span<const NodeId> ids, const OfferedFeature& f);
// Without a tag list every feature counts; the list holds four-byte tags sorted as big-endian numbers.
bool feature_available(const std::optional<std::vector<std::uint32_t>>& tags, std::string_view tag);
std::uint32_t feature_tag_number(std::string_view tag);
// `text.setFeatures` for a click: on from off or mixed, off from on; null when that is the default.
json::Json feature_click_params(std::span<const NodeId> ids, const OfferedFeature& f, FeatureState state);

// ---- Where an edit goes

struct TypographyFieldSpec {
    std::string property;  // lineHeight, letterSpacing, paragraphSpacing
    std::string label;     // translated; the undo step of a drag
};
// The engine's edit gesture around a command: opened under the label (a refusal ignored), the command
// run on the engine, closed when `end`; a failure's text goes to the status line.
void run_gesture_command(AppState& app, std::string_view label, std::string_view command,
                         const json::Json& params, bool end);
// A drag while no text is edited: `node.set` inside one gesture; a non-empty edited range: `text.style`
// on it; else `node.set` on the layers.
void apply_typography_field(AppState& app, std::span<const NodeId> ids, const std::optional<TextRange>& edit,
                            const TypographyFieldSpec& spec, bool dragged, bool finished, json::Json value);
// The canvas's text edit as the panels see it; none while no text is edited.
std::optional<TextRange> current_text_range(const AppState& app);

}  // namespace brendosta::ui
