/*
 * Draws the prototype panel in immediate mode, rebuilding every row on each frame.
 * proto_interactions_section is the way in: an empty selection leads to the page's flows and
 * prototype settings, a selected layer to its flow, interactions and scroll behaviour. The
 * document is read as const; an edit turns into a command or step that the app runs. State of the
 * panel itself, such as the open editor, the unfolded action, key capture and unparsed text
 * drafts, lives in the widget memory under ids built from layer, interaction index and action
 * path. The interactions list places the floating editor last, whose action list and conditional
 * editor call each other to draw nested actions.
 */
#include "ui/panels/prototype/proto_tab_draw.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "json/print.h"
#include "model/colour.h"
#include "model/easing.h"
#include "model/node_geometry.h"
#include "ui-support/draw_list_painter.h"
#include "ui/canvas/frame_regions.h"
#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/panels/document_values.h"
#include "ui/panels/panel_input.h"
#include "ui/panels/prototype/interaction_editor.h"
#include "ui/panels/prototype/proto_actions.h"
#include "ui/panels/prototype/proto_canvas.h"
#include "ui/panels/prototype/proto_canvas_draw.h"
#include "ui/panels/prototype/proto_conditions.h"
#include "ui/panels/variables_bind/variable_binding.h"
#include "ui/panels/variables_bind/variable_picker_draw.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/panel_editors.h"
#include "ui/widgets/popover_anchors.h"
#include "ui/widgets/reorder_list.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

// This frame's node of a widget, for a field whose name its row gives; none before the field is drawn.
AccessNode* field_node(ui_support::Ui& ui, ui_support::WidgetId id) {
    // The pointer returned leads straight into the stored node map, so callers use it at once and
    // do not keep it. A widget drawn later in the frame is not found yet, which is why they draw
    // the field first.
    auto& nodes = accessibility_frame(ui.memory()).nodes;
    const auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : &it->second;
}

using ui_support::child_id;
using ui_support::Colour;
using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::Point;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;
using ui_support::WidgetMemory;

// Marks what belongs to prototyping in this panel: the dots of the interaction rows, the border of
// a waiting key box, and the easing curve with its dot.
constexpr Colour kProtoGreen{0x00, 0x87, 0x5F, 255};
// The editor window is held to exactly this width: it is both the least and the greatest width in
// the size constraints, and it is also used to place the window beside the panel.
constexpr float kEditorWidth = 280;

// The number goes in as decimal text, so 3 gives the child "3". Since callers pass positions, the
// id belongs to the position and not to the item that happens to stand there.
WidgetId numbered(WidgetId id, std::uint64_t n) {
    return child_id(id, std::to_string(n));
}

// Identifies a widget of one interaction by salt, layer and index in the layer's list. When an
// interaction before it is removed, the following ones move down an index and take over the ids of
// their neighbours.
WidgetId layer_id(std::string_view salt, NodeId layer, std::uint64_t index) {
    return numbered(child_id(keyed_number(salt, layer), "i"), index);
}

// Extends the interaction's id by one child per step of an action path. Paths alternate between an
// action index and a block index: {2, 1, 0} is the first action in the second block of the
// conditional that stands third. An empty path gives the same id as layer_id, so a salt must not
// serve both for one interaction.
WidgetId path_id(std::string_view salt, NodeId layer, std::uint64_t index,
                 std::span<const std::uint64_t> path) {
    WidgetId id = layer_id(salt, layer, index);
    for (std::uint64_t p : path)
        id = numbered(id, p);
    return id;
}

// Sets the text in the vertical middle of r but at the given x, without regard to the left and
// right edges of r; nothing is clipped here. With r from 100 to 128 and a text 14 high, it starts
// at 114 - 7 = 107.
void draw_text_v(Ui& ui, std::string_view text, float size, float x, const Rect& r, Colour c,
                 ui_support::FontFamily family = ui_support::FontFamily::proportional) {
    const auto g = ui.text(text, size, family);
    ui.painter().galley(g, {x, (r.y0 + r.y1) / 2 - g->height / 2}, c);
}

bool rect_icon_button(Ui& ui, WidgetId id, Rect r, Icon icon, std::string_view tooltip) {
    return icon_button(ui, id, r, icon, tooltip);
}

// What is left of a control row's band from its next control to the right inset.
float room(const ControlRow& row) {
    // The floor of 24 keeps the width positive when the band is already used up, at the price of a
    // control that may reach past the right inset.
    return std::max(row.rect().x1 - kRowInset - row.x(), 24.0f);
}

// A select field over the band with its popup of English or data labels; the chosen index.
std::optional<std::size_t> select_row(Ui& ui, WidgetId id, std::string_view shown,
                                      const std::vector<std::string>& labels,
                                      const std::vector<bool>& separators_before,
                                      float height = kControlRowHeight, std::string_view caption = {}) {
    // Filled from inside the popup's callback. The function relies on the callback having run by
    // the time dropdown_popup returns, and a frame without a choice gives nullopt.
    std::optional<std::size_t> picked;
    ControlRow row(ui, height);
    if (!caption.empty()) {
        const float cw = ui.text_width(caption, 11) + 8;
        const Rect c = row.next(cw);
        draw_text_v(ui, caption, 11, c.x0, c, ui.tokens()[6]);
    }
    const float width = room(row);
    // The width is claimed in the row first, then the field is drawn with the same width. The same
    // pair of calls recurs wherever a control takes a width instead of a rectangle.
    row.next(width);
    const Response field = dropdown_field(ui, id, shown, width);
    dropdown_popup(ui, id, field, dropdown_popup_width(width), [&](Ui& menu) {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            // The list of separators may be shorter than the labels, and a missing entry means no
            // separator. Passing {} therefore gives a plain menu.
            if (i < separators_before.size() && separators_before[i]) menu_separator(menu);
            if (menu_item(menu, numbered(id, i), labels[i])) {
                picked = i;
                ImGui::CloseCurrentPopup();
            }
        }
    });
    return picked;
}

// For steps that need not be a plain command, such as those that the action menus produce. The
// list has one entry because the app's runner takes a sequence.
void run_step(AppState& app, UiStep step) {
    const std::vector<UiStep> steps = {std::move(step)};
    run_ui_steps(app, steps);
}

// The optional result matters to callers that keep paths or indexes in memory: they update these
// after a move, removal or addition when a result came back, and leave them alone otherwise.
std::optional<json::Json> run(AppState& app, const Command& c) {
    return run_ui_command(app, c.id, c.params);
}

// ---- Flows

void flow_row(AppState& app, Ui& ui, const model::Flow& flow) {
    const Rect r = ui.allocate(ui.available_width(), 32);
    const float c = (r.y0 + r.y1) / 2;
    // A 24 by 24 button around cx. Play covers 12 to 36 from the left edge; preview covers 56 to
    // 32 and remove 32 to 8 from the right edge, so these two touch without overlapping.
    auto square = [&](float cx) { return Rect{cx - 12, c - 12, cx + 12, c + 12}; };
    if (rect_icon_button(ui, keyed_number("flow_play", flow.start), square(r.x0 + 24), Icon::Play,
                         tr("Present this flow")))
        run(app, flow_command("proto.present", flow.start));
    // The name takes what the buttons leave: it starts 6 after play and ends 8 before preview.
    // Moving a button means changing these offsets too.
    const Rect name{r.x0 + 42, c - 9, r.x1 - 64, c + 9};
    if (auto t =
            inline_text_field(ui, keyed_number("flow_name", flow.start), flow.name, name, {}, tr("Name")))
        run(app, rename_flow_command(flow.start, "name", *t));
    if (rect_icon_button(ui, keyed_number("flow_preview", flow.start), square(r.x1 - 44), Icon::Preview,
                         tr("Preview this flow")))
        run(app, flow_command("proto.preview", flow.start));
    if (rect_icon_button(ui, keyed_number("flow_rm", flow.start), square(r.x1 - 20), Icon::Minus,
                         tr("Remove starting point")))
        run(app, flow_command("proto.flow.remove", flow.start));
}

void page_flows_view(AppState& app, Ui& ui, const model::Document& doc, NodeId page) {
    // A page without a list of flows gives null, which is read as an empty list. The copy lets the
    // loop below go on over its own data after a row has run a command.
    const std::vector<model::Flow> flows =
        page_flows(doc, page) ? *page_flows(doc, page) : std::vector<model::Flow>{};
    const std::array<HeaderAction, 1> add = {HeaderAction{Icon::Plus, tr("Add starting point")}};
    // The header answers with an optional index of the pressed action. The test asks whether there
    // is an index at all, so the button at index 0 counts as pressed.
    if (section_header(ui, tr("Flow starting points"), add, flows.empty()))
        run_step(app, add_next_starting_point(doc, page));
    // The hint is wrapped to the width less 16 on both sides and laid out before space is
    // allocated, because the height of the band depends on how many lines the text took.
    if (flows.empty()) {
        const float w = ui.available_width() - 32;
        const auto g = ui.text(tr("Select a frame and add a starting point to present it as a flow."), 11,
                               ui_support::FontFamily::proportional, w);
        const Rect r = ui.allocate(ui.available_width(), g->height + 12);
        ui.painter().galley(g, {r.x0 + 16, r.y0 + 6}, ui.tokens()[6]);
        return;
    }
    for (const model::Flow& f : flows) {
        flow_row(app, ui, f);
        if (auto line = flow_description_line(f.description)) {
            const Rect r = ui.allocate(ui.available_width(), 18);
            // 58 is the left offset of 42, which lines the description up with the name above,
            // plus 16 on the right. The text is measured at size 11 but drawn at 10.5, which
            // leaves a little slack.
            const std::string shown = elide_text_to_width(ui, *line, 11, r.width() - 58);
            const auto g = ui.text(shown, 10.5f);
            ui.painter().galley(g, {r.x0 + 42, r.y0 + 1}, ui.tokens()[6]);
            // The shortened text differs from the line just when something was cut off, so a
            // description that fits gets no tooltip.
            if (shown != *line) {
                const WidgetId tip = keyed_number("flow_desc_tip", f.start);
                if (ui.interact(tip, r, Sense::hover, false).hovered) ui.set_tooltip(tip, *line);
            }
        }
    }
}

// The flow section for a selected top-level frame. Without a flow it is a header with two actions;
// with one it shows the same row as the page's list and an editable description below.
void frame_flow_view(AppState& app, Ui& ui, const model::Document& doc, NodeId page, NodeId frame) {
    const model::Flow* flow = flow_of_frame(doc, page, frame);
    if (flow == nullptr) {
        const std::array<HeaderAction, 2> actions = {HeaderAction{Icon::Preview, tr("Preview this frame")},
                                                     HeaderAction{Icon::Plus, tr("Add starting point")}};
        const auto hit = section_header(ui, tr("Flow starting point"), actions, true);
        // The indexes follow the order of the actions array: 0 is preview and 1 is add. Both
        // commands take the frame's id, as there is no flow yet to name.
        if (hit == 0u) run(app, flow_command("proto.preview", frame));
        if (hit == 1u) run(app, flow_command("proto.flow.add", frame));
        return;
    }
    section_header(ui, tr("Flow starting point"), {}, false);
    // Copied because flow_row can run a command that renames or removes this flow, while the
    // description field below still has to read its id and text in the same frame.
    const model::Flow copy = *flow;
    flow_row(app, ui, copy);
    ControlRow row(ui);
    const Rect field = row.next(room(row));
    if (auto t = inline_text_field(ui, keyed_number("flow_desc", copy.start), copy.description, field,
                                   tr("Add a description"), tr("Add a description")))
        if (auto c = flow_description_commit(copy, *t)) run(app, *c);
}

// ---- Scroll behaviour

void scroll_section(AppState& app, Ui& ui, const model::Document& doc, std::span<const NodeId> selection) {
    const auto m = scroll_behaviour_model(doc, selection.front());
    // Without a model the section is left out completely, header included.
    if (!m) return;
    section_header(ui, tr("Scroll behavior"), {}, false);
    const std::vector<NodeId> ids(selection.begin(), selection.end());
    if (m->position) {
        std::vector<std::string> labels;
        // The labels are built in the order of the option table, so the chosen index can be used
        // to look up the stored key in that same table.
        for (const auto& o : kScrollPositionOptions)
            labels.emplace_back(tr(o.second));
        if (auto i = select_row(ui, key_id("proto_scroll_position"), m->position_label, labels, {},
                                kControlRowHeight, tr("Position")))
            if (auto c = scroll_property_command(ids, "scrollPosition", kScrollPositionOptions[*i].first))
                run(app, *c);
    }
    if (m->overflow) {
        std::vector<std::string> labels;
        // Same rule as for the position: label index and option index must agree, since the
        // translated label is not turned back into a key.
        for (const auto& o : kOverflowOptions)
            labels.emplace_back(tr(o.second));
        if (auto i = select_row(ui, key_id("proto_overflow"), m->overflow_label, labels, {},
                                kControlRowHeight, tr("Overflow")))
            if (auto c = scroll_property_command(ids, "overflow", kOverflowOptions[*i].first)) run(app, *c);
    }
}

