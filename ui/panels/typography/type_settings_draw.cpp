/*
 * Draws the type settings window, 240 wide, and sends an edit in the frame in which a control
 * reports it. type_settings_window gathers the selection into one Window and hands it to the
 * Basics, Details or Variable tab. Decoration and letter case follow the edited character range if
 * there is one, while list, spacing, trim, feature and axis edits address the layer ids. Widget
 * memory carries the state between frames: the chosen tab, the open instance list, the value of an
 * axis being dragged and the mark of a cancelled drag.
 */
#include "ui/panels/typography/type_settings_draw.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "base/unicode.h"
#include "text/font_face.h"
#include "text/font_queries.h"
#include "ui/a11y/access_tree.h"
#include "ui/canvas/text_preview.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/panel_lists.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/typography/text_menus.h"
#include "ui/panels/typography/typography_values.h"
#include "ui/panels/ui_step.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::child_id;
using ui_support::key_id;
using ui_support::keyed_pair;
using ui_support::Rect;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

// Bundle of what the tabs need for one frame. It holds references and spans into the caller's
// data, so it must not be kept beyond the call that built it. edit is set only when the range's
// node is among ids, and the tab functions rely on that.
struct Window {
    AppState& app;
    Ui& ui;
    const model::Document& doc;
    std::span<const NodeId> ids;
    std::span<const model::TextStyle> styles;
    std::optional<TextRange> edit;
    float width;
};

// Route for the decoration and letter case keys, which can apply to part of a text. The list and
// paragraph rows bypass it, so they change whole layers even while a range is being edited.
void property(const Window& w, std::string_view key, json::Json value) {
    apply_text_property(w.app, w.ids, w.edit, key, std::move(value));
}

void caption(Ui& ui, std::string_view text) {
    // The gap above is larger than the one below, which ties the caption to the control that
    // follows it.
    ui.allocate(0, 6);
    label_galley(ui, text, ui.tokens()[6]);
    ui.allocate(0, 2);
}

// A label at the left and a field `width − 118` wide at the right; the field's rectangle.
Rect labelled_row(Ui& ui, std::string_view label, float width, float field_width) {
    // The full row is allocated before its field exists. A caller therefore moves the cursor back
    // to the returned rectangle before it draws a number field, or passes the rectangle on as the
    // colour row does.
    const Rect r = ui.allocate(width, kControlHeight);
    const auto g = ui.text(label, kUiFontSize);
    ui.painter().galley(g, {r.x0, (r.y0 + r.y1) / 2 - g->height / 2}, ui.tokens()[5]);
    return {r.x1 - field_width, r.y0, r.x1, r.y1};
}

// Filters a number field's output down to values worth writing. A typed value passes at once,
// whereas a drag yields nothing until the frame with drag_finished, so a whole drag ends in one
// edit instead of one per frame.
std::optional<double> committed(const NumberFieldOutput& out) {
    const auto set = absolute_change(out.change);
    if (!set || (set->from_drag && !set->drag_finished)) return std::nullopt;
    return set->value;
}

// The first part of state is the kind: 0 is automatic, 2 is a percentage, and another kind shows
// the number without a suffix. An absent state means the selection is mixed. The key also goes
// into the widget ids, because the thickness and offset rows can be on screen together.
void decoration_number_row(const Window& w, std::string_view label, std::string_view key,
                           const std::optional<std::pair<int, double>>& state) {
    Ui& ui = w.ui;
    const bool is_auto = state && state->first == 0;
    // At a window width of 240 the field gets 122 when automatic and 86 otherwise. The 36 taken
    // away hold the 30 wide link and a gap of 6.
    const float field_w = w.width - 118 - (is_auto ? 0 : 36);
    const Rect r = labelled_row(ui, label, w.width, w.width - 118);
    ui.move_to({r.x0, r.y0});
    NumberFieldArgs a;
    a.width = field_w;
    a.step = 0.5;
    // Automatic counts as having no value, so that the placeholder can say Auto instead of a
    // number.
    a.has_value = state && state->first != 0;
    a.value = state ? state->second : 0;
    if (state && state->first == 2) a.suffix = "%";
    a.placeholder = std::string(!state ? tr("Mixed") : tr("Auto"));
    if (const auto v = committed(number_field(ui, keyed_pair("ty_deco", key), a)))
        property(w, key, decoration_number_value(key, *v));
    // The link is offered for a mixed selection as well, so one click brings all of it back to
    // automatic.
    if (!is_auto) {
        const auto g = ui.text(tr("Auto"), kUiFontSize);
        const Rect link{r.x1 - 30, r.y0, r.x1, r.y1};
        const auto resp = ui.interact(keyed_pair("ty_deco_auto", key), link, Sense::click);
        ui.painter().galley(g, {link.x0 + 2, (link.y0 + link.y1) / 2 - g->height / 2}, ui.tokens()[17]);
        name_by_tooltip(ui, resp.id, resp, tr("Back to the font's value"));
        if (resp.clicked) property(w, key, "auto");
    }
}

