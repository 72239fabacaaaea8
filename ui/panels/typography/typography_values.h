#pragma once
// What the typography section and the type settings window show for a selection: its text layers, the
// distinct character styles in use (only those of the edited range while characters are selected), the
// values the layers share, and whether "Put text on path" is offered. Read every frame; nothing kept.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/document.h"
#include "model/text.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/panel_input.h"
#include "ui/panels/typography/typography_input.h"

namespace brendosta::ui {

using model::NodeId;

// The same layers with their text records beside them, each looked up once.
struct TextLayers {
    std::vector<NodeId> ids;
    std::vector<const model::TextData*> texts;
    std::vector<const model::Text*> boxes;  // what holds each record
};
TextLayers text_layers(const model::Document& doc, std::span<const NodeId> ids);
// The distinct styles (value equality) in order of first appearance.
std::vector<model::TextStyle> selection_text_styles(const model::Document& doc,
                                                    std::span<const NodeId> text_ids,
                                                    const std::optional<TextRange>& edit);

struct TextPathEntry {
    double start = 0;  // within 0..1; not finite counts as 0
    bool flip = false;
};
struct TextSectionValues {
    std::optional<double> paragraph_spacing;  // none: mixed
    std::optional<model::TextAutoResize> auto_resize;
    std::optional<model::TextAlignH> align_h;  // both none when the layers differ in either
    std::optional<model::TextAlignV> align_v;
    std::optional<std::vector<TextPathEntry>> path;  // none unless every layer is on a path
};
TextSectionValues text_section_values(const model::Document& doc, std::span<const NodeId> text_ids);
TextSectionValues text_section_values(const TextLayers& layers);
// Exactly two layers selected, one of them text and the other with an outline.
bool offers_text_on_path(const model::Document& doc, std::span<const NodeId> ids);

// The value text of a shared number ("Mixed" when none).
std::string shared_value_text(const std::optional<double>& v);

inline constexpr std::array<std::string_view, 4> kResizeModes = {"widthAndHeight", "height", "none",
                                                                 "truncate"};
inline constexpr std::array<std::string_view, 4> kResizeLabels = {
    i18n::tr_key("Auto width"), i18n::tr_key("Auto height"), i18n::tr_key("Fixed size"),
    i18n::tr_key("Truncate text")};
inline constexpr std::array<std::string_view, 4> kAlignHValues = {"left", "center", "right", "justified"};
inline constexpr std::array<std::string_view, 4> kAlignHLabels = {
    i18n::tr_key("Align left"), i18n::tr_key("Align center"), i18n::tr_key("Align right"),
    i18n::tr_key("Justify")};
inline constexpr std::array<std::string_view, 3> kAlignVValues = {"top", "middle", "bottom"};
inline constexpr std::array<std::string_view, 3> kAlignVLabels = {
    i18n::tr_key("Align top"), i18n::tr_key("Align middle"), i18n::tr_key("Align bottom")};

// The font rows' common values over the styles (none: "Mixed").
struct FontRowValues {
    std::optional<std::string> family;
    std::optional<std::string> style;
    std::optional<double> size;
    std::string line_height_text;     // "Auto", "24", "150%" or "Mixed"
    std::string letter_spacing_text;  // "0", "2%" or "Mixed"
};

// What the font rows compare of one character span, on one cache line: the names as numbers of the
// cache's name table (0: no style id), the spacings as their kind and value.
struct alignas(64) SpanKey {
    std::uint64_t start = 0, end = 0;
    const model::TextStyle* style = nullptr;
    double size = 0, line_height = 0, letter_spacing = 0;
    std::uint32_t family = 0, face = 0, style_id = 0;
    std::uint8_t line_height_kind = 0, letter_spacing_kind = 0;
};
// The fields two keys share, one bit each (kSameSize ... kSameStyleId).
inline constexpr unsigned kSameSize = 1, kSameFamily = 2, kSameFace = 4, kSameLineHeight = 8,
                          kSameLetterSpacing = 16, kSameStyleId = 32, kSameAll = 63;
unsigned same_fields(const SpanKey& a, const SpanKey& b);

// A whole layer's spans folded once: its first span's key and the fields all its spans share with it.
struct LayerKey {
    SpanKey first;
    unsigned uniform = 0;
    bool empty = true;  // no spans
};

// The span keys of text records, kept between frames. An entry holds its record's box, so the record
// cannot be written in place while it is cached (a write copies a shared record): a record's keys never
// go stale, and an edited layer, a new record, gets keys of its own.
class SpanKeyCache {
  public:
    // Whether the keys of the layers' spans are ready: those of the last walk when the layers hold the
    // same records; else they are made when the same records come twice in a row (a selection that
    // stays), not for records that change every frame (a scrub over the layers), which are read from
    // their styles.
    bool ready(const TextLayers& layers);
    // Layer `i` of the last walk: its spans' keys in text order.
    std::span<const SpanKey> layer(std::size_t i) const {
        const std::uint32_t from = i ? walk_ends_[i - 1] : 0;
        return {walk_keys_.data() + from, walk_ends_[i] - from};
    }
    // Layer `i` of the last walk folded over all its spans.
    const LayerKey& whole_layer(std::size_t i) const { return walk_layers_[i]; }
    std::size_t size() const { return entries_.size(); }

