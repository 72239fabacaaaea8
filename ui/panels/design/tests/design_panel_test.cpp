// The Design tab on built documents: which sections a selection gets, the values the rows share, and
// what the drawn panel sends when its controls are used (recorded commands compared as JSON values).
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/dispatcher.h"
#include "json/text_reader.h"
#include "ui/panels/design/design_panel.h"
#include "ui/panels/design/design_values.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"
#include "ui/testing/recording_runner.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

using testing::JsonEq;
using testing::PanelInputBuilder;
using testing::RecordedCommand;

// Dereferences the reader's result without a check, so the text has to be valid JSON. Several
// callers build it with fmt, where doubled braces stand for single ones in the finished text.
json::Json parse(std::string_view text) {
    return *json::json_value_from_text(text);
}

// The colour's alpha is fixed at 1 and the opacity goes into the paint's own field. Two paints can
// therefore share a hex label and still differ, which several tests below use to make lists that
// do not agree.
model::Paint solid(float r, float g, float b, float opacity = 1) {
    model::Paint p;
    p.kind = model::SolidPaint{model::Color{r, g, b, 1}};
    p.opacity = opacity;
    return p;
}

// An app on the builder's document; the commands the panel ran are the engine journal's entries.
struct Rig {
    // Holds the session that the panel reads and changes. It is initialised before the constructor
    // body runs, which then takes the journal's length from it.
    AppState app;
    // The headless surface has the same 300 by 1400 size as the rectangle that frames() passes to
    // the panel, so the points given to click and move are panel coordinates as well.
    testing::HeadlessUi h{300, 1400};
    // Journal length when the rig was built. Entries below this index belong to the setup and are
    // left out of commands().
    std::size_t journal_start = 0;
    // Empty unless a test fills it in. frames() passes it on each call, so a hook set after
    // construction takes effect from the next frame drawn.
    DesignPanelHooks hooks;

    // The selection is put on the builder just before it builds, so whatever document setup a test
    // wants has to be done on the builder first. One builder can serve several rigs in turn, each
    // with its own selection.
    explicit Rig(PanelInputBuilder& b, std::vector<NodeId> selection)
        : app(app_state_new(testing::session_for(b.select(std::move(selection)).build()),
                            PlatformServices{})) {
        journal_start = app.session.journal.size();
    }
    // Builds the list anew on each call from the journal's tail. The mode is filled in as a
    // constant and not read from the journal, so comparing it says nothing about how a command was
    // run. Each entry's params are dereferenced and must be present.
    std::vector<RecordedCommand> commands() const {
        std::vector<RecordedCommand> out;
        for (std::size_t i = journal_start; i < app.session.journal.size(); ++i)
            out.push_back({app.session.journal[i].command, *app.session.journal[i].params, CommandMode::ui});
        return out;
    }
    // Draws the panel n times without touching the input. Tests ask for two or three frames after
    // a click, so that the shapes they read next come from a frame drawn after the change was
    // taken in.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { draw_design_panel(app, ui, {0, 0, 300, 1400}, hooks); });
    }
    // Compares the whole text, so "0%" does not find "50%" and "Left" does not find "Left &
    // right". The matches come in the painter's order, and the pointers refer to its own shapes:
    // callers take the rectangles they need before they draw again.
    std::vector<const ui_support::PaintShape*> texts(std::string_view text) const {
        std::vector<const ui_support::PaintShape*> out;
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == text) out.push_back(s);
        return out;
    }
    bool shows(std::string_view text) const { return !texts(text).empty(); }
    // Clicks the centre of the nth exact match, counted from 0 in the painter's order. A failed
    // ASSERT leaves only this helper and not the calling test, which goes on and usually fails at
    // its next check.
    void click_on(std::string_view text, std::size_t nth = 0) {
        const auto found = texts(text);
        ASSERT_GT(found.size(), nth) << text;
        // The rectangle is copied because the click and the frames after it may replace the shapes
        // that `found` points to.
        const ui_support::Rect r = found[nth]->rect;
        h.click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        frames(3);
    }
    // Goes through the current tab on each call, so it reads the document as the commands run so
    // far have left it. A current tab has to exist.
    const model::Document& doc() const { return *(*engine::current_tab(app.session))->document; }
    // The lookup is dereferenced directly, so the id must be in the document. Take the reference
    // after the clicks whose result it should show, not before them.
    const model::Node& node(NodeId id) const { return *doc().nodes.find(id); }
};

// Hooks for every slot the table has, so that each slot section is listed.
DesignPanelHooks every_slot() {
    // The body is empty because listing the sections only depends on whether a slot holds a
    // function.
    const DesignPanelHooks::Section drawn = [](AppState&, ui_support::Ui&, const model::Document&,
                                               std::span<const NodeId>) {};
    DesignPanelHooks h;
    // All seven slots get the same callable. A slot added to the hooks has to be added to this
    // chain too, or names() will leave its section out and the expected lists will not show it.
    h.section_rows = h.scale_section = h.vector_edit_section = h.layout_section = h.typography_section =
        h.selection_colors_section = h.export_settings_section = drawn;
    return h;
}

// Lists the sections for a selection with the slots all filled, so a missing name comes from the
// selection or the input and not from an absent hook. The default input stands for ordinary
// editing without loaded libraries.
std::vector<std::string_view> names(const model::Document& doc, std::vector<NodeId> ids,
                                    const DesignPanelInput& in = {}) {
    return design_sections(doc, ids, in, every_slot());
}

bool has(const std::vector<std::string_view>& v, std::string_view name) {
    return std::find(v.begin(), v.end(), name) != v.end();
}

// One layer of each kind is enough, because the same ids are combined into different selections.
// Nothing is drawn here: design_sections returns the names that the panel would go through.
TEST(DesignSections, TheTableDecidesWhatASelectionGets) {
    PanelInputBuilder b("Doc");
    const NodeId frame = b.add(model::Frame{}, "F");
    const NodeId rect = b.add(model::Rectangle{}, "R");
    const NodeId ellipse = b.add(model::Ellipse{}, "E");
    const NodeId polygon = b.add(model::Polygon{5}, "P");
    const NodeId star = b.add(model::Star{5, 0.4}, "S");
    const model::Document& doc = b.document();

    // With nothing selected the list is the single Page entry, without even a divider.
    EXPECT_EQ(names(doc, {}), (std::vector<std::string_view>{"Page"}));
    const auto one_frame = names(doc, {frame});
    // The comparison covers order and dividers, since a divider is an entry of its own. "Section
    // rows" and "Selection colors" have none after them: the next section follows directly.
    EXPECT_EQ(one_frame, (std::vector<std::string_view>{
                             "Type header", "divider", "Section rows", "Position", "divider", "Auto layout",
                             "divider", "Appearance", "divider", "Fill", "divider", "Stroke", "divider",
                             "Effects", "divider", "Selection colors", "Layout grid", "divider", "Export"}));
    // A section bound to a kind needs the whole selection to fit it. Adding a rectangle to the
    // frame takes Layout grid away, and adding one to the ellipse takes Arc away.
    EXPECT_FALSE(has(names(doc, {frame, rect}), "Layout grid"));
    EXPECT_FALSE(has(names(doc, {ellipse, rect}), "Arc"));
    EXPECT_TRUE(has(names(doc, {ellipse}), "Arc"));
    // A polygon and a star count as one family for this section, so they keep it together, while a
    // rectangle among them removes it.
    EXPECT_TRUE(has(names(doc, {polygon, star}), "Polygon"));
    EXPECT_FALSE(has(names(doc, {polygon, rect}), "Polygon"));
    // A missing id belongs to no kind.
    EXPECT_FALSE(has(names(doc, {ellipse, 999}), "Arc"));

    // With the first two flags of the input set, the rectangle gets Vector edit, and the sections
    // that place it, Position and Auto layout, are dropped.
    const auto editing = names(doc, {rect}, {true, true, false, {}});
    EXPECT_TRUE(has(editing, "Vector edit"));
    EXPECT_FALSE(has(editing, "Position"));
    EXPECT_FALSE(has(editing, "Auto layout"));

    // A slot without a hook is left out with its divider, as the panel draws it.
    DesignPanelHooks some = every_slot();
    // Of the 19 entries listed for the frame above, 16 remain: Auto layout goes with the divider
    // after it, and Export goes alone. The list then ends in a divider, because that one belongs
    // to Layout grid.
    some.layout_section = nullptr;
    some.export_settings_section = nullptr;
    EXPECT_EQ(
        design_sections(doc, std::vector<NodeId>{frame}, {}, some),
        (std::vector<std::string_view>{"Type header", "divider", "Section rows", "Position", "divider",
                                       "Appearance", "divider", "Fill", "divider", "Stroke", "divider",
                                       "Effects", "divider", "Selection colors", "Layout grid", "divider"}));
}

// A frame in a file whose only collection with a choice comes from a loaded library.
TEST(DesignSections, ALoadedLibrarysCollectionListsVariableModes) {
    // The document itself has no collections, so whatever Variable modes lists must come from the
    // library passed in the input.
    PanelInputBuilder b("Doc");
    const NodeId frame = b.add(model::Frame{}, "F");
    // The libraries are held by pointer, so the test copies them, adds the link to the copy and
    // then puts the copy in place of the old one.
    auto links = std::make_shared<model::Libraries>(*b.document().libraries);
    links->enabled.push_back(model::LibraryLink{"lib-1", "Kit", "kit.pelto"});
    b.document().libraries = links;
    const model::Document& doc = b.document();
    auto lib_doc = std::make_shared<model::Document>();
    // Two modes are needed here: a collection with a single mode offers no choice and would not
    // bring up the section.
    lib_doc->variables.collections = {
        model::Collection{"C:theme", "Theme", {{"C:theme/1", "Light"}, {"C:theme/2", "Dark"}}, {}}};
    auto published = std::make_shared<model::PublishedLibrary>();
    published->document = lib_doc;
    // The manifest entry repeats the collection's id "C:theme", just as the link and the loaded
    // library both carry the key "lib-1". These pairs tie the enabled link to the published
    // document.
    published->manifest.collections = {{"C:theme", "Theme", 1, true}};
    const std::vector<LoadedLibrary> libs{{"lib-1", "Kit", published}};

    // The enabled link alone is not enough. Until the loaded library is handed over in the input,
    // the section stays away.
    EXPECT_FALSE(has(names(doc, {frame}), "Variable modes"));
    DesignPanelInput in;
    in.libraries = libs;
    const auto listed = names(doc, {frame}, in);
    const auto at = std::find(listed.begin(), listed.end(), "Variable modes");
    // Both ASSERTs come before at[1] is read: the first rules out a missing section, the second a
    // section at the very end of the list, where there would be no next entry.
    ASSERT_NE(at, listed.end());
    ASSERT_NE(at + 1, listed.end());
    EXPECT_EQ(at[1], "divider");
}

// Selected layers share a value when the numbers shown agree, even if the stored ones differ. An
// empty optional means that they do not agree, or that the row does not apply to the selection.
TEST(DesignValues, ShapeValuesAgreeAfterRounding) {
    PanelInputBuilder b("Doc");
    // Dividing by 57.29577951308232 turns degrees into radians, so the two ellipses start at 10
    // and 370 degrees. One full turn apart, both read 10, and a sweep of 2π radians reads 100
    // percent.
    const NodeId e1 = b.add(model::Ellipse{10 / 57.29577951308232, 6.283185307179586, 0}, "A");
    const NodeId e2 = b.add(model::Ellipse{370 / 57.29577951308232, 6.283185307179586, 0}, "B");
    const NodeId s5 = b.add(model::Star{5, 0.4}, "S5");
    const NodeId s6 = b.add(model::Star{6, 0.4}, "S6");
    const NodeId p = b.add(model::Polygon{5}, "P");
    const model::Document& doc = b.document();
    const ArcValues arc = arc_values(doc, std::vector<NodeId>{e1, e2});
    ASSERT_TRUE(arc.start);
    EXPECT_DOUBLE_EQ(*arc.start, 10);
    EXPECT_DOUBLE_EQ(*arc.sweep, 100);

    // The counts 5 and 6 disagree and leave the field without a value, while the equal ratio of
    // 0.4 is given as 40 percent. Each value is decided on its own.
    const PolygonValues stars = polygon_values(doc, std::vector<NodeId>{s5, s6});
    EXPECT_TRUE(stars.all_stars);
    EXPECT_FALSE(stars.count);
    ASSERT_TRUE(stars.ratio);
    EXPECT_DOUBLE_EQ(*stars.ratio, 40);
    // A polygon has no ratio, so one in the selection empties that value even though the star has
    // one. The count exists on both and is 5 on both, so it stays.
    const PolygonValues mixed = polygon_values(doc, std::vector<NodeId>{p, s5});
    EXPECT_FALSE(mixed.all_stars);
    EXPECT_FALSE(mixed.ratio);
    ASSERT_TRUE(mixed.count);
    EXPECT_DOUBLE_EQ(*mixed.count, 5);
}