void decoration_color_row(const Window& w, const std::optional<std::string>& colour) {
    Ui& ui = w.ui;
    const Rect r = labelled_row(ui, tr("Colour"), w.width, w.width - 118);
    // A mixed colour and an empty one both leave the field without text, and the hint is what
    // tells them apart.
    const std::string current = colour ? *colour : std::string();
    const std::string_view hint = colour ? tr("Auto") : tr("Mixed");
    if (const auto text = inline_text_field(ui, key_id("ty_deco_color"), current, r, hint, tr("Colour"))) {
        // The result holds either JSON to write or a string to report. In the second case the
        // document is left alone and only the status message changes.
        const auto v = decoration_color_value(*text);
        if (const auto* ok = std::get_if<json::Json>(&v))
            property(w, "textDecorationColor", *ok);
        else
            set_status_owned(w.app,
                             tr_format("{value} isn't a colour", {{"value", std::get<std::string>(v)}}));
    }
}

void list_spacing_row(const Window& w, const std::optional<double>& spacing) {
    Ui& ui = w.ui;
    const Rect r = labelled_row(ui, tr("List spacing"), w.width, w.width - 118);
    ui.move_to({r.x0, r.y0});
    NumberFieldArgs a;
    a.width = r.width();
    a.has_value = spacing.has_value();
    a.value = spacing.value_or(0);
    a.placeholder = std::string(tr("Mixed"));
    // Written to the layer ids and not through property, so an edited character range does not
    // narrow it.
    if (const auto v = committed(number_field(ui, key_id("ty_list_spacing"), a)))
        node_set_for_ids(w.app, w.ids, one_prop("listSpacing", list_spacing_value(*v)));
}

void max_lines_row(const Window& w, const std::optional<std::uint32_t>& lines) {
    Ui& ui = w.ui;
    const Rect r = labelled_row(ui, tr("Max lines"), w.width, w.width - 118);
    ui.move_to({r.x0, r.y0});
    NumberFieldArgs a;
    a.width = r.width();
    // Zero lines means no limit is shown: the field has no value and its placeholder reads Auto.
    // An absent count is a mixed selection and reads Mixed.
    a.has_value = lines && *lines != 0;
    a.value = lines.value_or(0);
    a.placeholder = std::string(lines ? tr("Auto") : tr("Mixed"));
    if (const auto v = committed(number_field(ui, key_id("ty_maxlines"), a))) {
        json::Json p = json::Json::object();
        p["ids"] = ids_json(w.ids);
        p["lines"] = max_lines_value(*v);
        run_ui_command(w.app, "text.maxLines", std::move(p));
    }
}

