#include "ui/dialogs/edit_dialogs.h"

#include <algorithm>
#include <cmath>

#include "engine/cmd/edit/batch_rename.h"
#include "engine/params/rename_options.h"
#include "model/tree.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/design/dialog_controls.h"
#include "ui/widgets/dialog_rows.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

namespace {

using ui_support::child_id;
using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::Rect;
using ui_support::WidgetId;

// Two buttons laid from the right of a row: the primary one last.
std::pair<bool, bool> button_pair(ui_support::Ui& ui, WidgetId id, std::string_view left,
                                  std::string_view right, bool right_primary, bool right_enabled,
                                  float width) {
    const Rect row = ui.allocate(width, kControlHeight);
    const float rw = text_button_width(ui, right), lw = text_button_width(ui, left);
    const Rect r{row.x1 - rw, row.y0, row.x1, row.y1};
    const Rect l{r.x0 - 8 - lw, row.y0, r.x0 - 8, row.y1};
    const bool a = text_button_at(ui, child_id(id, "left"), l, left, false, true).clicked;
    const bool b = text_button_at(ui, child_id(id, "right"), r, right, right_primary, right_enabled).clicked;
    return {a, b && right_enabled};
}

}  // namespace

// ---- Find and replace

std::optional<FindAction> find_replace_body(ui_support::Ui& ui, FindReplaceState& state, float width) {
    const auto& t = ui.tokens();
    dialog_note(ui, i18n::tr_or_key("Find"), width, t[5]);
    dialog_text_input(ui, key_id("find_replace_find"), state.find, ui.allocate(width, kControlHeight));
    dialog_space(ui, width, 6);
    dialog_note(ui, i18n::tr_or_key("Replace with"), width, t[5]);
    dialog_text_input(ui, key_id("find_replace_with"), state.replace, ui.allocate(width, kControlHeight));
    dialog_space(ui, width, 12);
    const auto [find, replace] = button_pair(ui, key_id("find_replace_buttons"), i18n::tr_or_key("Find"),
                                             i18n::tr_or_key("Replace all"), false, true, width);
    if (find) return FindAction::find;
    if (replace) return FindAction::replace_all;
    return std::nullopt;
}

std::optional<DialogCommand> find_replace_command(const FindReplaceState& state, FindAction action) {
    if (state.find.empty()) return std::nullopt;
    if (action == FindAction::find)
        return DialogCommand{"edit.findReplace", json::Json{{"find", state.find}, {"layerNames", true}}};
    return DialogCommand{"edit.findReplace",
                         json::Json{{"find", state.find}, {"replace", state.replace}, {"layerNames", false}}};
}

std::string matches_status(const json::Json& result) {
    std::uint64_t n = 0;
    if (result.is_object()) {
        auto it = result.find("matches");
        if (it != result.end() && it->is_array()) n = it->size();
    }
    return tr_plural("{n} match", "{n} matches", n);
}

// ---- Rename layers

RenamePreview rename_preview(const BatchRenameState& state, const model::Document* document) {
    RenamePreview p;
    engine::RenameRequest request;
    request.use_regex = state.regex;
    request.start = state.start;
    if (!state.match_text.empty()) {
        request.find = state.match_text;
        request.replacement = state.rename_to;
    } else {
        request.name_pattern = state.rename_to;
    }
    auto options = engine::rename_options("object.batchRename", std::move(request));
    if (!options) {
        p.error = options.error().text();
        return p;
    }
    p.can_rename = !state.match_text.empty() || !state.rename_to.empty();
    if (!p.can_rename || !document) return p;
    const auto n = static_cast<std::uint64_t>(state.ids.size());
    for (std::size_t i = 0; i < state.ids.size() && p.rows.size() < kRenamePreviewRows; ++i) {
        const model::NodeRecord node = model::node_by_id(*document, state.ids[i]);
        const std::string old = node ? node->name : std::string();
        p.rows.emplace_back(old, engine::rename_one(*options, old, i, n));
    }
    if (state.ids.size() > kRenamePreviewRows) p.more = state.ids.size() - kRenamePreviewRows;
    return p;
}

