// The section and status block: when it applies, the colour presets and the current one, the shared
// exports, notes and statuses of a multiple selection, and what its rows and menus send (replayed on the
// engine).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/dispatcher.h"
#include "engine/keys/key_chords.h"
#include "json/text_reader.h"
#include "model/colour.h"
#include "ui/panels/section/section_status.h"
#include "ui/panels/section/section_status_draw.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"
#include "ui/widgets/shortcut_label.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

using testing::JsonEq;
using testing::PanelInputBuilder;
using ui_support::PaintShape;

// The result is dereferenced unchecked, so the text must be valid JSON.
json::Json parse(std::string_view text) {
    return *json::json_value_from_text(text);
}

// The hex must parse, as the colour is dereferenced without a check.
model::Paint solid_hex(std::string_view hex) {
    model::Paint p;
    p.kind = model::SolidPaint{*model::hex_to_color(hex)};
    return p;
}

// Covers the three shared values over two layers that differ, one layer plus a missing id, and
// missing ids alone.
TEST(SectionShared, ExportsNotesAndStatusesOfASelection) {
    PanelInputBuilder b;
    const NodeId a = b.add(model::Frame{}, "A");
    const NodeId c = b.add(model::Frame{}, "B");
    model::ExportSetting png, svg;
    svg.format = model::ExportFormat::svg;
    // Both layers hold the same two settings in opposite order, which tells a comparison of lists
    // from one of sets.
    b.node(a).extras->exports = {png, svg};
    b.node(c).extras->exports = {svg, png};
    b.node(a).extras->dev_note = "moved";
    b.node(a).dev_status = model::DevStatus::readyForDev;
    b.node(c).dev_status = model::DevStatus::readyForDev;
    // The statuses are equal and the flags alone differ, so the mixed result below can come from
    // nothing else.
    b.node(c).dev_changed = true;
    const model::Document& doc = b.document();
    // 998 and 999 stand for ids that no node has; the two layers added above must not receive
    // them.
    const std::vector<NodeId> both = {a, c}, one = {a, 999}, gone = {998, 999};

    EXPECT_FALSE(common_exports(doc, both));          // the same settings in another order
    // An expectation on the size is enough here, because the contents come from a single layer.
    EXPECT_EQ(common_exports(doc, one)->size(), 2u);  // the missing id is skipped
    EXPECT_FALSE(common_dev_note(doc, both));         // "moved" and ""
    EXPECT_EQ(common_dev_note(doc, one), "moved");
    EXPECT_FALSE(common_dev_status(doc, both));  // one changed, one not
    EXPECT_EQ(dev_status_key(common_dev_status(doc, both)), "Mixed");
    EXPECT_EQ(dev_status_key(common_dev_status(doc, std::vector<NodeId>{c})), "Changed");
    EXPECT_EQ(dev_status_key(common_dev_status(doc, one)), "Ready for dev");
    EXPECT_FALSE(common_exports(doc, gone));
    EXPECT_FALSE(common_dev_note(doc, gone));
    // With nothing found the key is "Mixed" and not "No status": an absent value is not the same
    // as a shared status of none.
    EXPECT_EQ(dev_status_key(common_dev_status(doc, gone)), "Mixed");
}

// Goes from fills to preset names through section_common_colour and section_preset_current, as the
// swatch row does.
TEST(SectionColours, TheCurrentPresetFollowsTheFirstSolidFill) {
    PanelInputBuilder b;
    const NodeId red = b.add(model::Section{}, "Red");
    const NodeId blue = b.add(model::Section{}, "Blue");
    const NodeId image = b.add(model::Section{}, "Image");
    const NodeId bare = b.add(model::Section{}, "Bare");
    const NodeId gradient = b.add(model::Section{}, "Gradient");
    // Lower case on purpose: the fill is stored as a colour and written back as hex, so the case
    // of the source must not matter.
    b.node(red).fills = {solid_hex("#ffe0de")};
    b.node(blue).fills = {solid_hex("#DCEBFF")};
    model::Paint img;
    img.kind = model::ImagePaint{};
    // The second fill is the Red preset's colour. Code that searched past the first fill would
    // report "Red" here.
    b.node(image).fills = {img, solid_hex("#FFE0DE")};
    // Cleared explicitly, so the case does not depend on which fills a new section starts with.
    b.node(bare).fills.clear();
    model::Paint ramp;
    // The gradient's one stop is the Red preset's colour too, so taking a colour from a stop would
    // also be noticed.
    ramp.kind =
        model::Gradient{model::GradientKind::linear, {{0, *model::hex_to_color("#FFE0DE")}}, {}, {}, {}};
    b.node(gradient).fills = {ramp, solid_hex("#FFE0DE")};
    const model::Document& doc = b.document();
    // Collects every matching preset, not just the first, so the expectations also show that no
    // second swatch is marked.
    auto current = [&](std::vector<NodeId> ids) {
        std::vector<std::string_view> out;
        for (const auto& p : kSectionColourPresets)
            if (section_preset_current(section_common_colour(doc, ids), p.hex)) out.push_back(p.name);
        return out;
    };
    EXPECT_EQ(current({red}), (std::vector<std::string_view>{"Red"}));
    // Each of the two has a preset colour of its own, but they share none.
    EXPECT_TRUE(current({red, blue}).empty());
    EXPECT_TRUE(current({image}).empty());
    EXPECT_TRUE(current({bare}).empty());
    EXPECT_TRUE(current({gradient}).empty());  // only a solid first fill names a preset
    // The missing id does not spoil the match of the layer that exists.
    EXPECT_EQ(current({red, 999}), (std::vector<std::string_view>{"Red"}));
    // All leading '#' signs are removed, and the case of the rest is ignored.
    EXPECT_TRUE(section_preset_current(std::string("ABCDEF"), "##abcdef"));
}

