/*
 * Draws the version history from top to bottom: branch rows, the row of the current version, then
 * the timeline of saved versions. Clicks, menus and forms each yield a VersionAction; a later one
 * replaces an earlier one, and the caller carries it out. The timeline's rows, heights and shaped
 * texts stay in the toolkit's memory between frames. In each frame kept_timeline brings that store
 * up to date first, the rows are then looked up and drawn from it, and release_rows_out_of_view
 * must come last because it compares this frame's rows with those of the frame before.
 */
#include "ui/panels/versions/version_list_draw.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <imgui.h>

#include "ui/files/recent_files.h"
#include "ui/icons/icons.h"
#include "ui/panels/export/panel_fragments.h"
#include "ui/state/app_state.h"
#include "ui/widgets/anchored_popup.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Colour;
using ui_support::Point;
using ui_support::Rect;
using ui_support::Sense;
using ui_support::Ui;

namespace {

// palette() fills these by position, so a colour added or moved here must be added or moved there
// too.
struct Palette {
    Colour white, grey, strong, muted, icon, muted_icon, hover, button, dot, accent;
};
Palette palette(const Ui& ui) {
    const auto& t = ui.tokens();
    return {t[1], t[4], t[5], t[6], t[8], t[9], t[10], t[11], t[14], t[18]};
}

// Places the text by its vertical centre: with cy 15 and a text 14 high, its top lies at 8.
void text_at(Ui& ui, std::string_view text, float x, float cy, Colour c,
             ui_support::FontFamily family = ui_support::FontFamily::proportional) {
    const auto g = ui.text(text, kUiFontSize, family);
    ui.painter().galley(g, {x, cy - g->height / 2}, c);
}

// The white disc goes down before the grey ring so that the timeline's line does not show inside
// it. Callers therefore draw the line first and the dot after it.
void hollow_dot(Ui& ui, const Palette& p, Point at) {
    ui.painter().circle(at, 3.5f, p.white, 0);
    ui.painter().circle(at, 3.5f, p.grey, 1);
}

// The More button of a row, centred at (right − 22, cy). It senses the pointer before its row does: of
// two overlapping widgets the first one laid out takes the pointer.
ui_support::Response more_button_sense(Ui& ui, ui_support::WidgetId id, float right, float cy) {
    // A square of 24 by 24: with right at 300 it spans x from 266 to 290. more_menu builds its
    // anchor from the same numbers, so the two must change together.
    return ui.interact(id, {right - 22 - 12, cy - 12, right - 22 + 12, cy + 12}, Sense::click);
}
// Painted apart from more_button_sense because the row fills its background between the two calls;
// a button painted at once would be covered by that fill.
void paint_more_button(Ui& ui, const Palette& p, const ui_support::Response& resp, bool row_hovered) {
    const Rect& r = resp.rect;
    if (resp.hovered) ui.painter().fill_rect(r, p.button, 5);
    // The button counts as well as the row, since the pointer over the button goes to the button
    // and the row may then not report a hover.
    if (row_hovered || resp.hovered)
        paint_icon(ui.painter(), {r.x0 + 5, r.y0 + 5, r.x1 - 5, r.y1 - 5}, Icon::Dots, p.icon, ui.ppp());
    name_by_tooltip(ui, resp.id, resp, tr("More"));
}

// The row's More menu below its button, while open; the entry chosen.
std::optional<VersionAction> more_menu(Ui& ui, ui_support::WidgetId id, float right, float cy, bool toggle,
                                       const std::function<std::optional<VersionAction>(Ui&)>& body) {
    std::optional<VersionAction> chosen;
    // Calling an empty std::function would throw.
    if (!body) return chosen;
    const Rect anchor{right - 22 - 12, cy - 12, right - 22 + 12, cy + 12};
    // `toggle` is this frame's click on the More button. The callback reports whether an entry was
    // chosen, and `chosen` carries that entry out to the caller.
    anchored_popup(ui, ui_support::child_id(id, "menu"), anchor, 180, toggle, false, [&] {
        chosen = body(ui);
        return chosen.has_value();
    });
    return chosen;
}

// "Delete “{name}”? This can't be undone." with Delete and Cancel under a version's row.
std::optional<VersionAction> delete_confirmation(Ui& ui, const Palette& p, const engine::SavedVersion& v) {
    std::optional<VersionAction> action;
    // Leaves 16 on both sides; the floor of 40 keeps the wrapping width positive in a very narrow
    // panel.
    const float width = std::max(ui.available_width() - 32, 40.0f);
    const auto g = ui.text(tr_format("Delete \u201c{name}\u201d? This can't be undone.", {{"name", v.name}}),
                           kUiFontSize, ui_support::FontFamily::proportional, width);
    // The text is shaped first because the block's height depends on how it wraps: 4 above the
    // text, 6 between it and the buttons, the buttons, and 10 below.
    const Rect r = ui.allocate(ui.available_width(), g->height + 8 + kControlHeight + 12);
    ui.painter().fill_rect(r, p.hover, 0);
    ui.painter().galley(g, {r.x0 + 16, r.y0 + 4}, p.strong);
    const float by = r.y0 + 4 + g->height + 6;
    // The buttons are placed from the right edge inwards. With the edge at 284, Delete 60 wide and
    // Cancel 56 wide, Delete spans 224 to 284 and Cancel 160 to 216.
    const float dw = text_button_width(ui, tr("Delete")), cw = text_button_width(ui, tr("Cancel"));
    const float right = r.x1 - 16;
    if (text_button_at(ui, ui_support::keyed_pair("version_delete_yes", v.id),
                       {right - dw, by, right, by + kControlHeight}, tr("Delete"), true, true)
            .clicked)
        action = VersionAction{VersionActionKind::delete_version, v.id};
    if (text_button_at(ui, ui_support::keyed_pair("version_delete_no", v.id),
                       {right - dw - 8 - cw, by, right - dw - 8, by + kControlHeight}, tr("Cancel"), false,
                       true)
            .clicked)
        action = VersionAction{VersionActionKind::cancel_delete, {}};
    return action;
}

// A version's texts as its row shows them, kept between frames and shaped again only when their source
// changed; a row out of view lets go of them.
struct KeptTexts {
    std::string id;
    // Derived from `id` and made again only when it changes, so that rows do not build their
    // widget ids in every frame.
    ui_support::WidgetId row_id = 0, more_id = 0, group_id = 0;
    std::string name;
    ui_support::SharedGalley name_galley;
    // The clock and the version's time that age_galley was shaped for; a change in either makes it
    // stale.
    std::int64_t now = 0;
    std::uint64_t time = 0;
    ui_support::SharedGalley age_galley;
    ui_support::SharedGalley description_galley;
    // The length the group's label was shaped for. It is used only while this version is the first
    // of a group.
    std::size_t group_count = 0;
    ui_support::SharedGalley group_galley;
    // The value of KeptTimeline::frame when the row was last drawn. Counting starts at 1, so 0
    // means not drawn yet.
    std::uint64_t drawn_frame = 0;
};

// The timeline's rows with their heights and where each starts (sums of the heights before it), kept
// between frames and summed again only when a height or the rows changed: a frame finds the rows in view
// by binary search instead of walking them all.
struct KeptTimeline {
    // The caller's width is at least 40, so -1 matches none and the first call measures
    // everything.
    float width = -1, ppp = 0;
    // Only compared to notice a change of fonts, never followed.
    const void* fonts = nullptr;
    std::set<std::string, std::less<>> open_groups;
    std::uint64_t revision = 0;  // of the list the kept rows were made from
    bool made = false;
    // By version: whether it is an autosave, its description and that description's height.
    std::vector<char> autos;
    std::vector<std::string> descriptions;
    std::vector<float> description_heights;
    // Indexed by version and not by row: an open group's row and the row of its first version
    // share one entry.
    std::vector<KeptTexts> texts;
    std::vector<TimelineRow> rows;
    // Doubles, so that the sum over a long history keeps its fractions.
    std::vector<double> starts;  // one more than the rows: the last is the timeline's height
    // The row of a version looked up by id (the rename form's, the delete question's), checked on use.
    std::vector<std::pair<std::string, std::size_t>> found;
    std::uint64_t frame = 0;
    std::vector<std::size_t> drawn, drawn_before;  // versions whose texts are held
};

// Gives the height that the kept starts are summed from. The 32 must equal what draw_group
// allocates, or the rows below would shift as groups scroll in and out of view. The delete
// question's height is not part of it.
float row_height(const KeptTimeline& kept, const TimelineRow& row) {
    if (row.kind == TimelineRow::Kind::group) return 32;
    const bool described = !kept.descriptions[row.index].empty();
    return version_row_height(described ? kept.description_heights[row.index] : 0, described);
}

// Compares the list with what was kept, measures only the descriptions that differ, and rebuilds
// the rows and their starts if anything that shapes them changed. The returned reference is to the
// store itself, which the drawing goes on to fill with shaped texts.
KeptTimeline& kept_timeline(Ui& ui, const engine::VersionList& list,
                            const std::set<std::string, std::less<>>& open_groups, float width) {
    const std::vector<engine::SavedVersion>& versions = list.items();
    const auto key = ui_support::key_id("version_timeline_rows");
    KeptTimeline& k = ui.memory().find_or_add<KeptTimeline>(key);
    // Counted before the early return below, because texts_of and release_rows_out_of_view tell
    // this frame's rows from the last one's by this number.
    ++k.frame;
    bool changed = false;
    const void* fonts = ui.galleys().fonts().get();
    // Wrapped heights and shaped texts hold only for one width, scale and set of fonts, so a
    // change in any of them drops the lot. Emptying `autos` also makes the size check below fill
    // the arrays again.
    if (k.width != width || k.ppp != ui.ppp() || k.fonts != fonts) {
        k.width = width;
        k.ppp = ui.ppp();
        k.fonts = fonts;
        k.autos.clear();
        k.descriptions.clear();
        k.description_heights.clear();
        k.texts.clear();
        k.drawn.clear();
        changed = true;
    }
    const std::size_t n = versions.size();
    // Entries are matched by position, not by id. When a version is inserted at the front, each
    // place is compared with its new occupant, and only those whose description differs are
    // measured again.
    if (k.autos.size() != n) {
        k.autos.resize(n, 2);  // neither kind: compared unequal below
        k.descriptions.resize(n);
        k.description_heights.resize(n, 0);
        k.texts.resize(n);
        std::erase_if(k.drawn, [&](std::size_t i) { return i >= n; });
        changed = true;
    }
    if (k.open_groups != open_groups) {
        k.open_groups = open_groups;
        changed = true;
    }
    // An unchanged revision is an unchanged list: nothing below can differ.
    if (!changed && k.made && k.revision == list.revision()) return k;
    k.made = true;
    k.revision = list.revision();
    for (std::size_t i = 0; i < n; ++i) {
        const engine::SavedVersion& v = versions[i];
        if (k.autos[i] != static_cast<char>(v.is_auto)) {
            k.autos[i] = static_cast<char>(v.is_auto);
            changed = true;
        }
        const std::string_view description =
            v.description ? std::string_view(*v.description) : std::string_view();
        const std::string& kept_description = k.descriptions[i];
        // Sizes first: most versions have none, and comparing empty texts still calls memcmp.
        if (description.size() != kept_description.size() ||
            (!description.empty() &&
             std::memcmp(description.data(), kept_description.data(), description.size()) != 0)) {
            // The copy, its height and its shaped text belong together: the height is measured at
            // the width draw_version later wraps at, and the old galley is dropped so that it is
            // shaped anew when the row is next drawn.
            k.descriptions[i].assign(description.data(), description.size());
            k.description_heights[i] =
                description.empty()
                    ? 0
                    : ui.text(description, kUiFontSize, ui_support::FontFamily::proportional, width)->height;
            k.texts[i].description_galley.reset();
            changed = true;
        }
    }
    // Open groups are known by their first versions' ids, which may change under the same shape.
    if (!changed && !open_groups.empty())
        for (const TimelineRow& row : k.rows)
            if (row.kind == TimelineRow::Kind::group &&
                row.open != (open_groups.count(versions[row.index].id) != 0)) {
                // Rows hold indexes and no ids, so a changed id matters to them only through the
                // set of open groups.
                changed = true;
                break;
            }
    if (changed) {
        // Runs after the loop over the versions, since row_height reads the descriptions' heights.
        // Rows of 32, 50 and 70 give the starts 0, 32, 82 and 152, so row r spans starts[r] to
        // starts[r + 1].
        k.rows.clear();
        k.starts.assign(1, 0);
        for_each_timeline_row(versions, open_groups, [&](const TimelineRow& row) {
            k.rows.push_back(row);
            k.starts.push_back(k.starts.back() + row_height(k, row));
        });
    }
    return k;
}

// The row of the version with that id, or none (a folded group's versions have no row).
std::optional<std::size_t> row_of_version(KeptTimeline& k, const std::vector<engine::SavedVersion>& versions,
                                          const std::string& id) {
    // A remembered row may be out of date after a rebuild, so its range, kind and id are all
    // tested before it is believed.
    const auto shown = [&](std::size_t r) {
        return r < k.rows.size() && k.rows[r].kind == TimelineRow::Kind::version &&
               versions[k.rows[r].index].id == id;
    };
    // The remembered places spare a walk over all rows in every frame that a form or question
    // stays open. An entry that no longer fits is passed over and the search below finds the row
    // again.
    for (const auto& [kept_id, row] : k.found)
        if (kept_id == id && shown(row)) return row;
    for (std::size_t r = 0; r < k.rows.size(); ++r)
        if (shown(r)) {
            // The stale entry for this id goes first, so an id is held once; at four entries the
            // oldest makes room.
            std::erase_if(k.found, [&](const auto& f) { return f.first == id; });
            if (k.found.size() >= 4) k.found.erase(k.found.begin());
            k.found.emplace_back(id, r);
            return r;
        }
    return std::nullopt;
}

// Lets go of the texts of the rows drawn last frame and not in this one.
void release_rows_out_of_view(KeptTimeline& k) {
    // If versions 3 to 9 were drawn last frame and 5 to 11 in this one, 3 and 4 lose their texts.
    // The bounds check covers a list that has shrunk in between.
    for (std::size_t i : k.drawn_before)
        if (i < k.texts.size() && k.texts[i].drawn_frame != k.frame) {
            KeptTexts& t = k.texts[i];
            t.name_galley.reset();
            t.age_galley.reset();
            t.description_galley.reset();
            t.group_galley.reset();
        }
    // This frame's indexes become the ones to check next time, and the swapped vector keeps its
    // storage for reuse.
    std::swap(k.drawn_before, k.drawn);
    k.drawn.clear();
}

// Hands out the texts of a version and notes that it was drawn. A new id at this place renews only
// the widget ids; the callers compare the name, times and count themselves, and kept_timeline
// drops the description's galley.
KeptTexts& texts_of(KeptTimeline& k, std::size_t index, const engine::SavedVersion& v) {
    KeptTexts& t = k.texts[index];
    if (t.id != v.id) {
        t.id = v.id;
        t.row_id = ui_support::keyed_pair("version_row", v.id);
        t.more_id = ui_support::keyed_pair("version_more", v.id);
        t.group_id = ui_support::keyed_pair("autosave_group", v.id);
    }
    // An open group and its first version both ask for the same entry in one frame; the check
    // lists the index once.
    if (t.drawn_frame != k.frame) {
        t.drawn_frame = k.frame;
        k.drawn.push_back(index);
    }
    return t;
}

// The part of the window the list shows, top and bottom in screen points.
std::pair<float, float> view_span(const Ui& ui) {
    // The window's clip rectangle is cut to the screen, so rows scrolled out of the panel count as
    // out of view too. Without a draw list the whole screen is taken.
    const Rect s = ui.screen();
    const ImDrawList* list = ImGui::GetWindowDrawList();
    const float top = list ? std::max(s.y0, list->GetClipRectMin().y) : s.y0;
    const float bottom = list ? std::min(s.y1, list->GetClipRectMax().y) : s.y1;
    return {top, bottom};
}

}  // namespace

