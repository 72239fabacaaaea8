/*
 * Draws the annotation section of a layer, the category editor and their menus, and collects at
 * most one command per pass. A menu writes the choice into an optional slot, the dropdown around
 * it reports the filled slot, and the caller turns it into a command with the builders from
 * annotations. The command runs after the last row is drawn, because the loops read the document
 * it may change; a later choice in the same pass replaces an earlier one. Typed text and row ids
 * last between frames in ui.memory(). The canvas filter takes another path: it is written straight
 * into the caller's AnnotationFilter.
 */
#include "ui/panels/annotations/annotations_draw.h"

#include <algorithm>

#include <imgui.h>

#include "engine/dev/pinned_properties.h"
#include "engine/params/annotation_params.h"
#include "model/colour.h"
#include "ui/icons/icons.h"
#include "ui/panels/copy_rows.h"
#include "ui/state/app_state.h"
#include "ui/widgets/anchored_popup.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/menu_row.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using json::Json;
using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

namespace {

constexpr Colour kAccent{0x00, 0x87, 0x5F, 255};

Colour screen_colour(const model::Color& c) {
    return swatch_colour(c, c.a);
}

void move_to(float x, float y) {
    ImGui::SetCursorScreenPos(ImVec2(x, y));
}

// The layer is part of the id, so focus and half-typed text in one layer's field do not carry over
// to the same field of another layer.
WidgetId layer_key(std::string_view text, model::NodeId layer) {
    return ui_support::keyed_number(text, layer);
}
// Adds the position, without which two annotations on one layer would share their widget state.
WidgetId annotation_key(std::string_view text, model::NodeId layer, std::size_t index) {
    return ui_support::child_id(layer_key(text, layer), std::to_string(index));
}

// A text area of `rows` lines whose typed text comes back once, when it loses the focus changed.
std::optional<std::string> rows_text_area(Ui& ui, WidgetId id, std::string_view current,
                                          std::string_view hint, int rows) {
    // Two ids under one parent: "te" owns the focus, "buf" keeps the typed text from frame to
    // frame.
    const WidgetId editor = ui_support::child_id(id, "te"), buffer_id = ui_support::child_id(id, "buf");
    // Read before the editor runs. A field that had the focus continues from its buffer, while an
    // unfocused one takes `current` afresh and so shows changes made elsewhere. Without a buffer
    // yet, editing starts from `current`.
    const bool had_focus = ui.focused() == editor;
    std::string text = had_focus ? ui.memory().get<std::string>(buffer_id).value_or(std::string(current))
                                 : std::string(current);
    bool lost = false;
    text_area_frame(ui, ui.tokens()[12], TextAreaEditor{editor, &text, rows, hint}, lost);
    if (lost) {
        // Dropped on leaving, so that the next edit starts from the stored text and not from this
        // one.
        ui.memory().remove<std::string>(buffer_id);
        // Passing through a field without changing it returns nothing, so no command is made for
        // it.
        return text != current ? std::optional<std::string>(text) : std::nullopt;
    }
    // Asked again after the editor has run, so the frame in which the field gains the focus
    // already fills the buffer.
    if (ui.focused() == editor) ui.memory().set(buffer_id, text);
    return std::nullopt;
}

// A dropdown on an inset row, its popup below it.
Rect select_row(Ui& ui, WidgetId id, float row_height, float padding, float width, std::string_view label,
                DropdownLeading leading, const std::function<bool()>& body) {
    const Rect row = ui.allocate(ui.available_width(), row_height);
    // The field is inset by 16 on the left and by `padding` above and below: a row of 30 with
    // padding 3 gives a field 24 high. The width does not go under 40, even in a very narrow
    // panel.
    const Rect field{row.x0 + 16, row.y0 + padding, row.x0 + 16 + std::max(width, 40.0f), row.y1 - padding};
    const Response r = dropdown_field_at(ui, id, field, label, leading);
    // The popup call is made on each pass, not just after a click; the click is handed in as the
    // signal to open.
    anchored_popup(ui, id, field, dropdown_popup_width(field.width()), r.clicked, false, body);
    return row;
}

}  // namespace