// The tree: s1 holds a component, top holds a nested frame, and s2 and a rectangle have no
// explicit parent. Each selection below picks layers that differ in one of the conditions checked
// by section_status_model.
TEST(SectionBlock, WhichRowsASelectionGets) {
    PanelInputBuilder b;
    const NodeId s1 = b.add(model::Section{}, "S1");
    const NodeId s2 = b.add(model::Section{}, "S2");
    const NodeId top = b.add(model::Frame{}, "Top");
    const NodeId nested = b.add(model::Frame{}, "Nested", 0, 0, 10, 10, top);
    const NodeId in_section = b.add(model::Component{}, "C", 0, 0, 10, 10, s1);
    const NodeId rect = b.add(model::Rectangle{}, "R");
    // Only s1 hides its contents and only s1 is changed, so selecting it with s2 tests an "every
    // layer" flag and a "some layer" flag together.
    std::get<model::Section>(b.node(s1).kind).contents_hidden = true;
    b.node(s1).dev_status = b.node(s2).dev_status = model::DevStatus::readyForDev;
    b.node(s1).dev_changed = true;
    b.node(top).dev_status = model::DevStatus::completed;
    b.node(top).extras->dev_note = "Spacing";
    b.node(in_section).dev_status = model::DevStatus::completed;
    b.node(in_section).extras->dev_note = "Spacing";
    const model::Document& doc = b.document();
    auto model_of = [&](std::vector<NodeId> ids) { return section_status_model(doc, ids); };

    const auto two = model_of({s1, s2});
    ASSERT_TRUE(two);
    EXPECT_TRUE(two->all_sections);
    // s2 still shows its contents, and one such layer is enough to clear the flag.
    EXPECT_FALSE(two->contents_hidden);
    EXPECT_TRUE(two->any_changed);
    // Both are ready for dev, but s1 is changed and s2 is not.
    EXPECT_EQ(dev_status_key(two->status), "Mixed");

    const auto mixed_kinds = model_of({s2, top});
    ASSERT_TRUE(mixed_kinds);
    EXPECT_FALSE(mixed_kinds->all_sections);
    // Neither layer is changed, so the note is absent because s2 has none while top says
    // "Spacing".
    EXPECT_FALSE(mixed_kinds->last_note);

    // A frame and a component inside a section may be combined: both qualify, and they share the
    // status and the note.
    const auto done = model_of({top, in_section});
    ASSERT_TRUE(done);
    EXPECT_EQ(dev_status_key(done->status), "Completed");
    EXPECT_EQ(done->last_note, "Spacing");

    // A frame inside a frame does not qualify, even though its parent would.
    EXPECT_FALSE(model_of({nested}));
    // A rectangle is refused for its kind, before its parent is looked at.
    EXPECT_FALSE(model_of({rect}));
    // s1 alone would give a block; the missing id takes it away.
    EXPECT_FALSE(model_of({s1, 999}));
    EXPECT_FALSE(model_of({}));
}