// ---- Prototype settings

void settings_section(AppState& app, Ui& ui, const model::Document& doc, NodeId page) {
    const std::array<HeaderAction, 1> preview = {HeaderAction{Icon::Preview, tr("Open prototype preview")}};
    if (section_header(ui, tr("Prototype settings"), preview, false))
        run(app, {"proto.preview", json::Json::object()});
    // Worked out once for the section. Rows after one that ran a command still draw from these
    // values, and a new model comes with the next draw.
    const SettingsModel m = settings_model(doc, page);

    caption_row(ui, tr("Device"));
    {
        ControlRow row(ui);
        // The 32 held back for a device that rotates is the button's width of 24 and a gap of 8.
        const float width = room(row) - (m.rotates ? 32 : 0);
        row.next(width);
        const WidgetId id = key_id("proto_device");
        const Response field = dropdown_field(ui, id, m.device_text, width);
        const std::vector<ProtoMenuEntry> options = device_options(m.settings);
        dropdown_popup(
            ui, id, field, dropdown_popup_width(width),
            [&](Ui& menu) {
                for (std::size_t i = 0; i < options.size(); ++i) {
                    if (options[i].separator_before) menu_separator(menu);
                    if (menu_check_item(menu, numbered(id, i), options[i].checked, options[i].label)) {
                        // The object holds just the setting that changed. The rows below for
                        // colour and responsive build theirs the same way, with a different key.
                        json::Json p = json::Json::object();
                        p["device"] = options[i].value;
                        run(app, settings_command(std::move(p)));
                        ImGui::CloseCurrentPopup();
                    }
                }
            },
            410);
        if (m.rotates) {
            row.next(24);
            // The button is lit in landscape, and its tooltip names what a click will do, not the
            // present state. The command likewise receives the present orientation and not the
            // wanted one.
            if (selectable_icon_button(ui, key_id("proto_rotate"), Icon::Rotate, 24, m.landscape,
                                       m.landscape ? tr("Rotate to portrait") : tr("Rotate to landscape"))
                    .clicked)
                run(app, rotate_command(m.landscape));
        }
    }
    // The swatch and the menu exist only for a device whose model offers a colour.
    if (m.color) {
        caption_row(ui, tr("Color"));
        ControlRow row(ui);
        const Rect sw = row.next(16, 16);
        ui.painter().fill_rect(sw, Colour{m.color->rgb[0], m.color->rgb[1], m.color->rgb[2], 255}, 3);
        ui.painter().stroke_rect(sw, ui.tokens()[3], 3, 1);
        // Measured after the swatch was placed, so the field gets what remains of the band.
        const float width = room(row);
        const WidgetId id = key_id("proto_device_color");
        row.next(width);
        const Response field = dropdown_field(ui, id, m.color->name, width);
        const std::vector<ProtoMenuEntry> options = device_color_options(m);
        dropdown_popup(ui, id, field, dropdown_popup_width(width), [&](Ui& menu) {
            for (std::size_t i = 0; i < options.size(); ++i)
                if (menu_item(menu, numbered(id, i), options[i].label)) {
                    json::Json p = json::Json::object();
                    p["color"] = options[i].value;
                    run(app, settings_command(std::move(p)));
                    ImGui::CloseCurrentPopup();
                }
        });
    }
    if (m.custom_size) {
        caption_row(ui, tr("Size"));
        ControlRow row(ui);
        // 72 is kept back for the insets, the gaps and the swap button of 24. A panel 240 wide
        // gives (240 - 72) / 2 = 84 for a field, and a narrow one does not go below 40.
        const float fw = std::max((ui.available_width() - 72) / 2, 40.0f);
        // The key does three jobs: it picks the W or H label, tells the two field ids apart and
        // names the side in the commit. The values are copied, so a commit of the width leaves the
        // height in this loop unchanged.
        const std::array<std::pair<std::string_view, double>, 2> sides = {
            std::pair<std::string_view, double>{"width", m.settings.custom_size.x},
            {"height", m.settings.custom_size.y}};
        for (const auto& [key, value] : sides) {
            row.next(fw);
            NumberFieldArgs args;
            args.label = LabelText{key == "width" ? "W" : "H"};
            args.value = value;
            args.width = fw;
            args.placeholder = std::string(tr("Mixed"));
            const NumberFieldOutput out = number_field(ui, child_id(key_id("proto_custom"), key), args);
            // A typed value counts at once, a scrub not before the drag has ended. One scrub thus
            // gives one command instead of one for every step of the pointer. Other fields in the
            // panel use the same test, except those of the animation.
            if (const auto* set = std::get_if<FieldSet>(&out.change);
                set && (!set->from_drag || set->drag_finished))
                if (auto c = custom_size_commit(key, set->value, value)) run(app, *c);
        }
        row.next(24);
        if (selectable_icon_button(ui, key_id("proto_swap"), Icon::Rotate, 24, false,
                                   tr("Swap width and height"))
                .clicked)
            if (auto c = swap_size_command(m.settings)) run(app, *c);
    }
    {
        ControlRow row(ui);
        row.next(room(row));
        const WidgetId id = key_id("proto_responsive");
        if (checkbox_row(ui, id, m.settings.responsive, tr("Responsive"))) {
            json::Json p = json::Json::object();
            // The checkbox reports a click and not a new state, so the value written is the
            // opposite of the one shown.
            p["responsive"] = !m.settings.responsive;
            run(app, settings_command(std::move(p)));
        }
        // The tooltip belongs to the whole band, under an id of its own that senses hovering,
        // while the click stays with the checkbox's id.
        const Rect r = row.rect();
        const WidgetId tip = key_id("proto_responsive_tip");
        if (ui.interact(tip, r, Sense::hover, false).hovered)
            ui.set_tooltip(tip,
                           tr("Resize frames to the device's screen (or the window without a device): their "
                              "constraints and auto layout respond"));
    }
    caption_row(ui, tr("Background"));
    {
        ControlRow row(ui);
        const Rect sw = row.next(16, 16);
        const model::Color& bg = m.settings.background;
        // Brings a channel from 0-1 to 0-255 with rounding: 0.5 becomes 127.5 + 0.5 = 128. The
        // clamp comes first, because a value outside the range would not fit the byte; 1.0 gives
        // 255.5, cut to 255.
        auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
        // Painted opaque whatever the colour's alpha, since the field beside it shows a hex text
        // of six digits.
        ui.painter().fill_rect(sw, Colour{byte(bg.r), byte(bg.g), byte(bg.b), 255}, 3);
        ui.painter().stroke_rect(sw, ui.tokens()[3], 3, 1);
        const Rect field = row.next(96);
        if (auto t =
                inline_text_field(ui, key_id("proto_bg"), background_hex6(bg), field, {}, tr("Background")))
            if (auto c = background_commit(*t)) run(app, *c);
    }
}

// ---- The interaction editor

struct EditorCtx {
    AppState& app;
    Ui& ui;
    const model::Document& doc;
    std::span<const NodeId> selection;
    NodeId page = 0;
    NodeId layer = 0;
    std::uint64_t index = 0;
    const model::Interaction& it;
};

// Writes one field of the edited interaction, named by its JSON key such as "trigger",
// "transition" or "easing". The selection goes along, so the command is built for it and not for
// the layer alone.
void set_field(EditorCtx& e, std::string_view key, json::Json value) {
    run(e.app, proto_interaction_field(e.doc, e.selection, e.layer, e.index, key, std::move(value)));
}

// The trigger menu and, depending on the trigger, a delay field or the box that records a key.
void trigger_section(EditorCtx& e) {
    caption_row(e.ui, tr("Trigger"));
    std::vector<std::string> labels;
    std::vector<bool> seps;
    std::vector<std::string_view> keys;
    bool sep = false;
    for (std::string_view l : kTriggerMenu) {
        // An empty entry in the menu table is a separator and is carried over to the next label.
        // Entries A, "", B give the labels A and B with the flags false and true, so index 1 means
        // B in labels, flags and keys alike.
        if (l.empty()) {
            sep = true;
            continue;
        }
        labels.emplace_back(tr(l));
        seps.push_back(sep);
        keys.push_back(l);
        sep = false;
    }
    const std::string shown(tr(trigger_kind_label(e.it.trigger)));
    // The index leads back to the untranslated label in keys, because the translated text changes
    // with the language and cannot identify a trigger.
    if (auto i = select_row(e.ui, layer_id("proto_trigger", e.layer, e.index), shown, labels, seps)) {
        const TriggerPick pick = pick_trigger(e.doc, e.selection, e.layer, e.index, e.it, keys[*i]);
        run(e.app, pick.command);
        // The key box further down depends on the interaction as it was when this frame began. The
        // flag in memory carries the wish to record over to the draw in which the box appears.
        if (pick.start_capture) e.ui.memory().set(key_id("proto_key_capture"), true);
    }
    const DelayRow delay = delay_row(e.it.trigger);
    if (delay != DelayRow::none) {
        ControlRow row(e.ui);
        const float lw = e.ui.text_width(tr("Delay"), 11) + 4;
        draw_text_v(e.ui, tr("Delay"), 11, row.rect().x0 + kRowInset, row.rect(), e.ui.tokens()[6]);
        row.next(lw);
        row.next(96);
        NumberFieldArgs args;
        // An after-delay trigger holds its time itself; for the other triggers with a delay it is
        // a field of the interaction. The std::get relies on delay_row answering "after" for
        // AfterDelay alone, as it throws for a different trigger.
        args.value = delay == DelayRow::after ? std::get<model::AfterDelay>(e.it.trigger).ms : e.it.delay_ms;
        args.suffix = "ms";
        args.width = 96;
        args.step = 10;
        args.placeholder = std::string(tr("Mixed"));
        // The two kinds of delay have different ids, so text being typed in one field does not
        // turn up in the other when the trigger changes.
        const NumberFieldOutput out = number_field(
            e.ui, layer_id(delay == DelayRow::after ? "proto_delay" : "proto_mouse_delay", e.layer, e.index),
            args);
        // The label beside the field is merely painted, so the field's accessible node is given
        // the name here. The id must be the one just drawn plus "value", and a name that is
        // already there is kept.
        if (AccessNode* node = field_node(
                e.ui, child_id(layer_id(delay == DelayRow::after ? "proto_delay" : "proto_mouse_delay",
                                        e.layer, e.index),
                               "value")))
            if (node->name.empty()) node->name = tr("Delay");
        if (const auto* set = std::get_if<FieldSet>(&out.change);
            set && (!set->from_drag || set->drag_finished))
            if (auto c = delay_commit(e.doc, e.selection, e.layer, e.index, e.it, set->value)) run(e.app, *c);
    }
    // A box that records the next key press, with a menu of controller buttons beside it as a
    // second way to set the same trigger.
    if (const auto* key = std::get_if<model::KeyPress>(&e.it.trigger)) {
        // One flag for the whole panel, without layer or index in its id. Keyboard code outside
        // the editor can thus ask whether a key is being recorded without knowing for which
        // interaction.
        const WidgetId capture_id = key_id("proto_key_capture");
        const bool capturing = is_capturing_proto_key(e.ui.memory());
        ControlRow row(e.ui);
        // The controller menu needs 92 and the gap before it 8; the box gets the rest, but at
        // least 40.
        const float bw = std::max(room(row) - 92 - 8, 40.0f);
        const Rect box = row.next(bw);
        const WidgetId box_id = child_id(capture_id, "field");
        const Response r = e.ui.interact(box_id, box, Sense::click);
        e.ui.painter().fill_rect(box, e.ui.tokens()[12], 5);
        if (capturing) {
            e.ui.painter().stroke_rect(box, kProtoGreen, 5, 1);
            // Asked for again on each frame while waiting, so that the box holds the focus until a
            // key arrives.
            e.ui.request_focus(box_id);
            // The first usable press ends the wait, and later events of the frame are not looked
            // at. Releases and events without a name are passed over.
            for (const ui_support::InputEvent& ev : e.ui.input().keyboard) {
                if (ev.kind != ui_support::InputEvent::Kind::key || !ev.down || ev.name.empty()) continue;
                // A modifier alone does not finish the recording. For Ctrl+K the press of Ctrl is
                // skipped here, and the press of K then arrives with its ctrl flag set.
                if (ev.name == "Shift" || ev.name == "Ctrl" || ev.name == "Alt" || ev.name == "Super")
                    continue;
                // The wait is ended before the command is run and whether or not there is one, so
                // a key that yields no command does not leave the box waiting.
                e.ui.memory().remove<bool>(capture_id);
                e.ui.surrender_focus(box_id);
                const KeyCaptureOutcome k = key_captured(e.doc, e.selection, e.layer, e.index, e.it,
                                                         {ev.ctrl, ev.alt, ev.shift, ev.super}, ev.name);
                if (k.command) run(e.app, *k.command);
                // Taken out of the input so that code reading keys later in this frame does not
                // also act on it.
                e.ui.consume_key(ev.name);
                break;
            }
        } else if (r.hovered) {
            e.ui.painter().stroke_rect(box, e.ui.tokens()[13], 5, 1);
        }
        // The dimmer colour is for text that is not a recorded key: the prompt while waiting, and
        // the box before a key has been set.
        const bool dim = capturing || key->key.empty();
        draw_text_v(e.ui, key_box_text(capturing, key->key), 11, box.x0 + 8, box, e.ui.tokens()[dim ? 6 : 5]);
        // Set after the box was painted, so the waiting look begins with the next frame. A click
        // during the wait does not restart it.
        if (r.clicked && !capturing) e.ui.memory().set(capture_id, true);
        row.next(92);
        const WidgetId ctl = layer_id("proto_controller", e.layer, e.index);
        const Response field = dropdown_field(e.ui, ctl, tr("Controller"), 92);
        // Rows and controller_buttons run in parallel: the row shown at an index is stored as the
        // button at that same index.
        const std::vector<std::string> rows = controller_rows(key->key);
        dropdown_popup(
            e.ui, ctl, field, 160,
            [&](Ui& menu) {
                for (std::size_t i = 0; i < rows.size(); ++i)
                    if (menu_item(menu, numbered(ctl, i), rows[i])) {
                        // Choosing a controller button answers the question too, so a wait for the
                        // keyboard is dropped here. Without this the next key typed would replace
                        // the choice.
                        menu.memory().remove<bool>(capture_id);
                        set_field(e, "trigger",
                                  trigger_to_json(model::KeyPress{std::string(controller_buttons()[i])}));
                        ImGui::CloseCurrentPopup();
                    }
            },
            320);
    }
    // The box takes every key while it waits for one: no shortcut runs in the next frame.
    if (is_capturing_proto_key(e.ui.memory())) e.app.menus.keyboard_focus_at_frame_end = true;
}