void basics_tab(const Window& w) {
    Ui& ui = w.ui;
    // The values are collected once, before the first control. The rows of this frame are all
    // drawn from that one snapshot, even when a control above them has just sent an edit.
    const TypeSettingsValues v = type_settings_values(w.doc, w.ids, w.styles, w.edit);
    // Returns the index of the segment clicked in this frame, if there is one. An absent shared
    // value passes false together with a filler index of 0, so no segment is lit.
    const auto choice = [&](std::string_view caption_text, std::string_view salt,
                            std::span<const std::string_view> samples, std::span<const std::string_view> tips,
                            std::optional<std::size_t> shared) {
        caption(ui, caption_text);
        return type_option_segments(ui, salt, samples, tips, shared.has_value(), shared.value_or(0), w.width);
    };
    // The enumerator's number is used directly as the segment index. The order of the samples,
    // tips and written values must therefore match the order of the enumerators; reordering one of
    // them alone would light or write the wrong option.
    const auto index = [](const auto& o) {
        return o ? std::optional<std::size_t>(static_cast<std::size_t>(*o)) : std::nullopt;
    };
    static constexpr std::string_view kDecoSamples[] = {"\u2014", "U", "S"};
    static constexpr std::string_view kDecoTips[] = {i18n::tr_key("None"), i18n::tr_key("Underline"),
                                                     i18n::tr_key("Strikethrough")};
    static constexpr std::string_view kDecoValues[] = {"none", "underline", "strikethrough"};
    if (const auto c = choice(tr("Decoration"), "deco", kDecoSamples, kDecoTips, index(v.decoration)))
        property(w, "textDecoration", std::string(kDecoValues[*c]));
    // An absent decoration equals neither constant, so a mixed selection hides the style,
    // thickness and colour rows just as an undecorated one does.
    const bool decorated = v.decoration == model::TextDecoration::underline ||
                           v.decoration == model::TextDecoration::strikethrough;
    if (decorated) {
        static constexpr std::string_view kStyles[] = {i18n::tr_key("Solid"), i18n::tr_key("Dotted"),
                                                       i18n::tr_key("Wavy")};
        static constexpr std::string_view kStyleValues[] = {"solid", "dotted", "wavy"};
        if (const auto c =
                choice(tr("Decoration style"), "deco_style", kStyles, kStyles, index(v.decoration_style)))
            property(w, "textDecorationStyle", std::string(kStyleValues[*c]));
        ui.allocate(0, 4);
        decoration_number_row(w, tr("Thickness"), "textDecorationThickness", v.thickness);
        // Offset and ink skipping are offered for underlines only; thickness, style and colour
        // also serve a strikethrough.
        if (v.decoration == model::TextDecoration::underline) {
            decoration_number_row(w, tr("Offset"), "textDecorationOffset", v.offset);
            // A mixed selection shows an empty box, so the first click writes true to the whole
            // target.
            const bool skip = v.skip_ink.value_or(false);
            if (checkbox_row(ui, key_id("ty_skip_ink"), skip, tr("Skip ink"), w.width))
                property(w, "textDecorationSkipInk", !skip);
        }
        decoration_color_row(w, v.colour);
    }
    static constexpr std::string_view kCases[] = {"\u2014", "AG", "ag", "Ag", "A\u0262"};
    static constexpr std::string_view kCaseTips[] = {i18n::tr_key("As typed"), i18n::tr_key("Uppercase"),
                                                     i18n::tr_key("Lowercase"), i18n::tr_key("Title case"),
                                                     i18n::tr_key("Small caps")};
    static constexpr std::string_view kCaseValues[] = {"original", "upper", "lower", "title", "smallCaps"};
    if (const auto c = choice(tr("Letter case"), "case", kCases, kCaseTips, index(v.text_case)))
        property(w, "textCase", std::string(kCaseValues[*c]));
    static constexpr std::string_view kLists[] = {"\u2014", "\u2022", "1."};
    static constexpr std::string_view kListTips[] = {i18n::tr_key("No list"), i18n::tr_key("Bulleted list"),
                                                     i18n::tr_key("Numbered list")};
    static constexpr std::string_view kListValues[] = {"none", "bulleted", "numbered"};
    // The list style has a command of its own, which takes the layer ids and a style name, so it
    // does not go through property.
    if (const auto c = choice(tr("List style"), "list", kLists, kListTips, index(v.list))) {
        json::Json p = json::Json::object();
        p["ids"] = ids_json(w.ids);
        p["style"] = std::string(kListValues[*c]);
        run_ui_command(w.app, "text.listStyle", std::move(p));
    }
    ui.allocate(0, 6);
    list_spacing_row(w, v.list_spacing);
    ui.allocate(0, 4);
    // Disabled only when no layer is left- or right-aligned.
    paragraph_indent_field(w.app, ui, v.indent_enabled, ui.tokens()[5], w.width, v.indent, w.ids);
    ui.allocate(0, 4);
    if (checkbox_row(ui, key_id("ty_hanging_punct"), v.hanging_punctuation, tr("Hanging punctuation"),
                     w.width))
        node_set_for_ids(w.app, w.ids, one_prop("hangingPunctuation", !v.hanging_punctuation));
    if (checkbox_row(ui, key_id("ty_hanging_list"), v.hanging_list, tr("Hanging list"), w.width))
        node_set_for_ids(w.app, w.ids, one_prop("hangingList", !v.hanging_list));
    const std::string_view standard = tr("Standard");
    const std::string_view trims[] = {standard, "Ag"};
    static constexpr std::string_view kTrimTips[] = {i18n::tr_key("Standard"),
                                                     i18n::tr_key("Cap height to baseline")};
    if (const auto c = choice(tr("Vertical trim"), "trim", trims, kTrimTips, index(v.leading_trim)))
        node_set_for_ids(w.app, w.ids, one_prop("leadingTrim", std::string(*c == 0 ? "none" : "capHeight")));
    const std::string_view off = tr("Off");
    const std::string_view truncs[] = {off, "\u2026"};
    static constexpr std::string_view kTruncTips[] = {i18n::tr_key("Don't truncate"),
                                                      i18n::tr_key("Truncate with an ellipsis")};
    // Without a shared resize mode neither segment is lit. With one, the ellipsis is lit only if
    // all_truncate is set.
    const std::optional<std::size_t> trunc_shown =
        v.auto_resize ? std::optional<std::size_t>(v.all_truncate ? 1 : 0) : std::nullopt;
    // Turning truncation on writes one fixed mode. Turning it off needs another mode to go to,
    // which is derived from the shared one; if truncation_off_value finds none, the click writes
    // nothing.
    if (const auto c = choice(tr("Truncate text"), "trunc", truncs, kTruncTips, trunc_shown)) {
        if (*c == 1)
            node_set_for_ids(w.app, w.ids, one_prop("textAutoResize", "truncate"));
        else if (const auto off_value = truncation_off_value(v.auto_resize))
            node_set_for_ids(w.app, w.ids, one_prop("textAutoResize", std::string(*off_value)));
    }
    // A line limit is offered only while the whole selection truncates.
    if (v.all_truncate) {
        ui.allocate(0, 4);
        max_lines_row(w, v.max_lines);
    }
}

// The face every style shares (family and the first style's style), none for mixed families.
std::optional<text::SharedFace> selection_face(std::span<const model::TextStyle> styles) {
    // This test also protects the front() calls below, which need at least one style.
    if (styles.empty()) return std::nullopt;
    for (const model::TextStyle& s : styles)
        if (s.font_family != styles.front().font_family) return std::nullopt;
    // The result has two levels: an absent optional for no common family, and a held face that may
    // itself be null. Callers have to check both before using it.
    return text::resolve_font(styles.front().font_family, styles.front().font_style);
}