TEST(SectionBlock, RowParameters) {
    const std::vector<NodeId> ids = {3, 5};
    // The second argument is the box before the click, so the sent value is its opposite.
    EXPECT_THAT(hide_contents_params(ids, false), JsonEq(parse(R"({"ids":[3,5],"hidden":true})")));
    EXPECT_THAT(hide_contents_params(ids, true), JsonEq(parse(R"({"ids":[3,5],"hidden":false})")));
    // A reason of spaces leaves the key out altogether instead of sending an empty string.
    EXPECT_THAT(resolve_change_params(ids, "   "), JsonEq(parse(R"({"ids":[3,5]})")));
    // Trimming removes the newline at the end as well, but keeps the space between the words.
    EXPECT_THAT(resolve_change_params(ids, "  New icon \n"),
                JsonEq(parse(R"({"ids":[3,5],"reason":"New icon"})")));
    EXPECT_THAT(section_colour_props("#DCEBFF"), JsonEq(parse(R"({"fills":["#DCEBFF"]})")));
    const std::string keys = shortcut_text("object.resizeToFit");
    // The expected text is built with the non-Mac symbols, so this holds where shortcut_text uses
    // those too.
    EXPECT_EQ(keys, engine::format_shortcut("Alt+Shift+Cmd+R", kNonMacShortcuts));
    EXPECT_EQ(resize_to_fit_tooltip("Fit to contents", keys), "Fit to contents (" + keys + ")");
    EXPECT_EQ(resize_to_fit_tooltip("Fit to contents", ""), "Fit to contents");
}

// Runs the block against a real session without a window. A test clicks on painted text or
// rectangles, draws frames so the click takes effect, then reads the commands from the session's
// journal.
struct SectionRig {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    testing::HeadlessUi h{300, 600};
    std::size_t journal_start = 0;
    explicit SectionRig(PanelInputBuilder& b, std::vector<NodeId> selection)
        : app(app_state_new(testing::session_for(b.select(std::move(selection)).build()),
                            PlatformServices{})) {
        // Taken after the session is built, so that entries from setting it up are not counted as
        // sent by the block.
        journal_start = app.session.journal.size();
    }
    engine::DocumentTab& tab() { return **engine::current_tab(app.session); }
    std::vector<std::pair<std::string, json::Json>> commands() const {
        std::vector<std::pair<std::string, json::Json>> out;
        // The parameters are copied out, so the result does not depend on the journal afterwards.
        for (std::size_t i = journal_start; i < app.session.journal.size(); ++i)
            out.emplace_back(app.session.journal[i].command, *app.session.journal[i].params);
        return out;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) {
                // A copy, because the block is given a span and may run commands on the session
                // while it draws.
                const std::vector<NodeId> ids = tab().selection;
                // The document is fetched anew in each frame, so a command's effect is drawn in
                // the next one.
                section_status_block(app, ui, *tab().document, ids);
            });
    }
    std::vector<const PaintShape*> texts(std::string_view text) const {
        std::vector<const PaintShape*> out;
        // Matches the whole painted string: a search for "Resolve" does not find "Resolve change".
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == text) out.push_back(s);
        return out;
    }
    bool shows(std::string_view text) const { return !texts(text).empty(); }
    // The rectangle is passed by value, so it stays usable while new frames replace what was
    // painted.
    void click_at(ui_support::Rect r) {
        h.click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        frames(3);
    }
    void click_on(std::string_view text, std::size_t nth = 0) {
        const auto found = texts(text);
        // A failed assertion leaves this helper alone, and the calling test goes on. nth picks one
        // when the same text is painted more than once.
        ASSERT_GT(found.size(), nth) << text;
        click_at(found[nth]->rect);
    }
};

