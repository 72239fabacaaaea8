/*
 * Checks the versions list from its plain helpers up to what it paints. The first tests turn
 * strings such as "naan" into saved versions, walk them into timeline rows and compare a short
 * text of the result, then check what clicks and menus return. The drawing tests run
 * version_panel_body in a headless window and read back the painted texts with their positions.
 * VersionBodyItems points at the lists instead of holding them, so a test can change a list in
 * place and draw again with the same items. The last test opens the save and branch forms on an
 * app state.
 */
#include "ui/panels/versions/version_list.h"

#include <functional>

#include <gtest/gtest.h>
#include <imgui.h>

#include "ui/panels/versions/version_list_draw.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

using json::Json;

// Builds one version per letter: 'a' is an unnamed autosave, any other letter a version named
// after its index. "na" gives v0 called "Named 0" and the autosave v1. Ids follow the position, so
// the tests can name a version by its index in the string.
std::vector<engine::SavedVersion> versions_of(std::string_view autos) {
    std::vector<engine::SavedVersion> out;
    for (std::size_t i = 0; i < autos.size(); ++i) {
        engine::SavedVersion v;
        v.id = "v" + std::to_string(i);
        v.name = autos[i] == 'a' ? "" : "Named " + std::to_string(i);
        v.is_auto = autos[i] == 'a';
        v.time = 1'700'000'000 + i;
        out.push_back(std::move(v));
    }
    return out;
}

// Writes rows as text for comparison: a single version is its index, a group is G, its size, then
// + when open or - when folded. "0G2-3" reads as version 0, a folded group of two, version 3. The
// rows inside an open group follow it as plain indexes.
std::string shape(const std::vector<TimelineRow>& rows) {
    std::string s;
    for (const TimelineRow& r : rows)
        s += r.kind == TimelineRow::Kind::group ? "G" + std::to_string(r.count) + (r.open ? "+" : "-")
                                                : std::to_string(r.index);
    return s;
}

// The rows the list's walk gives, in order.
std::vector<TimelineRow> version_timeline(const std::vector<engine::SavedVersion>& versions,
                                          const std::set<std::string, std::less<>>& open_groups) {
    std::vector<TimelineRow> out;
    // The walk hands out rows one at a time through a callback; copying each one keeps them usable
    // after the walk ends.
    for_each_timeline_row(versions, open_groups, [&](const TimelineRow& row) { out.push_back(row); });
    return out;
}

TEST(VersionTimeline, AutosaveRunsFoldIntoGroups) {
    const struct {
        std::string_view autos;
        std::set<std::string, std::less<>> open;
        std::string want;
    } cases[] = {
        {"nan", {}, "012"},           // one autosave: an ordinary row
        {"naan", {}, "0G2-3"},        // two: a group
        {"naan", {"v1"}, "0G2+123"},  // open: its versions follow
        {"aaana", {}, "G3-34"},       // the run's key is its first version
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        const auto versions = versions_of(c.autos);
        EXPECT_EQ(shape(version_timeline(versions, c.open)), c.want) << c.autos;
    }
    // A folded group at the end has no line below its dot; an open one keeps it.
    const auto tail = versions_of("naa");
    // In "naa" the autosaves v1 and v2 form a group keyed "v1". Folded, that group is the last
    // row. Open, it is row 1 and its own versions follow, so the line has to go on.
    EXPECT_FALSE(version_timeline(tail, {}).back().line_below);
    EXPECT_TRUE(version_timeline(tail, {"v1"})[1].line_below);
    EXPECT_EQ(autosave_group_label(2), "2 autosave versions");
}

TEST(VersionTimeline, ClicksMenusAndCommands) {
    EXPECT_FALSE(version_row_click(std::string("v1"), "v1"));  // the previewed row
    EXPECT_EQ(version_row_click(std::string("v1"), "v2"),
              (VersionAction{VersionActionKind::preview_version, "v2"}));
    // With nothing previewed, the current version is already showing and a click on its row asks
    // for nothing.
    EXPECT_FALSE(current_row_click(std::nullopt));
    EXPECT_EQ(current_row_click(std::string("v1"))->kind, VersionActionKind::back_to_current);

    EXPECT_EQ(branch_menu(engine::BranchState::active).size(), 3u);
    for (auto state : {engine::BranchState::merged, engine::BranchState::archived})
        for (const auto& [label, kind] : branch_menu(state))
            EXPECT_NE(kind, VersionActionKind::archive_branch);

    EXPECT_EQ(restored_status("Draft"), "Restored \u201cDraft\u201d");
}