// Compares family names byte by byte without regard to case. The length test comes first because
// std::equal reads as many characters from family as the face's name has. The casts are needed
// because std::tolower is undefined for negative char values.
bool same_family(const text::FontFace& face, std::string_view family) {
    return face.family.size() == family.size() &&
           std::equal(face.family.begin(), face.family.end(), family.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Draws one row per offered feature with a box of three states: an outline for off, a check for on
// and a dash for the remaining state. A feature missing from the font gets a tooltip and a paler
// label, but its row still accepts clicks.
void feature_rows(const Window& w, const std::optional<std::vector<std::uint32_t>>& tags) {
    Ui& ui = w.ui;
    const auto& t = ui.tokens();
    for (const OfferedFeature& f : kOfferedFeatures) {
        const FeatureState state = feature_state(w.doc, w.ids, f);
        const bool available = feature_available(tags, f.tag);
        const Rect r = ui.allocate(w.width, 24);
        const auto resp = ui.interact(keyed_pair("ty_feature", f.tag), r, Sense::click);
        // Only a feature that is fully on is announced as checked; the state drawn as a dash is
        // announced as unchecked.
        a11y_checkbox(ui, resp, tr(f.label), state == FeatureState::on);
        if (!available && resp.hovered) ui.set_tooltip(resp.id, tr("Not in this font"));
        if (resp.hovered) ui.painter().fill_rect(r, t[10], 4);
        const float cy = (r.y0 + r.y1) / 2;
        // The box is 14 by 14, centred on the row: for a row from 100 to 124 the centre is 112 and
        // the box runs from 105 to 119.
        const Rect box{r.x0 + 4, cy - 7, r.x0 + 18, cy + 7};
        if (state == FeatureState::off) {
            ui.painter().stroke_rect(box, t[4], 3, 1);
        } else {
            ui.painter().fill_rect(box, t[14], 3);
            if (state == FeatureState::on)
                paint_icon(ui.painter(), {box.x0 + 1.5f, box.y0 + 1.5f, box.x1 - 1.5f, box.y1 - 1.5f},
                           Icon::Check, t[16], ui.ppp());
            else
                ui.painter().line({box.x0 + 3.5f, cy}, {box.x1 - 3.5f, cy}, t[16], 1.5f);
        }
        const auto g = ui.text(tr(f.label), kUiFontSize);
        ui.painter().galley(g, {box.x1 + 8, cy - g->height / 2}, available ? t[5] : t[7]);
        const auto tag = ui.text(f.tag, 10);
        ui.painter().galley(tag, {r.x1 - 6 - tag->width, cy - tag->height / 2}, t[7]);
        // The command gets the state the row was drawn with, so the click acts on what the user
        // saw.
        if (resp.clicked) run_ui_command(w.app, "text.setFeatures", feature_click_params(w.ids, f, state));
    }
}

void details_tab(const Window& w) {
    Ui& ui = w.ui;
    // Both family and style must match here, which is stricter than selection_face. Regular and
    // Bold of one family are therefore titled as mixed fonts on this tab, although the Variable
    // tab can still be offered for them.
    const auto family = [&]() -> std::optional<std::pair<std::string, std::string>> {
        if (w.styles.empty()) return std::nullopt;
        for (const model::TextStyle& s : w.styles)
            if (s.font_family != w.styles.front().font_family || s.font_style != w.styles.front().font_style)
                return std::nullopt;
        return std::pair{w.styles.front().font_family, w.styles.front().font_style};
    }();
    std::optional<text::SharedFace> face;
    if (family) face = text::resolve_font(family->first, family->second);
    const std::string title =
        face && *face ? (*face)->family + " " + (*face)->style : std::string(tr("Mixed fonts"));
    label_galley(ui, title, ui.tokens()[7]);
    ui.allocate(0, 4);
    // Stays absent when no face is known, which differs from a present but empty list for a font
    // without features.
    std::optional<std::vector<std::uint32_t>> tags;
    if (face && *face) tags = (*face)->feature_tags;
    // The region is 292 high, room for twelve rows of 24 and 4 spare, and a longer list scrolls.
    // EndChild has to follow whatever BeginChild returns, as Dear ImGui requires.
    ImGui::BeginChild(static_cast<ImGuiID>(ui_support::imgui_id(key_id("ty_features"))),
                      ImVec2(w.width, 12 * 24 + 4), false, ImGuiWindowFlags_NoBackground);
    feature_rows(w, tags);
    ImGui::EndChild();
}

// Defaults, then the style's named instance, then its own settings.
std::map<std::string, double> effective_axis_values(const text::FontFace& face,
                                                    const model::TextStyle& style) {
    // The three passes run from weakest to strongest and later ones overwrite. With a default of
    // 400, an instance at 700 and an own setting of 650, the axis ends at 650; without the own
    // setting it would be 700.
    std::map<std::string, double> out;
    for (const text::FontAxis& a : face.axes)
        out[a.tag] = a.def;
    if (const auto inst = text::find_named_instance(face, style.font_style))
        for (std::size_t i = 0; i < inst->coords.size() && i < face.axes.size(); ++i)
            out[face.axes[i].tag] = inst->coords[i];
    // A tag that the face lacks also enters the map, but the Variable tab looks up only the face's
    // own axes.
    for (const auto& [tag, v] : style.variations)
        out[tag] = v;
    return out;
}

void variable_tab(const Window& w, const text::FontFace& face) {
    Ui& ui = w.ui;
    ui_support::WidgetMemory& memory = ui.memory();
    label_galley(ui, face.family, ui.tokens()[7]);
    if (!face.instances.empty()) {
        ui.allocate(0, 4);
        std::vector<std::string> names;
        for (const text::NamedInstance& i : face.instances)
            names.push_back(i.name);
        // The same text labels the closed dropdown and is passed to each row below, so both are
        // derived from one reading of the styles.
        const std::string text = named_instance_text(w.styles, names);
        const WidgetId open_id = key_id("ty_instances_open");
        const auto r = dropdown_field(ui, key_id("ty_instances"), text, w.width);
        name_by_tooltip(ui, r.id, r, tr("Named instance"));
        // Toggled before the memory is read, so the list opens or closes in the frame of the
        // click.
        if (r.clicked) memory.toggle(open_id);
        if (memory.get<bool>(open_id).value_or(false)) {
            ui.allocate(0, 2);
            // Rows count 26 each: five names need 130, while nine would need 234 and are cut to
            // 220, where the list scrolls.
            const float list_height = std::min(220.0f, 26.0f * static_cast<float>(names.size()));
            // The rows are menu entries: light text on the menu's own fill, here inside a light window.
            const ImVec2 at = ImGui::GetCursorScreenPos();
            // Painted before the child region begins. The child is opened without a background of
            // its own, so this fill stays visible behind the rows.
            ui.painter().fill_rect({at.x, at.y, at.x + w.width, at.y + list_height}, ui.tokens()[29], 8);
            ImGui::BeginChild(static_cast<ImGuiID>(ui_support::imgui_id(key_id("ty_instances_list"))),
                              ImVec2(w.width, list_height), false, ImGuiWindowFlags_NoBackground);
            for (std::size_t i = 0; i < names.size(); ++i) {
                const bool clicked = menu_item(ui, ui_support::keyed_number("ty_instance", i),
                                               named_instance_row(names[i], text));
                json::Json props = json::Json::object();
                props["fontStyle"] = names[i];
                // The style's own axis settings outrank a named instance in effective_axis_values.
                // The null goes along with the new style so that old settings do not hide the
                // instance just picked.
                props["fontVariations"] = nullptr;
                if (clicked) {
                    // The branch is written out here because apply_text_property takes a single
                    // key, and the style and the cleared variations belong in one edit.
                    if (w.edit && w.edit->start != w.edit->end)
                        run_ui_command(w.app, "text.style",
                                       text_selection_args(std::move(props), w.ids, w.edit));
                    else
                        node_set_for_ids(w.app, w.ids, std::move(props));
                    memory.set(open_id, false);
                } else if (ImGui::IsItemHovered()) {
                    preview_text_style(w.app, "text.style",
                                       text_selection_args(std::move(props), w.ids, w.edit));
                }
            }
            ImGui::EndChild();
            ui.allocate(0, 2);
        }
    }
    // The values every style on this face agrees on.
    std::vector<std::map<std::string, double>> values;
    // Becomes false once a style has no face, or sits on a different face with different axes.
    // From then on no axis shows a shared value, since equal tags need not mean equal ranges.
    bool all_on_face = true;
    for (const model::TextStyle& s : w.styles) {
        const auto f = text::resolve_font(s.font_family, s.font_style);
        if (!f || !*f || (*f)->family != face.family || (*f)->style != face.style) {
            // Another face of the family still has these axes when it is variable too.
            if (!f || !*f || (*f)->axes != face.axes) all_on_face = false;
        }
        // A style without a face adds an empty map, which keeps one entry per style. That entry is
        // not consulted, because all_on_face is already false by then.
        values.push_back(f && *f ? effective_axis_values(**f, s) : std::map<std::string, double>{});
    }
    const float label_w = 52, field_w = 84;
    // At 240 this gives 240 - 84 - 52 - 12 = 92. The 12 are the two gaps of 6 that font_axis_row
    // puts around the slider.
    const float slider_w = std::max(w.width - field_w - label_w - 12, 40.0f);
    for (const text::FontAxis& axis : face.axes) {
        if (axis.hidden) continue;
        const WidgetId live_id = keyed_pair("ty_axis_live", axis.tag);
        // A remembered drag value is valid only while a preview runs. Once the preview has ended,
        // by whatever route, the row must return to the document's value.
        if (!w.app.preview_memo) memory.remove<double>(live_id);
        std::optional<double> shared;
        // An axis is shared only if each style has it within 1e-9 of the first. Values of 400 and
        // 700 reset it, and the field then reads Mixed.
        if (all_on_face && !values.empty()) {
            const auto first = values.front().find(axis.tag);
            if (first != values.front().end()) {
                shared = first->second;
                for (const auto& m : values) {
                    const auto it = m.find(axis.tag);
                    if (it == m.end() || std::abs(it->second - first->second) > 1e-9) {
                        shared.reset();
                        break;
                    }
                }
            }
        }
        const FontAxisRange range{axis.tag, axis.name, axis.min, axis.def, axis.max};
        // During a drag the remembered value outranks the shared one, so the knob follows the
        // pointer even over a mixed selection. It is stored after the row is drawn, so the knob
        // shows it one frame later.
        std::optional<double> shown = memory.get<double>(live_id);
        if (!shown) shown = shared;
        if (shown) shown = axis_rounded(range, *shown);
        ui.allocate(0, 2);
        std::optional<AxisChange> change;
        font_axis_row(ui, range, ui.tokens()[5], shown, label_w, slider_w, field_w, change);
        if (!change) continue;
        // Escape counts only while this axis has a live value. The mark is needed because the
        // mouse button is still down: without it the next frame of the same drag would start the
        // preview again.
        if (memory.get<double>(live_id) && ui.key_pressed("Escape")) {
            memory.set(key_id("ty_axis_cancelled"), true);
            memory.remove<double>(live_id);
            end_text_preview(w.app);
            continue;
        }
        // Drops the rest of a cancelled drag, including its release, which would otherwise be
        // committed as a final value. One mark serves all axes.
        if (memory.get<bool>(key_id("ty_axis_cancelled")).value_or(false)) continue;
        json::Json variations = json::Json::object();
        variations[axis.tag] = change->value;
        json::Json p = json::Json::object();
        p["ids"] = ids_json(w.ids);
        p["variations"] = std::move(variations);
        // A final change forgets the live value before the command runs, so the next frame reads
        // the document. Other changes are only previewed, and the value is kept for the next
        // frame.
        if (change->final) {
            memory.remove<double>(live_id);
            run_ui_command(w.app, "text.setVariations", std::move(p));
        } else {
            // The change may hold null, as after a double click, and a double can only be read
            // from a number.
            if (change->value.is_number()) memory.set(live_id, change->value.get<double>());
            preview_text_style(w.app, "text.setVariations", p);
        }
    }
    // Cleared only after the rows: the frame of the release still belongs to the cancelled drag.
    if (!ui.input().buttons[0]) memory.remove<bool>(key_id("ty_axis_cancelled"));
    // One style with its own axis settings is enough to bring up the reset link.
    if (std::any_of(w.styles.begin(), w.styles.end(),
                    [](const model::TextStyle& s) { return !s.variations.empty(); })) {
        ui.allocate(0, 8);
        const auto g = ui.text(tr("Reset to style"), kUiFontSize);
        const Rect r = ui.allocate(g->width, g->height + 4);
        const auto resp = ui.interact(key_id("ty_reset_axes"), r, Sense::click);
        ui.painter().galley(g, {r.x0, r.y0 + 2}, ui.tokens()[17]);
        name_by_tooltip(ui, resp.id, resp, tr("Back to the values the font style implies"));
        if (resp.clicked) {
            json::Json p = json::Json::object();
            p["ids"] = ids_json(w.ids);
            // An empty object by itself names no axis to change; together with replace it stands
            // for the whole set. The axis rows send a single tag without that flag.
            p["variations"] = json::Json::object();
            p["replace"] = true;
            run_ui_command(w.app, "text.setVariations", std::move(p));
        }
    }
}

}  // namespace

// The selected index is both input and output. Labels are translation keys: the text is translated
// when drawn, while the widget id uses the untranslated key and so survives a change of language.
void segmented_tabs(Ui& ui, std::span<const std::string_view> labels, std::size_t& selected,
                    ui_support::Colour selected_colour, ui_support::Colour other_colour) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    float x = start.x;
    float height = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const auto g = ui.text(tr(labels[i]), 11.5f, ui_support::FontFamily::semibold);
        const Rect r{x, start.y, x + g->width + 4, start.y + g->height + 6};
        const auto resp = ui.interact(keyed_pair("ty_tab", labels[i]), r, Sense::click);
        a11y_tab(ui, resp, tr(labels[i]), i == selected);
        ui.painter().galley(g, {r.x0 + 2, r.y0 + 3}, i == selected ? selected_colour : other_colour);
        // The caller sees the new tab at once and can draw its content in this frame. The clicked
        // label was painted just before, so it takes the selected colour in the next one.
        if (resp.clicked) selected = i;
        x = r.x1 + 10;
        height = std::max(height, r.height());
    }
    // The labels were placed by hand, which does not reserve layout space. Going back to the start
    // and allocating the whole strip puts the following content below it; the width includes the
    // gap of 10 after the last tab.
    ui.move_to({start.x, start.y});
    ui.allocate(x - start.x, height);
}

