/*
 * Draws the libraries picker and carries out its clicks once the drawing is done. In each frame
 * the two sections fill one FormActions, which carry_out then turns into commands, after the
 * scroll list and the clip are closed. Answers to the server's publish and usage commands land in
 * a shared FormInbox, which the next frame empties before it draws the form. The publish form's
 * ticks and description and the last usage result stay in the window's memory under fixed ids, so
 * they last from frame to frame.
 */
#include "ui/panels/assets/libraries_form_draw.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/unicode.h"
#include "engine/live/invite_links.h"
#include "engine/live/live_events.h"
#include "ui-support/draw_list_painter.h"
#include "ui/files/file_actions.h"
#include "ui/icons/icons.h"
#include "ui/panels/assets/asset_draw.h"
#include "ui/panels/assets/library_pieces.h"
#include "ui/panels/assets/library_pieces_draw.h"
#include "ui/state/app_state.h"
#include "ui/state/async_commands.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Rect;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

namespace {

WidgetId form_id() {
    return ui_support::key_id("asset_publish_form");
}
WidgetId usage_id() {
    return ui_support::key_id("asset_library_usage");
}

// Answers of the form's server commands, handed to the next frame: the completions hold the box, not the
// window's memory, which a closed window takes with it.
struct FormInbox {
    bool published = false;  // the form closes
    std::optional<json::Json> usage;
};
std::shared_ptr<FormInbox> inbox(ui_support::WidgetMemory& memory) {
    return memory.shared<FormInbox>(ui_support::key_id("asset_library_inbox"));
}

// Compares command ids only, so a command of the same id that was started elsewhere in the app
// counts as running here too.
bool running(const AppState& app, std::string_view id) {
    return std::any_of(app.pending_commands.begin(), app.pending_commands.end(),
                       [&](const PendingCommand& p) { return p.id == id; });
}

void gap(Ui& ui, float h) {
    ui.allocate(ui.available_width(), h);
}

void group_title(Ui& ui, std::string_view text) {
    const Rect r = ui.allocate(ui.available_width(), 18);
    const auto g = ui.text(text, 10);
    ui.painter().galley(g, {r.x0 + 16, (r.y0 + r.y1) / 2 - g->height / 2}, ui.tokens()[6]);
}

// What the form's clicks asked for this frame; carried out once it is drawn.
struct FormActions {
    bool publish = false, publish_to_server = false;
    bool usage = false, cancel_usage = false;
    bool add_file = false;
    std::optional<std::string> link;
    std::optional<std::string> remove;
    LibraryMenuAction menu;
    // Rebuilt from the ticked boxes in each frame, clicked or not, so a publish carries just what
    // the form showed when the button was hit.
    json::Json include = json::Json::array();
    std::string description;
};

// Draws the publishing part and records the clicks in `act`. The form is copied out of the
// window's memory, changed by the boxes and the description field, and written back at the end. A
// document with nothing to publish returns before that, so a stored form is left as it was and the
// usage part is not drawn either.
void this_file_section(AppState& app, Ui& ui, const model::Document& doc, float W, FormActions& act) {
    asset_section_label(ui, W, tr("This file"));
    const std::optional<std::string> server = engine::active_online_server(app.session);
    std::optional<std::uint64_t> server_version;
    // The version is known only when the cache holds a loaded library for the active server. With
    // no entry, an error text or a null library it stays empty, and the title just says that the
    // file is on a server.
    if (server)
        if (auto it = app.session.libraries.entries.find(*server); it != app.session.libraries.entries.end())
            if (const auto* lib = std::get_if<engine::SharedLibrary>(&it->second.result); lib && *lib)
                server_version = (*lib)->manifest.version;
    std::optional<std::uint64_t> published;
    if (doc.published_library) published = doc.published_library->manifest.version;
    asset_note_text(ui, this_file_title(doc.name, server.has_value(), server_version, published));

    const PublishChecklist list = publish_checklist(doc);
    if (list.empty()) {
        asset_note_text(ui, tr("Create components, styles or variables to publish them as a library."));
        return;
    }
    PublishForm form = ui.memory().get<PublishForm>(form_id()).value_or(PublishForm{});
    auto group = [&](std::string_view title, const std::vector<PublishChoice>& choices) {
        if (choices.empty()) return;
        group_title(ui, title);
        for (const PublishChoice& c : choices) {
            bool checked = publish_choice_checked(form, c);
            // Undone by the -16 after the row; without that, each box would start further right
            // than the one before.
            ui.indent(16);
            if (checkbox_row(ui, ui_support::keyed_pair("asset_publish_choice", c.key), checked, c.name,
                             ui.available_width() - 16)) {
                // The flip comes before the test below, so a box ticked in this frame is already
                // part of `include`, and one just cleared is left out.
                checked = !checked;
                form.choices[c.key] = checked;
            }
            ui.indent(-16);
            if (checked) act.include.push_back(c.include);
        }
        gap(ui, 8);
    };
    group(tr("Components"), list.components);
    group(tr("Styles"), list.styles);
    group(tr("Variable collections"), list.collections);

    // The user's own text comes first, then the description last published from this document,
    // then nothing. A field the user emptied still holds a value, so the old description does not
    // come back.
    const std::string shown = form.description        ? *form.description
                              : doc.published_library ? doc.published_library->manifest.description
                                                      : std::string();
    std::optional<std::string> committed;
    publish_description_field(ui, shown, committed);
    if (committed) form.description = *committed;
    // A text committed in this frame already counts for a publish in the same frame. Without any
    // edit, `shown` goes out, so publishing again repeats the last description.
    act.description = form.description ? *form.description : shown;
    gap(ui, 8);
    // Has to come after the groups: only then does `include` tell the buttons whether anything is
    // ticked.
    publish_buttons(app, ui, server.has_value(), doc.published_library != nullptr, !act.include.empty(),
                    act.publish, act.publish_to_server);
    gap(ui, 12);

    if (server) {
        const bool collecting = running(app, "library.usage");
        library_usage_button(ui, collecting, act.cancel_usage, act.usage);
        if (collecting) asset_note_text(ui, tr("Fetching from the server\u2026"));
        // The last answer stays on show while a newer one is being fetched, below the line that
        // says so.
        if (auto usage = ui.memory().get<json::Json>(usage_id()); usage && usage->is_object()) {
            auto count = [](const json::Json& o, std::string_view key) -> std::uint64_t {
                auto it = o.find(std::string(key));
                return it != o.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
            };
            // `files` may be a list or a plain number: a list of three entries and the number 3
            // both give 3. A missing field or any other kind gives 0.
            auto files_of = [&](const json::Json& o) -> std::uint64_t {
                auto it = o.find("files");
                if (it == o.end()) return 0;
                if (it->is_array()) return it->size();
                return it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
            };
            asset_note_text(ui, tr_format("Used in {files} \u00b7 {instances}",
                                          {{"files", tr_plural("{n} file", "{n} files", files_of(*usage))},
                                           {"instances", tr_plural("{n} instance", "{n} instances",
                                                                   count(*usage, "instances"))}}));
            if (auto it = usage->find("components"); it != usage->end() && it->is_array())
                for (const json::Json& c : *it) {
                    const Rect r = ui.allocate(W, 20);
                    const float cy = (r.y0 + r.y1) / 2;
                    const std::string counts = tr_format(
                        "{instances} in {files}",
                        {{"instances", tr_plural("{n} instance", "{n} instances", count(c, "instances"))},
                         {"files", tr_plural("{n} file", "{n} files", files_of(c))}});
                    const auto cg = ui.text(counts, 10);
                    ui.painter().galley(cg, {r.x1 - 16 - cg->width, cy - cg->height / 2}, ui.tokens()[6]);
                    // An entry without a text name still gets its row and its counts, with the
                    // label below in place of the name.
                    auto name = c.is_object() ? c.find("name") : c.end();
                    const std::string label = c.is_object() && name != c.end() && name->is_string()
                                                  ? name->get<std::string>()
                                                  : std::string(tr("(no longer published)"));
                    // The counts are laid out first and the name gets what is left. With W = 300
                    // and counts 100 wide that is 300 - 48 - 100 = 152 pixels, the 48 being 16 at
                    // either edge and 16 between the two texts. The max keeps a narrow panel from
                    // asking for a negative width.
                    const auto ng = ui.text(
                        elide_text_to_width(ui, label, kUiFontSize, std::max(0.0f, W - 48 - cg->width)),
                        kUiFontSize);
                    ui.painter().galley(ng, {r.x0 + 16, cy - ng->height / 2}, ui.tokens()[5]);
                }
        }
        gap(ui, 8);
    }
    ui.memory().set(form_id(), std::move(form));
}

void library_row(AppState& app, Ui& ui, const model::LibraryLink& link, std::span<const LibraryRow> rows,
                 float W, FormActions& act) {
    const auto& t = ui.tokens();
    const Rect r = ui.allocate(W, 44);
    const float cy = (r.y0 + r.y1) / 2;
    // A swap needs a second library, so the swap button and its menu appear only when the file
    // uses more than one.
    const bool many = rows.size() > 1;
    // Text width beside the buttons, with 8 pixels between: remove starts 36 from the right edge,
    // which makes 44, and swap starts 64 from it, which makes 72. With W = 300 and two libraries,
    // 300 - 16 - 72 leaves 212.
    const float T = std::max(0.0f, W - 16 - (many ? 72.0f : 44.0f));
    const LibraryRowSubtitle sub = library_row_subtitle(link, app.session.libraries);
    const auto name =
        ui.text(elide_text_to_width(ui, link.name, kUiFontSize, T, ui_support::FontFamily::semibold),
                kUiFontSize, ui_support::FontFamily::semibold);
    ui.painter().galley(name, {r.x0 + 16, r.y0 + 6}, t[5]);
    const auto subtitle = ui.text(elide_text_to_width(ui, sub.text, 10, T), 10);
    ui.painter().galley(subtitle, {r.x0 + 16, r.y0 + 23}, sub.error ? t[22] : t[6]);
    // The buttons first: the row's own hover region would otherwise take their pointer.
    if (icon_button(ui, ui_support::keyed_pair("asset_lib_remove", link.id),
                    {r.x1 - 36, cy - 12, r.x1 - 12, cy + 12}, Icon::Close,
                    tr("Remove library from this file")))
        act.remove = link.id;
    if (many) {
        const Rect swap{r.x1 - 64, cy - 12, r.x1 - 40, cy + 12};
        const bool open = icon_button(ui, ui_support::keyed_pair("asset_lib_swap", link.id), swap, Icon::Swap,
                                      tr("Swap library: use another library's assets of the same names"));
        // Called whether or not the button was hit, because a popup opened in an earlier frame is
        // drawn through the same call.
        asset_popup(ui, ui_support::keyed_pair("asset_lib_swap_menu", link.id), open, swap,
                    [&](Ui& menu) { library_swap_items(menu, rows, link.id, act.menu); });
    }
    const auto row_id = ui_support::keyed_pair("asset_lib_row", link.id);
    // The path can be a server link, so it passes through redact_token before the tooltip shows
    // it.
    if (ui.interact(row_id, r, Sense::hover, false).hovered)
        ui.set_tooltip(row_id, engine::redact_token(link.path));
}

void libraries_section(AppState& app, Ui& ui, const model::Document& doc, float W, FormActions& act) {
    section_divider(ui);
    asset_section_label(ui, W, tr("Libraries in this file"));
    const std::vector<model::LibraryLink>& links = doc.libraries->enabled;
    if (links.empty())
        asset_note_text(ui,
                        tr("No libraries yet. Add a .pelto file that was published as a library, or paste "
                           "a team library's link."));
    std::vector<LibraryRow> rows;
    // Collected before the first row is drawn, since each row's swap menu offers all the other
    // libraries.
    for (const model::LibraryLink& l : links)
        rows.push_back({l.id, l.name});
    for (const model::LibraryLink& l : links)
        library_row(app, ui, l, rows, W, act);
    gap(ui, 4);
    act.add_file = add_library_file_button(ui);
    gap(ui, 4);
    if (auto typed = library_link_field(ui)) {
        // White space around the link is cut off, and a field with nothing else in it adds no
        // library.
        const std::string trimmed(base::trim_white_space(*typed));
        if (!trimmed.empty()) act.link = trimmed;
    }
    if (running(app, "library.add")) {
        asset_note_text(ui, tr("Fetching from the server\u2026"));
        cancel_library_add_button(app, ui);
    }
    gap(ui, 16);
}

// Runs the frame's requests in a fixed order, from publishing to the file dialog. Commands that
// wait for the server go through run_command_async and report in a callback, which may run long
// after this frame; the others give their result here.
void carry_out(AppState& app, ui_support::WidgetMemory& memory, FormActions& act) {
    Toolkit* toolkit = app.toolkit;
    const std::shared_ptr<FormInbox> box = inbox(memory);
    if (act.publish || act.publish_to_server) {
        json::Json params = json::Json::object();
        params["description"] = act.description;
        params["include"] = act.include;
        // If both publish flags are set, the local publish wins and the server one is not started.
        if (act.publish) {
            // The form is forgotten only when the command gives a result, so after a failure the
            // ticks and the description are still there for another try.
            if (auto result = run_ui_command(app, "library.publish", params)) {
                memory.remove<PublishForm>(form_id());
                save_current_file(app);
                // Looked up after the save was tried. The file counts as saved only when the tab
                // has a path and no changes are left; otherwise the notice asks the user to save
                // it.
                const engine::DocumentTab* tab = active_tab(app);
                const bool saved = tab && tab->path && !engine::has_unsaved_changes(*tab);
                set_status_owned(app, published_notice(*result, saved));
            }
        } else {
            // The form stays until the server has answered. The callback cannot reach the window's
            // memory, so it just sets the flag, and libraries_picker removes the form in the next
            // frame it draws.
            run_command_async(app, toolkit, "library.publishToServer", params,
                              [box](AppState& a, Toolkit*, const json::Json& answer) {
                                  set_status_owned(a, published_to_server_notice(answer));
                                  box->published = true;
                              });
        }
    }
    // Cancelling goes before starting, so it cannot hit a usage request begun in the same frame.
    if (act.cancel_usage) cancel_async_command(app, "library.usage");
    if (act.usage)
        run_command_async(app, toolkit, "library.usage", json::Json::object(),
                          [box](AppState&, Toolkit*, const json::Json& answer) { box->usage = answer; });
    if (act.link)
        run_command_async(
            app, toolkit, "library.add", json::Json{{"path", *act.link}},
            [](AppState& a, Toolkit*, const json::Json& answer) { on_library_added(a, answer); });
    if (act.remove) run_ui_command(app, "library.remove", json::Json{{"id", *act.remove}});
    if (std::holds_alternative<SwapLibraryRequest>(act.menu)) {
        // The dereference relies on library_menu_command returning a command for each
        // SwapLibraryRequest. Other kinds of menu action are not carried out here.
        const Command c = *library_menu_command(act.menu);
        if (auto result = run_ui_command(app, c.id, c.params))
            set_status_owned(app, library_swap_notice(*result));
    }
    if (act.add_file)
        request_file_dialog(
            app, DialogKind::open_one, tr("Add library"), "", {"pelto"}, false,
            [](AppState& a, std::vector<std::string> paths) {
                if (auto result = run_ui_command(a, "library.add", json::Json{{"path", paths.front()}}))
                    on_library_added(a, *result);
            });
}

}  // namespace