namespace {

// A category row's widget ids and its colour's text, kept from frame to frame while the category stays
// in its place: the row hashes nothing and formats nothing when nothing changed.
struct CategoryRowIds {
    // The category id the other members were made for; a different id in the same row means they
    // must be rebuilt.
    std::string category;
    // A swatch of 0 marks a row that has not been filled yet.
    WidgetId swatch = 0, popup_open = 0, remove = 0;
    InlineEditIds name;
    // The colour that `hex` was written from, kept so that a change can be noticed.
    model::Color colour;
    std::string hex;
};
const WidgetId kCategoryRowsKey = ui_support::key_id("annotation_category_rows");
// The category editor's texts, drawn every frame.
const KeptText kAddCategory{"Add a category"};
const KeptText kAnnotations{"Annotations"};
const KeptText kCategories{"Categories"};
const KeptText kDeleteCategory{"Delete category (its annotations stay)"};

// Builds the ids from the category's id rather than its row number, so an open popup or a name
// being edited stays with its category when rows shift. `popup_open` must come from the same
// swatch id that is given to anchored_popup. The colour text stays empty, which tells the caller
// to write it.
CategoryRowIds category_row_ids(const std::string& category) {
    CategoryRowIds ids;
    ids.category = category;
    ids.swatch = ui_support::keyed_pair("cat_color", category);
    ids.popup_open = anchored_popup_was_open_key(ids.swatch);
    ids.remove = ui_support::keyed_pair("cat_del", category);
    ids.name = inline_edit_ids(ui_support::keyed_pair("cat_name", category));
    return ids;
}

// Takes the parts instead of an AnnotationCategory because a CategoryMenuRow holds only these.
bool category_menu_entry(Ui& ui, std::string_view id, std::string_view name, const model::Color& color,
                         bool current) {
    return dot_menu_row(ui, ui_support::keyed_pair("category_menu_item", id),
                        category_menu_item_text(name, current), {}, 14, screen_colour(color));
}

}  // namespace

bool category_menu_item(Ui& ui, const model::AnnotationCategory& category, bool current) {
    return category_menu_entry(ui, category.id, category.name, category.color, current);
}

void annotation_category_menu(Ui& ui, const std::optional<std::string>& current, std::optional<Json>& slot,
                              const model::Document& doc) {
    for (const CategoryMenuRow& r : annotation_category_menu_rows(doc, current)) {
        // The "No category" row has neither a colour nor a string value, so it becomes a plain
        // check item without a dot.
        const bool clicked =
            r.color && r.value.is_string()
                ? category_menu_entry(ui, r.value.get<std::string>(), r.label, *r.color, r.checked)
                : menu_check_item(ui, ui_support::key_id("annotation_category_none"), r.checked, r.label);
        // For "No category" the slot is filled with JSON null. That is a choice, unlike an empty
        // slot, which means nothing was clicked.
        if (clicked) slot = r.value;
    }
}

bool canvas_annotation_filter_menu(Ui& ui, AnnotationFilter& filter,
                                   std::span<const model::AnnotationCategory> categories) {
    // The choice is held back until the rows are drawn, so they compare themselves with one and
    // the same filter and the check mark does not jump midway.
    std::optional<AnnotationFilter> chosen;
    if (menu_check_item(ui, ui_support::key_id("canvas_filter_all"),
                        filter.kind == AnnotationFilter::Kind::all, tr("All categories")))
        chosen = AnnotationFilter{};
    if (menu_check_item(ui, ui_support::key_id("canvas_filter_none"),
                        filter.kind == AnnotationFilter::Kind::none, tr("No category")))
        chosen = AnnotationFilter{AnnotationFilter::Kind::none, {}};
    for (const model::AnnotationCategory& c : categories)
        if (category_menu_item(ui, c,
                               filter.kind == AnnotationFilter::Kind::category && filter.category == c.id))
            chosen = AnnotationFilter{AnnotationFilter::Kind::category, c.id};
    if (chosen) filter = std::move(*chosen);
    // Still true after the move above: moving the content out of an optional does not empty it.
    return chosen.has_value();
}

void category_color_swatches(Ui& ui, const model::AnnotationCategory& category,
                             std::optional<Command>& slot) {
    const auto& palette = engine::category_palette();
    const std::optional<std::size_t> marked = marked_palette_swatch(category.color);
    // Room for eight swatches of 18, seven gaps of 6 and a margin of 6 at both ends: 144 + 42 + 12
    // = 198. The editor gives its popup the same sum, so both change together if the palette
    // grows.
    const Rect row = ui.allocate(8 * 18 + 7 * 6 + 12, 30);
    float x = row.x0 + 6;
    const float cy = (row.y0 + row.y1) / 2;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const Rect r{x, cy - 9, x + 18, cy + 9};
        const Response resp = ui.interact(
            ui_support::child_id(ui_support::keyed_pair("cat_swatch", category.id), std::to_string(i)), r,
            Sense::click);
        ui.painter().fill_rect(r, screen_colour(palette[i]), 4);
        // An empty `marked` equals no index, so a colour outside the palette gets no ring. The
        // ring reaches 2 beyond the swatch, which the gap of 6 leaves room for.
        if (marked == i) ui.painter().stroke_rect({r.x0 - 2, r.y0 - 2, r.x1 + 2, r.y1 + 2}, kAccent, 5, 1.5f);
        if (resp.clicked) slot = category_color_command(category.id, palette[i]);
        x += 18 + 6;
    }
}