TEST(VersionBodyDrawn, EmptyListsShowTheNotesAndAClickPreviews) {
    testing::HeadlessUi ui(260, 900);
    const std::vector<engine::BranchRecord> branches;
    // Stays alive for the whole test because items keeps its address; the later assignment fills
    // this same object, so the second half draws the new list without touching items.
    engine::VersionList versions;
    const std::set<std::string, std::less<>> open;
    VersionBodyItems items{
        .branches = &branches, .versions = &versions, .open_groups = &open, .now = 1'700'000'100};
    // A frame without any click must not report an action.
    ui.frame([&](ui_support::Ui& u) { EXPECT_FALSE(version_panel_body(u, items)); });
    std::vector<std::string> texts;
    for (const ui_support::PaintShape* g : ui.painter.of_kind(ui_support::PaintShape::Kind::galley))
        texts.push_back(g->text);
    // Matches a part of a painted text, so a label still counts when it is painted inside a longer
    // one.
    const auto has = [&](std::string_view needle) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.find(needle) != t.npos; });
    };
    EXPECT_TRUE(has("Branches"));
    EXPECT_TRUE(has("No branches."));
    EXPECT_TRUE(has("Current version"));
    EXPECT_TRUE(has("No saved versions yet."));

    versions = versions_of("na");
    ui.frame([&](ui_support::Ui& u) { version_panel_body(u, items); });
    // The click needs a screen position, so the row is found through the rectangle of its painted
    // name. "Named 0" must match exactly.
    std::optional<ui_support::Rect> named;
    for (const ui_support::PaintShape* g : ui.painter.of_kind(ui_support::PaintShape::Kind::galley))
        if (g->text == "Named 0") named = g->rect;
    ASSERT_TRUE(named);
    ui.click(named->x0 + 4, (named->y0 + named->y1) / 2);
    std::optional<VersionAction> action;
    // The action may come back a frame or more after the click is queued, so up to three frames
    // are drawn. The loop stops at the first action because a further frame would overwrite it
    // with an empty result.
    for (int i = 0; i < 3 && !action; ++i)
        ui.frame([&](ui_support::Ui& u) { action = version_panel_body(u, items); });
    ASSERT_TRUE(action);
    EXPECT_EQ(*action, (VersionAction{VersionActionKind::preview_version, "v0"}));
}

// A long list in a short view lays out only the rows it shows, yet its height and every row's place are
// those of the whole list laid out, descriptions (wrapped on several lines) and a delete question
// scrolled out of view included.
TEST(VersionBodyDrawn, OnlyTheRowsInViewAreLaidOutAndEveryRowKeepsItsPlace) {
    // Sixty times "nnaa" makes 240 versions. In each block of four, the first two are named and
    // the last two form a group whose key is v2, v6, v10 and so on.
    std::string autos;
    for (int i = 0; i < 60; ++i)
        autos += "nnaa";
    std::vector<engine::SavedVersion> made = versions_of(autos);
    // Every eighth version gets a long description. The multiples of 8 all fall on named versions,
    // so each of the 30 descriptions belongs to a row outside the autosave groups.
    for (std::size_t i = 0; i < made.size(); i += 8)
        made[i].description = "Checked with the team before the hand-off, then the icons were redrawn";
    const engine::VersionList versions = std::move(made);
    const std::vector<engine::BranchRecord> branches;
    // One group is open near the top. The 60 blocks then give 60 times 3 rows plus the 2 unfolded
    // ones, 182 in total.
    const std::set<std::string, std::less<>> open = {"v6"};
    // Runs once with no delete question and once with one on v4, which lies far above the scrolled
    // view. Its height must still count in the places of the rows below.
    for (const std::optional<std::string>& asking :
         {std::optional<std::string>(), std::optional<std::string>("v4")}) {
        VersionBodyItems items;
        items.branches = &branches;
        items.versions = &versions;
        items.open_groups = &open;
        items.now = 1'700'000'100;
        items.pending_delete = asking;
        std::size_t laid_out = 0;
        items.laid_out_rows = &laid_out;
        // Top edge of the first painted text equal to the given one, or nothing if it was not
        // painted.
        const auto place_of = [](testing::HeadlessUi& ui, std::string_view text) {
            for (const ui_support::PaintShape* g : ui.painter.of_kind(ui_support::PaintShape::Kind::galley))
                if (g->text == text) return std::optional<float>(g->rect.y0);
            return std::optional<float>();
        };
        // The reference: a window tall enough to show the whole list, so its end and row places
        // come from a full layout.
        testing::HeadlessUi whole(260, 30000);
        float whole_end = 0;
        whole.frame([&](ui_support::Ui& u) {
            version_panel_body(u, items);
            whole_end = u.layout_cursor().y;
        });
        // Copied now, because the scrolled view below reports through the same counter.
        const std::size_t all_rows = laid_out;
        const std::optional<float> far = place_of(whole, "Named 200");
        ASSERT_TRUE(far);
        ASSERT_GT(whole_end, 8000);

        testing::HeadlessUi view(260, 600);
        // Puts "Named 200" 300 pixels below the top, the middle of the 600 pixel view.
        const float scroll = *far - 300;
        float end = 0;
        // The second frame is the one checked, so the results also hold once the view has drawn
        // the list before.
        for (int i = 0; i < 2; ++i)
            view.frame([&](ui_support::Ui& u) {
                // Starting the body above the window stands in for scrolling. A row at y in the
                // tall window lands at y - scroll here, which is why the checks below add scroll
                // back.
                ImGui::SetCursorScreenPos(ImVec2(0, -scroll));
                version_panel_body(u, items);
                end = u.layout_cursor().y;
            });
        EXPECT_GT(all_rows, 150u);
        // 600 / 32 is an integer division giving 18, so at most 20 rows may be laid out, or 21
        // while a delete question is asked.
        EXPECT_LE(laid_out, (asking ? 1u : 0u) + 600 / 32 + 2);
        EXPECT_FLOAT_EQ(end + scroll, whole_end);
        const std::optional<float> shown = place_of(view, "Named 200");
        ASSERT_TRUE(shown);
        EXPECT_FLOAT_EQ(*shown + scroll, *far);
    }
}

