/*
 * Holds the picker's rules as functions that read the document or the request and return values,
 * without sending anything or changing the document. One group filters styles by kind and sorts
 * them into folders, another places the popup and its tiles, and a third works out which style the
 * targets share. What should change the document is returned as a Command, or as none when there
 * is nothing to do, and the caller runs it. Several results point at styles inside the document,
 * so they must be used before its style list changes.
 */
#include "ui/panels/styles/style_picker_model.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "base/unicode.h"
#include "model/text_format.h"
#include "ui/i18n/lookup.h"

namespace brendosta::ui {
// Fill and stroke share a label because both pick from the same paint styles, so their default
// names are also numbered in one series.
std::string_view style_kind_label(StylePickerKind k) {
    switch (k) {
        case StylePickerKind::fill:
        case StylePickerKind::stroke:
            return "Color";
        case StylePickerKind::effect:
            return "Effect";
        case StylePickerKind::grid:
            return "Grid";
        case StylePickerKind::text:
            return "Text";
    }
    return "Color";
}

// Unlike the label, the type keeps fill and stroke apart: "paint" for one, "stroke" for the other.
std::string_view style_kind_type(StylePickerKind k) {
    switch (k) {
        case StylePickerKind::fill:
            return "paint";
        case StylePickerKind::stroke:
            return "stroke";
        case StylePickerKind::effect:
            return "effect";
        case StylePickerKind::grid:
            return "grid";
        case StylePickerKind::text:
            return "text";
    }
    return "paint";
}

std::string_view style_kind_title(StylePickerKind k) {
    switch (k) {
        case StylePickerKind::effect:
            return i18n::tr_key("Effect styles");
        case StylePickerKind::grid:
            return i18n::tr_key("Grid styles");
        case StylePickerKind::text:
            return i18n::tr_key("Text styles");
        // Fill and stroke both end up here.
        default:
            return i18n::tr_key("Color styles");
    }
}

// A paint style matches both fill and stroke, so it is offered in either picker; which of the two
// it goes to is settled by style_apply_command.
bool style_matches_kind(const model::Style& s, StylePickerKind k) {
    switch (k) {
        case StylePickerKind::fill:
        case StylePickerKind::stroke:
            return std::holds_alternative<model::StylePaint>(s.kind);
        case StylePickerKind::effect:
            return std::holds_alternative<model::StyleEffect>(s.kind);
        case StylePickerKind::grid:
            return std::holds_alternative<model::StyleGrid>(s.kind);
        case StylePickerKind::text:
            return std::holds_alternative<model::StyleText>(s.kind);
    }
    return false;
}

std::optional<StylePickerKind> style_kind_from_name(std::string_view which) {
    // The position in kStyleKindWhich is the enumerator's value: "grid" is at index 3 and becomes
    // the kind numbered 3. The match is exact, so "Grid" gives none.
    for (std::size_t i = 0; i < kStyleKindWhich.size(); ++i)
        if (kStyleKindWhich[i] == which) return static_cast<StylePickerKind>(i);
    return std::nullopt;
}

std::string next_free_style_name(const model::StyleList& styles, std::string_view label) {
    // Takes the first gap: with "Color 1" and "Color 3" in use the result is "Color 2". Full names
    // are compared, so "Brand/Color 1" does not block "Color 1". The list is finite, so some n is
    // always free.
    for (std::uint64_t n = 1;; ++n) {
        std::string name = std::string(label) + " " + std::to_string(n);
        const bool used =
            std::any_of(styles.begin(), styles.end(), [&](const model::Style& s) { return s.name == name; });
        if (!used) return name;
    }
}

std::string style_leaf_name(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string_view::npos) return std::string(name);
    return std::string(base::trim_white_space(name.substr(slash + 1)));
}

// Cuts at the last slash, so "Colors/Brand/Red" gives "Colors/Brand". Only the outer ends are
// trimmed; spaces around inner slashes stay, and "A / B" and "A/B" therefore count as two folders.
std::string style_folder(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(base::trim_white_space(name.substr(0, slash)));
}

std::string folder_header_text(std::string_view path) {
    std::string out;
    for (char c : path) {
        if (c == '/')
            out += " / ";
        else
            out += c;
    }
    return out;
}

std::string text_style_summary(const model::TextStyle& s) {
    return model::display_number(s.font_size) + "/" + model::format_line_height(s.line_height);
}