// The label follows the kinds that the ids have in the document. Several layers of one kind take
// the plural, and boolean layers are told apart by their operation.
TEST(DesignValues, TypeLabels) {
    PanelInputBuilder b("Doc");
    const NodeId r1 = b.add(model::Rectangle{}, "1");
    const NodeId r2 = b.add(model::Rectangle{}, "2");
    const NodeId r3 = b.add(model::Rectangle{}, "3");
    const NodeId e = b.add(model::Ellipse{}, "E");
    const NodeId u1 = b.add(model::BooleanOp{model::BoolOp::union_}, "U1");
    const NodeId u2 = b.add(model::BooleanOp{model::BoolOp::union_}, "U2");
    const NodeId s = b.add(model::BooleanOp{model::BoolOp::subtract}, "S");
    const NodeId cs1 = b.add(model::ComponentSet{}, "C1");
    const NodeId cs2 = b.add(model::ComponentSet{}, "C2");
    const NodeId g1 = b.add(model::Group{}, "G1");
    const NodeId g2 = b.add(model::Group{}, "G2");
    struct Case {
        std::vector<NodeId> ids;
        std::string label;
    };
    // Two unions read "Unions", but a union with a subtract reads "Mixed". Missing ids are
    // skipped, so two groups and 999 still read "Groups"; if no id is found at all, the label
    // falls back to "Mixed".
    const std::vector<Case> cases = {
        {{r1}, "Rectangle"}, {{r1, r2, r3}, "Rectangles"},   {{r1, e}, "Mixed"},    {{u1, u2}, "Unions"},
        {{u1, s}, "Mixed"},  {{cs1, cs2}, "Component sets"}, {{998, 999}, "Mixed"}, {{g1, g2, 999}, "Groups"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(type_label_key(b.document(), c.ids), c.label) << c.label;
    // Two groups and a vanished id: the label stays, the drop-down does not.
    EXPECT_FALSE(all_groups(b.document(), std::vector<NodeId>{g1, g2, 999}));
    // Unlike the label, all_groups does not skip missing ids: one of them is enough to make it
    // false.
    EXPECT_TRUE(all_groups(b.document(), std::vector<NodeId>{g1, g2}));
}

// The last argument of add makes A and B children of the subtract layer, so the test can compare
// what a child reads with what its parent reads.
TEST(DesignValues, BooleanOperationOfChildren) {
    PanelInputBuilder b("Doc");
    const NodeId s = b.add(model::BooleanOp{model::BoolOp::subtract}, "S");
    const NodeId a = b.add(model::Rectangle{}, "A", 0, 0, 10, 10, s);
    const NodeId c = b.add(model::Rectangle{}, "B", 0, 0, 10, 10, s);
    // Neither child has an operation of its own yet, so both read the parent's subtract and agree.
    EXPECT_EQ(common_boolean_op(b.document(), std::vector<NodeId>{a, c}), model::BoolOp::subtract);
    // An operation set on a child takes precedence over its parent's. Now A reads subtract and B
    // exclude, and the common value is gone.
    b.node(c).bool_op = model::BoolOp::exclude;
    EXPECT_EQ(common_boolean_op(b.document(), std::vector<NodeId>{a, c}), std::nullopt);
    // The boolean layer itself answers with its own operation, whatever its children have been
    // given.
    EXPECT_EQ(common_boolean_op(b.document(), std::vector<NodeId>{s}), model::BoolOp::subtract);
}

// These helpers turn stored geometry into what the position rows show, so the cases sit on the
// edges: just beside a rounding step, at half a turn, and at the smallest of angles.
TEST(DesignValues, PositionRotationAndConstraints) {
    PanelInputBuilder b("Doc");
    const NodeId frame = b.add(model::Frame{}, "F", 0, 0, 500, 500);
    const NodeId a = b.add(model::Rectangle{}, "A", 10.004, 5, 10, 10, frame);
    const NodeId c = b.add(model::Rectangle{}, "B", 10.001, 5, 10, 10, frame);
    const NodeId d = b.add(model::Rectangle{}, "C", 10.006, 5, 10, 10, frame);
    const model::Document& doc = b.document();
    // Values are compared after rounding to two decimals: 10.004 and 10.001 both become 10.00 and
    // agree, while 10.006 becomes 10.01 and differs from 10.001.
    ASSERT_TRUE(shared_x(doc, std::vector<NodeId>{a, c}));
    EXPECT_DOUBLE_EQ(*shared_x(doc, std::vector<NodeId>{a, c}), 10);
    EXPECT_FALSE(shared_x(doc, std::vector<NodeId>{d, c}));
    EXPECT_TRUE(shared_y(doc, std::vector<NodeId>{a, d}));

    // Half a turn in either direction is the same rotation, but the tiny sines of π and -π have
    // opposite signs. Both have to read 180, so that the field does not jump to -180.
    const double rad = 3.141592653589793;
    EXPECT_EQ(rotation_degrees({std::cos(rad), -std::sin(rad), std::sin(rad), std::cos(rad), 0, 0}), 180);
    EXPECT_EQ(rotation_degrees({std::cos(-rad), -std::sin(-rad), std::sin(-rad), std::cos(-rad), 0, 0}), 180);
    // An angle this small rounds to zero. The sign bit is checked separately because -0.0 compares
    // equal to 0 and would still print with a minus sign.
    EXPECT_EQ(rotation_degrees({1, 1e-12, -1e-12, 1, 0, 0}), 0);
    EXPECT_FALSE(std::signbit(rotation_degrees({1, 1e-12, -1e-12, 1, 0, 0})));
    // Fixes the direction: a matrix that begins 0, -1, 1, 0 is a positive quarter turn, in keeping
    // with the -sin in second place in the matrices above.
    EXPECT_EQ(rotation_degrees({0, -1, 1, 0, 0, 0}), 90);

    // Only the vertical constraint now differs. That is enough to leave no shared constraints at
    // all, yet the rows stay visible, because both layers still sit in a frame.
    b.node(c).constraints.vertical = model::VConstraint::bottom;
    EXPECT_FALSE(shared_constraints(b.document(), std::vector<NodeId>{a, c}));
    EXPECT_TRUE(constraints_shown(b.document(), std::vector<NodeId>{a, c}));
    // A layer straight on the page has no constraints; one alone on it cannot be aligned.
    const NodeId top = b.add(model::Rectangle{}, "Top");
    EXPECT_FALSE(constraints_shown(b.document(), std::vector<NodeId>{top}));
    EXPECT_FALSE(has_alignment_target(b.document(), std::vector<NodeId>{top}));
    // A layer alone in a frame can be aligned to that frame. Selecting the frame together with the
    // layer inside it takes the target away again.
    EXPECT_TRUE(has_alignment_target(b.document(), std::vector<NodeId>{a}));
    EXPECT_FALSE(has_alignment_target(b.document(), std::vector<NodeId>{frame, a}));
    // Only the paired names are reworded for display; "Scale" passes through as it is.
    EXPECT_EQ(constraint_label("LeftRight"), "Left & right");
    EXPECT_EQ(constraint_label("TopBottom"), "Top & bottom");
    EXPECT_EQ(constraint_label("Scale"), "Scale");
}

// Goes through the values of the Appearance section one at a time, changing the same two
// rectangles between the checks. Each call reads the document as it stands at that point, so the
// order of the edits matters.
TEST(DesignValues, Appearance) {
    PanelInputBuilder b("Doc");
    const NodeId a = b.add(model::Rectangle{}, "A");
    const NodeId c = b.add(model::Rectangle{}, "B");
    const NodeId e = b.add(model::Ellipse{}, "E");
    const NodeId p = b.add(model::Polygon{5}, "P");
    b.node(a).visible = false;
    b.node(c).visible = false;
    // The flag needs each selected layer to be hidden. The ellipse was left visible, so A together
    // with it is not all hidden.
    EXPECT_TRUE(appearance_values(b.document(), std::vector<NodeId>{a, c}).all_hidden);
    EXPECT_FALSE(appearance_values(b.document(), std::vector<NodeId>{a, e}).all_hidden);

    // Rounding does not help within a layer: B's fourth corner is 4.004 against 4, so B has no
    // single radius and the pair has none to share, although 4.004 would show as 4.
    b.node(a).corners.radii = {4, 4, 4, 4};
    b.node(c).corners.radii = {4, 4, 4, 4.004};
    EXPECT_FALSE(appearance_values(b.document(), std::vector<NodeId>{a, c}).radius_value);
    // Here each layer is uniform in itself, so they are compared after rounding, where 8 and 8.001
    // both give 8. With one radius for all corners, the four separate values are left empty.
    b.node(a).corners.radii = {8, 8, 8, 8};
    b.node(c).corners.radii = {8.001, 8.001, 8.001, 8.001};
    const AppearanceValues eight = appearance_values(b.document(), std::vector<NodeId>{a, c});
    ASSERT_TRUE(eight.radius_value);
    EXPECT_DOUBLE_EQ(*eight.radius_value, 8);
    EXPECT_FALSE(eight.radii);

    // One layer without corner radii, such as the ellipse, is enough to remove the radius field
    // for the whole selection.
    const AppearanceValues with_ellipse = appearance_values(b.document(), std::vector<NodeId>{a, e});
    EXPECT_FALSE(with_ellipse.radius);
    // A polygon has a radius but no four corners to set separately, so the field is offered and
    // the switch to single corners is not.
    const AppearanceValues polygon = appearance_values(b.document(), std::vector<NodeId>{p});
    EXPECT_TRUE(polygon.radius);
    EXPECT_FALSE(polygon.four_corners);

    // The mask row is there for the mask alone and goes when a rectangle that is not a mask is
    // selected with it.
    b.node(a).is_mask = true;
    EXPECT_TRUE(appearance_values(b.document(), std::vector<NodeId>{a}).mask_row);
    EXPECT_FALSE(appearance_values(b.document(), std::vector<NodeId>{a, c}).mask_row);

    EXPECT_EQ(blend_label(model::BlendMode::colorDodge), "Color dodge");
    // Normal hides the row and another mode shows it. When the layers' modes differ there is no
    // common mode to judge by, and the second argument decides.
    EXPECT_TRUE(blend_row_shown(model::BlendMode::multiply, false));
    EXPECT_FALSE(blend_row_shown(model::BlendMode::normal, false));
    EXPECT_FALSE(blend_row_shown(std::nullopt, false));
    EXPECT_TRUE(blend_row_shown(std::nullopt, true));
}

// The two rectangles begin with equal fills and are then made to differ step by step, so the order
// of the edits and the checks has to be kept.
TEST(DesignValues, PaintListsAndStrokes) {
    PanelInputBuilder b("Doc");
    const NodeId a = b.add(model::Rectangle{}, "A");
    const NodeId c = b.add(model::Rectangle{}, "B");
    const NodeId f = b.add(model::Frame{}, "F");
    const NodeId e = b.add(model::Ellipse{}, "E");
    b.node(a).fills = {solid(1, 0, 0)};
    b.node(c).fills = {solid(1, 0, 0)};
    // The result points to a paint list and is not a copy, so it is read here, before the next
    // statement replaces B's fills. The last argument selects fills and not strokes.
    const auto* list = common_paints(b.document(), std::vector<NodeId>{a, c}, true);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), 1u);
    // A difference in opacity alone makes the lists differ. Null also comes back when none of the
    // ids exists, so a caller cannot tell these two cases apart by the pointer.
    b.node(c).fills = {solid(1, 0, 0, 0.5f)};
    EXPECT_EQ(common_paints(b.document(), std::vector<NodeId>{a, c}, true), nullptr);
    EXPECT_EQ(common_paints(b.document(), std::vector<NodeId>{998, 999}, true), nullptr);

    // 128/255 comes back as hexadecimal 80. The opacity of 0.5 leaves no trace in the label, which
    // carries only the colour.
    EXPECT_EQ(paint_label(solid(1, 128 / 255.0f, 0, 0.5f)), "FF8000");

    // A picker on A (0) stays on A when C moves from 2 to 0; on the moved item it follows it.
    EXPECT_EQ(index_after_move(0, 2, 0), 1u);
    // The arguments are the watched index, then the move's from and to. A watched item that is
    // moved itself ends at the target: 2 goes to 0. In the line after, item 1 slides down to 0,
    // because the item below it went to the end.
    EXPECT_EQ(index_after_move(2, 2, 0), 0u);
    EXPECT_EQ(index_after_move(1, 0, 2), 0u);

    b.node(a).stroke->weight = 1;
    b.node(c).stroke->weight = 2;
    EXPECT_FALSE(stroke_values(b.document(), std::vector<NodeId>{a, c}).weight);
    // Separate weights for the four sides are offered for a frame, but not when an ellipse is
    // selected with it, since the offer has to hold for the whole selection.
    EXPECT_TRUE(stroke_values(b.document(), std::vector<NodeId>{f}).individual_offered);
    EXPECT_FALSE(stroke_values(b.document(), std::vector<NodeId>{f, e}).individual_offered);
    // Once the frame has its own four weights they are reported for it alone. The rectangle has
    // none, so for the two together the value is empty.
    b.node(f).stroke->sides = std::array<double, 4>{1, 2, 3, 4};
    EXPECT_TRUE(stroke_values(b.document(), std::vector<NodeId>{f}).sides);
    EXPECT_FALSE(stroke_values(b.document(), std::vector<NodeId>{f, a}).sides);
}