namespace {

// Distance from the top of the text to its first baseline. Without laid out lines it is estimated
// as 80 percent of the height, so a text 10 high gives 8.
float first_baseline(const ui_support::Galley& g) {
    if (g.layout && !g.layout->lines.empty()) return static_cast<float>(g.layout->lines.front().baseline);
    return g.height * 0.8f;
}

// The sample's first letter at the segments' size, the rest as capitals at a smaller one on its baseline,
// so the sample reads as small capitals whatever the interface face covers.
void small_caps_sample(Ui& ui, std::string_view sample, float cx, float cy, ui_support::Colour ink) {
    // Splitting works on code points, since cutting UTF-8 after one byte could break a letter. The
    // sample must not be empty: substr(1) throws on an empty string, and the caller checks for
    // that first.
    const std::u32string chars = base::decode_utf8(sample);
    const auto big = ui.text(base::encode_utf8(chars.substr(0, 1)), 11.5f);
    const auto small = ui.text(fold_small_capitals(base::encode_utf8(chars.substr(1))), 8.5f);
    // The two parts are centred by their joint width, but vertically by the big letter alone.
    const float x = cx - (big->width + small->width) / 2, top = cy - big->height / 2;
    const float baseline = top + first_baseline(*big);
    ui.painter().galley(big, {x, top}, ink);
    // Each text is placed by its top, so the smaller one is lowered by the difference of the
    // baselines. With 11 for the big letter and 8 for the small ones, they start 3 lower.
    ui.painter().galley(small, {x + big->width, baseline - first_baseline(*small)}, ink);
}

}  // namespace

