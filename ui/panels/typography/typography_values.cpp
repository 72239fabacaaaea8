#include "ui/panels/typography/typography_values.h"

#include <algorithm>
#include <cmath>

#include "model/colour.h"
#include "model/outlines.h"
#include "model/style_runs.h"
#include "model/text_format.h"
#include "ui/panels/typography/typography_input.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

const model::TextData* text_of(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return nullptr;
    const auto* t = std::get_if<model::Text>(&n->kind);
    return t ? &**t : nullptr;
}

// The value every item gives, none when two differ or there are none.
template <class T, class Items, class F>
std::optional<T> shared(const Items& items, F get) {
    std::optional<T> out;
    bool first = true;
    for (const auto& item : items) {
        const T v = get(item);
        if (first) {
            out = v;
            first = false;
        } else if (!(*out == v)) {
            return std::nullopt;
        }
    }
    return out;
}

std::pair<int, double> measure(const model::LineHeight& m) {
    if (const auto* px = std::get_if<model::LineHeightPixels>(&m)) return {1, px->value};
    if (const auto* pc = std::get_if<model::LineHeightPercent>(&m)) return {2, pc->value};
    return {0, 0};
}

// Thickness or offset: auto shared by styles without a look or with an auto measure; a kind and value
// shared only by styles that all have a look with exactly that measure.
std::optional<std::pair<int, double>> shared_measure(std::span<const model::TextStyle> styles,
                                                     bool thickness) {
    if (styles.empty()) return std::nullopt;
    const auto of = [&](const model::TextStyle& s) -> std::optional<std::pair<int, double>> {
        if (!s.decoration_look) return std::nullopt;
        return measure(thickness ? s.decoration_look->thickness : s.decoration_look->offset);
    };
    const auto first = of(styles.front());
    if (!first || first->first == 0) {
        for (const model::TextStyle& s : styles) {
            const auto m = of(s);
            if (m && m->first != 0) return std::nullopt;
        }
        return std::pair{0, 0.0};
    }
    for (const model::TextStyle& s : styles) {
        const auto m = of(s);
        if (!m || m->first != first->first || m->second != first->second) return std::nullopt;
    }
    return first;
}

}  // namespace

std::vector<NodeId> text_layer_ids(const model::Document& doc, std::span<const NodeId> ids) {
    std::vector<NodeId> out;
    for (NodeId id : ids)
        if (text_of(doc, id)) out.push_back(id);
    return out;
}

std::vector<model::TextStyle> selection_text_styles(const model::Document& doc,
                                                    std::span<const NodeId> text_ids,
                                                    const std::optional<TextRange>& edit) {
    std::vector<model::TextStyle> out;
    for (NodeId id : text_ids) {
        const model::TextData* t = text_of(doc, id);
        if (!t) continue;
        const bool ranged = edit && edit->node == id && edit->start < edit->end;
        for (const model::TextSpan& span : model::text_style_spans(*t)) {
            if (ranged && !(span.end > edit->start && span.start < edit->end)) continue;
            if (std::find(out.begin(), out.end(), *span.style) == out.end()) out.push_back(*span.style);
        }
    }
    return out;
}

TextSectionValues text_section_values(const model::Document& doc, std::span<const NodeId> text_ids) {
    std::vector<const model::TextData*> texts;
    for (NodeId id : text_ids)
        if (const model::TextData* t = text_of(doc, id)) texts.push_back(t);
    TextSectionValues v;
    v.paragraph_spacing = shared<double>(texts, [](const auto* t) { return t->paragraph_spacing; });
    v.auto_resize = shared<model::TextAutoResize>(texts, [](const auto* t) { return t->auto_resize; });
    const auto align = shared<std::pair<model::TextAlignH, model::TextAlignV>>(texts, [](const auto* t) {
        return std::pair{t->align_h, t->align_v};
    });
    if (align) {
        v.align_h = align->first;
        v.align_v = align->second;
    }
    if (!texts.empty() &&
        std::all_of(texts.begin(), texts.end(), [](const auto* t) { return t->path.has_value(); })) {
        std::vector<TextPathEntry> entries;
        for (const model::TextData* t : texts) {
            const double s = std::isfinite(t->path->start) ? std::clamp(t->path->start, 0.0, 1.0) : 0.0;
            entries.push_back({s, t->path->flip});
        }
        v.path = std::move(entries);
    }
    return v;
}

bool offers_text_on_path(const model::Document& doc, std::span<const NodeId> ids) {
    if (ids.size() != 2) return false;
    const bool a = text_of(doc, ids[0]) != nullptr, b = text_of(doc, ids[1]) != nullptr;
    if (a == b) return false;
    const model::Node* other = doc.nodes.find(a ? ids[1] : ids[0]);
    return other && model::node_outline_path(*other).has_value();
}

std::string shared_value_text(const std::optional<double>& v) {
    return v ? typography_number_text(*v) : std::string(tr("Mixed"));
}

FontRowValues font_row_values(std::span<const model::TextStyle> styles) {
    FontRowValues v;
    v.family = shared<std::string>(styles, [](const model::TextStyle& s) { return s.font_family; });
    v.style = shared<std::string>(styles, [](const model::TextStyle& s) { return s.font_style; });
    v.size = shared<double>(styles, [](const model::TextStyle& s) { return s.font_size; });
    const auto lh =
        shared<model::LineHeight>(styles, [](const model::TextStyle& s) { return s.line_height; });
    const auto ls =
        shared<model::LetterSpacing>(styles, [](const model::TextStyle& s) { return s.letter_spacing; });
    v.line_height_text =
        lh ? (std::holds_alternative<model::LineHeightAuto>(*lh) ? std::string(tr("Auto"))
                                                                 : model::format_line_height(*lh))
           : std::string(tr("Mixed"));
    v.letter_spacing_text = ls ? model::format_letter_spacing(*ls) : std::string(tr("Mixed"));
    return v;
}