void asset_popup(Ui& ui, WidgetId id, bool open, Rect anchor, const std::function<void(Ui&)>& body) {
    const ImGuiID iid = ui_support::imgui_id(id);
    // `open` is needed for one frame only: ImGui keeps the open state under this id, and later
    // calls reach the body through the check below.
    if (open) ImGui::OpenPopupEx(iid, ImGuiPopupFlags_None);
    // Must return before the SetNextWindow calls, whose settings would otherwise go to whichever
    // window begins next.
    if (!ImGui::IsPopupOpen(iid, ImGuiPopupFlags_None)) return;
    // The position is set only as the popup appears, 4 pixels below the anchor, so it does not
    // follow an anchor that moves later.
    ImGui::SetNextWindowPos(ImVec2(anchor.x0, anchor.y1 + 4), ImGuiCond_Appearing);
    ImGui::SetNextWindowSizeConstraints(ImVec2(180, 0), ImVec2(320, 100000.0f));
    painted_popup(ui, iid, body);
}

void libraries_picker(AppState& app, Ui& ui, Rect area) {
    const auto& t = ui.tokens();
    ImGui::SetCursorScreenPos(ImVec2(area.x0, area.y0));
    // Each way out of this function has to pop this clip, or what is painted afterwards stays cut
    // to the picker's area.
    ui.painter().push_clip(area);
    const float W = area.width();
    const Rect head = ui.allocate(W, 40);
    const float cy = (head.y0 + head.y1) / 2;
    const Rect back{head.x0 + 12, cy - 12, head.x0 + 36, cy + 12};
    const auto back_id = ui_support::key_id("asset_libraries_back");
    const auto resp = ui.interact(back_id, back, Sense::click);
    if (resp.hovered) {
        ui.painter().fill_rect(back, t[10], 5);
        ui.set_tooltip(back_id, tr("Back to assets"));
    }
    paint_icon(ui.painter(), {back.x0 + 5, back.y0 + 5, back.x1 - 5, back.y1 - 5}, Icon::ChevronLeft, t[5],
               ui.ppp());
    const auto title = ui.text(tr("Libraries"), 12, ui_support::FontFamily::semibold);
    ui.painter().galley(title, {head.x0 + 42, cy - title->height / 2}, t[5]);
    // Leaves at once: the form is not drawn in this frame, and no action is carried out.
    if (resp.clicked) {
        app.team_libraries_open = false;
        ui.painter().pop_clip();
        return;
    }
    section_divider(ui);
    engine::DocumentTab* tab = active_tab(app);
    // Without an open document, only the header with its way back is drawn.
    if (tab == nullptr || !tab->document) {
        ui.painter().pop_clip();
        return;
    }
    const engine::Snapshot snapshot = tab->document;  // the commands below may replace the tab's
    // Taken below the header and the divider, so these two stay in place while the form scrolls.
    const float top = ImGui::GetCursorScreenPos().y;
    const WheelList wheel = begin_wheel_list(ui, Rect{area.x0, top, area.x1, area.y1},
                                             ui_support::key_id("asset_libraries_scroll"));
    // Answers are taken in before the sections are drawn, so a cleared form and new usage counts
    // show in this very frame. The box is then emptied; a flag left set would wipe the user's new
    // ticks in each frame that follows.
    if (const std::shared_ptr<FormInbox> box = inbox(ui.memory()); box->published || box->usage) {
        if (box->published) ui.memory().remove<PublishForm>(form_id());
        if (box->usage) store_usage_result(ui.memory(), usage_id(), *box->usage);
        *box = {};
    }
    FormActions act;
    this_file_section(app, ui, *snapshot, W, act);
    libraries_section(app, ui, *snapshot, W, act);
    end_wheel_list(ui, wheel);
    ui.painter().pop_clip();
    // Comes last because commands can change the document and the app's state, which the sections
    // read while they draw.
    carry_out(app, ui.memory(), act);
}

}  // namespace brendosta::ui