// How the change between frames looks: the transition, its direction, the easing with a duration
// or its parameters, and a moving preview. A transition without easing ends the section early.
void animation_section(EditorCtx& e) {
    caption_row(e.ui, tr("Animation"));
    std::vector<std::string> labels;
    for (std::string_view l : kTransitionLabels)
        labels.emplace_back(tr(l));
    // The line falls before the fourth label; labels beyond these four entries get none.
    const std::vector<bool> seps = {false, false, false, true};
    // The position of the alternative in the variant doubles as an index into the labels, so the
    // label table must follow the order of the variant's types.
    const std::size_t type = e.it.transition.index();
    if (auto i = select_row(e.ui, layer_id("proto_transition", e.layer, e.index), labels[type], labels, seps))
        set_field(e, "transition",
                  transition_to_json(transition_from_label(kTransitionLabels[*i], e.it.transition)));
    // Decided from the interaction as it was at the start of the frame; a transition chosen just
    // above changes the rows on the next draw.
    const AnimationRows rows = animation_rows(e.it);
    if (rows.direction) {
        ControlRow row(e.ui);
        // Icons, tooltips and the Direction enum share one order, as the index of the pressed
        // segment is cast straight to the enum and the current direction straight to an index.
        const std::array<Icon, 4> icons = {Icon::ChevronLeft, Icon::ChevronRight, Icon::ChevronUp,
                                           Icon::Chevron};
        std::array<std::string_view, 4> tips{};
        for (std::size_t i = 0; i < 4; ++i)
            tips[i] = tr(kDirectionLabels[i]);
        row.next(4 * 32);
        // A transition without a direction leaves all four segments unlit.
        const std::optional<model::Direction> on = model::transition_direction(e.it.transition);
        if (auto k =
                icon_segments(e.ui, layer_id("proto_direction", e.layer, e.index), 32, icons, tips, true,
                              on ? std::optional<std::size_t>(static_cast<std::size_t>(*on)) : std::nullopt))
            set_field(e, "transition",
                      transition_to_json(with_direction(e.it.transition, static_cast<model::Direction>(*k))));
    }
    // Leaves out duration, parameters and curve together, as they would have nothing to describe.
    if (!rows.easing) return;
    {
        ControlRow row(e.ui);
        // 80 is the duration field or text of 72 and a gap of 8.
        const float width = std::max(room(row) - 80, 40.0f);
        row.next(width);
        const WidgetId id = layer_id("proto_easing", e.layer, e.index);
        const Response field = dropdown_field(e.ui, id, tr(kEasingLabels[e.it.easing.index()]), width);
        // The options, the easing labels and the alternatives of the easing variant must keep one
        // common order: the same index is used for the option and its label here, and the
        // variant's index for the label on the field.
        const std::vector<model::Easing> options = easing_options();
        dropdown_popup(e.ui, id, field, 220, [&](Ui& menu) {
            for (std::size_t i = 0; i < options.size(); ++i) {
                // Splits the menu into the easings 0 to 6, 7 to 10, and 11 onwards. The numbers
                // must move along when an easing is added to one of the first groups.
                if (i == 7 || i == 11) menu_separator(menu);
                if (menu_item(menu, numbered(id, i), tr(kEasingLabels[i]))) {
                    set_field(e, "easing", easing_to_json(pick_easing(e.it.easing, options[i])));
                    ImGui::CloseCurrentPopup();
                }
            }
        });
        // The time of a spring follows from its parameters, so it is shown as plain text. The
        // other easings get a field for the duration in the same place.
        if (rows.spring) {
            const Rect r = row.next(72);
            draw_text_v(e.ui, spring_duration_text(e.it.easing), 11, r.x0, r, e.ui.tokens()[6]);
            const WidgetId tip = layer_id("proto_spring_tip", e.layer, e.index);
            if (e.ui.interact(tip, r, Sense::hover, false).hovered)
                e.ui.set_tooltip(
                    tip, tr("A spring plays until it settles: its mass, stiffness and damping set how long"));
        } else {
            row.next(72);
            NumberFieldArgs args;
            args.value = e.it.duration_ms;
            args.suffix = "ms";
            args.width = 72;
            args.step = 10;
            args.placeholder = std::string(tr("Mixed"));
            const NumberFieldOutput out = number_field(e.ui, layer_id("proto_dur", e.layer, e.index), args);
            // The field has no label of its own: the row's name is its.
            if (AccessNode* node =
                    field_node(e.ui, child_id(layer_id("proto_dur", e.layer, e.index), "value")))
                if (node->name.empty()) node->name = tr("Duration");
            // Unlike most number fields of the panel, this one also applies the steps of an
            // unfinished drag, so the animation can be judged while scrubbing.
            if (const auto* set = std::get_if<FieldSet>(&out.change))
                if (auto v = duration_value(set->value)) {
                    if (!set->from_drag) {
                        set_field(e, "durationMs", json::json_f64(*v));
                    } else {
                        // Drag steps go through a path of their own, told by drag_finished which
                        // one is the last. A typed value takes the ordinary command path above.
                        run_animation_drag(e.app.session,
                                           proto_interaction_field(e.doc, e.selection, e.layer, e.index,
                                                                   "durationMs", json::json_f64(*v)),
                                           set->drag_finished);
                    }
                }
        }
    }
    // Four parameters are the control points of a Bézier curve, three those of a spring. Other
    // easings have no fields here.
    if (rows.parameters > 0) {
        ControlRow row(e.ui);
        const std::vector<double> params = easing_parameters(e.it.easing);
        const float n = static_cast<float>(params.size());
        // The gaps of 6 between the fields are taken off before sharing. With 248 left and four
        // fields that is (248 - 18) / 4 = 57.5, and no field gets narrower than 36.
        const float fw = std::max((room(row) - 6 * (n - 1)) / n, 36.0f);
        static constexpr std::array<const char*, 4> kBezier = {"X1", "Y1", "X2", "Y2"};
        // Scrub steps for mass, stiffness and damping, in the order in which easing_parameters
        // lists them. Bézier coordinates take a step of 0.01 instead.
        static constexpr std::array<double, 3> kSpringSteps = {0.1, 1, 0.5};
        for (std::size_t i = 0; i < params.size(); ++i) {
            row.next(fw);
            NumberFieldArgs args;
            if (rows.parameters == 4) args.label = LabelText{kBezier[i]};
            args.value = params[i];
            args.width = fw;
            args.step = rows.parameters == 4 ? 0.01 : kSpringSteps[i];
            args.placeholder = std::string(tr("Mixed"));
            const NumberFieldOutput out =
                number_field(e.ui, numbered(layer_id("proto_ease", e.layer, e.index), i), args);
            // As with the duration, the steps of a drag are applied while it lasts. Just the
            // parameter at index i is replaced; a value that the easing cannot take gives no
            // result and is dropped.
            if (const auto* set = std::get_if<FieldSet>(&out.change))
                if (auto eased = with_easing_parameter(e.it.easing, i, set->value)) {
                    if (!set->from_drag) {
                        set_field(e, "easing", easing_to_json(*eased));
                    } else {
                        run_animation_drag(e.app.session,
                                           proto_interaction_field(e.doc, e.selection, e.layer, e.index,
                                                                   "easing", easing_to_json(*eased)),
                                           set->drag_finished);
                    }
                }
        }
        // Spring fields have no labels inside them, unlike X1 to Y2, so a caption below names them
        // from left to right.
        if (rows.parameters == 3) caption_row(e.ui, tr("Mass \u00b7 Stiffness \u00b7 Damping"));
    }
    // The curve preview: the dot plays the easing twice after a change, loops while hovered.
    const Rect r = e.ui.allocate(e.ui.available_width(), 72);
    // Of the 72 allocated, 4 are left free above and below, and the background is 64 high.
    const Rect bg{r.x0 + 16, r.y0 + 4, r.x1 - 16, r.y1 - 4};
    const WidgetId pid = layer_id("proto_curve", e.layer, e.index);
    const bool hovered = e.ui.interact(pid, r, Sense::hover, false).hovered;
    e.ui.painter().fill_rect(bg, e.ui.tokens()[12], 5);
    // Kept between frames for one interaction: what was played last, when that play began, whether
    // the pointer was over the curve, and the number of the frame that last drew it.
    struct PreviewState {
        std::uint64_t key = 0;
        double start = 0;
        bool hovered = false;
        std::uint64_t frame = 0;
    };
    // Stands for easing and duration together, so changing either restarts the dot. The duration
    // is cut to whole milliseconds first: 300 and 300.4 give the same key.
    const std::uint64_t key =
        std::hash<std::string>{}(json::json_to_compact_text(easing_to_json(e.it.easing))) ^
        (static_cast<std::uint64_t>(e.it.duration_ms) << 1);
    const std::uint64_t frame = static_cast<std::uint64_t>(ImGui::GetFrameCount());
    const double now = e.ui.now();
    PreviewState st = e.ui.memory().get<PreviewState>(pid).value_or(PreviewState{key, now, hovered, 0});
    // Starts the play again when the key changed, when the pointer has just come in, or when the
    // preview was not drawn on the previous frame. Last drawn on frame 10, it goes on in frame 11
    // (11 < 11 is false) and restarts in frame 12 (11 < 12).
    if (st.key != key || st.frame + 1 < frame || (hovered && !st.hovered)) st.start = now;
    // Written after the comparison, since the old key, frame and hover state are what the restart
    // is decided by. The start time is the one member carried over.
    st = {key, st.start, hovered, frame};
    e.ui.memory().set(pid, st);
    const PreviewProgress p =
        preview_progress(preview_play_seconds(e.it.easing, e.it.duration_ms), now - st.start, hovered);
    // Asks for the next frame in about a thirtieth of a second, and does so while the dot moves.
    // Once it rests, the preview no longer causes redraws.
    if (p.moving) request_repaint_after_secs(e.app, 0.033, "proto_curve");
    // Another 12 are left free above and below inside the background, which makes the plot 40
    // high. The curve's values 0 and 1 lie on its lower and upper edge.
    const Rect box{bg.x0 + 10, bg.y0 + 12, bg.x1 - 10, bg.y1 - 12};
    std::vector<Point> pts;
    // 49 points make 48 segments. The value is subtracted from the lower edge because y grows
    // downwards on the screen.
    for (int i = 0; i <= 48; ++i) {
        const double s = i / 48.0;
        pts.push_back({static_cast<float>(box.x0 + s * box.width()),
                       static_cast<float>(box.y1 - model::ease_at(e.it.easing, s) * box.height())});
    }
    // Springs and some Bézier curves run past 0 or 1. The clip is widened by 0.6 of the plot's
    // height, 24 for a height of 40, so values from -0.6 to 1.6 still show.
    e.ui.painter().push_clip({box.x0 - 0.6f * box.height(), box.y0 - 0.6f * box.height(),
                              box.x1 + 0.6f * box.height(), box.y1 + 0.6f * box.height()});
    e.ui.painter().polyline(pts, kProtoGreen, 1.5f, false);
    // The dot is placed by the same formula as the curve, with the progress of the play as its
    // time, which keeps it on the line.
    e.ui.painter().circle({static_cast<float>(box.x0 + p.t * box.width()),
                           static_cast<float>(box.y1 - model::ease_at(e.it.easing, p.t) * box.height())},
                          3, kProtoGreen, 0);
    e.ui.painter().pop_clip();
}