// The rows kept between frames follow every change of the list: after each edit, the scrolled view
// paints what a view that never saw the list paints.
TEST(VersionBodyDrawn, KeptRowsFollowEditsOfTheList) {
    std::string autos;
    for (int i = 0; i < 60; ++i)
        autos += "nnaa";
    engine::VersionList versions = versions_of(autos);
    versions.edit(0, [](engine::SavedVersion& v) {
        v.description = "Checked with the team before the hand-off, then the icons were redrawn";
    });
    const std::vector<engine::BranchRecord> branches;
    std::set<std::string, std::less<>> open = {"v10"};
    VersionBodyItems items;
    items.branches = &branches;
    items.versions = &versions;
    items.open_groups = &open;
    items.now = 1'700'000'100;
    constexpr float kScroll = 6000;
    using Painted = std::vector<std::pair<std::string, float>>;
    // Draws one frame at the fixed scroll and returns each painted text with its top edge. The end
    // of the body is added as a last entry, so a wrong total height fails the comparison even when
    // the visible rows agree.
    const auto draw = [&](testing::HeadlessUi& ui) {
        float end = 0;
        ui.frame([&](ui_support::Ui& u) {
            ImGui::SetCursorScreenPos(ImVec2(0, -kScroll));
            version_panel_body(u, items);
            end = u.layout_cursor().y;
        });
        Painted out;
        for (const ui_support::PaintShape* g : ui.painter.of_kind(ui_support::PaintShape::Kind::galley))
            out.emplace_back(g->text, g->rect.y0);
        out.emplace_back("end", end);
        return out;
    };
    // The edits add up: each case starts from the list, open groups and time left by the ones
    // before it, so their order matters.
    const struct {
        const char* edit;
        std::function<void()> apply;
    } cases[] = {
        {"nothing", [] {}},
        {"a description above the view",
         [&] {
             versions.edit(2, [](engine::SavedVersion& v) { v.description = "Second pass on the icons"; });
         }},
        {"a description reworded",
         [&] { versions.edit(0, [](engine::SavedVersion& v) { v.description = "Short"; }); }},
        {"a shown version renamed",
         [&] { versions.edit(180, [](engine::SavedVersion& v) { v.name = "Hand-off to the developers"; }); }},
        {"an hour later", [&] { items.now += 3600; }},
        {"an autosave named",
         [&] {
             // Naming v3 breaks up the run of v2 and v3. The lone autosave v2 becomes an ordinary
             // row, so one group row turns into two version rows.
             versions.edit(3, [](engine::SavedVersion& v) {
                 v.is_auto = false;
                 v.name = "Kept";
             });
         }},
        {"a group opened", [&] { open.insert("v14"); }},
        {"the first version deleted", [&] { versions.erase(0); }},
        {"the same shape under other ids",
         [&] {
             // The set still holds "v10" and "v14", but the ids are now "wv10" and "wv14", so
             // those two groups fold again.
             for (std::size_t i = 0; i < versions.size(); ++i)
                 versions.edit(i, [](engine::SavedVersion& v) { v.id = "w" + v.id; });
         }},
    };
    testing::HeadlessUi kept(260, 600);
    // Draws the unedited list first, so that there are kept rows for the edits to make stale.
    draw(kept);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        c.apply();
        const Painted shown = draw(kept);
        testing::HeadlessUi fresh(260, 600);
        // Drawn once before the compared frame, so neither side is judged on the very first frame
        // of its window.
        draw(fresh);
        EXPECT_EQ(shown, draw(fresh));
    }
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(VersionForm, OpenersShowTheHistoryAndResetTheForm) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    app.left_collapsed = true;
    app.team_libraries_open = true;
    open_create_branch_form(app);
    EXPECT_TRUE(app.version_history_open);
    EXPECT_FALSE(app.left_collapsed);
    EXPECT_FALSE(app.team_libraries_open);
    EXPECT_EQ(app.version_form.mode, 1);
    app.version_form.name = "half typed";
    app.version_form.description = "notes";
    app.version_form.version = "v1";
    open_save_version_form(app);
    // Comparing with a default form that is merely open shows that the half typed name, the
    // description and the version id are all gone, and that mode is back to 0.
    VersionForm want;
    want.open = true;
    EXPECT_EQ(app.version_form, want);  // version mode, texts cleared
}

}  // namespace
}  // namespace brendosta::ui