// Reports just the clicked key; whether that pins or unpins is decided later by
// annotation_pin_command.
void pin_property_menu(Ui& ui, std::span<const PinMenuRow> rows, std::optional<std::string>& slot) {
    for (const PinMenuRow& r : rows)
        if (menu_check_item(ui, ui_support::keyed_pair("pin_menu", r.key), r.checked, r.label)) slot = r.key;
}

void playground_option_menu(Ui& ui, const Json& definition, std::optional<Json>& slot) {
    // A definition that is no object, or has no "options" array, gives an empty menu. Options that
    // are not strings are passed over, and the chosen one is copied as JSON.
    if (!definition.is_object()) return;
    const auto it = definition.find("options");
    if (it == definition.end() || !it->is_array()) return;
    for (const Json& option : *it)
        if (option.is_string() &&
            menu_item(ui, ui_support::keyed_pair("playground_option", option.get<std::string>()),
                      option.get<std::string>()))
            slot = option;
}

Rect annotation_category_select(Ui& ui, float row_height, float padding,
                                const std::optional<model::AnnotationCategory>& current, WidgetId salt,
                                float width, std::optional<Json>& slot, const model::Document& doc) {
    // The menu needs just the id to check the current row; the name and colour serve the closed
    // field.
    const std::optional<std::string> id = current ? std::optional(current->id) : std::nullopt;
    DropdownLeading leading;
    if (current) leading = LeadingDot{screen_colour(current->color)};
    return select_row(ui, salt, row_height, padding, width,
                      current ? std::string_view(current->name) : tr("No category"), leading, [&] {
                          annotation_category_menu(ui, id, slot, doc);
                          // True for the null of "No category" as well, so clearing the category
                          // counts as a choice.
                          return slot.has_value();
                      });
}

Rect pin_property_select(Ui& ui, float row_height, float padding, WidgetId salt, float width,
                         std::span<const PinMenuRow> rows, std::optional<std::string>& slot) {
    // The field shows a fixed label instead of a value, because several properties can be pinned
    // at once; the check marks in the menu tell which.
    return select_row(ui, salt, row_height, padding, width, tr("Pin a property"), LeadingIcon{Icon::Plus},
                      [&] {
                          pin_property_menu(ui, rows, slot);
                          return slot.has_value();
                      });
}