// Declared ahead because conditional_editor draws the actions of its blocks with it, while
// action_list in turn opens conditional_editor.
void action_list(EditorCtx& e, const std::vector<model::Action>& actions, std::vector<std::uint64_t> prefix,
                 int depth);

// Two X and Y fields; a typed value or a released scrub, clamped, replaces one of them.
std::optional<geom::Vec2> offset_fields(Ui& ui, WidgetId id, std::optional<geom::Vec2> value) {
    ControlRow row(ui);
    // Half of the band for each axis after taking off the gap between them.
    const float fw = std::max((room(row) - kRowGap) / 2, 36.0f);
    std::optional<geom::Vec2> out;
    for (int axis = 0; axis < 2; ++axis) {
        row.next(fw);
        NumberFieldArgs args;
        args.label = LabelText{axis == 0 ? "X" : "Y"};
        // Without an offset the fields are empty and show the "Auto" placeholder; the 0 handed
        // over as value does not stand for a real offset.
        args.has_value = value.has_value();
        args.value = value ? (axis == 0 ? value->x : value->y) : 0;
        args.width = fw;
        args.placeholder = std::string(tr("Auto"));
        const NumberFieldOutput o = number_field(ui, child_id(id, axis == 0 ? "x" : "y"), args);
        if (const auto* set = std::get_if<FieldSet>(&o.change);
            set && (!set->from_drag || set->drag_finished)) {
            // Infinity and not-a-number are dropped, and the field for the other axis is still
            // drawn.
            if (!std::isfinite(set->value)) continue;
            // Starts from the present offset so that the other axis is kept. With no offset yet
            // the other axis becomes 0: typing 10 into X gives (10, 0).
            geom::Vec2 v = value.value_or(geom::Vec2{0, 0});
            (axis == 0 ? v.x : v.y) = clamp_action_offset(set->value);
            out = v;
        }
    }
    return out;
}

// The editing rows for actions other than conditionals and variable assignments, which have
// editors of their own. An edit builds a complete new action and replaces the old one at the
// target's path, so a field that is not copied into the new value is lost.
void action_fields(EditorCtx& e, const ProtoActionTarget& target, const model::Action& action) {
    // The destination menu that several kinds share. The rebuild callback turns the chosen layer
    // into a full action of the caller's kind and is responsible for carrying over its other
    // fields.
    auto destination = [&](std::string_view caption, NodeId dest, const std::vector<NodeId>& candidates,
                           auto rebuild) {
        caption_row(e.ui, tr(caption));
        std::vector<std::string> labels;
        // The present destination gets a check mark in front of its name. Labels follow the
        // candidates one to one, so the index chosen picks the layer directly.
        for (NodeId c : candidates)
            labels.push_back((c == dest ? "\u2713 " : "") + proto_destination_name(e.doc, c));
        if (auto i = select_row(e.ui, path_id("proto_dest", target.layer, target.interaction, target.path),
                                proto_destination_name(e.doc, dest), labels, {}))
            run(e.app,
                proto_action_set_command(e.doc, e.selection, target, model::Action{rebuild(candidates[*i])}));
    };
    // Chosen at compile time for each type of action. A kind that has no branch below compiles to
    // nothing and shows no rows.
    std::visit(
        [&](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, model::Navigate>) {
                destination(i18n::tr_key("Destination"), a.dest, navigate_destinations(e.doc, e.page),
                            [&](NodeId d) {
                                // The scroll setting is passed along, so choosing another
                                // destination does not reset it. The checkbox below does the
                                // reverse and keeps the destination.
                                return model::Navigate{d, a.preserve_scroll};
                            });
                ControlRow row(e.ui, 28);
                row.next(room(row));
                if (checkbox_row(e.ui,
                                 path_id("proto_preserve", target.layer, target.interaction, target.path),
                                 a.preserve_scroll, tr("Preserve scroll position")))
                    run(e.app,
                        proto_action_set_command(e.doc, e.selection, target,
                                                 model::Action{model::Navigate{a.dest, !a.preserve_scroll}}));
            } else if constexpr (std::is_same_v<T, model::ScrollTo>) {
                destination(i18n::tr_key("Scroll to layer"), a.dest,
                            scroll_to_destinations(e.doc, target.layer), [&](NodeId d) {
                                // Keeps the offset when the layer changes, just as the offset
                                // fields below keep the layer.
                                return model::ScrollTo{d, a.offset};
                            });
                caption_row(e.ui, tr("Offset"));
                if (auto v = offset_fields(
                        e.ui, path_id("proto_scroll", target.layer, target.interaction, target.path),
                        a.offset))
                    run(e.app, proto_action_set_command(e.doc, e.selection, target,
                                                        model::Action{model::ScrollTo{a.dest, *v}}));
            } else if constexpr (std::is_same_v<T, model::OpenOverlay>) {
                destination("Overlay", a.dest, overlay_destinations(e.doc, e.page),
                            [&](NodeId d) { return with_overlay_destination(a, d); });
                // Replaces the overlay action as a whole. The rows below start from a copy of the
                // present action and change one member before handing it over.
                auto write = [&](const model::OpenOverlay& o) {
                    run(e.app, proto_action_set_command(e.doc, e.selection, target, model::Action{o}));
                };
                // A manual offset is kept aside while another position is chosen (the document drops it).
                const WidgetId kept = path_id("proto_ov_kept", target.layer, target.interaction, target.path);
                // Stored again on each draw while the position is manual, and before the menu
                // below can change it. The last offset seen is then given to
                // with_overlay_position; if there never was one, that gets an empty optional.
                if (a.position == model::OverlayPosition::manual && a.offset)
                    e.ui.memory().set(kept, *a.offset);
                caption_row(e.ui, tr("Overlay position"));
                std::vector<std::string> positions;
                for (std::string_view l : kOverlayPositionLabels)
                    positions.emplace_back(tr(l));
                // Labels are in the order of the OverlayPosition enum: the present position is
                // used as an index, and the chosen index is cast back.
                if (auto i = select_row(
                        e.ui, path_id("proto_ov_pos", target.layer, target.interaction, target.path),
                        positions[static_cast<std::size_t>(a.position)], positions, {}))
                    write(with_overlay_position(a, static_cast<model::OverlayPosition>(*i),
                                                e.ui.memory().get<geom::Vec2>(kept)));
                // Manual coordinates make sense for this position alone, so the fields are hidden
                // for the others.
                if (a.position == model::OverlayPosition::manual)
                    if (auto v = offset_fields(
                            e.ui, path_id("proto_ov", target.layer, target.interaction, target.path),
                            a.offset)) {
                        model::OpenOverlay o = a;
                        o.offset = *v;
                        write(o);
                    }
                {
                    ControlRow row(e.ui, 28);
                    row.next(room(row));
                    if (checkbox_row(e.ui,
                                     path_id("proto_ov_close", target.layer, target.interaction, target.path),
                                     a.close_on_outside, tr("Close when clicking outside"))) {
                        model::OpenOverlay o = a;
                        o.close_on_outside = !a.close_on_outside;
                        write(o);
                    }
                }
                {
                    ControlRow row(e.ui, 28);
                    row.next(room(row));
                    if (checkbox_row(e.ui,
                                     path_id("proto_ov_bg_on", target.layer, target.interaction, target.path),
                                     a.background.has_value(), tr("Add background behind overlay"))) {
                        model::OpenOverlay o = a;
                        // Switching the background on starts with black at a quarter opacity.
                        // Switching it off removes the colour altogether, so its old value is not
                        // there when it is switched on again.
                        o.background = a.background
                                           ? std::nullopt
                                           : std::optional<model::Color>(model::Color{0, 0, 0, 0.25f});
                        write(o);
                    }
                }
                // Colour and opacity are edited separately, though both are parts of one stored
                // colour.
                if (a.background) {
                    ControlRow row(e.ui);
                    const model::Color bg = *a.background;
                    auto byte = [](float v) {
                        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
                    };
                    const Rect sw = row.next(16, 16);
                    // This swatch is painted with the colour's alpha, unlike the one of the
                    // prototype background, because the opacity is set in the same row.
                    e.ui.painter().fill_rect(sw, Colour{byte(bg.r), byte(bg.g), byte(bg.b), byte(bg.a)}, 3);
                    e.ui.painter().stroke_rect(sw, e.ui.tokens()[3], 3, 1);
                    const Rect hex = row.next(96);
                    if (auto t = inline_text_field(
                            e.ui, path_id("proto_ovbg", target.layer, target.interaction, target.path),
                            model::color_to_hex6(bg), hex, {}, tr("Background"))) {
                        // The text is tried as a hex colour first and as a CSS colour name second.
                        // If it is neither, nothing is written. The bytes of a name are divided by
                        // 255 to reach the 0-1 range.
                        std::optional<model::Color> c = model::hex_to_color(*t);
                        if (!c)
                            if (auto rgb = model::css_named_color(*t))
                                c = model::Color{(*rgb)[0] / 255.0f, (*rgb)[1] / 255.0f, (*rgb)[2] / 255.0f,
                                                 1};
                        if (c) {
                            model::OpenOverlay o = a;
                            o.background = *c;
                            write(o);
                        }
                    }
                    row.next(64);
                    NumberFieldArgs args;
                    // Shown in whole percent: an alpha of 0.25 reads 25.
                    args.value = std::round(bg.a * 100);
                    args.suffix = "%";
                    args.width = 64;
                    args.placeholder = std::string(tr("Mixed"));
                    const NumberFieldOutput out = number_field(
                        e.ui, path_id("proto_ovbg_a", target.layer, target.interaction, target.path), args);
                    if (const auto* set = std::get_if<FieldSet>(&out.change);
                        set && (!set->from_drag || set->drag_finished) && std::isfinite(set->value)) {
                        model::OpenOverlay o = a;
                        // Goes back to 0-1 after clamping, so typing 140 gives 1. The background
                        // is known to be set, as the row is drawn inside that test.
                        o.background->a = static_cast<float>(std::clamp(set->value, 0.0, 100.0) / 100);
                        write(o);
                    }
                }
            } else if constexpr (std::is_same_v<T, model::SwapOverlay>) {
                destination("Overlay", a.dest, overlay_destinations(e.doc, e.page),
                            [&](NodeId d) { return model::SwapOverlay{d}; });
            } else if constexpr (std::is_same_v<T, model::ChangeTo>) {
                destination("Variant", a.dest, change_to_variants(e.doc, target.layer),
                            [&](NodeId d) { return model::ChangeTo{d}; });
            } else if constexpr (std::is_same_v<T, model::OpenUrl>) {
                caption_row(e.ui, tr("Link"));
                ControlRow row(e.ui);
                const Rect f = row.next(room(row));
                if (auto t = inline_text_field(
                        e.ui, path_id("proto_url", target.layer, target.interaction, target.path), a.url, f,
                        "https://", "https://"))
                    if (auto url = link_commit(a.url, *t))
                        run(e.app, proto_action_set_command(e.doc, e.selection, target,
                                                            model::Action{model::OpenUrl{*url}}));
            } else if constexpr (std::is_same_v<T, model::SetVariableMode>) {
                // The action may name its collection by id or by name. Null means that none was
                // found, and the menus then show their prompts.
                const model::Collection* c = model::collection_by_id_or_name(e.doc.variables, a.collection);
                std::vector<std::string> names;
                std::vector<const model::Collection*> all;
                // Names and pointers are gathered in step, so the index from the menu selects the
                // collection even if two have the same name. The pointers are used within this
                // draw and not kept.
                for (const model::Collection& col : e.doc.variables.collections) {
                    names.push_back(col.name);
                    all.push_back(&col);
                }
                caption_row(e.ui, tr("Collection"));
                if (auto i = select_row(
                        e.ui, path_id("proto_mode_col", target.layer, target.interaction, target.path),
                        c ? c->name : std::string(tr("Choose collection")), names, {}))
                    if (auto picked = pick_mode_collection(*all[*i]))
                        run(e.app,
                            proto_action_set_command(e.doc, e.selection, target, model::Action{*picked}));
                caption_row(e.ui, tr("Mode"));
                std::string shown(tr("Choose mode"));
                std::vector<std::string> modes;
                if (c != nullptr)
                    for (const model::Mode& m : c->modes) {
                        modes.push_back(m.name);
                        // The prompt gives way to the first mode whose id matches. If the stored
                        // mode is not in this collection the prompt remains.
                        if (m.id == a.mode && shown == tr("Choose mode")) shown = m.name;
                    }
                // Without a collection the list of modes is empty, so no index can come back. That
                // is why c may be used below without a further test.
                if (auto i =
                        select_row(e.ui, path_id("proto_mode", target.layer, target.interaction, target.path),
                                   shown, modes, {}))
                    run(e.app, proto_action_set_command(
                                   e.doc, e.selection, target,
                                   model::Action{model::SetVariableMode{a.collection, c->modes[*i].id}}));
            }
        },
        action.kind);
}