// Draws equal segments side by side and returns the one clicked in this frame. It does not change
// the selection itself: the caller writes the value, and the highlight follows from the values
// passed in later. With has_value false no segment is lit, which is how a mixed selection looks.
std::optional<std::size_t> type_option_segments(Ui& ui, std::string_view salt,
                                                std::span<const std::string_view> samples,
                                                std::span<const std::string_view> tooltips, bool has_value,
                                                std::size_t selected, float width) {
    const auto& t = ui.tokens();
    const Rect r = ui.allocate(width, kControlHeight);
    ui.painter().fill_rect(r, t[12], 5);
    // Five samples in 240 get 48 each. The lower bound of 1 avoids a division by zero for an empty
    // list.
    const float seg = width / static_cast<float>(std::max<std::size_t>(samples.size(), 1));
    std::optional<std::size_t> clicked;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Both edges are computed from the index, so neighbours share the same edge and rounding
        // does not add up along the row.
        const Rect s{r.x0 + seg * static_cast<float>(i), r.y0, r.x0 + seg * static_cast<float>(i + 1), r.y1};
        // The salt separates the groups on one tab, and the index separates the segments within a
        // group.
        const auto resp =
            ui.interact(child_id(keyed_pair("ty_seg", salt), std::to_string(i)), s, Sense::click);
        const bool on = has_value && i == selected;
        const Rect inset{s.x0 + 2, s.y0 + 2, s.x1 - 2, s.y1 - 2};
        paint_segment(ui, inset, on, resp.hovered);
        const std::string_view sample = tr(samples[i]);
        const ui_support::Colour ink = on ? t[5] : t[6];
        const float cx = (s.x0 + s.x1) / 2, cy = (s.y0 + s.y1) / 2;
        // This tests the untranslated tooltip key, so it works in each language. Rewording that
        // key in the letter case tips without changing it here would lose the special drawing.
        if (i < tooltips.size() && tooltips[i] == "Small caps" && !sample.empty()) {
            small_caps_sample(ui, sample, cx, cy, ink);
        } else {
            const auto g = ui.text(sample, 11.5f);
            ui.painter().galley(g, {cx - g->width / 2, cy - g->height / 2}, ink);
        }
        if (i < tooltips.size()) name_by_tooltip(ui, resp.id, resp, tr(tooltips[i]));
        if (resp.clicked) clicked = i;
    }
    return clicked;
}