// The first half has a session without a tab and the second a document without a selection. These
// are different states: the one must leave the painter empty, the other shows the page's own rows.
TEST(DesignPanelDrawn, NoDocumentDrawsNothingAndNothingSelectedThePage) {
    AppState empty = app_state_new(engine::Session{}, PlatformServices{});
    testing::HeadlessUi h(300, 800);
    h.frame([&](ui_support::Ui& ui) { draw_design_panel(empty, ui, {0, 0, 300, 800}); });
    EXPECT_TRUE(h.painter.shapes().empty());

    PanelInputBuilder b("Doc");
    b.add(model::Rectangle{}, "R");
    Rig rig(b, {});
    rig.frames();
    EXPECT_TRUE(rig.shows("Page"));
    EXPECT_TRUE(rig.shows("Color profile"));
    EXPECT_FALSE(rig.shows("Appearance"));
}

TEST(DesignPanelDrawn, HeaderActionsRunWithAnEmptyObject) {
    // From the right edge: boolean groups, "Use as mask", "Create component", 26 points apart.
    const std::vector<std::pair<int, std::string_view>> cases = {{1, "object.mask"}, {2, "component.create"}};
    // The buttons are found by position: the centre of button k is at 300 - 8 - 26k - 12, so the
    // mask button is at 254 and the component button at 228. A fresh rig for each case keeps the
    // journal to one command.
    for (const auto& [k, command] : cases) {
        PanelInputBuilder b("Doc");
        const NodeId r = b.add(model::Rectangle{}, "R", 0, 0, 100, 100);
        Rig rig(b, {r});
        rig.frames(2);
        EXPECT_TRUE(rig.shows("Rectangle"));
        EXPECT_TRUE(rig.shows("Appearance"));
        rig.h.click(300 - 8 - 26 * k - 12, 20);
        rig.frames(3);
        // An ASSERT, because the lines after it index the first command.
        ASSERT_FALSE(rig.commands().empty()) << command;
        EXPECT_EQ(rig.commands()[0].id, command);
        // The parameters are an empty object and carry no ids: these commands are left to work on
        // the current selection.
        EXPECT_THAT(rig.commands()[0].params, JsonEq(json::Json::object()));
    }
}

TEST(DesignPanelDrawn, TheChevronFollowsTheMeasuredLabel) {
    // The word begins with a letter that takes two bytes in UTF-8, so a width guessed from the
    // string's length would be off. The chevron has to follow the galley's measured width.
    install_translations({{"Frame", "Ébauche"}});
    PanelInputBuilder b("Doc");
    const NodeId f = b.add(model::Frame{}, "F");
    Rig rig(b, {f});
    rig.frames();
    // Translations are shared by the whole process, so they are reset as soon as the frame has
    // been drawn. The checks below may leave the test early and would otherwise hand the French
    // word to the next one. The shapes already drawn keep their text.
    install_translations({});
    const auto label = rig.texts("Ébauche");
    ASSERT_EQ(label.size(), 1u);
    // The label starts 26 points before this position less its own width, so the chevron's centre
    // belongs at 26 plus the measured width.
    const float want = 26 + label[0]->galley->width;
    bool found = false;
    for (const auto* s : rig.h.painter.of_kind(ui_support::PaintShape::Kind::polyline)) {
        // Other icons are drawn as polylines too. Three points within the top 40 points of the
        // panel narrow the search to the header's chevron, whose centre is halfway between its two
        // outer points.
        if (s->points.size() != 3 || s->points[0].y > 40) continue;
        const float cx = (s->points[0].x + s->points[2].x) / 2;
        if (std::abs(cx - want) < 1.5f) found = true;
    }
    EXPECT_TRUE(found) << want;
}

TEST(DesignPanelDrawn, TypingAStarCountSetsEveryStar) {
    PanelInputBuilder b("Doc");
    // The counts differ so that the field reads "Mixed", while the equal ratio keeps its number.
    // Typing into a mixed field has to write the same count to both stars.
    const NodeId s5 = b.add(model::Star{5, 0.4}, "S5");
    const NodeId s6 = b.add(model::Star{6, 0.4}, "S6");
    Rig rig(b, {s5, s6});
    rig.frames(2);
    EXPECT_TRUE(rig.shows("Star"));
    const auto mixed = rig.texts("Mixed");
    ASSERT_FALSE(mixed.empty());
    // The count is the last "Mixed" field above the Appearance header.
    const float appearance_y = rig.texts("Appearance")[0]->rect.y0;
    // Keeps the last match above the Appearance header. The index counts all "Mixed" texts, as
    // click_on does, and stays valid because no frame is drawn in between.
    std::size_t nth = 0;
    for (std::size_t i = 0; i < mixed.size(); ++i)
        if (mixed[i]->rect.y0 < appearance_y) nth = i;
    rig.click_on("Mixed", nth);
    rig.h.type("7");
    // Draws a frame between the typing and Enter, so that the field has taken in the characters
    // before it is told to commit them.
    rig.frames();
    rig.h.key("Enter");
    rig.frames(2);
    // One command for the two stars, with both ids in it, and not one command per star.
    ASSERT_EQ(rig.commands().size(), 1u);
    EXPECT_EQ(rig.commands()[0].id, "node.set");
    EXPECT_THAT(rig.commands()[0].params,
                JsonEq(parse(fmt::format(R"({{"ids":[{},{}],"props":{{"pointCount":7.0}}}})", s5, s6))));
    EXPECT_EQ(std::get<model::Star>(rig.node(s6).kind).count, 7u);
}

TEST(DesignPanelDrawn, FillsReadNewestFirstAndAMixedListShowsTheHint) {
    PanelInputBuilder b("Doc");
    const NodeId a = b.add(model::Rectangle{}, "A");
    const NodeId c = b.add(model::Rectangle{}, "B");
    // Fills are stored from the bottom up, so blue, the last in the list, is the topmost paint and
    // has to be drawn first. A smaller y is higher on the panel.
    b.node(a).fills = {solid(1, 0, 0), solid(0, 1, 0), solid(0, 0, 1)};
    b.node(c).fills = b.node(a).fills;
    Rig rig(b, {a, c});
    rig.frames(2);
    const auto red = rig.texts("FF0000"), blue = rig.texts("0000FF");
    ASSERT_EQ(red.size(), 1u);
    ASSERT_EQ(blue.size(), 1u);
    EXPECT_LT(blue[0]->rect.y0, red[0]->rect.y0);
    EXPECT_FALSE(rig.shows("Click + to replace mixed content"));

    // The same hex code with different opacity already counts as a mixed list. The hint then
    // replaces the rows, so FF0000 is not drawn either.
    PanelInputBuilder m("Doc");
    const NodeId x = m.add(model::Rectangle{}, "X");
    const NodeId y = m.add(model::Rectangle{}, "Y");
    m.node(x).fills = {solid(1, 0, 0)};
    m.node(y).fills = {solid(1, 0, 0, 0.5f)};
    Rig mixed(m, {x, y});
    mixed.frames(2);
    EXPECT_TRUE(mixed.shows("Click + to replace mixed content"));
    EXPECT_FALSE(mixed.shows("FF0000"));
}

TEST(DesignPanelDrawn, AddFillOpensThePickerOnTheNewPaint) {
    PanelInputBuilder b("Doc");
    const NodeId r = b.add(model::Rectangle{}, "R");
    // Starts from an empty list, so that the new paint gets index 0, the index the picker is
    // expected to have.
    b.node(r).fills.clear();
    Rig rig(b, {r});
    rig.frames(2);
    const auto title = rig.texts("Fill");
    ASSERT_EQ(title.size(), 1u);
    // The add action is the header's last button.
    rig.h.click(300 - 8 - 12, (title[0]->rect.y0 + title[0]->rect.y1) / 2);
    rig.frames(3);
    // The parameters name only the layer: which paint is added is left to the command.
    ASSERT_EQ(rig.commands().size(), 1u);
    EXPECT_EQ(rig.commands()[0].id, "fill.add");
    EXPECT_THAT(rig.commands()[0].params, JsonEq(parse(fmt::format(R"({{"ids":[{}]}})", r))));
    // Besides sending the command, the click has to aim the picker at the new paint: index 0, and
    // a fill rather than a stroke.
    ASSERT_TRUE(layer_paint_target(rig.app.color_picker_target));
    EXPECT_EQ(layer_paint_target(rig.app.color_picker_target)->index, 0u);
    EXPECT_TRUE(layer_paint_target(rig.app.color_picker_target)->is_fill);
}