// One fixed value of a variable type; the new one when the user changed it. `unset`: a boolean that is
// neither true nor false yet (nothing is checked, and either choice counts).
std::optional<model::VariableValue> literal_value_editor(Ui& ui, WidgetId id,
                                                         const model::VariableValue& literal, ControlRow& row,
                                                         float width, bool unset = false) {
    // The type of the literal decides the control. The caller owns the row, so further controls
    // can follow in the same band. A result comes back for a real change; the branches otherwise
    // fall through to nullopt, which lets callers run a command on any result.
    return std::visit(
        [&](const auto& v) -> std::optional<model::VariableValue> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, model::ColorValue>) {
                auto byte = [](float c) {
                    return static_cast<std::uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255 + 0.5f);
                };
                const Rect sw = row.next(16, 16);
                ui.painter().fill_rect(sw, Colour{byte(v.value.r), byte(v.value.g), byte(v.value.b), 255}, 3);
                ui.painter().stroke_rect(sw, ui.tokens()[3], 3, 1);
                // 24 is the swatch of 16 and a gap of 8, so a colour fills the same width as the
                // other types. The field itself does not go below 32.
                const Rect f = row.next(std::max(width - 24, 32.0f));
                if (auto t = inline_text_field(ui, id, model::color_to_hex6(v.value), f, {}, tr("Value")))
                    if (auto c = colour_literal_commit(v.value, *t)) return model::ColorValue{*c};
            } else if constexpr (std::is_same_v<T, model::NumberValue>) {
                row.next(width);
                NumberFieldArgs args;
                args.value = v.value;
                args.width = width;
                args.placeholder = std::string(tr("Mixed"));
                const NumberFieldOutput o = number_field(ui, id, args);
                // Beyond waiting for the end of a drag, this drops infinity, not-a-number and a
                // value equal to the old one, so leaving the field unchanged runs no command.
                if (const auto* set = std::get_if<FieldSet>(&o.change);
                    set && (!set->from_drag || set->drag_finished) && std::isfinite(set->value) &&
                    set->value != v.value)
                    return model::NumberValue{set->value};
            } else if constexpr (std::is_same_v<T, model::StringValue>) {
                const Rect f = row.next(width);
                if (auto t = inline_text_field(ui, id, v.value, f, tr("Text"), tr("Text"));
                    t && *t != v.value)
                    return model::StringValue{*t};
            } else if constexpr (std::is_same_v<T, model::BooleanValue>) {
                row.next(width);
                // The words are shown untranslated; an unset boolean gives an empty field instead
                // of pretending to be false.
                const Response field = dropdown_field(ui, id, unset ? "" : v.value ? "true" : "false", width);
                std::optional<model::VariableValue> out;
                dropdown_popup(ui, id, field, dropdown_popup_width(width), [&](Ui& menu) {
                    for (bool b : {true, false})
                        if (menu_check_item(menu, child_id(id, b ? "true" : "false"), !unset && b == v.value,
                                            b ? "true" : "false")) {
                            // With false stored, picking false again reports nothing. While unset,
                            // picking false does report it, although the literal passed in may
                            // already be false.
                            if (unset || b != v.value) out = model::BooleanValue{b};
                            ImGui::CloseCurrentPopup();
                        }
                });
                return out;
            }
            return std::nullopt;
        },
        literal);
}

// Edits one assignment: the variable, then either a fixed value or an expression, with a button
// that switches between the two. The variable is not chosen here. A click puts a request with the
// action's target into the widget memory, so the picker knows which action the answer is for.
void set_variable_editor(EditorCtx& e, const ProtoActionTarget& target, const model::SetVariable& a,
                         WidgetId rid) {
    // Found by id or by name. If there is no such variable just the first row is shown, because
    // the type of the value is unknown without it.
    const model::Variable* v = model::variable_by_id_or_name(e.doc.variables, a.variable);
    caption_row(e.ui, tr("Variable"));
    {
        ControlRow vr(e.ui);
        const float vw = room(vr);
        vr.next(vw);
        const Response field =
            dropdown_field(e.ui, child_id(rid, "variable"), v ? v->name : std::string(tr("Choose variable")),
                           vw, LeadingIcon{Icon::Variable});
        // The picker is anchored at the lower left corner of the field. The 0 fills the block
        // number, which matters for conditions and not here.
        if (field.clicked)
            request_proto_variable_picker(e.ui.memory(), {PickedFor::set_variable, 0, target},
                                          VariableTypeFilter::any, {field.rect.x0, field.rect.y1});
    }
    if (v == nullptr) return;
    auto write = [&](model::SetVariable out) {
        // Puts the id in place of whatever the action used to name its variable, so an assignment
        // that referred to it by name refers to it by id after the first edit.
        out.variable = v->id;
        run(e.app, proto_action_set_command(e.doc, e.selection, target, model::Action{std::move(out)}));
    };
    const bool expression = a.expr.has_value();
    caption_row(e.ui, expression ? tr("Expression") : tr("Value"));
    // Declared outside the block that holds the row, because the message is painted below the row
    // and the row has to end first.
    std::string error;
    {
        ControlRow row(e.ui);
        const float width = std::max(room(row) - 32, 40.0f);
        if (!expression) {
            // Empty when the stored value cannot be read as a literal of the variable's type, for
            // example before one has been chosen. The editor then starts from the value the
            // document gives for the variable.
            const std::optional<model::VariableValue> stored =
                stored_value_as_literal(a.value.get(), v->resolved_type);
            const model::VariableValue shown = stored.value_or(value_for_variable(e.doc, v->id));
            if (auto lit = literal_value_editor(
                    e.ui, path_id("proto_set_value", target.layer, target.interaction, target.path), shown,
                    row, width, !stored && v->resolved_type == model::VariableType::boolean)) {
                model::SetVariable out = a;
                out.value = model::PropValue(literal_to_json(*lit));
                // Value and expression exclude each other here: setting a literal clears the
                // expression, and the editor decides which of them to show by the presence of the
                // expression.
                out.expr.reset();
                write(std::move(out));
            }
        } else {
            const WidgetId fid = path_id("proto_set_expr", target.layer, target.interaction, target.path);
            // Text that did not become an expression is kept under this id next to the field, so
            // the user can go on correcting it instead of losing it.
            const WidgetId did = child_id(fid, "draft");
            const std::string current = model::expr_to_text(*a.expr, e.doc.variables);
            // Weighs the text of the stored expression against the draft and gives back both what
            // the field shows and the error to report.
            const ExprFieldShown shown = expr_field_shown(current, e.ui.memory().get<ExprDraft>(did));
            const Rect f = row.next(width);
            if (auto t =
                    inline_text_field(e.ui, fid, shown.text, f, tr("e.g. count + 1"), tr("Expression"))) {
                const ExprCommit c = set_variable_text_commit(e.doc, *v, a.expr, *t);
                // The draft is brought up to date independently of the commit: a new one is
                // stored, and without one the old is removed. A leftover draft would otherwise
                // hide the stored expression.
                if (c.draft)
                    e.ui.memory().set(did, *c.draft);
                else
                    e.ui.memory().remove<ExprDraft>(did);
                if (c.commit) {
                    model::SetVariable out = a;
                    out.expr = *c.commit;
                    write(std::move(out));
                }
            }
            error = shown.error;
        }
        row.next(24);
        // Switches between the modes while keeping as much as possible. An expression 5 on a
        // number variable becomes the value 5. For count + 1 the stored value is used if there is
        // one, and the variable's own value if not.
        if (value_or_expression_toggle(e.ui, child_id(rid, "expr_toggle"), expression)) {
            model::SetVariable out = a;
            if (expression) {
                out.expr.reset();
                // Read from a and not from out, whose expression has just been cleared. A
                // reference to another variable is also a single value in the expression, but not
                // a literal, and is ruled out below.
                const auto* single = std::get_if<model::ValueExpr>(&a.expr->kind);
                const bool literal =
                    single != nullptr && !std::holds_alternative<model::AliasValue>(single->value) &&
                    stored_value_as_literal(literal_to_json(single->value), v->resolved_type);
                if (literal)
                    out.value = model::PropValue(literal_to_json(single->value));
                else if (a.value.get().is_null())
                    out.value = model::PropValue(literal_to_json(value_for_variable(e.doc, v->id)));
            } else {
                // The new expression is a reference to the variable itself. It is complete and
                // valid at once, and can be extended to something like count + 1.
                out.expr = model::Expr{model::ValueExpr{model::AliasValue{v->id}}};
            }
            write(std::move(out));
        }
    }
    if (!error.empty()) {
        // Wrapped and measured first, so the band is as high as the message needs.
        const auto g = e.ui.text(error, 10.5f, ui_support::FontFamily::proportional,
                                 std::max(e.ui.available_width() - 32, 40.0f));
        const Rect r = e.ui.allocate(e.ui.available_width(), g->height + 6);
        e.ui.painter().galley(g, {r.x0 + 16, r.y0 + 3}, e.ui.tokens()[22]);
    }
}