// Draws the label, slider and number field of one axis. slot is written only when the user changes
// something and is otherwise left as passed, so the caller starts with an empty one. Each change
// carries a final flag that separates a commit from a preview.
void font_axis_row(Ui& ui, const FontAxisRange& axis, ui_support::Colour label, std::optional<double> shown,
                   float label_width, float slider_width, float field_width,
                   std::optional<AxisChange>& slot) {
    const auto& t = ui.tokens();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const Rect cell{start.x, start.y, start.x + label_width, start.y + 24};
    const auto g = ui.text(axis.name, kUiFontSize);
    // Axis names come from the font and may be longer than the label column, so they are clipped
    // to keep off the slider.
    ui.painter().push_clip(cell);
    ui.painter().galley(g, {cell.x0, (cell.y0 + cell.y1) / 2 - g->height / 2}, label);
    ui.painter().pop_clip();
    const auto lr = ui.interact(keyed_pair("ty_axis_label", axis.tag), cell, Sense::hover, false);
    name_by_tooltip(ui, lr.id, lr, axis_tooltip(axis));
    const Rect slider{cell.x1 + 6, start.y, cell.x1 + 6 + slider_width, start.y + 24};
    const auto sr = ui.interact(keyed_pair("ty_axis_slider", axis.tag), slider, Sense::click_and_drag);
    // The track is inset by 6 on both sides, the radius of the knob, so the knob stays inside the
    // slider at either end. A slider 92 wide has a track of 80.
    const float x0 = slider.x0 + 6, len = std::max(slider.width() - 12, 1.0f),
                cy = (slider.y0 + slider.y1) / 2;
    // Keeps the divisions below valid for an axis whose minimum and maximum coincide.
    const double range = std::max(axis.max - axis.min, 1e-9);
    ui.painter().fill_rect({x0, cy - 2, x0 + len, cy + 2}, t[3], 2);
    // Position of the default mark: for an axis from 100 to 900 with default 400 it is 300 / 800 =
    // 0.375, or 30 along a track of 80. The clamp keeps a default outside the limits on the track.
    const float dt = static_cast<float>(std::clamp((axis.def - axis.min) / range, 0.0, 1.0));
    ui.painter().line({x0 + len * dt, cy - 3}, {x0 + len * dt, cy + 3}, t[4], 1);
    if (shown) {
        const float vt = static_cast<float>(std::clamp((*shown - axis.min) / range, 0.0, 1.0));
        ui.painter().fill_rect({x0, cy - 2, x0 + len * vt, cy + 2}, t[14], 2);
        ui.painter().circle({x0 + len * vt, cy}, 6, ui_support::Colour{255, 255, 255, 255}, 0);
        ui.painter().circle({x0 + len * vt, cy}, 6, sr.hovered || sr.dragged ? t[31] : t[4], 1);
    }
    if (sr.double_clicked) {
        // Tested first, because a double click can also report a click, which would set a number
        // from the pointer. The null is sent as a final change.
        slot = AxisChange{nullptr, true};
    } else if ((sr.dragged || sr.clicked || sr.drag_started) && sr.pointer) {
        // Follows the pointer as a preview while dragging. A plain click or the end of the drag
        // makes the same value final.
        slot = AxisChange{axis_slider_value(axis, sr.pointer->x, x0, len), sr.clicked || sr.drag_stopped};
    } else if (sr.drag_stopped && shown) {
        // Covers a release without a pointer position: the last shown value is committed, since
        // otherwise the drag would end with no final change.
        slot = AxisChange{json::json_f64(*shown), true};
    }
    ui.move_to({slider.x1 + 6, start.y});
    NumberFieldArgs a;
    a.width = field_width;
    a.has_value = shown.has_value();
    a.value = shown.value_or(0);
    a.step = axis_drag_speed(axis);
    a.placeholder = std::string(tr("Mixed"));
    const NumberFieldOutput out = number_field(ui, keyed_pair("ty_axis_field", axis.tag), a);
    // Runs after the slider, so a change in the field wins if both report in one frame. Typing is
    // final at once, dragging the field only at its release.
    if (const auto set = absolute_change(out.change))
        slot = AxisChange{json::json_f64(axis_field_value(axis, set->value)),
                          !set->from_drag || set->drag_finished};
    // The parts were placed by hand, so the row is reserved as one block. With the widths used by
    // the Variable tab this is 52 + 6 + 92 + 6 + 84 = 240.
    ui.move_to({start.x, start.y});
    ui.allocate(label_width + 6 + slider_width + 6 + field_width, 24);
}