void annotations_section(AppState& app, Ui& ui, const model::Document& doc, model::NodeId layer) {
    const std::optional<AnnotationsSectionModel> m = build_annotations_section(doc, layer);
    if (!m) return;
    // Needs no null check: the section model exists only when the same lookup found the node.
    const model::Node* node = doc.nodes.find(layer);
    const auto& t = ui.tokens();
    std::optional<Command> command;
    section_divider(ui);
    section_header(ui, tr("Annotations"), {}, m->dimmed);
    for (const AnnotationModel& a : m->annotations) {
        // The note and pin commands need the stored note and pins to tell whether the annotation
        // would be left empty. The index is valid because the model was built from this node on
        // the same pass.
        const model::Annotation& stored = node->annotations()[a.index];
        const Rect head = ui.allocate(ui.available_width(), 24);
        const float cy = (head.y0 + head.y1) / 2;
        const auto g = ui.text(a.title, 10, FontFamily::semibold);
        ui.painter().galley(g, {head.x0 + 16, cy - g->height / 2}, t[6]);
        if (icon_button(ui, annotation_key("annot_del", layer, a.index),
                        {head.x1 - 20 - 11, cy - 11, head.x1 - 20 + 11, cy + 11}, Icon::Minus,
                        tr("Remove annotation")))
            command = remove_annotation_command(layer, a.index);
        // Puts the cursor back at the lower left of the header, so the next row starts there
        // wherever the button left it.
        move_to(head.x0, head.y1);
        // Leaves 16 at both sides, in line with the inset of select_row.
        const float width = ui.available_width() - 32;
        std::optional<Json> category;
        annotation_category_select(ui, 30, 3, a.category, annotation_key("annot_cat", layer, a.index), width,
                                   category, doc);
        if (category) command = annotation_category_command(layer, a.index, *category);
        if (auto note = rows_text_area(ui, annotation_key("annot_note", layer, a.index), a.label,
                                       tr("Add a note for developers"), 2))
            command = annotation_note_command(layer, a.index, stored, *note);
        ui.allocate(ui.available_width(), 2);
        for (const PinnedRowModel& row : a.pinned) {
            engine::InspectRow shown{row.label, row.value, row.missing ? std::nullopt : row.color,
                                     row.missing ? std::nullopt : row.token};
            copy_value_row(app, ui, shown);
        }
        // Made from the same list that annotation_pin_command toggles in, so a checked row is one
        // that a click will unpin.
        const std::vector<PinMenuRow> pins = pin_menu_rows(doc, layer, stored.properties);
        std::optional<std::string> pin;
        pin_property_select(ui, 30, 3, annotation_key("annot_pin", layer, a.index), width, pins, pin);
        if (pin) command = annotation_pin_command(layer, a.index, stored, *pin);
        ui.allocate(ui.available_width(), 6);
    }
    if (m->add_field) {
        // Two lines where the hint would not fit on one ("Добавить аннотацию для разработчиков").
        const std::string_view hint = tr("Add an annotation for developers");
        const int rows = ui.text(hint, kUiFontSize)->width > ui.available_width() - 44 ? 2 : 1;
        // The layer alone is enough for the id, as there is one add field per layer. Its stored
        // text is always empty, so what was typed comes back as a change on leaving, and the field
        // is blank again afterwards. Blank input makes no command and leaves an earlier one in
        // place.
        if (auto text = rows_text_area(ui, layer_key("annot_new", layer), "", hint, rows))
            if (auto c = add_annotation_command(layer, *text)) command = std::move(c);
    }
    ui.allocate(ui.available_width(), 4);
    // Last on purpose: `node` and the `stored` references point into the document and must not be
    // used once the command has run.
    if (command) run_ui_command(app, command->id, command->params);
}