// The builder of a simple condition: the variable, the operator, and a value or variable on the right.
void condition_builder_row(EditorCtx& e, const ProtoActionTarget& target, std::uint64_t b,
                           const ConditionBuilderForm& form) {
    ControlRow row(e.ui);
    // 48 goes to the operator and 16 to the gaps, and the two sides share the rest: with 248 left
    // they get (248 - 64) / 2 = 92 each, and at least 40.
    const float x = std::max((room(row) - 48 - 16) / 2, 40.0f);
    const model::Variable* left = model::variable_by_id_or_name(e.doc.variables, form.left);
    // A variable that is gone is still shown by this text, so the user can open the picker and
    // choose another one.
    const std::string left_name = left ? left->name : std::string(tr("Missing variable"));
    const WidgetId base = numbered(path_id("proto_cond", target.layer, target.interaction, target.path), b);
    row.next(x);
    const Response left_field =
        dropdown_field(e.ui, child_id(base, "left"), elide_text_to_width(e.ui, left_name, 11, x - 48), x,
                       LeadingIcon{Icon::Variable});
    // The name on the field may be shortened to fit, so the full one is given as tooltip and
    // accessible name.
    name_by_tooltip(e.ui, left_field.id, left_field, left_name);
    if (left_field.clicked)
        request_proto_variable_picker(e.ui.memory(), {PickedFor::condition_left, b, target},
                                      VariableTypeFilter::any, {left_field.rect.x0, left_field.rect.y1});
    // The right side's picker offers the left variable's type only.
    const VariableTypeFilter right_type =
        left ? static_cast<VariableTypeFilter>(static_cast<std::uint8_t>(left->resolved_type))
             : VariableTypeFilter::any;
    // Used by both forms of the right side below. It carries the block number, as the target's
    // path ends at the conditional and does not say which of its blocks is meant.
    const PickRequest right_pick{PickedFor::condition_right, b, target};
    row.next(48);
    const WidgetId op_id = child_id(base, "op");
    const Response op =
        dropdown_field(e.ui, op_id, model::kExprOpSymbols[static_cast<std::size_t>(form.op)], 48);
    // Which operators are offered depends on the left variable, so the menu may hold fewer than
    // the symbol table.
    const std::vector<model::ExprOp> ops = condition_operators(e.doc, form.left);
    dropdown_popup(e.ui, op_id, op, 96, [&](Ui& menu) {
        for (model::ExprOp o : ops)
            if (menu_check_item(menu, child_id(op_id, model::kExprOpNames[static_cast<std::size_t>(o)]),
                                o == form.op, model::kExprOpSymbols[static_cast<std::size_t>(o)])) {
                // The form is first adapted to the new operator and then turned back into an
                // expression; the document stores the expression and knows nothing of the form.
                run(e.app,
                    set_condition_command(e.doc, e.selection, target, b,
                                          builder_form_to_expr(builder_form_with_operator(form, o, e.doc))));
                ImGui::CloseCurrentPopup();
            }
    });
    if (const auto* lit = std::get_if<model::VariableValue>(&form.right)) {
        // The literal leaves room at its right end for the "Apply variable" button.
        const float rx = row.x();
        if (auto v = literal_value_editor(
                e.ui, numbered(path_id("proto_cond_rhs", target.layer, target.interaction, target.path), b),
                *lit, row, std::max(x - 22, 24.0f)))
            run(e.app, set_condition_value(e.doc, e.selection, form, target, b, *v));
        const Rect area{rx, row.rect().y0, rx + x, row.rect().y1};
        if (variable_button(
                e.ui, area,
                numbered(path_id("proto_cond_rhs_bind", target.layer, target.interaction, target.path), b)))
            request_proto_variable_picker(e.ui.memory(), right_pick, right_type, {area.x0, area.y1 - 4});
    } else if (const auto* ref = std::get_if<VariableRef>(&form.right)) {
        // The right side is a variable here. It is drawn as a chip that can open the picker for
        // another one or detach, which puts the left variable's value in its place as a literal.
        const model::Variable* rv = model::variable_by_id_or_name(e.doc.variables, ref->variable);
        const Rect chip = row.next(x);
        const VariableAction act = variable_chip_field(
            e.ui, numbered(path_id("proto_cond_rhs_var", target.layer, target.interaction, target.path), b),
            LabelNone{}, chip, rv ? rv->name : std::string(tr("Missing variable")));
        if (const auto* open = std::get_if<OpenVariablePicker>(&act))
            request_proto_variable_picker(e.ui.memory(), right_pick, right_type, open->anchor);
        else if (std::holds_alternative<DetachVariable>(act))
            run(e.app, set_condition_value(e.doc, e.selection, form, target, b,
                                           value_for_variable(e.doc, form.left)));
    }
}

// Draws the blocks one below the other, each with a heading, its condition and its nested actions,
// and ends with the buttons that add blocks. The conditional belongs to editor_window's copy of
// the interaction, so the loop may go on after a block has run a command.
void conditional_editor(EditorCtx& e, const ProtoActionTarget& target, const model::Conditional& c,
                        int depth) {
    for (std::size_t b = 0; b < c.blocks.size(); ++b) {
        const model::ConditionalBlock& block = c.blocks[b];
        // The id of a flag in memory that says whether this block shows its condition as text. It
        // is a choice of view and is not written to the document.
        const WidgetId mode_id =
            numbered(path_id("proto_cond_text", target.layer, target.interaction, target.path), b);
        // Empty for an else, which has no condition, and for a condition that does not fit the
        // simple form of variable, operator and right side.
        const std::optional<ConditionBuilderForm> form =
            block.condition ? condition_builder_form(*block.condition) : std::nullopt;
        // The builder needs both a fitting condition and the absence of the text flag; a condition
        // that is too complex shows as text whatever the flag says.
        const bool builder = form && !e.ui.memory().get<bool>(mode_id).value_or(false);
        {
            ControlRow row(e.ui, 28);
            draw_text_v(e.ui, tr(block_label_key(c.blocks, b)), 11, row.rect().x0 + kRowInset, row.rect(),
                        e.ui.tokens()[5], ui_support::FontFamily::semibold);
            // Pushes the buttons to the right edge: 64 for two of them with their gaps, 32 for the
            // single remove button of an else.
            row.next(std::max(room(row) - (block.condition ? 64 : 32), 10.0f));
            if (block.condition) {
                row.next(24);
                const bool mode = e.ui.memory().get<bool>(mode_id).value_or(false);
                // Works out from the condition and the flag how the button looks and whether a
                // click may change the view at all. The flag is left alone when t.toggles is
                // false.
                const ModeToggle t = condition_mode_toggle(*block.condition, mode);
                if (selectable_icon_button(e.ui, child_id(mode_id, "toggle"), Icon::Code, 24, t.selected,
                                           tr(t.tooltip))
                        .clicked &&
                    t.toggles)
                    e.ui.memory().set(mode_id, !mode);
            }
            row.next(24);
            const WidgetId rm =
                numbered(path_id("proto_cond_rm", target.layer, target.interaction, target.path), b);
            if (selectable_icon_button(e.ui, rm, Icon::Minus, 24, false,
                                       block.condition ? tr("Remove this condition and its actions")
                                                       : tr("Remove the else and its actions"))
                    .clicked)
                run(e.app, remove_block_command(e.doc, e.selection, target, b));
        }
        // Three cases: the builder row, the text field, and nothing for an else.
        if (builder) {
            condition_builder_row(e, target, b, *form);
        } else if (block.condition) {
            const WidgetId fid =
                numbered(path_id("proto_cond_expr", target.layer, target.interaction, target.path), b);
            const WidgetId did = child_id(fid, "draft");
            const std::string current = model::expr_to_text(*block.condition, e.doc.variables);
            // Same handling of drafts as for an assigned expression: text that does not parse
            // stays in memory under the field's id and comes back with its error.
            const ExprFieldShown shown = expr_field_shown(current, e.ui.memory().get<ExprDraft>(did));
            ControlRow row(e.ui);
            const Rect f = row.next(room(row));
            if (auto t = inline_text_field(e.ui, fid, shown.text, f, tr("e.g. count >= 3 and not done"),
                                           tr("Condition"))) {
                const ExprCommit commit = condition_text_commit(e.doc, *block.condition, *t);
                // Storing or removing the draft does not depend on whether there is also an
                // expression to commit.
                if (commit.draft)
                    e.ui.memory().set(did, *commit.draft);
                else
                    e.ui.memory().remove<ExprDraft>(did);
                if (commit.commit)
                    run(e.app, set_condition_command(e.doc, e.selection, target, b, *commit.commit));
            }
            if (!shown.error.empty()) {
                const auto g = e.ui.text(shown.error, 10.5f, ui_support::FontFamily::proportional,
                                         std::max(e.ui.available_width() - 32, 40.0f));
                const Rect r = e.ui.allocate(e.ui.available_width(), g->height + 6);
                e.ui.painter().galley(g, {r.x0 + 16, r.y0 + 3}, e.ui.tokens()[22]);
            }
        }
        // The block number is added to the conditional's path to make the prefix of its nested
        // actions. For the conditional at {2}, the second block gives {2, 1} and its first action
        // {2, 1, 0}.
        std::vector<std::uint64_t> prefix = target.path;
        prefix.push_back(b);
        // Shifts what the nested list draws and is taken back right after it. The two amounts must
        // match, or later rows would drift sideways.
        e.ui.indent(12);
        action_list(e, block.actions, prefix, depth + 1);
        e.ui.indent(-12);
    }
    // The last argument of add_block_command tells the two buttons apart: false adds a block with
    // a condition, true an else.
    ControlRow row(e.ui, 28);
    const float w1 = e.ui.text_width(tr("Else if"), 11) + 28;
    if (text_button_at(e.ui, path_id("proto_else_if", target.layer, target.interaction, target.path),
                       row.next(w1), tr("Else if"), false, true)
            .clicked)
        run(e.app, add_block_command(e.doc, e.selection, target, false));
    // Whether a further else can be offered depends on the blocks already there.
    if (else_button_shown(c.blocks)) {
        const float w2 = e.ui.text_width(tr("Else"), 11) + 28;
        if (text_button_at(e.ui, path_id("proto_else", target.layer, target.interaction, target.path),
                           row.next(w2), tr("Else"), false, true)
                .clicked)
            run(e.app, add_block_command(e.doc, e.selection, target, true));
    }
}