TEST(DesignPanelDrawn, PositionOfALayerInAnInstanceIsFaded) {
    PanelInputBuilder b("Doc");
    // The rectangle's parent is an instance, and that alone is what makes its position fixed here.
    const NodeId inst = b.add(model::Instance{}, "I");
    const NodeId child = b.add(model::Rectangle{}, "C", 0, 0, 10, 10, inst);
    Rig rig(b, {child});
    rig.frames(2);
    const auto x = rig.texts("X");
    ASSERT_FALSE(x.empty());
    // Fading shows as an alpha below 255 on the "X" label. The Appearance title keeps the full
    // 255, which shows that only the Position block is faded and not the whole panel.
    EXPECT_LT(x[0]->colour.a, 255);
    const auto appearance = rig.texts("Appearance");
    ASSERT_FALSE(appearance.empty());
    EXPECT_EQ(appearance[0]->colour.a, 255);
    // Hovering the faded block tells why.
    rig.h.move(100, x[0]->rect.y0 + 4);
    // The tooltip is only reachable through the Ui inside the frame callback, so it is copied out
    // there. Two frames are drawn after the pointer has moved, and the value of the second one
    // counts.
    std::optional<std::string> tip;
    for (int i = 0; i < 2; ++i)
        rig.h.frame([&](ui_support::Ui& ui) {
            draw_design_panel(rig.app, ui, {0, 0, 300, 1400});
            tip = ui.tooltip() ? std::optional(ui.tooltip()->second) : std::nullopt;
        });
    EXPECT_EQ(tip, "Layers in an instance take their position from the main component");
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// Follows a mode choice from the stored maps through the helpers to the drawn fields. Theme is
// chosen on one frame, Density on the page and Brand has a single mode, so the three collections
// take three different paths.
TEST(DesignValues, VariableModes) {
    PanelInputBuilder b("Doc");
    model::Collection theme{"VariableCollectionId:1",
                            "Theme",
                            {{"VariableCollectionId:1/1", "Light"}, {"VariableCollectionId:1/2", "Dark"}},
                            {}};
    model::Collection density{
        "VariableCollectionId:2",
        "Density",
        {{"VariableCollectionId:2/1", "Regular"}, {"VariableCollectionId:2/2", "Compact"}},
        {}};
    model::Collection single{"VariableCollectionId:3", "Brand", {{"VariableCollectionId:3/1", "Only"}}, {}};
    b.document().variables.collections.push_back(theme);
    b.document().variables.collections.push_back(density);
    b.document().variables.collections.push_back(single);
    const NodeId f1 = b.add(model::Frame{}, "F1");
    const NodeId f2 = b.add(model::Frame{}, "F2");
    const NodeId g = b.add(model::Group{}, "G");
    // Sets the page's choice for Density. Frames without one of their own inherit it, which is
    // what the later "Auto (Compact)" rests on.
    b.node(b.page()).var_modes->emplace("VariableCollectionId:2", "VariableCollectionId:2/2");
    b.node(f1).var_modes->emplace("VariableCollectionId:1", "VariableCollectionId:1/2");
    const model::Document& doc = b.document();

    const auto offered = offered_collections(doc);
    // Offered collections keep the document's order, so index 0 is Theme and index 1 is Density in
    // the lines below.
    ASSERT_EQ(offered.size(), 2u);  // the one-mode collection is not offered
    // Refers into `offered`, which therefore has to stay alive and unchanged until the last use of
    // `t` near the end of the test.
    const ModeCollection& t = offered[0].entry;
    // F1 chose Dark and F2 has no choice of its own. Having none counts as different from having
    // one, so the two together are mixed.
    EXPECT_TRUE(std::holds_alternative<MixedModes>(explicit_mode(doc, std::vector<NodeId>{f1, f2}, t)));
    const CurrentMode one = explicit_mode(doc, std::vector<NodeId>{f1}, t);
    ASSERT_TRUE(std::holds_alternative<std::string>(one));
    // The third argument is the text for a field without a choice. It goes unused here because F1
    // has one: the field reads "Dark".
    EXPECT_EQ(mode_field_text(t, one, "Auto (Light)"), "Dark");
    // The checks have one entry more than the collection has modes, because the first stands for
    // Auto. Dark is the second mode, so the tick is at index 2.
    EXPECT_EQ(variable_mode_checks(t, one), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(mode_field_text(t, MixedModes{}, "Auto (Light)"), "Mixed");
    // The page chose Compact: a frame without its own choice reads "Auto (Compact)".
    EXPECT_EQ(inherited_mode_name(doc, std::vector<NodeId>{f2}, offered[1].entry), "Compact");
    // Choosing Auto is still a command. It sends the mode as an explicit null, which asks for the
    // choice to be cleared instead of storing the inherited mode.
    const auto auto_cmd = variable_mode_command(t, std::vector<NodeId>{f1}, std::nullopt);
    ASSERT_TRUE(auto_cmd);
    EXPECT_EQ(auto_cmd->id, "variable.setMode");
    EXPECT_TRUE(auto_cmd->params["mode"].is_null());
    // A frame with a group: the section is not drawn.
    EXPECT_FALSE(has(names(doc, {f1, g}), "Variable modes"));
    EXPECT_TRUE(has(names(doc, {f1}), "Variable modes"));

    // Drawn: the frame without a choice reads the page's mode; two frames on Dark read Dark.
    {
        // The inner scope ends this rig before the builder's document is changed for the next one.
        // F2 has no choices, so Density reads the page's Compact and Theme its first mode, Light.
        Rig rig(b, {f2});
        rig.frames(2);
        EXPECT_TRUE(rig.shows("Auto (Compact)"));
        EXPECT_TRUE(rig.shows("Auto (Light)"));
    }
    // Now both frames store Dark, so the explicit mode is common and the drawn field shows it.
    // Density also agrees, since neither frame has a choice there, and so "Mixed" is not drawn
    // anywhere.
    b.node(f2).var_modes->emplace("VariableCollectionId:1", "VariableCollectionId:1/2");
    const CurrentMode both = explicit_mode(b.document(), std::vector<NodeId>{f1, f2}, t);
    EXPECT_EQ(variable_mode_checks(t, both), (std::vector<bool>{false, false, true}));
    Rig rig(b, {f1, f2});
    rig.frames(2);
    EXPECT_TRUE(rig.shows("Dark"));
    EXPECT_FALSE(rig.shows("Mixed"));
}

// A caption is wanted at the start of each run of neighbouring rows from one library. The result
// has one entry per row, empty where no caption is drawn.
TEST(DesignValues, OneLibraryCaptionPerRun) {
    const auto entry = [](std::optional<std::string> key, std::string library) {
        OfferedCollection o;
        o.name = "Theme";
        o.library_key = std::move(key);
        o.library_name = std::move(library);
        return o;
    };
    // A local collection has no key and no library name. Between two rows of the same library it
    // ends the run, so the library's caption is repeated after it.
    const OfferedCollection a = entry("k1", "Brand"), local = entry(std::nullopt, "");
    const std::optional<std::string> none;
    struct Case {
        std::vector<OfferedCollection> offered;
        std::vector<std::optional<std::string>> captions;
    };
    const std::vector<Case> cases = {
        {{a, a, a}, {"Brand", none, none}},
        {{a, local, a}, {"Brand", none, "Brand"}},
        {{local, a}, {none, "Brand"}},
        // Another library of the same name, or the same key under a new name, starts a run.
        {{a, entry("k2", "Brand"), entry("k2", "Brand 2")}, {"Brand", "Brand", "Brand 2"}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(variable_mode_captions(c.offered), c.captions) << c.offered.size();
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// Two odd states at once: a document whose only variable comes from a library, and a current page
// id that names a rectangle. The page rows have to be drawn all the same.
TEST(DesignPanelDrawn, PageProperties) {
    PanelInputBuilder b("Doc");
    const NodeId r = b.add(model::Rectangle{}, "R");
    model::Variable v;
    v.id = "VariableID:9";
    v.name = "brand";
    v.collection = "VariableCollectionId:1";
    b.document().variables.variables.push_back(v);
    // The third field repeats the variable's id and so marks it as brought in from a library. It
    // is then not counted as local, which is why the button below reads 0 although the document
    // holds one variable.
    model::libraries_mut(b.document()).variables.push_back({"lib", "key", "VariableID:9", 1});
    Rig rig(b, {});
    // A current page that names a layer which is not a page.
    (*engine::current_tab(rig.app.session))->page = r;
    rig.frames();
    // The colour shown when the current page id gives no page to read a background from.
    EXPECT_TRUE(rig.shows("F5F5F5"));
    ASSERT_TRUE(rig.shows("Open variables (0)"));
    const auto title = rig.texts("Local variables");
    ASSERT_EQ(title.size(), 1u);
    // With no local variables the title is drawn in token 6 of the light theme.
    EXPECT_EQ(title[0]->colour, ui_support::light_tokens()[6]);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(DesignValues, TextRangeFill) {
    PanelInputBuilder b("Doc");
    model::TextData data;
    data.characters = "red blue plain";
    // Both styles start as copies of the text's base style, so the runs differ from it and from
    // each other in their fills only.
    model::TextStyle red = data.style, blue = data.style;
    red.fills = std::vector<model::Paint>{solid(1, 0, 0)};
    blue.fills = std::vector<model::Paint>{solid(0, 0, 1)};
    // Run ends are exclusive: 0 to 3 covers "red" and 4 to 8 covers "blue". The spaces and "plain"
    // belong to no run.
    data.runs = {{0, 3, red}, {4, 8, blue}};
    const NodeId t = b.add(model::Text{data}, "T");
    b.node(t).fills = {solid(0, 1, 0)};
    const model::Document& doc = b.document();
    // Characters 0 to 8 touch both runs and the space between them, so there is no single fill.
    // Characters 0 to 2 lie inside the red run, and its paint is returned.
    EXPECT_TRUE(text_range_fill(doc, t, 0, 8).mixed);
    const RangeFill first = text_range_fill(doc, t, 0, 2);
    EXPECT_FALSE(first.mixed);
    ASSERT_TRUE(first.paints);
    EXPECT_EQ(paint_label(first.paints->front()), "FF0000");
    // Characters without a run of their own show the layer's fill.
    const RangeFill plain = text_range_fill(doc, t, 10, 12);
    ASSERT_TRUE(plain.paints);
    EXPECT_EQ(paint_label(plain.paints->front()), "00FF00");
    // An id that is not in the document gives an empty result and no failure.
    EXPECT_FALSE(text_range_fill(doc, 999, 0, 2).paints);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// The "Mixed" text drawn below the first galley `header` and above `before`.
std::size_t mixed_between(const Rig& rig, std::string_view header, std::string_view before) {
    // The at(0) calls throw if a header is not drawn, which fails the test at once. The index
    // returned counts all "Mixed" texts on the panel, so it can be handed to click_on as it is.
    const float top = rig.texts(header).at(0)->rect.y0;
    const float bottom = rig.texts(before).at(0)->rect.y0;
    const auto mixed = rig.texts("Mixed");
    for (std::size_t i = 0; i < mixed.size(); ++i)
        if (mixed[i]->rect.y0 > top && mixed[i]->rect.y0 < bottom) return i;
    // Records the failure but returns 0, so the caller goes on with the first "Mixed" there is and
    // may report further failures that follow from this one.
    ADD_FAILURE() << "no Mixed between " << header << " and " << before;
    return 0;
}

TEST(DesignPanelDrawn, AMultiplicationOnMixedStrokeWeightsScalesEachLayer) {
    PanelInputBuilder b("Doc");
    const NodeId a = b.add(model::Rectangle{}, "A");
    const NodeId c = b.add(model::Rectangle{}, "B");
    for (NodeId id : {a, c})
        b.node(id).strokes = {solid(0, 0, 0)};
    // Different weights with the same alignment: the weight becomes the only mixed value between
    // the Stroke and Effects headers, which is where mixed_between looks.
    b.node(a).stroke->weight = 1;
    b.node(c).stroke->weight = 2;
    b.node(a).stroke->align = model::StrokeAlign::inside;
    b.node(c).stroke->align = model::StrokeAlign::inside;
    Rig rig(b, {a, c});
    rig.frames(2);
    // The alignment agrees; the weight does not.
    EXPECT_TRUE(rig.shows("Inside"));
    rig.click_on("Mixed", mixed_between(rig, "Stroke", "Effects"));
    // On a mixed field an expression is worked out for each layer from its own weight: 1 becomes 2
    // and 2 becomes 4. A plain number would have set both to the same value.
    rig.h.type("*2");
    rig.frames();
    rig.h.key("Enter");
    rig.frames(2);
    EXPECT_EQ(rig.node(a).stroke->weight, 2);
    EXPECT_EQ(rig.node(c).stroke->weight, 4);
    const auto& undo = (*engine::current_tab(rig.app.session))->history.undo;
    // Though each layer gets its own value, the edit has to be undone as a whole, so exactly one
    // entry may be on the undo stack.
    ASSERT_EQ(undo.size(), 1u);
    EXPECT_EQ(undo[0].label, "Edit");
}

TEST(DesignPanelDrawn, AddingToMixedXMovesEachLayerInOneStep) {
    PanelInputBuilder b("Doc");
    const NodeId f = b.add(model::Frame{}, "F", 0, 0, 500, 500);
    // The rectangles differ in x only, 0 against 100. The only "Mixed" between the Position title
    // and the Rotation caption is then the X field.
    const NodeId a = b.add(model::Rectangle{}, "A", 0, 0, 10, 10, f);
    const NodeId c = b.add(model::Rectangle{}, "B", 100, 0, 10, 10, f);
    Rig rig(b, {a, c});
    rig.frames(2);
    rig.click_on("Mixed", mixed_between(rig, "Position", "Rotation"));
    // The leading plus makes this an addition to each layer's own value, so 0 becomes 10 and 100
    // becomes 110, and the distance between the two is kept.
    rig.h.type("+10");
    rig.frames();
    rig.h.key("Enter");
    rig.frames(2);
    EXPECT_EQ(rig.node(a).transform.e, 10);
    EXPECT_EQ(rig.node(c).transform.e, 110);
    const auto& undo = (*engine::current_tab(rig.app.session))->history.undo;
    ASSERT_EQ(undo.size(), 1u);
    EXPECT_EQ(undo[0].label, "Edit");
}

TEST(DesignPanelDrawn, AlignmentNeedsATarget) {
    PanelInputBuilder b("Doc");
    const NodeId top = b.add(model::Rectangle{}, "Top");
    const NodeId f = b.add(model::Frame{}, "F", 200, 0, 300, 300);
    const NodeId in = b.add(model::Rectangle{}, "In", 0, 0, 10, 10, f);
    // Builds a new rig for each selection, since the tooltip and the buttons' state depend on it.
    // Without a tooltip the result is an empty string, which fails the comparisons with a readable
    // message.
    const auto tooltip_at = [&](std::vector<NodeId> ids) {
        Rig rig(b, std::move(ids));
        rig.frames(2);
        // The button row is found from its caption: 16 points below the caption's lower edge, with
        // x = 30 inside the first button, align left.
        const float y = rig.texts("Alignment").at(0)->rect.y1 + 16;
        rig.h.move(30, y);
        std::optional<std::string> tip;
        for (int i = 0; i < 2; ++i)
            rig.h.frame([&](ui_support::Ui& ui) {
                draw_design_panel(rig.app, ui, {0, 0, 300, 1400});
                tip = ui.tooltip() ? std::optional(ui.tooltip()->second) : std::nullopt;
            });
        return tip.value_or("");
    };
    EXPECT_EQ(tooltip_at({top}),
              "A layer on its own aligns to its frame: select more layers, or one in a frame");
    // rfind with position 0 asks whether the text starts with "Align left". Whatever follows those
    // words in the tooltip is left open.
    EXPECT_EQ(tooltip_at({in}).rfind("Align left", 0), 0u);
    // A click on the inactive buttons sends nothing; on active ones, the alignment.
    const auto click_align_left = [&](std::vector<NodeId> ids) {
        Rig rig(b, std::move(ids));
        rig.frames(2);
        rig.h.click(30, rig.texts("Alignment").at(0)->rect.y1 + 16);
        rig.frames(2);
        return rig.commands();
    };
    EXPECT_TRUE(click_align_left({top}).empty());
    const auto aligned = click_align_left({in});
    ASSERT_EQ(aligned.size(), 1u);
    EXPECT_EQ(aligned[0].id, "align.left");
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(DesignPanelDrawn, DraggingTheTopEffectBelowTheBottomMovesItFromTwoToZero) {
    PanelInputBuilder b("Doc");
    const NodeId r = b.add(model::Rectangle{}, "R");
    // Stored from the bottom up, so the layer blur at index 2 is the top row and the drop shadow
    // at index 0 the bottom one. The drag therefore runs against the order of the indices.
    b.node(r).effects = {*model::default_effect("dropShadow"), *model::default_effect("innerShadow"),
                         *model::default_effect("layerBlur")};
    Rig rig(b, {r});
    rig.frames(2);
    const auto top = rig.texts("Layer blur"), bottom = rig.texts("Drop shadow");
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(bottom.size(), 1u);
    EXPECT_LT(top[0]->rect.y0, bottom[0]->rect.y0);
    // The target is 14 points below the lowest label, far enough to drop beneath the last row and
    // not between two rows. Both heights are taken before the drag starts to redraw the list.
    const float y0 = (top[0]->rect.y0 + top[0]->rect.y1) / 2, y1 = bottom[0]->rect.y1 + 14;
    // The rows are grabbed at x = 8, close to the panel's left edge. A frame is drawn before the
    // button goes down, so that the press meets a row that already knows the pointer is over it.
    rig.h.move(8, y0);
    rig.frames();
    rig.h.button(true);
    rig.frames(2);
    // Moves in steps of 8 points with a frame for each, as a real drag would, and not in one leap.
    // The loop stops short of y1, so the exact end point is set separately before the release.
    for (float y = y0; y < y1; y += 8) {
        rig.h.move(8, y);
        rig.frames();
    }
    rig.h.move(8, y1);
    rig.frames();
    rig.h.button(false);
    rig.frames(2);
    ASSERT_EQ(rig.commands().size(), 1u);
    EXPECT_EQ(rig.commands()[0].id, "effect.move");
    // Both numbers are stored indices and not row numbers: the top row is 2 and the bottom row is
    // 0.
    EXPECT_THAT(rig.commands()[0].params, JsonEq(parse(fmt::format(R"({{"ids":[{}],"from":2,"to":0}})", r))));
    EXPECT_TRUE(std::holds_alternative<model::LayerBlur>(rig.node(r).effects[0].kind));
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(DesignPanelDrawn, AMovedFillKeepsThePickerOnItsPaint) {
    PanelInputBuilder b("Doc");
    const NodeId r = b.add(model::Rectangle{}, "R");
    b.node(r).fills = {solid(1, 0, 0), solid(0, 1, 0), solid(0, 0, 1)};
    Rig rig(b, {r});
    // Set before the first frame, so the picker is already open on this paint when the drag
    // begins.
    rig.app.color_picker_target = LayerPaintTarget{{r}, 0, true};  // on A, the red one
    rig.frames(2);
    const auto top = rig.texts("0000FF"), bottom = rig.texts("FF0000");
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(bottom.size(), 1u);
    const float y0 = (top[0]->rect.y0 + top[0]->rect.y1) / 2, y1 = bottom[0]->rect.y1 + 14;
    rig.h.move(8, y0);
    rig.frames();
    rig.h.button(true);
    rig.frames(2);
    // The same stepped drag as for the effects, here on the fill rows, from the blue row at the
    // top to below the red one.
    for (float y = y0; y < y1; y += 8) {
        rig.h.move(8, y);
        rig.frames();
    }
    rig.h.move(8, y1);
    rig.frames();
    rig.h.button(false);
    rig.frames(2);
    ASSERT_EQ(rig.commands().size(), 1u);
    EXPECT_EQ(rig.commands()[0].id, "fill.move");
    EXPECT_THAT(rig.commands()[0].params, JsonEq(parse(fmt::format(R"({{"ids":[{}],"from":2,"to":0}})", r))));
    ASSERT_TRUE(layer_paint_target(rig.app.color_picker_target));
    // Moving blue from 2 to 0 pushes red from 0 up to 1, and the picker's index has to follow.
    // This is index_after_move(0, 2, 0) at work in the panel; the label in the next line confirms
    // that index 1 is red.
    EXPECT_EQ(layer_paint_target(rig.app.color_picker_target)->index, 1u);
    EXPECT_EQ(paint_label(rig.node(r).fills[1]), "FF0000");
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// Types into the field showing `shown` (the first one, in panel order) and presses Enter.
void type_into(Rig& rig, std::string_view shown, std::string_view typed) {
    // The click leaves the old text ready to be replaced, so what is typed becomes the whole
    // content and is not added to it. Typing "2" over "5" gives 2, not 52.
    rig.click_on(shown);
    rig.h.type(typed);
    rig.frames();
    rig.h.key("Enter");
    rig.frames(2);
}

// Out-of-range input is brought to the nearest allowed value before the command is sent.
// Percentages are stored as fractions and the sweep in degrees, so the sent number often differs
// from the typed one.
TEST(DesignPanelDrawn, TypedShapeAndAppearanceFieldsSendTheirStoredValues) {
    struct Case {
        model::NodeKind kind;
        float opacity;
        std::string_view shown, typed, props;
    };
    const model::Ellipse ring{0, 6.283185307179586, 0};
    // The count is held between 3 and 120, the star's ratio at 0.001 or more, the ring's ratio at
    // 0.99 or less, the sweep at 360 and the opacity at 1. For example, 150 percent of sweep is
    // cut to 100, which is sent as 360.
    const std::vector<Case> cases = {
        {model::Polygon{5}, 1, "5", "2", R"({"pointCount":3.0})"},
        {model::Polygon{5}, 1, "5", "500", R"({"pointCount":120.0})"},
        {model::Star{5, 0.4}, 1, "40%", "0", R"({"innerRadius":0.001})"},
        // Opacity 0.5 reads "50%", so the first "100%" is the sweep and the first "0%" the ratio.
        {ring, 0.5f, "100%", "150", R"({"arcSweep":360.0})"},
        {ring, 0.5f, "0%", "100", R"({"arcInner":0.99})"},
        {model::Rectangle{}, 0.5f, "50%", "150", R"({"opacity":1.0})"},
    };
    for (const Case& c : cases) {
        // Names the case in failure messages, since the checks in this loop carry no text of their
        // own.
        SCOPED_TRACE(fmt::format("{} → {}", c.shown, c.typed));
        PanelInputBuilder b("Doc");
        const NodeId id = b.add(c.kind, "L");
        b.node(id).opacity = c.opacity;
        Rig rig(b, {id});
        rig.frames(2);
        type_into(rig, c.shown, c.typed);
        ASSERT_EQ(rig.commands().size(), 1u);
        EXPECT_EQ(rig.commands()[0].id, "node.set");
        EXPECT_THAT(rig.commands()[0].params,
                    JsonEq(parse(fmt::format(R"({{"ids":[{}],"props":{}}})", id, c.props))));
    }
}

TEST(DesignPanelDrawn, ATypedPageBackgroundIsSentAsHex) {
    // A colour name, a short code with alpha and a bare six-digit code. In "#0f08" each digit is
    // doubled, giving 00FF0088; results are in capitals with a leading hash, and alpha is written
    // only where it was given.
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"red", "#FF0000"}, {"#0f08", "#00FF0088"}, {"ff8000", "#FF8000"}};
    for (const auto& [typed, want] : cases) {
        PanelInputBuilder b("Doc");
        b.add(model::Rectangle{}, "R");
        Rig rig(b, {});
        rig.frames(2);
        // The default background is not written into the test. The field is found by its form
        // instead, as a text of exactly six hexadecimal capitals, and a copy of that text is kept
        // for type_into.
        std::string shown;
        for (const auto* s : rig.h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text.size() == 6 && s->text.find_first_not_of("0123456789ABCDEF") == std::string::npos)
                shown = s->text;
        ASSERT_FALSE(shown.empty());
        type_into(rig, shown, typed);
        ASSERT_EQ(rig.commands().size(), 1u) << typed;
        EXPECT_EQ(rig.commands()[0].id, "page.setBackground");
        EXPECT_THAT(rig.commands()[0].params, JsonEq(parse(fmt::format(R"({{"color":"{}"}})", want))))
            << typed;
    }
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// The ids of the focusable widgets one frame of the panel laid out.
std::vector<ui_support::WidgetId> widgets_drawn(Rig& rig) {
    // The list of focus targets lives in the Ui memory and is filled while widgets are laid out.
    // It is rotated first, so that what is read afterwards comes from the one frame drawn here.
    ui_support::FocusTargets& record = ui_support::focus_targets(rig.h.memory);
    record.rotate();
    rig.frames();
    std::vector<ui_support::WidgetId> out;
    for (const auto& t : record.now)
        out.push_back(t.id);
    return out;
}

// Matches widgets whose id comes straight from the key. A widget inside another one has a combined
// id, as the header actions have, and is not found this way.
bool drawn(const std::vector<ui_support::WidgetId>& ids, std::string_view key) {
    return std::find(ids.begin(), ids.end(), ui_support::key_id(key)) != ids.end();
}

// The swap button needs exactly one frame, while distributing needs three layers, since with two
// there is nothing between the outer ones to space out.
TEST(DesignPanelDrawn, OnlyASingleFrameGetsTheSwapButtonAndThreeLayersTheDistributeMenu) {
    PanelInputBuilder b("Doc");
    const NodeId f1 = b.add(model::Frame{}, "F1");
    const NodeId f2 = b.add(model::Frame{}, "F2", 200);
    const NodeId r1 = b.add(model::Rectangle{}, "R1", 0, 0, 10, 10, f1);
    const NodeId r2 = b.add(model::Rectangle{}, "R2", 20, 0, 10, 10, f1);
    const NodeId r3 = b.add(model::Rectangle{}, "R3", 40, 0, 10, 10, f1);
    struct Case {
        std::vector<NodeId> ids;
        bool swap, distribute;
    };
    const std::vector<Case> cases = {
        {{f1}, true, false}, {{f1, f2}, false, false}, {{r1, r2}, false, false}, {{r1, r2, r3}, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.size());
        Rig rig(b, c.ids);
        rig.frames();
        // Draws a further frame to collect the ids, so the shapes examined below come from that
        // frame.
        const auto ids = widgets_drawn(rig);
        EXPECT_EQ(drawn(ids, "swap_orient"), c.swap);
        EXPECT_EQ(drawn(ids, "distribute"), c.distribute);
        // The header's chevron is a three-point polyline in its 40-point row.
        std::size_t chevrons = 0;
        for (const auto* s : rig.h.painter.of_kind(ui_support::PaintShape::Kind::polyline))
            if (s->points.size() == 3 && s->points[0].y < 40) ++chevrons;
        // The header's chevron is expected in the same case as the swap button, so `swap` serves
        // for both checks.
        EXPECT_EQ(chevrons > 0, c.swap);
    }
}

TEST(DesignPanelDrawn, ConstraintsThatDifferOnOneAxisReadMixedOnBoth) {
    PanelInputBuilder b("Doc");
    const NodeId f = b.add(model::Frame{}, "F", 0, 0, 500, 500);
    const NodeId a = b.add(model::Rectangle{}, "A", 0, 0, 10, 10, f);
    const NodeId c = b.add(model::Rectangle{}, "B", 0, 0, 10, 10, f);
    // Only the vertical constraint is changed. The horizontal one stays equal on both layers and
    // would read "Left" if the axes were judged separately.
    b.node(c).constraints.vertical = model::VConstraint::bottom;
    Rig rig(b, {a, c});
    rig.frames(2);
    const float top = rig.texts("Constraints").at(0)->rect.y1;
    const float bottom = rig.texts("Appearance").at(0)->rect.y0;
    // Counts only between the Constraints caption and the Appearance title, so that mixed fields
    // in other sections cannot make up the number. Two means one for each axis.
    std::size_t mixed = 0;
    for (const auto* s : rig.texts("Mixed"))
        if (s->rect.y0 > top && s->rect.y0 < bottom) ++mixed;
    EXPECT_EQ(mixed, 2u);
    EXPECT_FALSE(rig.shows("Left"));
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// Clicks the centre of the focusable widget `key` as the last frame laid it out.
void click_widget(Rig& rig, std::string_view key) {
    // Finds the widget through a freshly filled list of focus targets, so its rectangle is current
    // when the click is sent. This reaches controls that have no text of their own to click on.
    ui_support::FocusTargets& record = ui_support::focus_targets(rig.h.memory);
    record.rotate();
    rig.frames();
    for (const auto& t : record.now)
        if (t.id == ui_support::key_id(key)) {
            rig.h.click((t.rect.x0 + t.rect.x1) / 2, (t.rect.y0 + t.rect.y1) / 2);
            rig.frames(3);
            // Has to leave here: the frames just drawn lay the widgets out again, so the list this
            // loop was walking may have changed.
            return;
        }
    ADD_FAILURE() << "no widget " << key;
}

TEST(DesignPanelDrawn, CornerSmoothingIsStoredAsAFraction) {
    // The typed percentage is divided by 100 and held between 0 and 1: 60 gives 0.6, 250 gives 1
    // and -3 gives 0.
    const std::vector<std::pair<std::string_view, double>> cases = {{"60", 0.6}, {"250", 1}, {"-3", 0}};
    for (const auto& [typed, want] : cases) {
        PanelInputBuilder b("Doc");
        const NodeId r = b.add(model::Rectangle{}, "R");
        b.node(r).opacity = 0.5f;
        Rig rig(b, {r});
        rig.frames(2);
        // Opens the separate corner fields, where the smoothing row is. This sends nothing, which
        // the count of one command after the typing confirms.
        click_widget(rig, "ap_indep");
        ASSERT_TRUE(rig.shows("Corner smoothing"));
        type_into(rig, "0%", typed);
        ASSERT_EQ(rig.commands().size(), 1u) << typed;
        EXPECT_THAT(
            rig.commands()[0].params,
            JsonEq(parse(fmt::format(R"({{"ids":[{}],"props":{{"cornerSmoothing":{:.1f}}}}})", r, want))))
            << typed;
    }
}

TEST(DesignPanelDrawn, ABlendModeIsSentByItsEnglishNameInAnyLanguage) {
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"Color dodge", "Densité couleur"}, {"Multiply", "Produit"}, {"Luminosity", "Luminosité"}};
    // Installed once for the whole loop, because both the drawing and the choice have to happen in
    // the other language. The command still has to carry the English name, so files do not depend
    // on the language of the interface.
    install_translations(
        {{"Color dodge", "Densité couleur"}, {"Multiply", "Produit"}, {"Luminosity", "Luminosité"}});
    for (const auto& [english, shown] : cases) {
        PanelInputBuilder b("Doc");
        const NodeId r = b.add(model::Rectangle{}, "R");
        // The row is hidden for normal, so the layer needs another mode. Darken is none of the
        // three chosen below, so each choice is a real change.
        b.node(r).blend = model::BlendMode::darken;
        Rig rig(b, {r});
        rig.frames(2);
        click_widget(rig, "blend_mode");
        // The open menu's entry is the last match. If the text were absent, the index would wrap
        // to the largest value and the check in click_on would report it.
        rig.click_on(shown, rig.texts(shown).size() - 1);
        ASSERT_EQ(rig.commands().size(), 1u) << english;
        EXPECT_THAT(rig.commands()[0].params,
                    JsonEq(parse(fmt::format(R"({{"ids":[{}],"props":{{"blend":"{}"}}}})", r, english))));
    }
    install_translations({});
}

TEST(DesignPanelDrawn, TheVisibilityActionShowsWhetherEveryLayerIsHidden) {
    struct Case {
        bool a_visible, b_visible;
        Icon icon;
    };
    // The crossed-out eye needs both layers hidden. One visible layer is enough for the open eye,
    // the same rule as all_hidden above.
    const std::vector<Case> cases = {
        {false, false, Icon::EyeOff}, {false, true, Icon::Eye}, {true, true, Icon::Eye}};
    for (const Case& c : cases) {
        PanelInputBuilder b("Doc");
        const NodeId a = b.add(model::Rectangle{}, "A");
        const NodeId d = b.add(model::Rectangle{}, "B");
        b.node(a).visible = c.a_visible;
        b.node(d).visible = c.b_visible;
        Rig rig(b, {a, d});
        rig.frames(2);
        // The header's first action; its icon must be what paint_icon draws for `c.icon` in its rect.
        ui_support::FocusTargets& record = ui_support::focus_targets(rig.h.memory);
        record.rotate();
        rig.frames();
        const auto action = std::find_if(record.now.begin(), record.now.end(), [](const auto& t) {
            // The header actions are numbered from "0" within the id of their section, so this is
            // the first action of Appearance whatever its position on the panel.
            return t.id == ui_support::child_id(ui_support::key_id("Appearance"), "0");
        });
        ASSERT_NE(action, record.now.end());
        const ui_support::Rect button = action->rect;
        // A second painter draws the expected icon alone, 5 points inside the button on each side.
        // Comparing with it avoids writing icon outlines into the test.
        ui_support::RecordingPainter want;
        paint_icon(want, {button.x0 + 5, button.y0 + 5, button.x1 - 5, button.y1 - 5}, c.icon,
                   ui_support::light_tokens()[8], 1);
        // Without this an icon that drew nothing would match a button with nothing in it, and the
        // comparison would pass emptily.
        ASSERT_FALSE(want.shapes().empty());
        // The shapes drawn inside the button, compared with the icon's own.
        std::vector<std::pair<std::vector<ui_support::Point>, ui_support::Rect>> got, expected;
        const auto in_button = [&](ui_support::Point q) {
            return q.x >= button.x0 && q.x <= button.x1 && q.y >= button.y0 && q.y <= button.y1;
        };
        // Shapes without points are judged by two opposite corners of their rectangle, the others
        // by their points. Texts are left out, as an icon has none.
        const auto inside = [&](const ui_support::PaintShape& s) {
            if (s.kind == ui_support::PaintShape::Kind::galley) return false;
            if (s.points.empty())
                return in_button({s.rect.x0, s.rect.y0}) && in_button({s.rect.x1, s.rect.y1});
            return std::all_of(s.points.begin(), s.points.end(), in_button);
        };
        for (const auto& s : want.shapes())
            expected.push_back({s.points, s.rect});
        for (const auto& s : rig.h.painter.shapes())
            if (inside(s)) got.push_back({s.points, s.rect});
        const bool found = got == expected;
        EXPECT_TRUE(found) << c.a_visible << c.b_visible;
    }
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(DesignPanelDrawn, ChoosingTheDocumentsOwnProfileOnlyClosesThePopUp) {
    using model::ColorProfile;
    struct Case {
        ColorProfile document;
        std::string_view chosen, other;
        std::vector<ColorProfile> requested;
    };
    // The first two cases choose the profile the document already has and expect no request; the
    // last two choose the other one and expect exactly one request for it.
    const std::vector<Case> cases = {
        {ColorProfile::displayP3, "Display P3", "sRGB", {}},
        {ColorProfile::srgb, "sRGB", "Display P3", {}},
        {ColorProfile::displayP3, "sRGB", "Display P3", {ColorProfile::srgb}},
        {ColorProfile::srgb, "Display P3", "sRGB", {ColorProfile::displayP3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        PanelInputBuilder b("Doc");
        b.add(model::Rectangle{}, "R");
        b.document().color_profile = c.document;
        Rig rig(b, {});
        std::vector<ColorProfile> requested;
        // The hook only notes what was asked for and changes nothing in the document. It refers to
        // the local vector, which outlives the frames drawn below.
        rig.hooks.request_color_profile = [&](AppState&, ColorProfile p) { requested.push_back(p); };
        rig.frames(2);
        click_widget(rig, "color_profile");
        // The pop-up's check entries: "✓ " or three spaces before the name.
        const auto entry = [&](std::string_view name) -> const ui_support::PaintShape* {
            // The text must be longer than the name, which separates a menu entry with its prefix
            // from the closed field that shows the bare name.
            for (const auto* g : rig.h.painter.of_kind(ui_support::PaintShape::Kind::galley))
                if (g->text.size() > name.size() && g->text.ends_with(name)) return g;
            return nullptr;
        };
        // Finding the other profile's entry shows that the pop-up is open. The same search after
        // the click has to come back empty.
        ASSERT_TRUE(entry(c.other));
        const auto* chosen = entry(c.chosen);
        ASSERT_TRUE(chosen);
        rig.h.click((chosen->rect.x0 + chosen->rect.x1) / 2, (chosen->rect.y0 + chosen->rect.y1) / 2);
        rig.frames(3);
        EXPECT_EQ(requested, c.requested);
        // The change goes through the hook alone, so the journal stays empty even when another
        // profile is chosen.
        EXPECT_TRUE(rig.commands().empty());
        EXPECT_FALSE(entry(c.other));  // closed
    }
}

// The centre of a list row's remove button, from the panel's right edge.
constexpr float kRemoveFromRight = kRowInset + 14;

// A rectangle with red, green and blue shadows (effects 0, 1, 2; drawn top to bottom 2, 1, 0).
struct ShadowRig {
    PanelInputBuilder b{"Doc"};
    NodeId r = 0;
    // Held by pointer because the rig can only be built once the effects are on the builder, which
    // happens in the constructor's body.
    std::unique_ptr<Rig> rig;
    ShadowRig() {
        r = b.add(model::Rectangle{}, "R");
        const std::array<model::Color, 3> colours = {model::Color{1, 0, 0, 1}, model::Color{0, 1, 0, 1},
                                                     model::Color{0, 0, 1, 1}};
        for (const model::Color& c : colours) {
            // The three effects differ in colour only, so their rows all carry the same label and
            // have to be told apart by position.
            model::Effect e = *model::default_effect("dropShadow");
            std::get<model::DropShadow>(e.kind).color = c;
            b.node(r).effects.push_back(e);
        }
        rig = std::make_unique<Rig>(b, std::vector<NodeId>{r});
    }
    // Takes an effect's stored index and gives the height of its row. Rows run the other way
    // round: of three texts, effect 0 is the last, at 2 - 0 = 2. An index with no row makes at()
    // throw.
    float row_y(std::size_t k) const {
        const auto rows = rig->texts("Drop shadow");
        const auto* g = rows.at(rows.size() - 1 - k);
        return (g->rect.y0 + g->rect.y1) / 2;
    }
};

TEST(DesignPanelDrawn, TheEffectColourPickerStaysOnItsEffect) {
    struct Case {
        std::size_t target, removed;
        std::optional<std::size_t> want;  // none: the picker closed
    };
    // Removing an effect below the watched one moves it down, so 2 becomes 1 when 0 goes. Removing
    // one above leaves it alone, and removing the watched effect itself closes the picker.
    for (const Case& c : {Case{2, 0, 1}, Case{2, 2, std::nullopt}, Case{0, 2, 0}, Case{1, 1, std::nullopt}}) {
        ShadowRig s;
        Rig& rig = *s.rig;
        rig.app.color_picker_target = EffectColorTarget{{s.r}, c.target, false};
        rig.frames(2);
        rig.h.click(300 - kRemoveFromRight, s.row_y(c.removed));
        rig.frames(3);
        ASSERT_EQ(rig.commands().size(), 1u) << c.target << " " << c.removed;
        EXPECT_THAT(rig.commands()[0].params,
                    JsonEq(parse(fmt::format(R"({{"ids":[{}],"index":{}}})", s.r, c.removed))));
        // The target is an optional that can hold other kinds of picker target too, so both steps
        // are checked before the index is read. The pointer is null if either fails.
        const auto* t = rig.app.color_picker_target
                            ? std::get_if<EffectColorTarget>(&*rig.app.color_picker_target)
                            : nullptr;
        if (!c.want) {
            EXPECT_FALSE(rig.app.color_picker_target) << c.target << " " << c.removed;
            continue;
        }
        ASSERT_TRUE(t) << c.target << " " << c.removed;
        EXPECT_EQ(t->index, *c.want) << c.target << " " << c.removed;
    }
}

TEST(DesignPanelDrawn, AnEffectSwatchOpensThePickerOnThatColour) {
    ShadowRig s;
    Rig& rig = *s.rig;
    rig.frames(2);
    // This first click only opens the settings of the middle effect. Its green hex code then
    // appears once, which shows that the right row was hit.
    rig.h.click(kRowInset + 12, s.row_y(1));  // effect 1's settings
    rig.frames(3);
    const auto hex = rig.texts("00FF00");
    ASSERT_EQ(hex.size(), 1u);
    // The swatch is to the left of the hex text, 16 points before its start.
    rig.h.click(hex[0]->rect.x0 - 16, (hex[0]->rect.y0 + hex[0]->rect.y1) / 2);
    rig.frames(2);
    ASSERT_TRUE(rig.app.color_picker_target);
    // Compares the whole target, so the layer, the effect's index and the kind of picker have to
    // match together. Opening the picker changes nothing in the document, and no command may be
    // recorded.
    EXPECT_EQ(*rig.app.color_picker_target, ColorPickerTarget(EffectColorTarget{{s.r}, 1, false}));
    EXPECT_TRUE(rig.commands().empty());
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// A polygon mixed with a star is treated as a polygon: it gets that title and no ratio, while the
// count stays, as both have one.
TEST(DesignPanelDrawn, OnlyStarsGetTheStarTitleAndTheRatio) {
    PanelInputBuilder b("Doc");
    const NodeId s5 = b.add(model::Star{5, 0.4}, "S5");
    const NodeId s6 = b.add(model::Star{6, 0.4}, "S6");
    const NodeId p = b.add(model::Polygon{5}, "P");
    struct Case {
        std::vector<NodeId> ids;
        std::string_view title;
        bool ratio;
        std::string_view count;
    };
    const std::vector<Case> cases = {
        {{s5, s6}, "Star", true, "Mixed"}, {{p, s5}, "Polygon", false, "5"}, {{p}, "Polygon", false, "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Rig rig(b, c.ids);
        rig.frames(2);
        // The section's title; a lone polygon's type header reads "Polygon" too.
        const auto titles = rig.texts(c.title);
        // For a single layer the type header shows the same word as the section title, hence two
        // matches. With several layers the header reads a plural or "Mixed", and only the title is
        // left. The title is drawn later, so it is the last match.
        ASSERT_EQ(titles.size(), c.ids.size() == 1 ? 2u : 1u);
        const auto title = std::vector{titles.back()};
        EXPECT_EQ(rig.shows(c.title == "Star" ? "Polygon" : "Star"), false);
        EXPECT_EQ(rig.shows("Ratio"), c.ratio);
        // The count field sits below the title and above Appearance.
        const float bottom = rig.texts("Appearance").at(0)->rect.y0;
        bool count = false;
        // Looks for the count between the title and the Appearance section, since "5" or "Mixed"
        // could also stand in other fields of the panel.
        for (const auto* s : rig.texts(c.count))
            if (s->rect.y0 > title[0]->rect.y1 && s->rect.y0 < bottom) count = true;
        EXPECT_TRUE(count);
    }
}

TEST(DesignPanelDrawn, AHorizontalConstraintKeepsEachLayersVertical) {
    PanelInputBuilder b("Doc");
    const NodeId f = b.add(model::Frame{}, "F", 0, 0, 500, 500);
    const NodeId a = b.add(model::Rectangle{}, "A", 0, 0, 10, 10, f);
    const NodeId c = b.add(model::Rectangle{}, "B", 0, 0, 10, 10, f);
    // The verticals differ from the start, so a command that sent both axes would have to
    // overwrite at least one of them.
    b.node(a).constraints.vertical = model::VConstraint::bottom;
    b.node(c).constraints.vertical = model::VConstraint::center;
    Rig rig(b, {a, c});
    rig.frames(2);
    click_widget(rig, "constraint_h");
    const auto entries = rig.texts("Scale");
    ASSERT_FALSE(entries.empty());
    // The last match is the entry in the open menu, which is drawn after the panel's own texts.
    rig.click_on("Scale", entries.size() - 1);
    ASSERT_EQ(rig.commands().size(), 1u);
    EXPECT_EQ(rig.commands()[0].id, "node.set");
    // Only the horizontal part is in the command. The checks that follow show that the missing
    // vertical part means unchanged and not reset to a default.
    EXPECT_THAT(rig.commands()[0].params,
                JsonEq(parse(fmt::format(
                    R"({{"ids":[{},{}],"props":{{"constraints":{{"horizontal":"scale"}}}}}})", a, c))));
    EXPECT_EQ(rig.node(a).constraints.horizontal, model::HConstraint::scale);
    EXPECT_EQ(rig.node(c).constraints.horizontal, model::HConstraint::scale);
    EXPECT_EQ(rig.node(a).constraints.vertical, model::VConstraint::bottom);
    EXPECT_EQ(rig.node(c).constraints.vertical, model::VConstraint::center);
}

// Two lines (or a line and a rectangle) with a stroke each, the advanced stroke block open.
struct StrokeRig {
    // The builder comes first and the rig is held by pointer, because the strokes have to be on
    // the layers before the rig is built from them.
    PanelInputBuilder b{"Doc"};
    NodeId a = 0, c = 0;
    std::unique_ptr<Rig> rig;
    StrokeRig(const model::StrokeProps& first, const model::StrokeProps& second, bool second_is_line = true) {
        a = b.add(model::Line{}, "A");
        c = second_is_line ? b.add(model::Line{}, "B") : b.add(model::Rectangle{}, "B");
        for (auto [id, props] : {std::pair{a, first}, std::pair{c, second}}) {
            b.node(id).strokes = {solid(0, 0, 0)};
            // Replaces the whole stroke, so whatever the layer came with is gone and the test's
            // properties are the only ones in play.
            b.node(id).stroke = props;
        }
        rig = std::make_unique<Rig>(b, std::vector<NodeId>{a, c});
        // Opens the block through the stored flag before the first frame, which saves a click and
        // keeps the journal free of anything but the test's own edits.
        rig->h.memory.set(ui_support::key_id("stroke_adv"), true);
        rig->frames(2);
    }
    // The text of the field under a caption: the nearest galley below it, in its column.
    const ui_support::PaintShape* field_under(std::string_view caption) const {
        const auto caps = rig->texts(caption);
        if (caps.empty()) return nullptr;
        const ui_support::Rect cap = caps.back()->rect;  // a drop-down may show the same word above
        const ui_support::PaintShape* best = nullptr;
        for (const auto* s : rig->h.painter.of_kind(ui_support::PaintShape::Kind::galley)) {
            // Accepts texts that start at most 40 points below the caption and, in the next line,
            // from 4 points left of its start to 60 points right of it. That keeps the
            // neighbouring column out, and the highest text left is the field. Null means there
            // was none.
            if (s->rect.y0 <= cap.y1 || s->rect.y0 > cap.y1 + 40) continue;
            if (s->rect.x0 < cap.x0 - 4 || s->rect.x0 > cap.x0 + 60) continue;
            if (!best || s->rect.y0 < best->rect.y0) best = s;
        }
        return best;
    }
    // Clicks the text under a caption and replaces it. This is needed where two fields show the
    // same value, as Dash and Gap do for a single entry, and type_into could not tell them apart.
    void type_under(std::string_view caption, std::string_view text) {
        const auto* f = field_under(caption);
        ASSERT_TRUE(f) << caption;
        rig->h.click((f->rect.x0 + f->rect.x1) / 2, (f->rect.y0 + f->rect.y1) / 2);
        rig->frames(2);
        rig->h.type(text);
        rig->frames();
        rig->h.key("Enter");
        rig->frames(2);
    }
};

// Sets weight and dashes and leaves the other properties at their defaults. An empty dash list is
// a solid line.
model::StrokeProps stroke(double weight, std::vector<double> dashes = {}) {
    model::StrokeProps s;
    s.weight = weight;
    s.dashes = std::move(dashes);
    return s;
}

TEST(DesignPanelDrawn, DashAndGapEditsReachEveryLine) {
    struct Case {
        std::string_view name;
        model::StrokeProps first, second;
        std::function<void(StrokeRig&)> act;
        std::vector<double> want;
    };
    // The first click opens the style menu, which shows "Solid" for a stroke without dashes, and
    // the second picks the entry from it.
    const auto choose_dash = [](StrokeRig& s) {
        s.rig->click_on("Solid");
        s.rig->click_on("Dash");
    };
    // A new dash is four times the weight, with the weight counted as at least 1: weight 3 gives
    // 12, while 0.5 and mixed weights give 4. Typing one value keeps the other and stores just the
    // pair, so {6, 2, 1, 2} with dash 5 becomes {5, 2}.
    const std::vector<Case> cases = {
        {"mixed weights dash at weight 1", stroke(1), stroke(2), choose_dash, {4, 4}},
        {"weight 3", stroke(3), stroke(3), choose_dash, {12, 12}},
        {"thin strokes dash at weight 1", stroke(0.5), stroke(0.5), choose_dash, {4, 4}},
        {"one entry, gap typed",
         stroke(1, {6}),
         stroke(1, {6}),
         [](StrokeRig& s) { s.type_under("Gap", "2"); },
         {6, 2}},
        {"four entries, dash typed",
         stroke(1, {6, 2, 1, 2}),
         stroke(1, {6, 2, 1, 2}),
         [](StrokeRig& s) { s.type_under("Dash", "5"); },
         {5, 2}},
    };
    for (const Case& k : cases) {
        StrokeRig s(k.first, k.second);
        k.act(s);
        // Both lines have to end up with the same pattern, also where their weights differ.
        EXPECT_EQ(s.rig->node(s.a).stroke->dashes, k.want) << k.name;
        EXPECT_EQ(s.rig->node(s.c).stroke->dashes, k.want) << k.name;
    }
}

TEST(DesignPanelDrawn, AdvancedStrokeShowsTheCommonStroke) {
    struct Case {
        std::string_view name;
        model::StrokeProps first, second;
        bool second_is_line;
        std::vector<std::pair<std::string_view, std::optional<std::string_view>>> under;  // none: no row
    };
    model::StrokeProps stars = stroke(1);
    // The jitter is stored as the fraction 0.25 and should be read as 25 on the panel.
    stars.brush = model::Brush{"stars", 1.5, 0.25, 0, 0, 1};
    model::StrokeProps reseeded = stars;
    // Makes a stroke that differs in the brush's seed and nothing else, a value with no field in
    // the rows looked at here.
    reseeded.brush->seed = 2;
    model::StrokeProps dashed_stars = stars, dashed_reseeded = reseeded;
    dashed_stars.dashes = dashed_reseeded.dashes = {6};
    // A single dash entry serves as the gap too, and of four entries the first two are shown. If
    // the strokes differ in the seed alone there is no common stroke, so even the equal dashes get
    // no row. A rectangle among the lines removes the cap rows.
    const std::vector<Case> cases = {
        {"one entry twice", stroke(1, {6}), stroke(1, {6}), true, {{"Dash", "6"}, {"Gap", "6"}}},
        {"first two of four",
         stroke(1, {6, 2, 1, 2}),
         stroke(1, {6, 2, 1, 2}),
         true,
         {{"Dash", "6"}, {"Gap", "2"}}},
        {"jitter in percent", stars, stars, true, {{"Size jitter", "25"}, {"Start point", "None"}}},
        {"only the seed differs",
         dashed_stars,
         dashed_reseeded,
         true,
         {{"Dash", std::nullopt}, {"Size jitter", std::nullopt}}},
        {"a closed shape has no caps", stroke(1), stroke(1), false, {{"Start point", std::nullopt}}},
    };
    for (const Case& k : cases) {
        StrokeRig s(k.first, k.second, k.second_is_line);
        for (const auto& [caption, text] : k.under) {
            // An expectation without a text means that the caption must not be drawn at all, which
            // is different from a field that is drawn empty.
            if (!text) {
                EXPECT_FALSE(s.rig->shows(caption)) << k.name << ": " << caption;
                continue;
            }
            const auto* f = s.field_under(caption);
            ASSERT_TRUE(f) << k.name << ": " << caption;
            // Compares only the beginning, so the field may show a unit after the number.
            EXPECT_TRUE(f->text.starts_with(*text)) << k.name << ": " << caption << " shows " << f->text;
        }
    }
}

TEST(DesignPanelDrawn, BrushFieldsAreBroughtIntoRange) {
    struct Case {
        std::string_view caption, typed;
        // A pointer to the member that the caption stands for, so one loop can check different
        // fields of the brush.
        double model::Brush::*field;
        double want;
    };
    // Spacing is held between 0.1 and 100. The jitters are typed in percent and stored as
    // fractions between 0 and 1, so 150 becomes 1 and -20 becomes 0.
    const std::vector<Case> cases = {
        {"Spacing", "0", &model::Brush::spacing, 0.1},
        {"Spacing", "500", &model::Brush::spacing, 100},
        {"Size jitter", "150", &model::Brush::size_jitter, 1},
        {"Rotation jitter", "-20", &model::Brush::rotation_jitter, 0},
    };
    for (const Case& k : cases) {
        model::StrokeProps stars = stroke(1);
        stars.brush = model::Brush{"stars", 1.5, 0.25, 0, 0, 1};
        StrokeRig s(stars, stars);
        s.type_under(k.caption, k.typed);
        // Both lines are checked, since an edit of the common brush has to reach each of them.
        for (NodeId id : {s.a, s.c}) {
            ASSERT_TRUE(s.rig->node(id).stroke->brush) << k.caption << " " << k.typed;
            EXPECT_DOUBLE_EQ((*s.rig->node(id).stroke->brush).*k.field, k.want)
                << k.caption << " " << k.typed;
        }
    }
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(DesignPanelDrawn, LibraryCollectionsShareOneCaptionAndNameTheirLibrary) {
    PanelInputBuilder b("Doc");
    // Gives each collection two modes, the least that gets it offered, with mode ids built from
    // the collection's own id.
    const auto two_modes = [](std::string id, std::string name) {
        return model::Collection{id, std::move(name), {{id + "/1", "Light"}, {id + "/2", "Dark"}}, {}};
    };
    auto& doc = b.document();
    doc.variables.collections.push_back(two_modes("VariableCollectionId:1", "Theme"));
    doc.variables.collections.push_back(two_modes("VariableCollectionId:2", "Colour"));
    doc.variables.collections.push_back(two_modes("VariableCollectionId:3", "Spacing"));
    auto& libs = model::libraries_mut(doc);
    libs.enabled.push_back({"L", "Kit", "/tmp/kit.pelto", 1});
    // The third field is the id that the collection has in this document. It marks Colour and
    // Spacing as coming from library "L", while Theme has no such entry and stays local.
    libs.collections.push_back({"L", "VariableCollectionId:8", "VariableCollectionId:2", 1});
    libs.collections.push_back({"L", "VariableCollectionId:9", "VariableCollectionId:3", 1});
    const NodeId f = b.add(model::Frame{}, "F");
    const auto offered = offered_collections(doc);
    ASSERT_EQ(offered.size(), 3u);
    ASSERT_TRUE(offered[1].library_key);
    // The name is taken from the offered entry, so the checks on the drawn panel compare with what
    // the helper reports.
    const std::string library = offered[1].library_name;
    ASSERT_FALSE(library.empty());

    Rig rig(b, {f});
    rig.frames(2);
    // One caption above the library's two rows, none above the local one.
    const auto captions = rig.texts(library);
    ASSERT_EQ(captions.size(), 1u);
    const auto theme = rig.texts("Theme"), colour = rig.texts("Colour");
    ASSERT_EQ(theme.size(), 1u);
    ASSERT_EQ(colour.size(), 1u);
    // The caption has to stand between the local row and the first row of the library: below Theme
    // and above Colour.
    EXPECT_GT(captions[0]->rect.y0, theme[0]->rect.y1);
    EXPECT_LT(captions[0]->rect.y1, colour[0]->rect.y0);
    // A library collection's label tells where it comes from.
    rig.h.move(colour[0]->rect.x0 + 2, (colour[0]->rect.y0 + colour[0]->rect.y1) / 2);
    std::optional<std::string> tip;
    for (int i = 0; i < 2; ++i)
        rig.h.frame([&](ui_support::Ui& ui) {
            draw_design_panel(rig.app, ui, {0, 0, 300, 1400});
            tip = ui.tooltip() ? std::optional(ui.tooltip()->second) : std::nullopt;
        });
    EXPECT_EQ(tip, fmt::format("Colour (from {})", library));
}

// A shared value must not depend on the order of the ids, on gaps between them or on repeats. One
// blue rectangle among sixty red ones shows whether a walk really visits it.
TEST(DesignValues, TheCommonListFindsLayersInAnyOrder) {
    PanelInputBuilder b("Doc");
    std::vector<NodeId> r;
    for (int k = 0; k < 60; ++k) {  // several leaves of the node map
        r.push_back(b.add(model::Rectangle{}, "R"));
        b.node(r.back()).fills = {solid(1, 0, 0)};
    }
    b.node(r[37]).fills = {solid(0, 0, 1)};
    // Far above the ids that were handed out here, so neither this id nor the one before it is in
    // the document.
    const NodeId absent = 1'000'000;
    struct Case {
        std::string_view name;
        std::vector<NodeId> ids;
        bool common;
    };
    // The answer follows one rule: the fill is common unless r[37] is among the ids. The cases
    // vary only in how that layer is reached or passed: step by step, by a jump, downwards, back
    // and forth, or after an absent id.
    const std::vector<Case> cases = {
        {"ascending run", {r[30], r[31], r[32], r[33], r[34], r[35], r[36]}, true},
        {"ascending onto the odd one", {r[30], r[31], r[32], r[33], r[34], r[35], r[36], r[37]}, false},
        {"a step of three", {r[31], r[34], r[37]}, false},
        {"a jump past it", {r[2], r[36], r[38], r[59]}, true},
        {"a far jump onto it", {r[2], r[37]}, false},
        {"descending onto it", {r[59], r[50], r[40], r[37]}, false},
        {"back and forth", {r[40], r[10], r[41], r[11], r[37]}, false},
        {"repeated ids", {r[5], r[5], r[6], r[6]}, true},
        {"absent ids are skipped", {absent, r[3], absent - 1, r[4]}, true},
        {"the odd one after an absent id", {r[3], absent, r[37]}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common_paints(b.document(), c.ids, true) != nullptr, c.common) << c.name;
    // Shared values walk the same way.
    b.node(r[37]).opacity = 0.5;
    // The opacity was changed on the odd rectangle only, so r[2] and r[37] no longer share it.
    EXPECT_FALSE(appearance_values(b.document(), std::vector<NodeId>{r[2], r[37]}).opacity);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(DesignPanelDrawn, AFillDroppedNextToItselfStays) {
    // Offsets in both directions, all small enough that the middle row is let go beside its own
    // place and not past a neighbour.
    for (const float offset : {-10.0f, -4.0f, 4.0f, 10.0f}) {
        PanelInputBuilder b("Doc");
        const NodeId r = b.add(model::Rectangle{}, "R");
        b.node(r).fills = {solid(1, 0, 0), solid(0, 1, 0), solid(0, 0, 1)};
        Rig rig(b, {r});
        rig.frames(2);
        const auto middle = rig.texts("00FF00");
        ASSERT_EQ(middle.size(), 1u);
        const float y0 = (middle[0]->rect.y0 + middle[0]->rect.y1) / 2;
        rig.h.move(8, y0);
        rig.frames();
        rig.h.button(true);
        rig.frames(2);
        // Goes half the way first and the rest in a second step, with a frame after each, so that
        // the panel sees a drag and not a click.
        rig.h.move(8, y0 + offset / 2);
        rig.frames();
        rig.h.move(8, y0 + offset);
        rig.frames();
        rig.h.button(false);
        rig.frames(2);
        // No command at all is expected, not even a move to the same index, which would leave a
        // pointless step in the undo history.
        EXPECT_TRUE(rig.commands().empty()) << offset;
        EXPECT_EQ(paint_label(rig.node(r).fills[1]), "00FF00") << offset;
    }
}

TEST(DesignPanelDrawn, TheRangeRowWritesTheCharactersFill) {
    struct Case {
        std::string_view name;
        std::function<void(Rig&)> act;
        std::optional<std::string_view> want;  // the textFills sent as JSON; none: nothing sent
    };
    const auto type_hex = [](std::string_view text) {
        // The inner function keeps a copy of the view and not of the characters. The callers pass
        // string literals, which live as long as the program.
        return [text](Rig& rig) {
            rig.click_on("FF0000");
            rig.h.type(text);
            rig.frames();
            rig.h.key("Enter");
            rig.frames(2);
        };
    };
    // A valid code is sent as a list with one colour. Text that is not a colour sends nothing. The
    // button at the right sends null, which takes the range's own fill away so that the layer's
    // shows again.
    const std::vector<Case> cases = {
        {"a hex code", type_hex("00ff00"), R"(["#00FF00"])"},
        {"not a colour", type_hex("zzz"), std::nullopt},
        {"the layer's fill",
         [](Rig& rig) {
             // The button has no text, so it is found from the row that shows the hex code: 12
             // points in from the row's right edge and 6 below the top of the text.
             rig.h.click(300 - kRowInset - 12, rig.texts("FF0000")[0]->rect.y0 + 6);
             rig.frames(3);
         },
         "null"},
    };
    for (const Case& c : cases) {
        PanelInputBuilder b("Doc");
        model::TextData data;
        data.characters = "one two three";
        model::TextStyle red = data.style;
        red.fills = std::vector<model::Paint>{solid(1, 0, 0)};
        // The red run covers all 13 characters while the layer itself is blue. Whichever code
        // appears on the panel therefore tells which of the two fills is being shown.
        data.runs = {{0, 13, red}};
        const NodeId t = b.add(model::Text{data}, "T");
        b.node(t).fills = {solid(0, 0, 1)};
        Rig rig(b, {t});
        (*engine::current_tab(rig.app.session))->text_edit =
            engine::TextEditState{t, 7, 3, false, std::nullopt};
        rig.frames(2);
        // Only the range's row: the layer's own fill list is not drawn.
        ASSERT_EQ(rig.texts("FF0000").size(), 1u) << c.name;
        EXPECT_FALSE(rig.shows("0000FF")) << c.name;
        c.act(rig);
        const auto commands = rig.commands();
        if (!c.want) {
            EXPECT_TRUE(commands.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(commands.size(), 1u) << c.name;
        EXPECT_EQ(commands[0].id, "text.style") << c.name;
        // The edit state was given 7 before 3, as when a selection is made backwards. The command
        // has to carry the two in ascending order, as start 3 and end 7.
        EXPECT_THAT(commands[0].params,
                    JsonEq(parse(fmt::format(R"({{"id":{},"start":3,"end":7,"textFills":{}}})", t, *c.want))))
            << c.name;
    }
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(DesignPanelDrawn, NoiseModesDecideTheColourRows) {
    struct Case {
        model::NoiseMode mode;
        bool first, second, opacity;
    };
    // One colour needs one row and two colours need two. The multicoloured mode has no colour to
    // choose and gets an opacity row instead.
    for (const Case& c :
         {Case{model::NoiseMode::mono, true, false, false}, Case{model::NoiseMode::duo, true, true, false},
          Case{model::NoiseMode::multi, false, false, true}}) {
        PanelInputBuilder b("Doc");
        const NodeId r = b.add(model::Rectangle{}, "R");
        model::Noise noise;
        noise.mode = c.mode;
        // Each colour has digits found nowhere else on the panel, so its hex code can be searched
        // for directly. The alpha of 0.25 does not appear in that code.
        noise.color = {0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0.25f};
        noise.secondary = {0x44 / 255.0f, 0x55 / 255.0f, 0x66 / 255.0f, 0.25f};
        model::Effect e = *model::default_effect("noise");
        e.kind = noise;
        b.node(r).effects = {e};
        Rig rig(b, {r});
        // Opens the settings of effect 0 through the stored flag, because the colour rows are only
        // drawn while they are open.
        set_open_flag(rig.h.memory, "fx_open", 0, true);
        rig.frames(2);
        const int mode = static_cast<int>(c.mode);
        EXPECT_EQ(rig.shows("112233"), c.first) << mode;
        EXPECT_EQ(rig.shows("445566"), c.second) << mode;
        // The Appearance section has an "Opacity" of its own, above the effects.
        const float effects_y = rig.texts("Effects").at(0)->rect.y0;
        const auto opacity = rig.texts("Opacity");
        EXPECT_EQ(std::any_of(opacity.begin(), opacity.end(),
                              [&](const auto* s) { return s->rect.y0 > effects_y; }),
                  c.opacity)
            << mode;
    }
}

TEST(DesignPanelDrawn, ATypeChoiceReplacesTheItemInItsPlace) {
    PanelInputBuilder b("Doc");
    const NodeId f = b.add(model::Frame{}, "F", 0, 0, 400, 400);
    // Three different kinds with the changed one in the middle, so both neighbours show whether
    // the replacement kept the order and the length of the list.
    b.node(f).effects = {*model::default_effect("dropShadow"), *model::default_effect("innerShadow"),
                         *model::default_effect("layerBlur")};
    model::LayoutGrid columns;
    columns.kind = model::GridKind::columns;
    columns.count = 12;
    columns.gutter = 8;
    model::LayoutGrid square;
    square.kind = model::GridKind::grid;
    square.size = 8;
    b.node(f).extras->grids = {columns, square};
    Rig rig(b, {f});
    rig.frames(2);
    rig.click_on("Inner shadow");
    rig.click_on("Glass");
    // Taken after the clicks, so that it refers to the effects as the command has left them. The
    // grids below are fetched again for the same reason.
    const auto& effects = rig.node(f).effects;
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<model::DropShadow>(effects[0].kind));
    EXPECT_TRUE(std::holds_alternative<model::Glass>(effects[1].kind));
    EXPECT_TRUE(std::holds_alternative<model::LayerBlur>(effects[2].kind));

    rig.click_on("12 columns");
    rig.click_on("Rows");
    const auto& grids = rig.node(f).grids();
    ASSERT_EQ(grids.size(), 2u);
    // The new kind starts from its own defaults: 5 rows with a gutter of 20 and stretched, not the
    // 12 and 8 of the columns it replaces. Only the place in the list is kept.
    EXPECT_EQ(grids[0].kind, model::GridKind::rows);
    EXPECT_EQ(grids[0].count, 5u);
    EXPECT_EQ(grids[0].gutter, 20);
    EXPECT_EQ(grids[0].size, 0);
    EXPECT_EQ(grids[0].align, model::GridAlign::stretch);
    EXPECT_EQ(grids[0].color, (model::Color{0, 0.4f, 1, 0.1f}));
    // The second grid must come through the change untouched.
    EXPECT_EQ(grids[1], square);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// The title's colour tells whether a list has entries. Fill and Effects are both empty here and
// have to match, while Stroke has a paint and has to differ.
TEST(DesignPanelDrawn, AnEmptyListHasADimmedTitle) {
    PanelInputBuilder b("Doc");
    const NodeId r = b.add(model::Rectangle{}, "R");
    b.node(r).fills.clear();
    b.node(r).strokes = {solid(0, 0, 0)};
    Rig rig(b, {r});
    rig.frames(2);
    ASSERT_EQ(rig.texts("Fill").size(), 1u);
    ASSERT_EQ(rig.texts("Stroke").size(), 1u);
    EXPECT_NE(rig.texts("Fill")[0]->colour, rig.texts("Stroke")[0]->colour);
    EXPECT_EQ(rig.texts("Fill")[0]->colour, rig.texts("Effects")[0]->colour);  // no effects either
}

TEST(DesignPanelDrawn, TypedStrokeWeights) {
    struct Case {
        std::string_view typed;
        double want;
    };
    // A negative weight is brought up to 0, an expression works on the current value so that 3.5
    // times 2 gives 7, and a fraction is stored as typed without rounding.
    for (const Case& c : {Case{"-5", 0}, Case{"*2", 7}, Case{"2.25", 2.25}}) {
        PanelInputBuilder b("Doc");
        const NodeId r = b.add(model::Rectangle{}, "R");
        b.node(r).strokes = {solid(0, 0, 0)};
        // An unusual value, so that the click on "3.5" finds the weight field and no other number
        // on the panel.
        b.node(r).stroke->weight = 3.5;
        Rig rig(b, {r});
        rig.frames(2);
        rig.click_on("3.5");
        rig.h.type(c.typed);
        rig.frames();
        rig.h.key("Enter");
        rig.frames(2);
        EXPECT_EQ(rig.node(r).stroke->weight, c.want) << c.typed;
    }
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// The narrowest filled box drawn behind a text: the field that shows it.
float field_width(const Rig& rig, const ui_support::PaintShape& text) {
    // Zero means that no box has been found yet, and it is also the result if there is none. The
    // panel's background lies behind the text as well, which is why the narrowest box counts.
    float best = 0;
    const float cy = (text.rect.y0 + text.rect.y1) / 2;
    for (const auto* s : rig.h.painter.of_kind(ui_support::PaintShape::Kind::fill_rect))
        if (s->rect.x0 <= text.rect.x0 && s->rect.x1 >= text.rect.x1 && s->rect.y0 <= cy &&
            s->rect.y1 >= cy && (best == 0 || s->rect.width() < best))
            best = s->rect.width();
    return best;
}

// An ellipse has no separate sides, so selecting one with the frame removes the button beside the
// weight, and the field takes over the room it leaves.
TEST(DesignPanelDrawn, WithoutIndividualStrokesTheWeightFieldWidens) {
    PanelInputBuilder b("Doc");
    const NodeId f = b.add(model::Frame{}, "F", 0, 0, 400, 400);
    const NodeId e = b.add(model::Ellipse{}, "E", 500, 0);
    for (NodeId id : {f, e}) {
        b.node(id).strokes = {solid(0, 0, 0)};
        // The weight is the same on both layers, so the field reads "3.5" in both rounds and can
        // be found by its text.
        b.node(id).stroke->weight = 3.5;
    }
    float widths[2] = {};
    for (int k = 0; k < 2; ++k) {
        Rig rig(b, k == 0 ? std::vector<NodeId>{f} : std::vector<NodeId>{f, e});
        rig.frames(2);
        const auto weight = rig.texts("3.5");
        ASSERT_EQ(weight.size(), 1u) << k;
        widths[k] = field_width(rig, *weight[0]);
        // Catches the case where no box was found, so that the difference below is taken between
        // two real widths.
        ASSERT_GT(widths[k], 0) << k;
    }
    // Only the difference is fixed, as the space that the button and its gap took up. The widths
    // themselves may change with the layout.
    EXPECT_FLOAT_EQ(widths[1] - widths[0], 28);
}

}  // namespace
}  // namespace brendosta::ui