void annotation_categories_editor(AppState& app, Ui& ui) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document) return;
    const model::Document& doc = *tab->document;
    const std::span<const model::AnnotationCategory> categories = shown_categories(doc);
    const auto& t = ui.tokens();
    std::optional<Command> command;
    section_divider(ui);
    const HeaderAction add[] = {{Icon::Plus, kAddCategory.get()}};
    // Only noted here and acted on at the end, since adding a category now could change the list
    // the rows below are drawn from.
    const bool add_clicked = section_header(ui, kAnnotations.get(), add, false).has_value();

    // Which annotations the canvas shows.
    app.annotation_filter = valid_annotation_filter(app.annotation_filter, doc);
    // The filter has just been checked against the document, so a deleted category cannot leave
    // this field with a category filter and no dot.
    annotation_filter_row(ui, app.annotation_filter, doc, ui.available_width() - 32);
    {
        const Rect caption = ui.allocate(ui.available_width(), 26);
        const auto g = ui.text(kCategories.get(), 11, FontFamily::semibold);
        ui.painter().galley(g, {caption.x0 + 16, (caption.y0 + caption.y1 - g->height) / 2}, t[6]);
    }
    std::vector<CategoryRowIds>& rows = *ui.memory().shared<std::vector<CategoryRowIds>>(kCategoryRowsKey);
    // The kept rows go by position. Shrinking drops the last ones, and growing adds blank ones
    // that are filled on first use.
    rows.resize(categories.size());
    // With both flags the id is ignored, and ImGui answers whether some popup is open at some
    // level of the stack. It is asked once before the loop, as the answer serves each row.
    const bool any_popup_open = ImGui::IsPopupOpen(
        static_cast<const char*>(nullptr), ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    for (std::size_t i = 0; i < categories.size(); ++i) {
        const model::AnnotationCategory& c = categories[i];
        CategoryRowIds& ids = rows[i];
        // Catches a category that moved into this place. With a, b and c shown, deleting a puts b
        // in row 0, where the kept ids still say a, so they are rebuilt.
        if (ids.category != c.id || !ids.swatch) ids = category_row_ids(c.id);
        // The test for empty text is needed for fresh ids, whose default colour could happen to
        // equal the category's and would then leave `hex` unwritten.
        if (!(ids.colour == c.color) || ids.hex.empty()) {
            ids.colour = c.color;
            ids.hex = model::color_to_hex(c.color);
        }
        const Rect row = ui.allocate(ui.available_width(), 30);
        const float cy = (row.y0 + row.y1) / 2;
        const Rect swatch{row.x0 + 24 - 8, cy - 8, row.x0 + 24 + 8, cy + 8};
        const WidgetId swatch_id = ids.swatch;
        const Response sr = ui.interact(swatch_id, swatch, Sense::click);
        AccessNode node;
        node.role = AccessRole::number_field;  // a value field: the colour as hex
        node.name = c.name;
        node.value = ids.hex;
        node.bounds = swatch;
        node.has_popup = true;
        // The swatch is painted by hand, so its name, value and popup are recorded here under the
        // id that also takes the clicks.
        record_node(ui.memory(), swatch_id, std::move(node));
        ui.painter().fill_rect(swatch, screen_colour(c.color), 4);
        if (sr.hovered) {
            ui.painter().stroke_rect({swatch.x0 - 2, swatch.y0 - 2, swatch.x1 + 2, swatch.y1 + 2}, t[4], 5,
                                     1);
            ui.set_tooltip(swatch_id, tr("Colour"));
        }
        // A closed pop-up with nothing that could open it sets nothing up: only a press, a click, the
        // pop-up open last frame or some pop-up open now reach it.
        if (sr.clicked || ui.input().pressed[0] || any_popup_open ||
            ui.memory().get<bool>(ids.popup_open).value_or(false))
            anchored_popup(ui, swatch_id, swatch, 8 * 18 + 7 * 6 + 12, sr.clicked, false, [&] {
                std::optional<Command> chosen;
                category_color_swatches(ui, c, chosen);
                if (chosen) command = std::move(chosen);
                return command.has_value();
            });
        // A blank or unchanged name gives no rename, and a command from an earlier row then stays
        // as it was.
        if (auto name = inline_text_edit(ui, ids.name, c.name,
                                         {swatch.x1 + 8, row.y0 + 3, row.x1 - 44, row.y1 - 3}, 11))
            if (auto rename = rename_category_command(c, *name)) command = std::move(rename);
        if (icon_button(ui, ids.remove, {row.x1 - 24 - 11, cy - 11, row.x1 - 24 + 11, cy + 11}, Icon::Minus,
                        kDeleteCategory.get()))
            command = remove_category_command(c.id);
        // Sets the cursor to the row's end again, after the widgets that were placed by rectangle.
        move_to(row.x0, row.y1);
    }
    // The span is still valid here, because no command has run on this pass; the free name is
    // looked for in the list as it was drawn.
    if (add_clicked) command = add_category_command(categories);
    // From here on `doc` and `categories` may be out of date, so just the closing space follows.
    if (command) run_ui_command(app, command->id, command->params);
    ui.allocate(ui.available_width(), 4);
}

void annotation_filter_row(Ui& ui, AnnotationFilter& filter, const model::Document& doc, float field_width) {
    const model::AnnotationCategory* category = annotation_filter_category(filter, doc);
    DropdownLeading leading;
    // A category filter whose id is not found gets neither icon nor dot, and its label reads "All
    // categories".
    if (filter.kind != AnnotationFilter::Kind::category)
        leading = LeadingIcon{Icon::Comment};
    else if (category)
        leading = LeadingDot{
            ui_support::straight_colour(ui_support::doc_color_to_color32(ui.memory(), category->color))};
    // The label and the dot are taken before the popup runs, so a choice made in it shows in the
    // field from the next frame.
    const std::string label = annotation_category_filter_label(filter, doc);
    {
        ControlRow row(ui, 32);
        row.next(field_width);
        const WidgetId id = ui_support::key_id("annotation_filter_field");
        const Response field = dropdown_field(ui, id, label, field_width, leading);
        name_by_tooltip(ui, id, field, tr("Annotations shown on the canvas"));
        dropdown_popup(ui, id, field, dropdown_popup_width(field_width), [&](Ui& menu) {
            // The menu writes to the caller's filter by reference and returns true for a click on
            // the current row too, so choosing the same entry again also closes the popup.
            if (canvas_annotation_filter_menu(menu, filter, engine::effective_annotation_categories(doc)))
                ImGui::CloseCurrentPopup();
        });
    }
}

}  // namespace brendosta::ui