// Draws the actions under one prefix, empty for the interaction's own list, followed by the button
// that adds one. Each row has a header and, if unfolded, a body. A single path in memory says what
// is unfolded; it is read once, so a click shows its effect on the next frame.
void action_list(EditorCtx& e, const std::vector<model::Action>& actions, std::vector<std::uint64_t> prefix,
                 int depth) {
    // Ends the mutual recursion with conditional_editor, whose calls raise the depth by one for
    // each level of nesting.
    if (depth > model::kActionWalkDepth) return;
    // Shared by all nested lists of the interaction, as it is made without the prefix. Opening an
    // action in one list therefore replaces the path that another had open.
    const WidgetId open_id = layer_id("proto_open_action", e.layer, e.index);
    const std::vector<std::uint64_t> open =
        e.ui.memory().get<std::vector<std::uint64_t>>(open_id).value_or(default_open_path());
    // In a lone list the fold arrow, the grip and the menu with move and remove are left out, and
    // the body is not indented.
    const bool lone = lone_list(prefix, actions.size());
    std::optional<ReorderList> drag;
    if (!lone) {
        // The prefix is part of the id, so a drag begun in one block's list is not taken for a
        // drag in another.
        WidgetId list_id = numbered(
            child_id(child_id(ui_support::keyed_pair("list_drag", "proto_actions"), std::to_string(e.layer)),
                     "i"),
            e.index);
        for (std::uint64_t p : prefix)
            list_id = numbered(list_id, p);
        drag = begin_reorder_list(e.ui, list_id, false);
    }
    for (std::size_t i = 0; i < actions.size(); ++i) {
        std::vector<std::uint64_t> path = prefix;
        path.push_back(i);
        const ProtoActionTarget target{path, e.layer, e.index};
        const model::Action& a = actions[i];
        // Decided from the path read at the top, not from memory, so rows further down are not
        // affected by a click on a row above in the same frame.
        const bool expanded = row_expanded(open, path, lone);
        const WidgetId rid = path_id("proto_action_row", e.layer, e.index, path);
        // Kept beyond the row's block, because the grip is placed after the body and still needs
        // to know where the header was.
        Rect header{};
        {  // the header row ends before the body goes below it
            ControlRow row(e.ui);
            header = row.rect();
            if (!lone) {
                const Rect t = row.next(12);
                const Response toggle = e.ui.interact(child_id(rid, "toggle"), t, Sense::click);
                name_by_tooltip(e.ui, toggle.id, toggle, tr(expanded ? "Collapse" : "Expand"));
                paint_icon(e.ui.painter(), t, expanded ? Icon::Chevron : Icon::ChevronRight, e.ui.tokens()[6],
                           e.ui.ppp());
                // Folding does not simply erase the path but replaces it by collapsed_path;
                // unfolding stores the path of this action.
                if (toggle.clicked) e.ui.memory().set(open_id, expanded ? collapsed_path(path) : path);
            }
            // 32 is the menu button of 24 and a gap of 8, which a lone row does not have.
            const float width = std::max(room(row) - (lone ? 0 : 32), 40.0f);
            // An unfolded row offers its kind as a menu, while a folded one shows a one-line
            // summary that unfolds it when clicked.
            if (expanded) {
                row.next(width);
                const WidgetId kind_id = child_id(rid, "kind");
                const Response field = dropdown_field(e.ui, kind_id, tr(action_kind_label(a)), width);
                dropdown_popup(e.ui, kind_id, field, 200, [&](Ui& menu) {
                    // Counts the entries and not the separators, so the ids depend on the order of
                    // the kinds alone.
                    std::size_t n = 0;
                    for (std::string_view l : proto_action_kind_menu_entries()) {
                        if (l.empty()) {
                            menu_separator(menu);
                            continue;
                        }
                        if (menu_item(menu, numbered(kind_id, n++), tr(l))) {
                            // Changing the kind can take more than a plain command, hence
                            // run_step. The old action goes along with the new label.
                            run_step(e.app,
                                     change_action_kind_step(e.doc, e.page, e.selection, target, a, l));
                            ImGui::CloseCurrentPopup();
                        }
                    }
                });
            } else {
                const Rect s = row.next(width);
                const Response r = e.ui.interact(child_id(rid, "summary"), s, Sense::click);
                if (r.hovered) e.ui.painter().fill_rect(s, e.ui.tokens()[10], 5);
                const std::string text = describe_proto_action(e.doc, a);
                // The painted text is unknown to accessibility, so the node is recorded by hand,
                // with the full summary and not the shortened one that is drawn.
                record_node(e.ui.memory(), r.id, AccessNode{AccessRole::button, text, {}, {}, {}, s});
                draw_text_v(e.ui, elide_text_to_width(e.ui, text, 11, s.width() - 8), 11, s.x0 + 4, s,
                            e.ui.tokens()[5]);
                if (r.clicked) e.ui.memory().set(open_id, path);
            }
            if (!lone) {
                const Rect m = row.next(24);
                const WidgetId more = child_id(rid, "more");
                const Response mr = e.ui.interact(more, m, Sense::click);
                name_by_tooltip(e.ui, more, mr, tr("More"));
                if (mr.hovered) e.ui.painter().fill_rect(m, e.ui.tokens()[10], 5);
                // The icon is 14 wide inside a button of 24, while hovering and clicking use the
                // full rectangle.
                paint_icon(e.ui.painter(), {m.x0 + 5, m.y0 + 5, m.x1 - 5, m.y1 - 5}, Icon::Dots,
                           e.ui.tokens()[8], e.ui.ppp());
                dropdown_popup(e.ui, more, mr, 160, [&](Ui& menu) {
                    auto move_to = [&](std::uint64_t to) {
                        json::Json extra = json::Json::object();
                        extra["to"] = json::json_uint(to);
                        // Open paths consist of positions, so after a move the old path may point
                        // at a different action. It is worked out again from the two indexes, and
                        // just if the command gave a result.
                        if (auto r = run(e.app, proto_action_command(e.doc, e.selection, target,
                                                                     "proto.action.move", extra)))
                            e.ui.memory().set(open_id, open_path_after_move(open, prefix, i, to));
                        ImGui::CloseCurrentPopup();
                    };
                    // The first action cannot move up nor the last one down. A single action is
                    // offered neither, and then the separator before "Remove" is left out as well.
                    if (i > 0 && menu_item(menu, child_id(more, "up"), tr("Move up"))) move_to(i - 1);
                    if (i + 1 < actions.size() && menu_item(menu, child_id(more, "down"), tr("Move down")))
                        move_to(i + 1);
                    if (actions.size() > 1) menu_separator(menu);
                    if (menu_item(menu, child_id(more, "remove"), tr("Remove"))) {
                        // The removed action's path no longer leads to it, so the open path is
                        // folded after a successful removal.
                        if (run(e.app, proto_action_command(e.doc, e.selection, target, "proto.action.remove",
                                                            json::Json::object())))
                            e.ui.memory().set(open_id, collapsed_path(path));
                        ImGui::CloseCurrentPopup();
                    }
                });
            }
        }
        if (expanded) {
            if (!lone) e.ui.indent(12);
            // The body has a type of its own, and the std::get calls rely on proto_action_body
            // agreeing with the alternative held; a mismatch would throw.
            switch (proto_action_body(a)) {
                case ActionBody::conditional:
                    conditional_editor(e, target, std::get<model::Conditional>(a.kind), depth);
                    break;
                case ActionBody::set_variable:
                    set_variable_editor(e, target, std::get<model::SetVariable>(a.kind), rid);
                    break;
                case ActionBody::fields:
                    action_fields(e, target, a);
                    break;
            }
            if (!lone) e.ui.indent(-12);
        }
        if (drag) {
            // The grip sits beside the header; the row it moves is the header with its body.
            reorder_grip(e.ui, *drag, i, header, describe_proto_action(e.doc, a));
            // Stretches the entry that the grip has just added down to the cursor, which now
            // stands below the body. With the header alone, drop positions would ignore the height
            // of an unfolded action. The max keeps the rectangle from ending above its header.
            drag->rows.back().rect.y1 = std::max(header.y1, ImGui::GetCursorScreenPos().y);
        }
    }
    if (drag)
        if (const auto move = finish_reorder_list(e.ui, *drag)) {
            // The move names the action by its old index. Appended to the prefix this gives its
            // path, and the new index goes into the same "to" field that the menu's moves use.
            std::vector<std::uint64_t> from = prefix;
            from.push_back(move->key);
            json::Json extra = json::Json::object();
            extra["to"] = json::json_uint(move->target);
            if (run(e.app, proto_action_command(e.doc, e.selection, {from, e.layer, e.index},
                                                "proto.action.move", extra)))
                e.ui.memory().set(open_id, open_path_after_move(open, prefix, move->key, move->target));
        }
    // "Add action" with its kind menu.
    ControlRow row(e.ui, 28);
    // Built from the prefix and not from an action's path, so each nested list has a button with
    // its own menu.
    const WidgetId add_id = path_id("proto_add_action", e.layer, e.index, prefix);
    const float w = e.ui.text_width(tr("Add action"), 11) + 28;
    const Rect br = row.next(w);
    const Response add = e.ui.interact(add_id, br, Sense::click);
    AccessNode add_node{AccessRole::button, std::string(tr("Add action")), {}, {}, {}, br};
    // Lets assistive technology know that the button opens a menu and does not add an action by
    // itself.
    add_node.has_popup = true;
    record_node(e.ui.memory(), add_id, std::move(add_node));
    if (add.hovered) e.ui.painter().fill_rect(br, e.ui.tokens()[10], 5);
    const Colour c = e.ui.tokens()[add.hovered ? 5 : 6];
    paint_icon(e.ui.painter(), {br.x0 + 5, br.y0 + 6, br.x0 + 17, br.y0 + 18}, Icon::Plus, c, e.ui.ppp());
    draw_text_v(e.ui, tr("Add action"), 11, br.x0 + 22, br, c);
    dropdown_popup(e.ui, add_id, add, 200, [&](Ui& menu) {
        std::size_t n = 0;
        for (std::string_view l : proto_action_kind_menu_entries()) {
            if (l.empty()) {
                menu_separator(menu);
                continue;
            }
            if (menu_item(menu, numbered(add_id, n++), tr(l))) {
                // The new action goes to the end: its index is the present number of actions.
                const UiStep step =
                    add_action_step(e.doc, e.page, e.selection, e.layer, e.index, prefix, actions.size(), l);
                // Just a plain command adds the action here and now, so in that case its path is
                // unfolded. With three actions under {1, 0} the new path is {1, 0, 3}. Other steps
                // are handed on without touching the open path.
                if (const auto* cmd = std::get_if<Command>(&step)) {
                    if (run(e.app, *cmd)) {
                        std::vector<std::uint64_t> p = prefix;
                        p.push_back(actions.size());
                        e.ui.memory().set(open_id, p);
                    }
                } else {
                    run_step(e.app, step);
                }
                ImGui::CloseCurrentPopup();
            }
        }
    });
}

// The editor's frame and body; true when its close button was pressed.
bool interaction_editor_popup(EditorCtx& e, float top) {
    const Rect header = e.ui.allocate(kEditorWidth, 40);
    draw_text_v(e.ui, tr("Interaction"), 11, header.x0 + 16, header, e.ui.tokens()[5],
                ui_support::FontFamily::semibold);
    const float cx = header.x1 - 20, cy = (header.y0 + header.y1) / 2;
    const Rect close{cx - 12, cy - 12, cx + 12, cy + 12};
    const bool closed = icon_button(e.ui, key_id("proto_editor_close"), close, Icon::Close, tr("Close"));
    section_divider(e.ui);
    (void)top;
    trigger_section(e);
    section_divider(e.ui);
    caption_row(e.ui, tr(actions_caption_key(e.it.actions.size())));
    // The empty prefix and depth 0 make this the interaction's own list.
    action_list(e, e.it.actions, {}, 0);
    // Actions that do not animate leave the section out, whatever transition the interaction still
    // holds.
    if (actions_animate(e.it.actions)) {
        section_divider(e.ui);
        animation_section(e);
    }
    add_space(e.ui, 8);
    return closed;
}

// Places and draws the floating window in which one interaction is edited. The place is worked out
// first from the row, the canvas and the last known height, then the body is drawn into the ImGui
// window through a redirected painter, and the close button is acted on at the end.
void editor_window(AppState& app, Ui& ui, const model::Document& doc, std::span<const NodeId> selection,
                   NodeId page, std::uint64_t index, std::optional<float> row_top, const Rect& tab) {
    // The target comes from memory and may be out of date, so both the layer and the index are
    // tested before use.
    const model::Node* n = doc.nodes.find(selection.front());
    if (n == nullptr || index >= n->interactions.size()) return;
    // A copy, because commands run from the editor change the document while the rest of the
    // editor is still being drawn from this interaction.
    const model::Interaction it = n->interactions[index];
    const Rect screen = ui.screen();
    // Beside its row, unless it would cover the link's source or destination on the canvas.
    const std::array<float, 4> canvas = app.canvas_rect;
    const CanvasMapping m = canvas_mapping(app, CanvasRect{canvas[0], canvas[1], canvas[2], canvas[3]});
    // Screen rectangles of the source and then the destination. A layer without bounds is left
    // out, so a size of 2 means that both are present and the last one is the destination.
    std::vector<std::array<float, 4>> keep_clear;
    const std::optional<NodeId> dest = first_destination(it);
    for (const std::optional<NodeId> layer : {std::optional<NodeId>(selection.front()), dest})
        if (layer)
            if (const std::optional<geom::Rect> b = model::node_page_bounds(doc, *layer)) {
                const geom::Rect r = m.to_screen(*b);
                keep_clear.push_back({static_cast<float>(r.x0), static_cast<float>(r.y0),
                                      static_cast<float>(r.x1), static_cast<float>(r.y1)});
            }
    // The height is not known until the window has been drawn, so the one of the previous draw is
    // used, and 420 is assumed for the first.
    const std::optional<Rect> last = ui.memory().get<Rect>(key_id("proto_editor_area"));
    // The wished place is 8 to the left of the panel: a panel starting at 1000 gives 1000 - 8 -
    // 280 = 712. The result may differ in order to keep the given rectangles free.
    const std::array<float, 2> place = interaction_editor_place(
        {tab.x0 - 8 - kEditorWidth, interaction_editor_top(row_top, tab.y0, screen.y0, screen.y1)},
        {kEditorWidth, last ? last->height() : 420.0f}, canvas, keep_clear);
    const float x = place[0], y = place[1];
    ImGui::SetNextWindowPos(ImVec2(x, y));
    // Equal least and greatest widths fix the width, while the height follows the content up to a
    // limit that depends on how far down the window starts.
    ImGui::SetNextWindowSizeConstraints(
        ImVec2(kEditorWidth, 0), ImVec2(kEditorWidth, 41 + interaction_editor_scroll_height(screen.y1, y)));
    // The two style values pushed here are popped together after the window has ended; a further
    // push needs a higher count there.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 0));
    // Background and decoration are off because the frame, its shadow and its border are painted
    // by hand below. Automatic resizing makes the window follow actions that fold and unfold.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing;
    bool closed = false;
    if (ImGui::Begin("proto_editor_area", nullptr, flags)) {
        ui_support::keep_current_window_in_front();
        // The painter still writes to the panel's draw list, so it is switched to this window's
        // list and back again at the end. With a painter of another type the cast gives null and
        // nothing is switched.
        auto* window_painter = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
        ImDrawList* outer = window_painter ? window_painter->swap_list(ImGui::GetWindowDrawList()) : nullptr;
        const ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
        const Rect frame{p.x, p.y, p.x + s.x, p.y + s.y};
        // The canvas under the window leaves the pointer to it (read by the canvas's prototype stage).
        ui.memory().set(key_id("proto_editor_area"), frame);
        // What it must never cover: the link's destination.
        if (dest && keep_clear.size() == 2) {
            // Cut down to the part inside the canvas: the larger of the upper left corners and the
            // smaller of the lower right ones.
            const auto& r = keep_clear.back();
            note_popover_anchor(ui.memory(), Rect{std::max(r[0], canvas[0]), std::max(r[1], canvas[1]),
                                                  std::min(r[2], canvas[2]), std::min(r[3], canvas[3])});
        }
        // The shadow is four rounded rectangles, the widest first, faint enough that their overlap
        // darkens towards the window. For i = 4 it reaches 4 out to the sides and 8 below, for i =
        // 1 just 1 and 5.
        for (int i = 4; i >= 1; --i)
            ui.painter().fill_rect({frame.x0 - i, frame.y0 + 4 - i + 2, frame.x1 + i, frame.y1 + 4 + i},
                                   Colour{0, 0, 0, static_cast<std::uint8_t>(10)}, 8 + i);
        ui.painter().fill_rect(frame, ui.tokens()[1], 8);
        ui.painter().stroke_rect(frame, ui.tokens()[3], 8, 1);
        ui.painter().push_clip(frame);
        // The context refers to locals of this function, among them the copied interaction, and
        // ends with this block.
        EditorCtx e{app, ui, doc, selection, page, selection.front(), index, it};
        closed = interaction_editor_popup(e, y);
        ui.painter().pop_clip();
        // Puts back the list that was current before, so that what the panel draws next does not
        // land in this window.
        if (window_painter) window_painter->swap_list(outer);
    }
    // Called whether or not Begin returned true, as ImGui requires for each Begin.
    ImGui::End();
    ImGui::PopStyleVar(2);
    // Done after the window has ended, so this frame is still drawn completely and the next one no
    // longer opens the editor.
    if (closed) set_proto_editor(ui.memory(), std::nullopt);
}