void type_settings_window(AppState& app, Ui& ui, const model::Document& doc, std::span<const NodeId> ids,
                          std::span<const model::TextStyle> styles) {
    std::optional<TextRange> edit = current_text_range(app);
    // A range in a text outside the given ids is dropped, so that edits made here cannot reach a
    // layer the window does not show.
    if (edit && std::find(ids.begin(), ids.end(), edit->node) == ids.end()) edit.reset();
    const Window w{app, ui, doc, ids, styles, edit, 240};
    // The variable face: one family, axes, and the face really of that family.
    std::optional<text::SharedFace> face = selection_face(styles);
    // The null check has to come before the axes are read. The family is compared because font
    // resolution may answer with another family, whose axes would not belong to the selected text.
    // styles.front() is valid here, since selection_face returns nothing for an empty list.
    if (face && (!*face || (*face)->axes.empty() || !same_family(**face, styles.front().font_family)))
        face.reset();
    static constexpr std::string_view kTabs[] = {i18n::tr_key("Basics"), i18n::tr_key("Details"),
                                                 i18n::tr_key("Variable")};
    const WidgetId tab_id = key_id("ty_settings_tab");
    // The remembered tab may be the third one from an earlier selection, so the function is also
    // told whether a variable face exists now.
    std::size_t tab = settings_tab_shown(ui.memory().get<std::size_t>(tab_id), face.has_value());
    // The third label is left out without a variable face, so it cannot be clicked then.
    segmented_tabs(ui, std::span(kTabs).first(face ? 3 : 2), tab, ui.tokens()[5], ui.tokens()[7]);
    // Stored after segmented_tabs, which may have changed it, so the tab drawn below and the one
    // remembered agree.
    ui.memory().set(tab_id, tab);
    ui.allocate(0, 4);
    if (tab == 1)
        details_tab(w);
    else if (tab == 2 && face)
        variable_tab(w, **face);
    else
        basics_tab(w);
}

}  // namespace brendosta::ui