  private:
    // Each layer's keys (made on first use) laid end to end.
    void walk(const TextLayers& layers);
    // Records no longer walked are let go once they outnumber those walked.
    void begin_walk(std::size_t layers);
    struct Entry {
        model::Text hold;
        std::vector<SpanKey> keys;
        LayerKey whole;
        std::uint64_t seen = 0;
    };
    const Entry& entry(const model::Text& box);
    // The number of a name; `last` is the field's last name and number, which spans mostly repeat.
    std::uint32_t name(const std::string& s, std::pair<std::string, std::uint32_t>& last);
    std::unordered_map<const model::TextData*, Entry> entries_;
    std::unordered_map<std::string, std::uint32_t> names_;
    std::pair<std::string, std::uint32_t> last_family_, last_face_, last_style_id_;
    std::uint64_t walk_ = 0;
    // The last walk, its layers' keys in one run: the entries of its records are the latest seen, so
    // they are held as long as it is.
    std::vector<const model::TextData*> walk_texts_;
    std::vector<SpanKey> walk_keys_;
    std::vector<std::uint32_t> walk_ends_;
    std::vector<LayerKey> walk_layers_;
    std::vector<const model::TextData*> asked_;  // the records of the last call that had no keys
};

// The font rows' values folded over styles one at a time, repeats allowed: a field stays shared until a
// style differs in it. Keeps a pointer to the first style, which must outlive the fold. One fold takes
// either styles or span keys, not both.
class FontRowFold {
  public:
    void add(const model::TextStyle& s);
    void add(const SpanKey& k);
    // The keys of spans that overlap [from, to) (all of them without a range), in one pass.
    void add_keys(std::span<const SpanKey> keys,
                  const std::optional<std::pair<std::uint64_t, std::uint64_t>>& range);
    // All of a layer's spans at once: the same as adding each of its keys.
    void add_layer(const LayerKey& layer);
    FontRowValues values() const;
    std::optional<std::string> style_id() const;
    std::pair<LineHeightKind, double> line_height() const;
    std::pair<LetterSpacingKind, double> letter_spacing() const;

  private:
    // The fields still shared, from a mask of kSame* bits.
    void keep_shared(unsigned shared);
    const model::TextStyle* first_ = nullptr;
    SpanKey first_key_;
    bool family_ = true, style_ = true, size_ = true, line_height_ = true, letter_spacing_ = true,
         style_id_ = true;
};

// Everything the section's rows read, from one walk over the layers and their character spans (only
// those of the edited range while characters are selected).
struct TypographySectionModel {
    FontRowFold fonts;
    TextSectionValues values;
};
// With a cache, the spans are read through their keys once they are ready.
TypographySectionModel typography_section_model(const TextLayers& layers,
                                                const std::optional<TextRange>& edit,
                                                SpanKeyCache* cache = nullptr);

// ---- Type settings window

// The values of the Basics rows, none where the layers or styles differ.
struct TypeSettingsValues {
    std::optional<model::TextDecoration> decoration;
    std::optional<model::DecorationStyle> decoration_style;
    std::optional<model::TextCase> text_case;
    std::optional<bool> skip_ink;  // unchecked when not shared
    // Thickness and offset: kind 0 auto, 1 pixels, 2 percent; none mixed.
    std::optional<std::pair<int, double>> thickness, offset;
    // Colour: none set (empty), "#RRGGBB", or mixed (none).
    std::optional<std::string> colour;
    std::optional<model::ListStyle> list;
    std::optional<double> list_spacing;
    std::optional<double> indent;
    bool indent_enabled = true;
    bool hanging_punctuation = false, hanging_list = false;
    std::optional<model::LeadingTrim> leading_trim;
    std::optional<model::TextAutoResize> auto_resize;
    bool all_truncate = false;
    std::optional<std::uint32_t> max_lines;
};
TypeSettingsValues type_settings_values(const model::Document& doc, std::span<const NodeId> text_ids,
                                        std::span<const model::TextStyle> styles,
                                        const std::optional<TextRange>& edit);
// The tab a stored index shows: 0 Basics, 1 Details, 2 Variable (only with a variable face).
std::size_t settings_tab_shown(std::optional<std::size_t> stored, bool has_variable_face);
// The named-instance field: "Mixed", the shared style when it names an instance and no variations are
// set, else "Custom".
std::string named_instance_text(std::span<const model::TextStyle> styles,
                                std::span<const std::string> instances);
// A named instance row: "✓ name" for the current style, "   name" otherwise.
std::string named_instance_row(std::string_view name, const std::string& current);
// Truncation's first option: "none" unless the layers all resize by width and height or by height.
std::optional<std::string_view> truncation_off_value(const std::optional<model::TextAutoResize>& shared);
// The indent row takes input unless no layer is left- or right-aligned.
bool paragraph_indent_enabled(const model::Document& doc, std::span<const NodeId> text_ids);

}  // namespace brendosta::ui