std::optional<RenameAnswer> batch_rename_body(ui_support::Ui& ui, BatchRenameState& state,
                                              const RenamePreview& preview, float width) {
    const auto& t = ui.tokens();
    dialog_text(ui, tr_plural("{n} layer", "{n} layers", state.ids.size()), width, t[6], 11,
                ui_support::FontFamily::semibold);
    dialog_space(ui, width, 6);
    dialog_note(ui, i18n::tr_or_key("Match (empty: the whole name)"), width, t[5]);
    dialog_text_input(ui, key_id("rename_match"), state.match_text, ui.allocate(width, kControlHeight));
    if (dialog_checkbox(ui, key_id("rename_regex"), state.regex, i18n::tr_or_key("Regular expression"),
                        width))
        state.regex = !state.regex;
    dialog_note(ui, i18n::tr_or_key("Rename to"), width, t[5]);
    const WidgetId pattern_id = key_id("rename_to");
    const ui_support::Response pattern =
        dialog_text_input(ui, pattern_id, state.rename_to, ui.allocate(width, kControlHeight));
    dialog_space(ui, width, 4);
    rename_token_buttons(ui, ui.allocate(width, kControlHeight), state.rename_to, pattern_id);
    dialog_space(ui, width, 4);
    {
        const Rect row =
            labelled_row(ui, i18n::tr_or_key("Start ascending from / stop descending at"), width, width - 80);
        if (auto n = dialog_number_field(ui, key_id("rename_start"), state.start,
                                         {row.x0, row.y0, row.x1, row.y1}))
            state.start = static_cast<std::uint32_t>(std::clamp(std::round(*n), 0.0, 1000000.0));
    }
    dialog_space(ui, width, 8);
    if (preview.error) {
        dialog_note(ui, *preview.error, width, t[6]);
    } else {
        for (const auto& [old, renamed] : preview.rows) {
            const Rect r = ui.allocate(width, 18);
            const float half = (width - 24) / 2;
            const auto a = ui.text(elide_text_to_width(ui, old, kUiFontSize, half), kUiFontSize);
            const auto arrow = ui.text("\u2192", kUiFontSize);
            const auto b = ui.text(elide_text_to_width(ui, renamed, kUiFontSize, half), kUiFontSize);
            const float cy = (r.y0 + r.y1) / 2;
            ui.painter().galley(a, {r.x0, cy - a->height / 2}, t[5]);
            ui.painter().galley(arrow, {r.x0 + half + 12 - arrow->width / 2, cy - arrow->height / 2}, t[6]);
            ui.painter().galley(b, {r.x0 + half + 24, cy - b->height / 2}, t[5]);
        }
        if (preview.can_rename && preview.more > 0)
            dialog_note(ui, tr_plural("and {n} more", "and {n} more", preview.more), width, t[6]);
    }
    dialog_space(ui, width, 8);
    const bool enter = pattern.lost_focus && ui.any_key_pressed("Enter");
    const auto [cancel, rename] = button_pair(ui, key_id("rename_buttons"), i18n::tr_or_key("Cancel"),
                                              i18n::tr_or_key("Rename"), true, preview.can_rename, width);
    if (cancel) return RenameAnswer::cancel;
    if (preview.can_rename && (rename || enter)) return RenameAnswer::rename;
    return std::nullopt;
}

DialogCommand batch_rename_command(const BatchRenameState& state) {
    json::Json ids = json::Json::array();
    for (model::NodeId id : state.ids)
        ids.push_back(json::json_uint(id));
    json::Json p{{"ids", std::move(ids)}, {"regex", state.regex}, {"start", json::json_uint(state.start)}};
    if (!state.match_text.empty()) {
        p["find"] = state.match_text;
        p["replace"] = state.rename_to;
    } else {
        p["name"] = state.rename_to;
    }
    return {"object.batchRename", std::move(p)};
}

// ---- Color profile

std::string_view color_profile_name(ColorProfile p) {
    return p == ColorProfile::srgb ? i18n::tr_or_key("sRGB") : i18n::tr_or_key("Display P3");
}

ColorProfile dialog_profile(model::ColorProfile p) {
    return p == model::ColorProfile::displayP3 ? ColorProfile::display_p3 : ColorProfile::srgb;
}

std::optional<bool> color_profile_body(ui_support::Ui& ui, ColorProfile& choice, ColorProfile current,
                                       float width) {
    const auto& t = ui.tokens();
    dialog_text(ui, i18n::tr_or_key("Color values in this file are in this color space."), width, t[5]);
    dialog_space(ui, width, 8);
    for (ColorProfile p : {ColorProfile::srgb, ColorProfile::display_p3}) {
        const std::string label =
            p == current ? i18n::tr_format("{profile} (current)", {{"profile", color_profile_name(p)}})
                         : std::string(color_profile_name(p));
        if (radio_row(ui, keyed_number("color_profile_row", static_cast<std::uint64_t>(p)), choice == p,
                      label))
            choice = p;
    }
    dialog_space(ui, width, 8);
    if (choice == current) {
        dialog_note(ui, i18n::tr_or_key("Choose another profile to change it."), width, t[6]);
        return std::nullopt;
    }
    dialog_note(
        ui,
        i18n::tr_format("Keep appearance converts every color value to {profile} so colors look the same. "
                        "Keep values leaves the numbers as they are, so colors shift.",
                        {{"profile", color_profile_name(choice)}}),
        width, t[6]);
    if (choice == ColorProfile::display_p3) {
        dialog_space(ui, width, 4);
        dialog_note(
            ui,
            i18n::tr_or_key("The canvas previews colors in sRGB; exported PNG, JPG and WebP files are tagged "
                            "Display P3."),
            width, t[6]);
    }
    dialog_space(ui, width, 12);
    const auto [values, appearance] =
        button_pair(ui, key_id("color_profile_buttons"), i18n::tr_or_key("Keep values"),
                    i18n::tr_or_key("Keep appearance"), true, true, width);
    if (appearance) return true;
    if (values) return false;
    return std::nullopt;
}