Command style_apply_command(const StyleRef& style, std::span<const NodeId> ids, StylePickerKind kind) {
    Command c;
    if (style.library) {
        c.id = "library.applyStyle";
        c.params["library"] = *style.library;
        c.params["style"] = style.id;
        c.params["ids"] = ids_json(ids);
    } else {
        c.id = "style.apply";
        c.params["ids"] = ids_json(ids);
        c.params["style"] = style.id;
    }
    // The same paint style can go to the fills or the strokes, so the command has to say which.
    // Other kinds send no target.
    if (kind == StylePickerKind::fill) c.params["target"] = "fill";
    if (kind == StylePickerKind::stroke) c.params["target"] = "stroke";
    return c;
}

std::string picker_query(std::string_view search) {
    return base::to_lower(base::trim_white_space(search));
}

bool name_matches_query(std::string_view name, std::string_view query) {
    // A search of only spaces becomes an empty query in picker_query and so matches every name.
    return query.empty() || base::lowered_contains(name, query);
}

std::vector<StyleFolder> style_folders(std::span<const model::Style* const> styles) {
    std::vector<StyleFolder> out;
    std::unordered_map<std::string, std::size_t> at;
    for (const model::Style* s : styles) {
        std::string folder = style_folder(s->name);
        // The index offered is that of the entry about to be appended, and it is kept only for a
        // folder not seen before. The key is a copy, which leaves `folder` free to be moved on the
        // next line.
        auto [it, fresh] = at.try_emplace(folder, out.size());
        if (fresh) out.push_back({std::move(folder), {}});
        out[it->second].styles.push_back(s);
    }
    // The comparison only puts the empty path ahead of the rest; the sort must be stable for the
    // other folders to keep the order of their first style. The indexes in `at` no longer hold
    // afterwards.
    std::stable_sort(out.begin(), out.end(), [](const StyleFolder& a, const StyleFolder& b) {
        return a.path.empty() && !b.path.empty();
    });
    return out;
}

std::string folder_key(const std::optional<std::string>& library, std::string_view path) {
    if (!library) return std::string(path);
    return *library + "/" + std::string(path);
}

bool is_library_copy(const model::Document& doc, std::string_view style_id) {
    const auto& records = doc.libraries->styles;
    return std::any_of(records.begin(), records.end(),
                       [&](const model::ImportedRecord& r) { return r.local == style_id; });
}

std::string_view empty_list_text(const model::Document& doc, StylePickerKind kind) {
    // One own style of this kind is enough to show that the list is empty because of the search
    // and not for want of styles.
    for (const model::Style& s : doc.styles)
        if (style_matches_kind(s, kind) && !is_library_copy(doc, s.id))
            return i18n::tr_key("No matching styles");
    return kind == StylePickerKind::text
               ? i18n::tr_key("No text styles yet. Click + to create one from the selected text.")
               : i18n::tr_key("No styles yet. Click + to create one from the selection.");
}

GridLayout grid_layout(bool text_tiles) {
    GridLayout g;
    if (text_tiles) {
        g.width = 54;
        g.height = 44;
        g.pitch = 60;
    } else {
        g.width = g.height = 24;
        g.pitch = 30;
    }
    // The cast cuts the fraction off: 238 / 60 is 3.97 and gives 3 columns, 238 / 30 is 7.93 and
    // gives 7. The lower bound of 1 keeps the column count usable as a divisor.
    g.columns = std::max<std::size_t>(1, static_cast<std::size_t>(238 / g.pitch));
    return g;
}

bool shows_grid(StylePickerKind kind, bool preference) {
    return preference && kind != StylePickerKind::effect && kind != StylePickerKind::grid;
}