// Lists the interactions of the first selected layer, keeps the editor's target in step with
// clicks, additions and removals, and opens the editor after the rows. A selection whose layers
// differ gets a short form that can just replace or remove.
void interactions_list(AppState& app, Ui& ui, const model::Document& doc, std::span<const NodeId> selection,
                       NodeId page, const Rect& tab) {
    const std::optional<ProtoEditorTarget> target = proto_editor_target(ui.memory());
    const InteractionsModel m = interactions_model(doc, selection, target);
    // The model has checked the target against the selection; one that no longer fits is dropped
    // here so that it cannot open the editor later.
    if (m.clear_target) set_proto_editor(ui.memory(), std::nullopt);
    if (m.mixed) {
        const std::array<HeaderAction, 1> add = {
            HeaderAction{Icon::Plus, tr("Replace with a new interaction")}};
        if (section_header(ui, tr("Interactions"), add, false)) {
            run(app, replace_interactions_command(doc, page, selection));
            // Replacing leaves a new interaction at index 0, and the editor is pointed at it.
            set_proto_editor(ui.memory(), ProtoEditorTarget{selection.front(), 0});
        }
        ControlRow hint(ui);
        draw_text_v(ui, tr("Mixed interactions: click + to replace them"), 11, hint.rect().x0 + kRowInset,
                    hint.rect(), ui.tokens()[6]);
        ControlRow remove(ui, 28);
        const float bw = text_button_width(ui, tr("Remove all"));
        if (text_button_at(ui, key_id("proto_remove_all"), remove.next(bw), tr("Remove all"), false, true)
                .clicked)
            run(app, remove_all_interactions_command(selection));
        return;
    }
    const std::array<HeaderAction, 1> add = {HeaderAction{Icon::Plus, tr("Add interaction")}};
    if (section_header(ui, tr("Interactions"), add, m.muted)) {
        // The addition is passed through with_first_flow, which may extend it for the page's
        // flows. The editor is then opened at the index read from the command's result; without a
        // result the target stays as it was.
        if (auto r = run(app, with_first_flow(doc, page, selection.front(),
                                              add_interaction_command(doc, page, selection))))
            set_proto_editor(ui.memory(), ProtoEditorTarget{selection.front(), added_interaction_index(*r)});
    }
    // Set while the selected row is drawn and read when the editor is placed beside it. It stays
    // empty if no row is selected.
    std::optional<float> row_top;
    for (const InteractionRow& row : m.rows) {
        const Rect r = ui.allocate(ui.available_width(), 44);
        // The clickable part ends 40 before the right edge. The remove button covers 32 to 8 from
        // that edge, so a click on it does not also select the row.
        const Rect active{r.x0 + 10, r.y0 + 2, r.x1 - 40, r.y1 - 2};
        const Response resp =
            ui.interact(layer_id("proto_it", selection.front(), row.index), active, Sense::click);
        // The trigger and what it does, as the row reads.
        record_node(ui.memory(), resp.id,
                    AccessNode{AccessRole::button,
                               row.trigger + ", " + row.summary,
                               {},
                               {},
                               {},
                               active,
                               row.selected ? std::optional(true) : std::nullopt});
        if (row.selected) {
            ui.painter().fill_rect(active, ui.tokens()[18], 5);
            row_top = r.y0;
        } else if (resp.hovered) {
            ui.painter().fill_rect(active, ui.tokens()[10], 5);
        }
        const float cy = (r.y0 + r.y1) / 2;
        ui.painter().circle({active.x0 + 14, cy}, 5, kProtoGreen, 1.2f);
        ui.painter().circle({active.x0 + 14, cy}, 2, kProtoGreen, 0);
        // Trigger and summary are not shortened, so the clip cuts them off before they run into
        // the remove button.
        ui.painter().push_clip(active);
        const auto t1 = ui.text(row.trigger, 11, ui_support::FontFamily::semibold);
        ui.painter().galley(t1, {active.x0 + 28, cy - 7 - t1->height / 2}, ui.tokens()[5]);
        const auto t2 = ui.text(row.summary, 11);
        ui.painter().galley(t2, {active.x0 + 28, cy + 8 - t2->height / 2}, ui.tokens()[6]);
        ui.painter().pop_clip();
        // A click on the selected row closes its editor, a click on another one moves the editor
        // there. The model was made before this, so the change shows on the next frame.
        if (resp.clicked)
            set_proto_editor(ui.memory(),
                             row.selected ? std::nullopt
                                          : std::optional<ProtoEditorTarget>{{selection.front(), row.index}});
        const Rect rm{r.x1 - 32, cy - 12, r.x1 - 8, cy + 12};
        if (rect_icon_button(ui, layer_id("proto_rm", selection.front(), row.index), rm, Icon::Minus,
                             tr("Remove interaction"))) {
            // The target is cleared as well, because after a removal the indexes of the following
            // interactions move down and it could point at the wrong one.
            set_proto_editor(ui.memory(), std::nullopt);
            run(app, remove_interaction_command(doc, selection, row.index));
            // The remaining rows were made for the list as it was before the removal, so drawing
            // stops here and starts afresh on the next frame.
            return;
        }
    }
    // Drawn last, when the position of the selected row is known.
    if (m.editor_index) editor_window(app, ui, doc, selection, page, *m.editor_index, row_top, tab);
}

// Hands the keyboard code two callbacks that tell by their result whether they dealt with the key.
// They hold references to the app and the widget memory, which must both live as long as the
// callbacks can be called.
void install_keyboard_hooks(AppState& app, WidgetMemory& memory) {
    app.menus.keyboard.close_interaction_editor = [&memory] {
        // While a key is being recorded the press belongs to the key box, so it is reported as not
        // handled and the editor stays open. The same answer is given when no editor is open.
        if (is_capturing_proto_key(memory) || !proto_editor_target(memory)) return false;
        set_proto_editor(memory, std::nullopt);
        return true;
    };
    app.menus.keyboard.remove_interaction = [&app, &memory] {
        // Looked up when the key is pressed and not when the callback is installed, so it acts on
        // the tab and selection of that moment. Without a tab or document a null pointer and an
        // empty selection are passed.
        const engine::DocumentTab* tab = active_tab(app);
        const RemoveOutcome out = remove_proto_interaction(
            app.right_tab == RightTab::prototype, proto_editor_target(memory),
            tab && tab->document ? tab->document.get() : nullptr,
            tab ? std::span<const NodeId>(tab->selection) : std::span<const NodeId>{});
        // The three parts of the outcome are independent: the editor may close without a command,
        // and the key may count as consumed without either.
        if (out.close) set_proto_editor(memory, std::nullopt);
        if (out.command) run_ui_command(app, out.command->id, out.command->params);
        return out.consumed;
    };
}

}  // namespace

// Which interaction the editor shows, as layer and index; empty when it is closed. The memory is
// the one place that holds this, so list, editor and keyboard agree.
std::optional<ProtoEditorTarget> proto_editor_target(const WidgetMemory& memory) {
    return memory.get<ProtoEditorTarget>(key_id("proto_editor"));
}

// Opens the editor at a target, or closes it for nullopt by removing the entry. The target is not
// tested here; the list's model and editor_window do that when drawing.
void set_proto_editor(WidgetMemory& memory, std::optional<ProtoEditorTarget> target) {
    if (target)
        memory.set(key_id("proto_editor"), *target);
    else
        memory.remove<ProtoEditorTarget>(key_id("proto_editor"));
}

// A flag that was never set or has been removed counts as not recording.
bool is_capturing_proto_key(const WidgetMemory& memory) {
    return memory.get<bool>(key_id("proto_key_capture")).value_or(false);
}

// Draws the tab for one frame. The order matters: outside requests are applied and outdated
// targets dropped before the list reads the target to decide on the editor.
void proto_interactions_section(AppState& app, Ui& ui) {
    // Done before the early returns below, so the callbacks are in place even when there is no
    // document to draw.
    install_keyboard_hooks(app, ui.memory());
    // Two optionals are nested here: the outer one says that there is a request at all, and an
    // empty inner one asks for the editor to be closed.
    if (app.settings.proto_editor_request) {
        set_proto_editor(
            ui.memory(),
            *app.settings.proto_editor_request
                ? std::optional<ProtoEditorTarget>{{(*app.settings.proto_editor_request)->first,
                                                    (*app.settings.proto_editor_request)->second}}
                : std::nullopt);
        // Cleared so that the request works once. Left in place it would force the editor back to
        // this target on every frame.
        app.settings.proto_editor_request.reset();
    }
    const PanelInput in = panel_input_from_session(app.session);
    if (!in.document) return;
    const model::Document& doc = *in.document;
    const std::vector<NodeId>& selection = in.tab.selection;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Its left and top edges place the editor. The height is a very large number, because the
    // length of the content is not known before it has been drawn.
    const Rect tab{at.x, at.y, at.x + ui.available_width(), at.y + 1e6f};
    if (selection.empty()) {
        // The editor belongs to a layer, so it closes as soon as nothing is selected.
        set_proto_editor(ui.memory(), std::nullopt);
        page_flows_view(app, ui, doc, in.tab.page);
        section_divider(ui);
        settings_section(app, ui, doc, in.tab.page);
        return;
    }
    // The selection may still name a layer that is not in the document, and the sections below
    // need one that exists.
    if (doc.nodes.find(selection.front()) == nullptr) return;
    // A target on another layer is left over from an earlier selection. Its index would mean a
    // different interaction on the new layer, so the editor is closed.
    if (auto t = proto_editor_target(ui.memory()); t && t->layer != selection.front())
        set_proto_editor(ui.memory(), std::nullopt);
    // Flows start at top-level frames, so other layers go straight to their interactions.
    if (is_top_level_frame(doc, selection.front())) {
        frame_flow_view(app, ui, doc, in.tab.page, selection.front());
        section_divider(ui);
    }
    interactions_list(app, ui, doc, selection, in.tab.page, tab);
    section_divider(ui);
    scroll_section(app, ui, doc, selection);
}

}  // namespace brendosta::ui