DialogCommand color_profile_command(ColorProfile choice, bool convert) {
    return {"file.colorProfile", json::Json{{"profile", choice == ColorProfile::srgb ? "srgb" : "displayP3"},
                                            {"convert", convert}}};
}

// ---- Command prompt

std::vector<PageChoice> move_to_page_choices(const model::Document& document, model::NodeId current_page) {
    std::vector<PageChoice> out;
    for (model::NodeId page : document.pages) {
        if (page == current_page) continue;
        const model::NodeRecord node = model::node_by_id(document, page);
        if (!node || (!node->name.empty() && node->name.front() == '-')) continue;
        out.push_back({page, node->name});
    }
    return out;
}

std::string command_prompt_title(const CommandPrompt& prompt) {
    if (std::holds_alternative<CreateLinkPrompt>(prompt))
        return i18n::command_label("text.link", "Create link");
    if (std::holds_alternative<OffsetPathPrompt>(prompt))
        return i18n::command_label("vector.offset", "Offset path");
    return i18n::command_label("object.moveToPage", "Move to page");
}

std::optional<DialogCommand> command_prompt_body(ui_support::Ui& ui, CommandPrompt& prompt,
                                                 const std::vector<PageChoice>& pages, float width) {
    const auto& t = ui.tokens();
    if (auto* link = std::get_if<CreateLinkPrompt>(&prompt)) {
        const Rect row = ui.allocate(width, kControlHeight);
        const WidgetId id = key_id("menu_input_link");
        const ui_support::Response r =
            dialog_text_input(ui, id, link->link, {row.x0, row.y0, row.x0 + 250, row.y1}, "https://");
        std::string trimmed(link->link);
        trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
        trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
        const std::string_view done = i18n::tr_or_key("Done");
        const float w = text_button_width(ui, done);
        const bool clicked = text_button_at(ui, child_id(id, "done"), {row.x1 - w, row.y0, row.x1, row.y1},
                                            done, true, !trimmed.empty())
                                 .clicked;
        const bool enter = r.lost_focus && ui.any_key_pressed("Enter");
        if ((clicked || enter) && !trimmed.empty())
            return DialogCommand{"text.link", json::Json{{"url", trimmed}}};
        return std::nullopt;
    }
    if (auto* offset = std::get_if<OffsetPathPrompt>(&prompt)) {
        const Rect row = labelled_row(ui, i18n::tr_or_key("Offset"), width, 60);
        if (auto n = dialog_number_field(ui, key_id("menu_input_offset"), offset->offset,
                                         {row.x0, row.y0, row.x0 + 120, row.y1}))
            offset->offset = std::clamp(*n, -100000.0, 100000.0);
        const std::string_view label = i18n::tr_or_key("Offset");
        const float w = text_button_width(ui, label);
        if (text_button_at(ui, key_id("menu_input_offset_button"), {row.x1 - w, row.y0, row.x1, row.y1},
                           label, true, true)
                .clicked)
            return DialogCommand{"vector.offset", json::Json{{"offset", std::isfinite(offset->offset)
                                                                            ? json::Json(offset->offset)
                                                                            : json::Json(nullptr)}}};
        return std::nullopt;
    }
    if (pages.empty()) {
        dialog_note(ui, i18n::tr_or_key("No other pages"), width, t[6]);
        return std::nullopt;
    }
    std::optional<DialogCommand> out;
    for (const PageChoice& page : pages) {
        const Rect r = ui.allocate(width, 26);
        const WidgetId id = keyed_number("move_to_page", page.id);
        const ui_support::Response resp = ui.interact(id, r, ui_support::Sense::click);
        if (resp.hovered) ui.painter().fill_rect(r, t[10], 5);
        const auto g = ui.text(elide_text_to_width(ui, page.name, kUiFontSize, width - 16), kUiFontSize);
        ui.painter().galley(g, {r.x0 + 8, (r.y0 + r.y1) / 2 - g->height / 2}, t[5]);
        if (resp.clicked)
            out = DialogCommand{"object.moveToPage", json::Json{{"page", json::json_uint(page.id)}}};
    }
    return out;
}

}  // namespace brendosta::ui