std::optional<std::string> shared_style_id(std::span<const model::TextStyle> styles) {
    if (styles.empty() || !styles.front().style_id) return std::nullopt;
    for (const model::TextStyle& s : styles)
        if (s.style_id != styles.front().style_id) return std::nullopt;
    return styles.front().style_id;
}

TypeSettingsValues type_settings_values(const model::Document& doc, std::span<const NodeId> text_ids,
                                        std::span<const model::TextStyle> styles,
                                        const std::optional<TextRange>& edit) {
    TypeSettingsValues v;
    v.decoration = shared<model::TextDecoration>(styles, [](const auto& s) { return s.decoration; });
    v.decoration_style = shared<model::DecorationStyle>(styles, [](const auto& s) {
        return s.decoration_look ? s.decoration_look->style : model::DecorationStyle::solid;
    });
    v.text_case = shared<model::TextCase>(styles, [](const auto& s) { return s.text_case; });
    v.skip_ink =
        shared<bool>(styles, [](const auto& s) { return s.decoration_look && s.decoration_look->skip_ink; });
    v.thickness = shared_measure(styles, true);
    v.offset = shared_measure(styles, false);
    {
        bool none = true, all = !styles.empty();
        std::optional<std::string> hex;
        bool same = true;
        for (const model::TextStyle& s : styles) {
            const bool has = s.decoration_look && s.decoration_look->color;
            none = none && !has;
            all = all && has;
            if (has) {
                const std::string h = "#" + model::color_to_hex6(*s.decoration_look->color);
                if (hex && *hex != h) same = false;
                hex = h;
            }
        }
        if (none)
            v.colour = std::string();
        else if (all && same)
            v.colour = hex;
    }
    std::vector<const model::TextData*> texts;
    bool all_text = true;
    for (NodeId id : text_ids) {
        const model::TextData* t = text_of(doc, id);
        if (t)
            texts.push_back(t);
        else
            all_text = false;
    }
    const auto layer_shared = [&](auto get) {
        using T = decltype(get(texts.front()));
        if (!all_text) return std::optional<T>();
        return shared<T>(texts, get);
    };
    v.list_spacing = layer_shared([](const model::TextData* t) { return t->list_spacing; });
    v.indent = layer_shared([](const model::TextData* t) { return t->paragraph_indent; });
    v.hanging_punctuation =
        !texts.empty() && all_text &&
        std::all_of(texts.begin(), texts.end(), [](const auto* t) { return t->hanging_punctuation; });
    v.hanging_list = !texts.empty() && all_text &&
                     std::all_of(texts.begin(), texts.end(), [](const auto* t) { return t->hanging_list; });
    v.leading_trim = layer_shared([](const model::TextData* t) { return t->leading_trim; });
    v.auto_resize = layer_shared([](const model::TextData* t) { return t->auto_resize; });
    v.all_truncate = v.auto_resize == model::TextAutoResize::truncate;
    v.max_lines = layer_shared([](const model::TextData* t) { return t->max_lines; });
    v.indent_enabled = paragraph_indent_enabled(doc, text_ids);
    // List style: the paragraphs the edit covers on the edited layer, the whole text elsewhere.
    std::optional<std::optional<model::ListStyle>> list;
    for (std::size_t i = 0; i < text_ids.size() && all_text; ++i) {
        const model::TextData& t = *texts[i];
        const bool ranged = edit && edit->node == text_ids[i];
        const auto range = ranged ? model::list_style_of_range(t, edit->start, edit->end)
                                  : model::list_style_of_range(t, 0, model::text_char_count(t));
        const std::optional<model::ListStyle> mine = range ? std::optional(range->list) : std::nullopt;
        if (!list)
            list = mine;
        else if (*list != mine)
            list = std::optional<model::ListStyle>();
    }
    if (list) v.list = *list;
    return v;
}

std::size_t settings_tab_shown(std::optional<std::size_t> stored, bool has_variable_face) {
    const std::size_t tabs = has_variable_face ? 3 : 2;
    return stored && *stored < tabs ? *stored : 0;
}

std::string named_instance_text(std::span<const model::TextStyle> styles,
                                std::span<const std::string> instances) {
    const auto style = shared<std::string>(styles, [](const auto& s) { return s.font_style; });
    const auto plain = shared<bool>(styles, [](const auto& s) { return s.variations.empty(); });
    if (!style || !plain) return std::string(tr("Mixed"));
    if (*plain && std::find(instances.begin(), instances.end(), *style) != instances.end()) return *style;
    return std::string(tr("Custom"));
}

std::string named_instance_row(std::string_view name, const std::string& current) {
    return (name == current ? std::string("\u2713 ") : std::string("   ")) + std::string(name);
}

std::optional<std::string_view> truncation_off_value(const std::optional<model::TextAutoResize>& shared) {
    if (shared == model::TextAutoResize::widthAndHeight || shared == model::TextAutoResize::height)
        return std::nullopt;
    return "none";
}

bool paragraph_indent_enabled(const model::Document& doc, std::span<const NodeId> text_ids) {
    for (NodeId id : text_ids)
        if (const model::TextData* t = text_of(doc, id))
            if (t->align_h == model::TextAlignH::left || t->align_h == model::TextAlignH::right) return true;
    return false;
}

}  // namespace brendosta::ui