std::optional<VersionAction> version_panel_body(Ui& ui, const VersionBodyItems& items) {
    // Stand in for lists the caller left null. They are static because the references below must
    // outlive the expressions that choose them.
    static const std::vector<engine::BranchRecord> no_branches;
    static const engine::VersionList no_versions;
    static const std::set<std::string, std::less<>> no_groups;
    const auto& branches = items.branches ? *items.branches : no_branches;
    const engine::VersionList& list = items.versions ? *items.versions : no_versions;
    const std::vector<engine::SavedVersion>& versions = list.items();
    const auto& open_groups = items.open_groups ? *items.open_groups : no_groups;
    const Palette p = palette(ui);
    std::optional<VersionAction> action;

    const HeaderAction create[] = {{Icon::Plus, tr("Create branch")}};
    if (section_header(ui, tr("Branches"), create, false))
        action = VersionAction{VersionActionKind::create_branch, {}};
    // Mode 1 is the branch form, which belongs under this header; a rename is drawn further down,
    // in its version's place.
    if (items.form && items.form->open && items.form->mode == 1 && items.draw_form) {
        if (auto a = items.draw_form(ui)) action = a;
        ui.allocate(0, 8);
    }
    for (const engine::BranchRecord& b : branches) {
        const Rect r = ui.allocate(ui.available_width(), 44);
        const auto id = ui_support::keyed_pair("branch_row", b.id);
        const auto more_id = ui_support::keyed_pair("branch_more", b.id);
        const auto more_resp = more_button_sense(ui, more_id, r.x1, r.y0 + 15);
        const bool more = more_resp.clicked;
        const auto resp = ui.interact(id, r, Sense::click);
        if (resp.hovered || more_resp.hovered) ui.painter().fill_rect(r, p.hover, 0);
        name_by_tooltip(ui, id, resp, tr("Open branch"));
        const bool active = b.state == engine::BranchState::active;
        text_at(ui, b.name, r.x0 + 16, r.y0 + 15, active ? p.strong : p.muted,
                ui_support::FontFamily::semibold);
        text_at(ui,
                branch_state_word(b.state) + " \u00b7 " +
                    recent_age_text(items.now, static_cast<std::int64_t>(b.time)),
                r.x0 + 16, r.y0 + 31, p.muted);
        paint_more_button(ui, p, more_resp, resp.hovered);
        if (auto a = more_menu(ui, more_id, r.x1, r.y0 + 15, more, [&](Ui& u) {
                return items.branch_menu ? items.branch_menu(u, b.id, active) : std::nullopt;
            }))
            action = a;
        // A click on the More button only toggles the menu and must not open the branch as well.
        if (resp.clicked && !more) action = VersionAction{VersionActionKind::open_branch, b.id};
    }
    if (branches.empty()) {
        const Rect r = ui.allocate(ui.available_width(), 44);
        const auto g = ui.text(
            tr("No branches. A branch is a copy of the file to try changes in, then review and merge."),
            kUiFontSize, ui_support::FontFamily::proportional, r.width() - 32);
        ui.painter().galley(g, {r.x0 + 16, r.y0 + 4}, p.muted);
    }
    ui.allocate(0, 8);
    section_divider(ui);
    ui.allocate(0, 4);

    // The current version.
    {
        const Rect r = ui.allocate(ui.available_width(), 36);
        const float c = (r.y0 + r.y1) / 2;
        const auto id = ui_support::key_id("current_version");
        const auto resp = ui.interact(id, r, Sense::click);
        // The accent marks what the canvas shows: this row while nothing is previewed, otherwise
        // the previewed version's row.
        if (!items.previewed)
            ui.painter().fill_rect(r, p.accent, 0);
        else if (resp.hovered)
            ui.painter().fill_rect(r, p.hover, 0);
        // The line starts at the dot's centre and is drawn before it, and is left out when there
        // is no row below to lead to.
        if (!versions.empty()) ui.painter().line({r.x0 + 20, c}, {r.x0 + 20, r.y1}, p.grey, 1);
        ui.painter().circle({r.x0 + 20, c}, 4, p.dot, 0);
        text_at(ui, tr("Current version"), r.x0 + 36, c, p.strong, ui_support::FontFamily::semibold);
        if (items.previewed) name_by_tooltip(ui, id, resp, tr("Back to the current version"));
        if (resp.clicked)
            if (auto a = current_row_click(items.previewed)) action = a;
    }

    // Only the rows in view are laid out and drawn: the others' heights and places come from the rows
    // kept between frames, and each run of them is one gap in the layout.
    const float text_w = std::max(40.0f, ui.available_width() - 72);
    KeptTimeline& kept = kept_timeline(ui, list, open_groups, text_w);
    const std::pair<float, float> view = view_span(ui);
    const float view_top = view.first, view_bottom = view.second;
    std::size_t laid_out = 0;
    const auto draw_group = [&](const TimelineRow& t, const engine::SavedVersion& v) {
        ++laid_out;
        KeptTexts& kt = texts_of(kept, t.index, v);
        // Shaped again after the row was out of view, or when the run of autosaves has grown or
        // shrunk.
        if (!kt.group_galley || kt.group_count != t.count) {
            kt.group_galley = ui.text(autosave_group_label(t.count), kUiFontSize);
            kt.group_count = t.count;
        }
        const Rect r = ui.allocate(ui.available_width(), 32);
        const float c = (r.y0 + r.y1) / 2;
        const auto id = kt.group_id;
        const auto resp = ui.interact(id, r, Sense::click);
        if (resp.hovered) ui.painter().fill_rect(r, p.hover, 0);
        // The upper half is drawn without a condition, since the current version or another row
        // always stands above; the lower half depends on line_below.
        ui.painter().line({r.x0 + 20, r.y0}, {r.x0 + 20, c}, p.grey, 1);
        if (t.line_below) ui.painter().line({r.x0 + 20, c}, {r.x0 + 20, r.y1}, p.grey, 1);
        hollow_dot(ui, p, {r.x0 + 20, c});
        paint_icon(ui.painter(), {r.x0 + 36, c - 6, r.x0 + 48, c + 6},
                   t.open ? Icon::Chevron : Icon::ChevronRight, p.muted_icon, ui.ppp());
        ui.painter().galley(kt.group_galley, {r.x0 + 54, c - kt.group_galley->height / 2}, p.muted);
        name_by_tooltip(ui, id, resp, t.open ? tr("Fold autosaves") : tr("Show autosaves"));
        // The id of the group's first version is the key that open_groups is searched by, so it is
        // what the action has to carry.
        if (resp.clicked) action = VersionAction{VersionActionKind::toggle_autosaves, v.id};
    };
    const auto draw_version = [&](const TimelineRow& t, const engine::SavedVersion& v, float height,
                                  bool asking) {
        ++laid_out;
        KeptTexts& kt = texts_of(kept, t.index, v);
        // The name is compared as well as the galley, because the entry may have passed to another
        // version or the version may have been renamed. The elided form needs no check of its own:
        // a new width empties the whole store.
        if (!kt.name_galley || kt.name != v.name) {
            kt.name = v.name;
            kt.name_galley = ui.text(
                elide_text_to_width(ui, v.name, kUiFontSize, text_w, ui_support::FontFamily::semibold),
                kUiFontSize, ui_support::FontFamily::semibold);
        }
        if (!kt.age_galley || kt.now != items.now || kt.time != v.time) {
            kt.now = items.now;
            kt.time = v.time;
            kt.age_galley =
                ui.text(recent_age_text(items.now, static_cast<std::int64_t>(v.time)), kUiFontSize);
        }
        const std::string& description = kept.descriptions[t.index];
        // No comparison is needed here, as kept_timeline has already dropped the galley of a
        // changed description.
        if (!description.empty() && !kt.description_galley)
            kt.description_galley =
                ui.text(description, kUiFontSize, ui_support::FontFamily::proportional, text_w);
        const Rect r = ui.allocate(ui.available_width(), height);
        const auto id = kt.row_id;
        const auto more_id = kt.more_id;
        const auto more_resp = more_button_sense(ui, more_id, r.x1, r.y0 + 17);
        const bool more = more_resp.clicked;
        const auto resp = ui.interact(id, r, Sense::click);
        const bool selected = items.previewed && *items.previewed == v.id;
        if (selected)
            ui.painter().fill_rect(r, p.accent, 0);
        else if (resp.hovered || more_resp.hovered)
            ui.painter().fill_rect(r, p.hover, 0);
        ui.painter().line({r.x0 + 20, r.y0}, {r.x0 + 20, r.y0 + 17}, p.grey, 1);
        if (t.line_below) ui.painter().line({r.x0 + 20, r.y0 + 17}, {r.x0 + 20, r.y1}, p.grey, 1);
        hollow_dot(ui, p, {r.x0 + 20, r.y0 + 17});
        ui.painter().galley(kt.name_galley, {r.x0 + 36, r.y0 + 17 - kt.name_galley->height / 2}, p.strong);
        ui.painter().galley(kt.age_galley, {r.x0 + 36, r.y0 + 33 - kt.age_galley->height / 2}, p.muted);
        // The description starts 43 below the row's top; with a row height of the description's
        // plus 54, 11 remain beneath it.
        if (!description.empty())
            ui.painter().galley(kt.description_galley, {r.x0 + 36, r.y0 + 43}, p.strong);
        paint_more_button(ui, p, more_resp, resp.hovered);
        if (auto a = more_menu(ui, more_id, r.x1, r.y0 + 17, more, [&](Ui& u) {
                return items.version_menu ? items.version_menu(u, v.id) : std::nullopt;
            }))
            action = a;
        // Tested before the single click, so that a double click asks for a rename and not for a
        // preview.
        if (resp.double_clicked)
            action = VersionAction{VersionActionKind::rename_version, v.id};
        else if (resp.clicked && !more)
            if (auto a = version_row_click(items.previewed, v.id)) action = a;
        // The question takes its own space under the row, which is why its row cannot be placed
        // from the kept starts alone.
        if (asking)
            if (auto a = delete_confirmation(ui, p, v)) action = a;
    };
    // The rename form and the delete question are laid out wherever they stand: their heights are known
    // only once drawn, and the form keeps its focus while scrolled away.
    std::optional<std::size_t> renaming_row, asking_row;
    // A form that carries a version's id is a rename. Testing draw_form here lets the loop below
    // call it without a further check.
    if (items.form && items.form->open && items.form->version && items.draw_form)
        renaming_row = row_of_version(kept, versions, *items.form->version);
    if (items.pending_delete) asking_row = row_of_version(kept, versions, *items.pending_delete);
    std::vector<std::size_t> always;  // at most two, in order
    if (renaming_row) always.push_back(*renaming_row);
    // If the same version is being renamed and asked about, its row is listed once and the loop
    // below shows the form.
    if (asking_row && asking_row != renaming_row) always.push_back(*asking_row);
    // The loop below moves down the timeline, so the rows must come in ascending order.
    std::sort(always.begin(), always.end());

    // Rows [a, b) holding neither: those in view drawn, the runs before and after them gaps.
    const auto draw_run = [&](std::size_t a, std::size_t b) {
        if (a >= b) return;
        const float top = ui.layout_cursor().y;
        // The kept starts know nothing of the height a form or question really took, so each run
        // is placed from the layout cursor. With the cursor at 400, starts[a] at 132 and starts[k]
        // at 202, row k begins at 470.
        const double from = kept.starts[a];
        const auto at = [&](std::size_t k) { return top + static_cast<float>(kept.starts[k] - from); };
        std::size_t first = a, count = b - a;
        // Works because the starts never decrease. With ten rows of 50 from y 0 and a view from
        // 120 to 260, this search gives first = 2, whose bottom is 150, and the next gives last =
        // 6, as row 5 begins at 250: rows 2 to 5 are drawn.
        while (count > 0) {  // the first row whose bottom reaches the view
            const std::size_t half = count / 2, mid = first + half;
            if (at(mid + 1) < view_top)
                first = mid + 1, count -= half + 1;
            else
                count = half;
        }
        std::size_t last = first;
        count = b - first;
        while (count > 0) {  // past the last row whose top is within the view
            const std::size_t half = count / 2, mid = last + half;
            if (at(mid) <= view_bottom)
                last = mid + 1, count -= half + 1;
            else
                count = half;
        }
        // The whole run lies above or below the view; one gap of its full height keeps the
        // content's length, and so the scroll position, as if it had been drawn.
        if (first == last) {
            ui.allocate(0, static_cast<float>(kept.starts[b] - from));
            return;
        }
        if (first > a) ui.allocate(0, static_cast<float>(kept.starts[first] - from));
        for (std::size_t k = first; k < last; ++k) {
            const TimelineRow& t = kept.rows[k];
            if (t.kind == TimelineRow::Kind::group)
                draw_group(t, versions[t.index]);
            else
                draw_version(t, versions[t.index], row_height(kept, t), false);
        }
        if (last < b) ui.allocate(0, static_cast<float>(kept.starts[b] - kept.starts[last]));
    };
    // With rows 4 and 9 of twelve to be laid out in any case, the order is the run 0 to 3, row 4,
    // the run 5 to 8, row 9, and the run 10 to 11.
    std::size_t next = 0;
    for (std::size_t k : always) {
        draw_run(next, k);
        const TimelineRow& t = kept.rows[k];
        // The form replaces the row, so the version's texts are not marked as drawn and are let go
        // of at the end of the frame.
        if (renaming_row && k == *renaming_row) {
            ++laid_out;
            ui.allocate(0, 8);
            if (auto a = items.draw_form(ui)) action = a;
            ui.allocate(0, 8);
        } else {
            draw_version(t, versions[t.index], row_height(kept, t), true);
        }
        next = k + 1;
    }
    draw_run(next, kept.rows.size());
    // Has to follow the last draw_run: a row drawn after it would be noted for the wrong frame.
    release_rows_out_of_view(kept);
    if (items.laid_out_rows) *items.laid_out_rows = laid_out;
    if (versions.empty()) {
        ui.allocate(0, 8);
        const Rect r = ui.allocate(ui.available_width(), 44);
        const auto g =
            ui.text(versions_empty_text(), kUiFontSize, ui_support::FontFamily::proportional, r.width() - 32);
        ui.painter().galley(g, {r.x0 + 16, r.y0}, p.muted);
    }
    ui.allocate(0, 16);
    return action;
}

}  // namespace brendosta::ui