PopupPlacement style_picker_position(float r_top, float r_right, float r_bottom, float right_width,
                                     bool colour_picker_open, float anchor_y, std::optional<float> opener_x,
                                     std::optional<float> colour_left, float height) {
    PopupPlacement p;
    // In a low window `hi` would fall below `lo`, which std::clamp does not allow, so it is raised
    // to the same value: top 0 and bottom 400 give 48 for both.
    const float lo = r_top + 48, hi = std::max(r_top + 48, r_bottom - 460);
    if (!opener_x) {
        p.x = r_right - right_width - 240 - 32 - (colour_picker_open ? 260 : 0);
        p.y = std::clamp(anchor_y, lo, hi);
        return p;
    }
    // Right-aligned with its opener, above it, so that the rows it styles below the opener stay in view;
    // below it without the room; beside an open colour picker it would cover.
    float right = std::min(*opener_x + 12, r_right - 4);
    // With `right` at 1000 and the colour picker's left edge at 900, the right edge moves to 892,
    // leaving a gap of 8, and x becomes 636.
    if (colour_left && right > *colour_left) right = *colour_left - 8;
    p.x = std::max(right - kStylePickerWidth, 4.0f);
    const float opener_y = anchor_y + 12;
    const float above = opener_y - 16 - height;
    // With top 0, height 390 and a click at 512, `above` is 106 and is used. A click at 312 gives
    // -94, so the popup starts at 328, or higher if it would pass the bottom: at 206 for a bottom
    // of 600. The outer max comes last, so in a window too low for both the top limit wins.
    p.y = above >= lo ? above : std::max(lo, std::min(opener_y + 16, r_bottom - 4 - height));
    return p;
}

const model::Style* find_style(const model::Document& doc, std::string_view key) {
    return model::style_by_id_or_name(doc, key);
}

StyleEdit style_edit_from(const model::Style& s) {
    return StyleEdit{s.id, s.name, s.description, false};
}

std::optional<Command> commit_style_edit(const model::Document& doc, const StyleEdit& edit) {
    const model::Style* s = nullptr;
    for (const model::Style& each : doc.styles)
        if (each.id == edit.id || each.name == edit.id) {
            s = &each;
            break;
        }
    if (!s) return std::nullopt;
    Command c;
    c.id = "style.update";
    c.params["style"] = edit.id;
    // A name of only spaces counts as unchanged, so a style can't lose its name this way. The
    // description is compared as typed and may be emptied.
    const std::string name(base::trim_white_space(edit.name));
    bool changed = false;
    if (!name.empty() && name != s->name) {
        c.params["name"] = name;
        changed = true;
    }
    if (edit.description != s->description) {
        c.params["description"] = edit.description;
        changed = true;
    }
    // `style` is already in the params, so `changed` is what tells a real update from an empty
    // one.
    if (!changed) return std::nullopt;
    return c;
}

namespace {

// The number must fill the whole trimmed text: "12px" stops early and is refused. from_chars
// accepts "inf" and "nan", which the isfinite test turns away, and it takes no leading plus sign.
// Negative numbers pass.
std::optional<double> finite_number(std::string_view text) {
    text = base::trim_white_space(text);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> percent_of(std::string_view text) {
    text = base::trim_white_space(text);
    // A lone "%" has no number and is refused by the size test. "120 %" works, since finite_number
    // trims what is left.
    if (text.size() < 2 || text.back() != '%') return std::nullopt;
    return finite_number(text.substr(0, text.size() - 1));
}

bool is_auto(std::string_view text) {
    text = base::trim_white_space(text);
    if (text.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != "auto"[i]) return false;
    return true;
}

}  // namespace

// A text fits at most one of the three forms. A bare number is pixels, so "1.5" means 1.5 pixels
// and not one and a half lines.
std::optional<model::LineHeight> parse_style_line_height(std::string_view text) {
    if (is_auto(text)) return model::LineHeightAuto{};
    if (auto p = percent_of(text)) return model::LineHeightPercent{*p};
    if (auto v = finite_number(text)) return model::LineHeightPixels{*v};
    return std::nullopt;
}

std::optional<model::LetterSpacing> parse_style_letter_spacing(std::string_view text) {
    if (auto p = percent_of(text)) return model::LetterSpacingPercent{*p};
    if (auto v = finite_number(text)) return model::LetterSpacingPixels{*v};
    return std::nullopt;
}

namespace {

// Not for the text kind, which would fall into the default and get the grid reference;
// common_applied_style deals with text before it calls this. The result refers into the node, so
// it is valid only as long as the node is.
const std::optional<std::string>& style_ref_of(const model::Node& n, StylePickerKind kind) {
    switch (kind) {
        case StylePickerKind::fill:
            return n.styles->fill;
        case StylePickerKind::stroke:
            return n.styles->stroke;
        case StylePickerKind::effect:
            return n.styles->effect;
        default:
            return n.styles->grid;
    }
}

}  // namespace

StyleRowState common_applied_style(const model::Document& doc, std::span<const NodeId> ids,
                                   StylePickerKind kind, const std::optional<TextSelection>& edit) {
    if (kind == StylePickerKind::text) {
        // One entry for each run or base style that counts, with nullopt for text that has no
        // style, so that styled and unstyled text together come out as mixed.
        std::vector<std::optional<std::string>> found;
        for (NodeId id : ids) {
            const model::Node* n = doc.nodes.find(id);
            const auto* text = n ? std::get_if<model::Text>(&n->kind) : nullptr;
            if (!text) continue;
            const model::TextData& data = **text;
            // The selection narrows only the layer being edited, and only when it isn't empty;
            // other targets count in full.
            const bool ranged = edit && edit->node == id && edit->start < edit->end;
            const std::uint64_t length = base::char_count(data.characters);
            // The characters no run covers carry the base style.
            std::uint64_t covered_to = 0;
            bool base_used = data.runs.empty();
            for (const model::StyleRun& run : data.runs) {
                // A gap before this run shows the base style, and counts if the selection touches
                // it. With runs 0 to 4 and 6 to 9 and characters 4 to 5 selected, the gap from 4
                // to 6 overlaps, both runs are skipped and only the base style is found. This
                // relies on the runs being in order of their start.
                if (run.start > covered_to) {
                    if (!ranged || (edit->start < run.start && covered_to < edit->end)) base_used = true;
                }
                // Must come before the skip below: a run outside the selection still covers its
                // characters, and leaving it out would make them look like base text.
                covered_to = std::max(covered_to, run.end);
                if (ranged && !(run.start < edit->end && edit->start < run.end)) continue;
                found.push_back(run.style.style_id);
            }
            // The characters after the last run, counted in characters and not bytes.
            if (covered_to < length && (!ranged || covered_to < edit->end)) base_used = true;
            if (base_used) found.push_back(data.style.style_id);
        }
        if (found.empty()) return NoStyle{};
        for (const auto& f : found)
            if (f != found.front()) return MixedStyles{};
        if (!found.front()) return NoStyle{};
        return SharedStyle{*found.front()};
    }
    // `shared` is also empty when the first node has no style, so `any` is needed to tell that
    // from no node seen yet.
    bool any = false;
    std::optional<std::string> shared;
    for (NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) continue;
        const std::optional<std::string>& ref = style_ref_of(*n, kind);
        if (!any) {
            shared = ref;
            any = true;
        } else if (ref != shared) {
            return MixedStyles{};
        }
    }
    if (!any) return MixedStyles{};
    if (!shared) return NoStyle{};
    return SharedStyle{*shared};
}