TEST(SectionBlockDrawn, SwatchesAndHideContentsActOnEverySection) {
    PanelInputBuilder b;
    const NodeId a = b.add(model::Section{}, "A");
    const NodeId c = b.add(model::Section{}, "B");
    b.node(a).fills = {solid_hex("#FFE0DE")};
    b.node(c).fills = {solid_hex("#FFFFFF")};
    // One section hidden and one not gives an unticked box, so the click must hide both instead of
    // toggling each.
    std::get<model::Section>(b.node(a).kind).contents_hidden = true;
    SectionRig rig(b, {a, c});
    rig.frames(2);
    ASSERT_TRUE(rig.shows("Section color"));
    ASSERT_TRUE(rig.shows("Hide contents"));
    // The seventh swatch (Blue): 18 × 18 circles 24 apart from the row's inset.
    std::vector<ui_support::Rect> swatches;
    // The width and the radius together pick the swatches out of all the filled rectangles.
    for (const auto* s : rig.h.painter.of_kind(PaintShape::Kind::fill_rect))
        if (s->rect.x1 - s->rect.x0 == 18 && s->radius == 9) swatches.push_back(s->rect);
    ASSERT_EQ(swatches.size(), 8u);
    rig.click_at(swatches[6]);
    rig.click_on("Hide contents");
    const auto cmds = rig.commands();
    // Each click gives one command for both sections, not one for each section.
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].first, "node.set");
    // Doubled braces are fmt's escape for literal ones; the single pairs take the ids.
    EXPECT_THAT(cmds[0].second,
                JsonEq(parse(fmt::format(R"({{"ids":[{},{}],"props":{{"fills":["#DCEBFF"]}}}})", a, c))));
    EXPECT_EQ(cmds[1].first, "section.toggleContents");
    EXPECT_THAT(cmds[1].second, JsonEq(parse(fmt::format(R"({{"ids":[{},{}],"hidden":true}})", a, c))));
    // Shows that the engine carried the command out, on the section that was open before.
    EXPECT_TRUE(std::get<model::Section>(rig.tab().document->nodes.find(c)->kind).contents_hidden);
}

TEST(SectionBlockDrawn, TheStatusMenuSetsEverySelectedSectionInOneCommand) {
    PanelInputBuilder b;
    const NodeId s1 = b.add(model::Section{}, "S1");
    const NodeId s2 = b.add(model::Section{}, "S2");
    const NodeId s3 = b.add(model::Section{}, "S3");
    SectionRig rig(b, {s1, s2, s3});
    rig.frames(2);
    // The new sections share the status none, so this is the field's own text, and clicking it
    // opens the menu.
    rig.click_on("No status");
    rig.click_on("Ready for dev");
    const auto cmds = rig.commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_THAT(cmds[0].second,
                JsonEq(parse(fmt::format(R"({{"ids":[{},{},{}],"props":{{"devStatus":"readyForDev"}}}})", s1,
                                         s2, s3))));
    // The extra frames let the popup go, so the text found next is the field showing the new
    // shared status.
    rig.frames(2);
    EXPECT_TRUE(rig.shows("Ready for dev"));
}

TEST(SectionBlockDrawn, ATypedReasonOutlivesASelectionChangeAndGoesWithResolve) {
    PanelInputBuilder b;
    const NodeId s1 = b.add(model::Section{}, "S1");
    const NodeId s2 = b.add(model::Section{}, "S2");
    // Both sections need a pending change, or switching to s2 would draw no reason field to
    // compare with.
    for (NodeId id : {s1, s2}) {
        b.node(id).dev_status = model::DevStatus::readyForDev;
        b.node(id).dev_changed = true;
    }
    SectionRig rig(b, {s1});
    rig.frames(2);
    ASSERT_TRUE(rig.shows("Changed"));
    rig.click_on("Why it changed");
    // Typed without Enter, so nothing may be sent yet.
    rig.h.type("Bigger title");
    rig.frames(2);
    rig.tab().selection = {s2};
    rig.frames(3);
    // The placeholder shows that s2's field is empty: the text typed for s1 has not moved along
    // with the selection.
    EXPECT_TRUE(rig.shows("Why it changed"));
    rig.tab().selection = {s1};
    rig.frames(2);
    // Back on s1, the id made from the first selected node is the same as before and finds the
    // text again.
    ASSERT_TRUE(rig.shows("Bigger title"));
    rig.click_on("Resolve");
    const auto cmds = rig.commands();
    // One command in all: leaving the field by changing the selection kept the reason without
    // sending it.
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].first, "dev.resolveChange");
    EXPECT_THAT(cmds[0].second, JsonEq(parse(fmt::format(R"({{"ids":[{}],"reason":"Bigger title"}})", s1))));
    // Resolved: the row gives way; the draft is gone.
    EXPECT_FALSE(rig.shows("Bigger title"));
    EXPECT_FALSE(rig.tab().document->nodes.find(s1)->dev_changed);
}

// Calls the button pair directly, since it needs no session: the answer comes back through choice.
TEST(CompareButtons, ADisabledResolveWritesNothing) {
    testing::HeadlessUi h{400, 200};
    std::uint8_t choice = 0;
    h.frame([&](ui_support::Ui& ui) { resolve_change_buttons(ui, false, choice); });
    const auto find = [&](std::string_view t) {
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == t) return s->rect;
        // Text that is not painted gives an empty rectangle, so a click on it would land at the
        // origin.
        return ui_support::Rect{};
    };
    // Both positions are taken once. They stay valid for the later clicks, as each frame lays out
    // the same two labels.
    const ui_support::Rect resolve = find("Resolve change"), close = find("Close");
    h.click((resolve.x0 + resolve.x1) / 2, (resolve.y0 + resolve.y1) / 2);
    // Several frames are drawn so that the click would be noticed if the button reacted to it.
    for (int i = 0; i < 3; ++i)
        h.frame([&](ui_support::Ui& ui) { resolve_change_buttons(ui, false, choice); });
    EXPECT_EQ(choice, 0);
    h.click((close.x0 + close.x1) / 2, (close.y0 + close.y1) / 2);
    for (int i = 0; i < 3; ++i)
        h.frame([&](ui_support::Ui& ui) { resolve_change_buttons(ui, false, choice); });
    // Close works although resolving is disabled, and the same variable now holds its value.
    EXPECT_EQ(choice, 2);
}

}  // namespace
}  // namespace brendosta::ui