std::vector<LocalStyleGroup> local_style_groups(const model::Document& doc, StylePickerKind kind) {
    std::vector<LocalStyleGroup> out;
    std::unordered_map<std::string, std::size_t> at;
    for (const model::Style& s : doc.styles) {
        // Linked copies are left out before grouping, so a folder that holds nothing else gets no
        // group.
        if (!style_matches_kind(s, kind) || is_library_copy(doc, s.id)) continue;
        std::string folder = style_folder(s.name);
        auto [it, fresh] = at.try_emplace(folder, out.size());
        if (fresh) out.push_back({std::move(folder), {}});
        out[it->second].styles.push_back(&s);
    }
    std::stable_sort(out.begin(), out.end(), [](const LocalStyleGroup& a, const LocalStyleGroup& b) {
        return a.folder.empty() && !b.folder.empty();
    });
    return out;
}

std::optional<Command> local_style_drop(std::span<const model::Style* const> display_order,
                                        std::size_t dragged, std::size_t drop) {
    if (dragged >= display_order.size()) return std::nullopt;
    // `drop` counts positions in this list. For A, B, C, D with B dragged it is A, C, D, and drop
    // 1 lies between A and C, where B came from; that is why drop == dragged means no move.
    std::vector<const model::Style*> rest;
    for (std::size_t i = 0; i < display_order.size(); ++i)
        if (i != dragged) rest.push_back(display_order[i]);
    // Back at its own place: nothing to move.
    if (rest.empty() || drop > rest.size() || drop == dragged) return std::nullopt;
    // The style joins the folder of the one above it, so a drop on the border between two folders
    // goes to the upper one. At the top there is none above, and the first remaining style gives
    // the folder.
    const model::Style* above = drop == 0 ? rest.front() : rest[drop - 1];
    Command c;
    c.id = "style.move";
    c.params["styles"] = json::Json::array({display_order[dragged]->id});
    c.params["folder"] = style_folder(above->name);
    if (drop < rest.size()) c.params["before"] = rest[drop]->id;
    return c;
}

}  // namespace brendosta::ui
