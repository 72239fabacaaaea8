// The annotations section, its menus and the categories editor: rows built from the document, the
// commands each choice sends (replayed through the engine), and the canvas filter.
#include "ui/panels/annotations/annotations.h"

#include <gtest/gtest.h>

#include "engine/dev/pinned_properties.h"
#include "model/colour.h"
#include "model/node.h"
#include "ui/panels/annotations/annotations_draw.h"
#include "ui/panels/dev/dev_names.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_expectations.h"
#include "ui/testing/recording_runner.h"

namespace brendosta::ui {
namespace {

using json::Json;

// Both ids stay 0 until annotated() fills them in; in this fixture the rectangle ends up as 2,
// which the section test asserts.
struct Layers {
    engine::NodeId rect = 0, text = 0;
};

// Hands back the builder rather than a built input, so a test can still change annotations or
// categories and call build() itself. The ids come out through the parameter. The rectangle has to
// be added first: the registered checks write its id as the literal 2, and a layer added ahead of
// it would shift that number.
testing::PanelInputBuilder annotated(Layers& ids) {
    testing::PanelInputBuilder b("Notes");
    ids.rect = b.add(model::Rectangle{}, "Box", 0, 0, 40, 30);
    ids.text = b.add(model::Text{}, "Label", 0, 50, 80, 20);
    // The order is part of the fixture, because the checks pick an annotation by index: 0 for one
    // that keeps a pin when its note goes, 1 for one with a category but no pins, 2 for one with
    // pins and no note.
    b.node(ids.rect).extras->annotations = {
        {"Pinned only", {"width"}, std::nullopt},   // a note with a pin
        {"Loose", {}, std::string("development")},  // a note alone
        {"", {"height", "opacity"}, std::nullopt},  // pins alone
    };
    // rect_of() finds the rectangle through this selection, so without it the check callbacks
    // would have no layer to name.
    b.select({ids.rect});
    return b;
}

// The ids are dropped here because a registered check takes a function without arguments. Its
// callback gets only the built input and recovers the layer with rect_of().
PanelInput annotated_input() {
    Layers ids;
    return annotated(ids).build();
}

// Needs a non-empty selection whose first entry is the annotated rectangle, as annotated() leaves
// it; front() on an empty selection is undefined.
engine::NodeId rect_of(const PanelInput& in) {
    return in.tab.selection.front();
}
// Returns a reference rather than a copy, so the input has to outlive its use. Neither the lookup
// nor the index is checked: the selected layer must exist and have more than i annotations.
const model::Annotation& annotation_of(const PanelInput& in, std::size_t i) {
    return in.document->nodes.find(rect_of(in))->annotations()[i];
}

// Builds the params the checks expect: the layer, the annotation's index and one changed field.
// Passing "index" as the key overwrites the member already there, so edit(2, 1, "index", 1) comes
// out as just {"id": 2, "index": 1}, which is how the remove checks spell a command that has no
// field to change.
Json edit(engine::NodeId id, std::size_t index, std::string_view key, Json value) {
    Json p{{"id", json::json_uint(id)}, {"index", json::json_uint(index)}};
    p[std::string(key)] = std::move(value);
    return p;
}

// The checks compare lists of steps, so a choice that sends a single command still has to be
// wrapped as a list of one.
std::vector<UiStep> one(Command c) {
    return {std::move(c)};
}

// Registered while the program's globals are initialised, before any test body runs. An entry
// holds a name, the function that builds its input, the callback that makes the steps, and the
// steps expected from it. The string "annotations" is the key by which the first test finds them.
const testing::PanelCheckRegistration kAnnotationChecks("annotations", {
                                                                           {"clearing the note of a pinned "
                                                                            "annotation keeps it",
                                                                            annotated_input,
                                                                            [](const PanelInput& in) {
                                                                                // Annotation 0 still has its "width" pin, so an
                                                                                // empty note does not leave it empty: the result is
                                                                                // an edit with the label "" and not a removal.
                                                                                return one(
                                                                                    annotation_note_command(
                                                                                        rect_of(in), 0,
                                                                                        annotation_of(in, 0),
                                                                                        ""));
                                                                            },
                                                                            one(Command{
                                                                                "annotation.edit",
                                                                                edit(2, 0, "label", "")})},
                                                                           {"clearing the note of an "
                                                                            "unpinned annotation removes it",
                                                                            annotated_input,
                                                                            [](const PanelInput& in) {
                                                                                // Two spaces count as a blank note. Annotation 1 has
                                                                                // no pins, and its "development" category is not
                                                                                // enough to keep it, so the edit turns into a
                                                                                // removal.
                                                                                return one(
                                                                                    annotation_note_command(
                                                                                        rect_of(in), 1,
                                                                                        annotation_of(in, 1),
                                                                                        "  "));
                                                                            },
                                                                            one(Command{
                                                                                "annotation.remove",
                                                                                edit(2, 1, "index",
                                                                                     json::json_uint(1))})},
                                                                           {"the note is sent as typed",
                                                                            annotated_input,
                                                                            [](const PanelInput& in) {
                                                                                // Trimming serves only to decide whether a note is
                                                                                // blank. The label that is sent keeps its outer
                                                                                // spaces, so a change that trims it would fail here.
                                                                                return one(
                                                                                    annotation_note_command(
                                                                                        rect_of(in), 1,
                                                                                        annotation_of(in, 1),
                                                                                        "  Use the token  "));
                                                                            },
                                                                            one(Command{
                                                                                "annotation.edit",
                                                                                edit(2, 1, "label",
                                                                                     "  Use the token  ")})},
                                                                           {"no category is null",
                                                                            annotated_input,
                                                                            [](const PanelInput& in) {
                                                                                // The category member is present with an explicit
                                                                                // null; leaving the member out would be a different
                                                                                // command from the one expected.
                                                                                return one(
                                                                                    annotation_category_command(
                                                                                        rect_of(in), 1,
                                                                                        Json(nullptr)));
                                                                            },
                                                                            one(Command{
                                                                                "annotation.edit",
                                                                                edit(
                                                                                    2, 1, "category", nullptr)})},
                                                                           {"a built-in category by its id",
                                                                            annotated_input,
                                                                            [](const PanelInput& in) {
                                                                                // What travels is the id "content", not the name
                                                                                // "Content" that the filter label shows for the same
                                                                                // category.
                                                                                return one(
                                                                                    annotation_category_command(
                                                                                        rect_of(in), 0,
                                                                                        Json("content")));
                                                                            },
                                                                            one(
                                                                                Command{
                                                                                    "annotation.edit", edit(2,
                                                                                                            0,
                                                                                                            "category",
                                                                                                            "content")})},
                                                                           {"pinning appends",
                                                                            annotated_input,
                                                                            [](const PanelInput& in) {
                                                                                // The command carries the whole new pin list, not
                                                                                // just the change. "height" is not among the pins of
                                                                                // annotation 0, so it goes on the end: ["width"]
                                                                                // becomes ["width", "height"], and the existing
                                                                                // order is kept.
                                                                                return one(
                                                                                    annotation_pin_command(
                                                                                        rect_of(in), 0,
                                                                                        annotation_of(in, 0),
                                                                                        "height"));
                                                                            },
                                                                            one(
                                                                                Command{
                                                                                    "annotation.edit",
                                                                                    edit(
                                                                                        2, 0, "properties",
                                                                                        Json::array({"width",
                                                                                                     "heigh"
                                                                                                     "t"}))})},
                                                                           {"unpinning the last pin of a "
                                                                            "blank note removes it",
                                                                            annotated_input,
                                                                            [](const PanelInput& in) {
                                                                                // Works on a copy, so the document keeps both pins
                                                                                // of annotation 2 while the command is made from the
                                                                                // narrowed version.
                                                                                model::Annotation a =
                                                                                    annotation_of(in, 2);
                                                                                // Leaves a single pin where the fixture has "height"
                                                                                // and "opacity"; with both, unpinning one would
                                                                                // leave the other and the annotation would stay.
                                                                                a.properties = {"height"};
                                                                                // The same call that pins also unpins: "height" is
                                                                                // already in the list, so it is taken out. With no
                                                                                // pins left and an empty note, nothing remains to
                                                                                // keep, and a removal is sent instead of an edit
                                                                                // with an empty list.
                                                                                return one(
                                                                                    annotation_pin_command(
                                                                                        rect_of(in), 2, a,
                                                                                        "height"));
                                                                            },
                                                                            one(Command{
                                                                                "annotation.remove",
                                                                                edit(2, 2, "index",
                                                                                     json::json_uint(2))})},
                                                                           {"a new note", annotated_input,
                                                                            [](const PanelInput& in) {
                                                                                // The result is optional and is empty for a blank
                                                                                // note, so dereferencing it is valid only because
                                                                                // this text has visible characters. As with edits,
                                                                                // the outer spaces are sent unchanged.
                                                                                return one(
                                                                                    *add_annotation_command(
                                                                                        rect_of(in),
                                                                                        " Spacing 8 "));
                                                                            },
                                                                            one(Command{
                                                                                "annotation.add",
                                                                                Json{{"id",
                                                                                      json::json_uint(2)},
                                                                                     {"label",
                                                                                      " Spacing 8 "}}})},
                                                                           {"the remove button",
                                                                            annotated_input,
                                                                            [](const PanelInput& in) {
                                                                                // Annotation 2 still has two pins and is removed all
                                                                                // the same. The function is given only the layer and
                                                                                // the index, so the contents cannot affect the
                                                                                // outcome.
                                                                                return one(
                                                                                    remove_annotation_command(
                                                                                        rect_of(in), 2));
                                                                            },
                                                                            one(Command{
                                                                                "annotation.remove",
                                                                                edit(2, 2, "index",
                                                                                     json::json_uint(2))})},
                                                                           {"a new category takes the first "
                                                                            "free name",
                                                                            annotated_input,
                                                                            [](const PanelInput& in) {
                                                                                // The fixture sets no categories of its own, so the
                                                                                // shown ones are the built-in four. None of them is
                                                                                // called "Category 1", which makes 1 the first free
                                                                                // number even though four categories exist.
                                                                                return one(
                                                                                    add_category_command(
                                                                                        shown_categories(
                                                                                            *in.document)));
                                                                            },
                                                                            one(Command{
                                                                                "annotation.addCategory",
                                                                                Json{{"name",
                                                                                      "Category 1"}}})},
                                                                           {"recolouring a built-in category",
                                                                            annotated_input,
                                                                            [](const PanelInput&) {
                                                                                // The palette entry is written as "#" and six
                                                                                // upper-case hex digits, with no alpha part.
                                                                                // Reordering the palette would change the expected
                                                                                // string here.
                                                                                return one(
                                                                                    category_color_command(
                                                                                        "content",
                                                                                        engine::
                                                                                            category_palette()
                                                                                                [4]));
                                                                            },
                                                                            one(Command{
                                                                                "annotation.editCategory",
                                                                                Json{{"color", "#D63A3A"},
                                                                                     {"id", "content"}}})},
                                                                           {"deleting a category sends its "
                                                                            "id only",
                                                                            annotated_input,
                                                                            [](const PanelInput&) {
                                                                                // The params name no annotations that use the
                                                                                // category; the command leaves it to its receiver to
                                                                                // deal with them.
                                                                                return one(
                                                                                    remove_category_command(
                                                                                        "interaction"));
                                                                            },
                                                                            one(Command{
                                                                                "annotation.removeCategory",
                                                                                Json{
                                                                                    {"id", "interaction"}}})},
                                                                       });

// The name given to these three calls must match the one kAnnotationChecks is registered under.
TEST(Annotations, ChecksHoldAndReplay) {
    testing::expect_checks_hold("annotations");
    testing::expect_ids_in_catalogue("annotations");
    testing::replay("annotations");
}

// Covers the three results of build_annotations_section: a full model for a layer with
// annotations, a dimmed empty one for a layer without, and no model at all for an id that is not
// in the document.
TEST(Annotations, TheSectionReadsTheLayer) {
    Layers ids;
    const PanelInput in = annotated(ids).build();
    ASSERT_EQ(ids.rect, 2u);  // the checks above name the layer by number
    const auto m = build_annotations_section(*in.document, ids.rect);
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->dimmed);
    EXPECT_TRUE(m->add_field);
    ASSERT_EQ(m->annotations.size(), 3u);
    // The title comes from the position, index 1 plus one, and not from the note's own text, which
    // is "Loose".
    EXPECT_EQ(m->annotations[1].title, "Note 2");
    // The annotation stores only the id "development"; the model carries the category it resolves
    // to, which is where the display name comes from. The assertion has to stop the test if it is
    // unset, because the next line dereferences it.
    ASSERT_TRUE(m->annotations[1].category);
    EXPECT_EQ(m->annotations[1].category->name, "Development");
    // The size is asserted first because the lines below index the row directly.
    ASSERT_EQ(m->annotations[0].pinned.size(), 1u);
    EXPECT_EQ(m->annotations[0].pinned[0].label, "Width");
    // The rectangle was added 40 wide, and the value is the bare number as text, without a unit.
    EXPECT_EQ(m->annotations[0].pinned[0].value, "40");
    // No layer has the id 999, so callers have to be ready for an empty result.
    EXPECT_FALSE(build_annotations_section(*in.document, 999));

    // The text layer was added without annotations. It still gets a section, so an empty list is
    // told apart from a missing layer by the model being there.
    const auto plain = build_annotations_section(*in.document, ids.text);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->dimmed);
    EXPECT_TRUE(plain->annotations.empty());
}

// Checks both sides of the limit: at 63 one more annotation still fits and the add field shows, at
// 64 it is gone.
TEST(Annotations, SixtyFourHideTheAddField) {
    for (const std::size_t n : {std::size_t{63}, std::size_t{64}}) {
        Layers ids;
        testing::PanelInputBuilder b = annotated(ids);
        // assign() replaces the fixture's three annotations rather than adding to them, so the
        // layer has exactly n.
        b.node(ids.rect).extras->annotations.assign(n, model::Annotation{"Note", {}, std::nullopt});
        const PanelInput in = b.build();
        const auto m = build_annotations_section(*in.document, ids.rect);
        EXPECT_EQ(m->annotations.size(), n);
        // The count is streamed into the message so that a failure says which of the two rounds it
        // came from.
        EXPECT_EQ(m->add_field, n < 64) << n;
    }
    // The spaces trim to nothing, so there is no command to send. Callers must test the result
    // before using it.
    EXPECT_FALSE(add_annotation_command(1, "   "));
}

TEST(Annotations, PinnedRowsAndThePinMenu) {
    Layers ids;
    testing::PanelInputBuilder b = annotated(ids);
    // A rectangle has no font; a pinned one it lacks shows "—"; an id that names nothing has no row.
    b.node(ids.rect).extras->annotations[0].properties = {"fontFamily", "nonsense", "width"};
    const PanelInput in = b.build();
    const std::vector<PinnedRowModel> rows = pinned_rows(*in.document, ids.rect, annotation_of(in, 0));
    // Three pins give two rows: "nonsense" is skipped, and the others keep the order in which they
    // were pinned, so "width" moves up to index 1.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "Font");
    EXPECT_EQ(rows[0].value, "\u2014");
    // A property the layer lacks is flagged as well as shown with a dash, so a reader of the model
    // need not compare the text to recognise it.
    EXPECT_TRUE(rows[0].missing);
    EXPECT_EQ(rows[1].label, "Width");

    // With nothing pinned, the menu offers only what the layer itself has, which is why the font
    // is absent for a rectangle and the width is there.
    const std::vector<PinMenuRow> rect_menu =
        pin_menu_rows(*in.document, ids.rect, std::vector<std::string>{});
    // Looks rows up by key, so these tests do not depend on the order of the menu.
    const auto has = [](const std::vector<PinMenuRow>& m, std::string_view key) {
        return std::any_of(m.begin(), m.end(), [&](const PinMenuRow& r) { return r.key == key; });
    };
    EXPECT_FALSE(has(rect_menu, "fontFamily"));
    EXPECT_TRUE(has(rect_menu, "width"));
    // Pinning a property brings it into the menu even where the layer lacks it. The rectangle now
    // gets a checked font row, which leaves a way to unpin it.
    const std::vector<std::string> font = {"fontFamily"};
    const std::vector<PinMenuRow> pinned_font = pin_menu_rows(*in.document, ids.rect, font);
    // Must be an assertion that stops the test: the next statement dereferences what find_if
    // returns, and without a matching row that would be the end iterator.
    ASSERT_TRUE(has(pinned_font, "fontFamily"));
    EXPECT_TRUE(std::find_if(pinned_font.begin(), pinned_font.end(), [](const PinMenuRow& r) {
                    return r.key == "fontFamily";
                })->checked);
    // The contrast to the rectangle: a text layer has a font, so the row is offered without being
    // pinned.
    EXPECT_TRUE(has(pin_menu_rows(*in.document, ids.text, std::vector<std::string>{}), "fontFamily"));

    // Pins every property there is, so the menu must list them in full, including those a
    // rectangle lacks.
    std::vector<std::string> all;
    for (const engine::PinnableProperty& p : engine::pinnable_properties())
        all.emplace_back(p.id);
    const std::vector<PinMenuRow> every = pin_menu_rows(*in.document, ids.rect, all);
    // The number is fixed by hand and has to follow pinnable_properties() when an entry is added
    // or removed.
    EXPECT_EQ(every.size(), 21u);
    // all_of is also true for an empty list, so it is the size check above that gives this one its
    // weight.
    EXPECT_TRUE(std::all_of(every.begin(), every.end(), [](const PinMenuRow& r) { return r.checked; }));
}

TEST(Annotations, CategoryMenuAndNames) {
    Layers ids;
    testing::PanelInputBuilder b = annotated(ids);
    // Built before the document gets a category list of its own, so this input shows the built-in
    // categories.
    const PanelInput defaults = b.build();
    // Five rows are "No category" followed by the four built-ins, with "content" last at index 4.
    // No current category counts as a choice in itself, so the first row is the checked one.
    const std::vector<CategoryMenuRow> rows = annotation_category_menu_rows(*defaults.document, std::nullopt);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].label, "No category");
    EXPECT_TRUE(rows[0].checked);
    // The row's value is the same null that the "no category is null" check expects in its
    // command.
    EXPECT_TRUE(rows[0].value.is_null());
    EXPECT_EQ(rows[1].label, "Development");
    EXPECT_EQ(rows[1].value, Json("development"));
    EXPECT_TRUE(annotation_category_menu_rows(*defaults.document, std::string("content"))[4].checked);
    // Both forms carry a prefix in the text itself: a tick and a space when checked, four spaces
    // when not. Code that compares labels has to allow for it.
    EXPECT_EQ(category_menu_item_text("Review", true), "\u2713 Review");
    EXPECT_EQ(category_menu_item_text("Review", false), "    Review");

    const model::Color red{1, 0, 0, 1};
    // A list set on the document takes the place of the built-ins instead of extending them. The
    // lower-case "category 2" is deliberate input for the name check below.
    b.document().annotation_categories = std::vector<model::AnnotationCategory>{
        {"c1", "Category 1", red}, {"c2", "category 2", red}, {"r", "Review", red}};
    const PanelInput own = b.build();
    // Names are compared without regard to case: "Category 1" is taken, "category 2" blocks
    // "Category 2", and so 3 is the first free number.
    EXPECT_EQ(next_category_name(shown_categories(*own.document)), "Category 3");
    // A list that is set but empty differs from one that was never set: the latter gave the four
    // built-ins earlier in this test.
    b.document().annotation_categories = std::vector<model::AnnotationCategory>{};
    EXPECT_TRUE(shown_categories(*b.build().document).empty());  // an emptied list shows no rows

    const model::AnnotationCategory cat{"c1", "Old", red};
    // Unlike a note, a category name is trimmed before it is sent: "  X  " becomes "X".
    EXPECT_EQ(rename_category_command(cat, "  X  ")->params, (Json{{"id", "c1"}, {"name", "X"}}));
    EXPECT_FALSE(rename_category_command(cat, "   "));
    // The comparison with the current name comes after trimming, so " Old " equals "Old" and sends
    // nothing.
    EXPECT_FALSE(rename_category_command(cat, " Old "));
}

TEST(Annotations, PaletteSwatchIgnoresAlpha) {
    model::Color c = engine::category_palette()[2];
    // Changes the alpha alone, leaving a colour that differs from its palette entry only in a part
    // the swatch match must not look at.
    c.a = 0.5f;
    EXPECT_EQ(marked_palette_swatch(c), 2u);
    // The hex string is the same as for the opaque entry, since alpha is not written out.
    EXPECT_EQ(category_color_command("x", c).params["color"], "#1E9E6A");
    // A colour outside the palette marks no swatch; the result is empty, not the nearest entry.
    EXPECT_FALSE(marked_palette_swatch(model::Color{0.1f, 0.2f, 0.3f, 1}));
}

TEST(AnnotationFilter, ParsedReportedAndReset) {
    Layers ids;
    testing::PanelInputBuilder b = annotated(ids);
    const PanelInput in = b.build();
    const model::Document& doc = *in.document;
    // Surrounding spaces and letter case are ignored for the keywords: " ALL " reads as "all".
    EXPECT_EQ(parse_annotation_filter(&doc, Json(" ALL "))->kind, AnnotationFilter::Kind::all);
    EXPECT_EQ(parse_annotation_filter(&doc, Json("none"))->kind, AnnotationFilter::Kind::none);
    // The filter holds the id "interaction" rather than the text as typed, which is what
    // filter_passes and the label lookup work with.
    EXPECT_EQ(parse_annotation_filter(&doc, Json("Interaction"))->category, "interaction");
    // The message is compared in full, so rewording it means changing it here as well as in the
    // next check, where a value that is not a string gets the same answer.
    EXPECT_EQ(parse_annotation_filter(&doc, Json("nope")).error(),
              "annotationFilter: all|none|a category id or name");
    EXPECT_EQ(parse_annotation_filter(&doc, Json(3)).error(),
              "annotationFilter: all|none|a category id or name");
    // Without a document even the keyword "all" is refused, although it needs no category lookup.
    EXPECT_FALSE(parse_annotation_filter(nullptr, Json("all")));
    // The reverse of parsing: a category filter is reported as its id, and a default-constructed
    // filter as "all".
    EXPECT_EQ(annotation_filter_json(AnnotationFilter{AnnotationFilter::Kind::category, "content"}),
              Json("content"));
    EXPECT_EQ(annotation_filter_json(AnnotationFilter{}), Json("all"));

    // Stands for a filter left over after its category has gone. Validation turns it back into
    // "all", and the label falls back to "All categories" on its own, without needing the
    // validated filter.
    const AnnotationFilter gone{AnnotationFilter::Kind::category, "deleted"};
    EXPECT_EQ(valid_annotation_filter(gone, doc).kind, AnnotationFilter::Kind::all);
    EXPECT_EQ(annotation_category_filter_label(gone, doc), "All categories");
    EXPECT_EQ(annotation_category_filter_label({AnnotationFilter::Kind::category, "content"}, doc),
              "Content");

    // filter_passes takes the resolved category, with a null pointer meaning that there is none.
    // Kind none therefore passes only the null, and kind category passes only a matching id.
    const model::AnnotationCategory dev{"development", "Development", {}};
    EXPECT_TRUE(filter_passes({AnnotationFilter::Kind::none, {}}, nullptr));
    EXPECT_FALSE(filter_passes({AnnotationFilter::Kind::none, {}}, &dev));
    EXPECT_TRUE(filter_passes({AnnotationFilter::Kind::category, "development"}, &dev));
    EXPECT_FALSE(filter_passes({AnnotationFilter::Kind::category, "content"}, &dev));
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// A category's row is the menu's dot row: its marked label, and a 4.5-point dot in the category's colour
// 7 points in from the row's right end.
TEST(AnnotationsDrawn, ACategoryRowCarriesItsDotAtTheRightEnd) {
    // The width of 400 is what the dot's expected centre is worked out from: 400 - 7 = 393.
    testing::HeadlessUi h(400, 300);
    const model::AnnotationCategory red{"c1", "Review", model::Color{1, 0, 0, 1}};
    h.frame([&](ui_support::Ui& ui) {
        // Starting at the top-left corner puts the row at y 0 to 26, which the expected centre of
        // 13 relies on.
        ui.move_to({0, 0});
        (void)category_menu_item(ui, red, true);
    });
    const auto circles = h.painter.of_kind(ui_support::PaintShape::Kind::circle);
    // Guards the indexing below and also pins down that the row paints no second circle.
    ASSERT_EQ(circles.size(), 1u);
    // The model's colour channels run from 0 to 1 and the painted ones from 0 to 255, so red 1
    // arrives as 255.
    EXPECT_EQ(circles[0]->colour, (ui_support::Colour{255, 0, 0, 255}));
    EXPECT_FLOAT_EQ(circles[0]->radius, 4.5f);
    const ui_support::Rect& dot = circles[0]->rect;
    EXPECT_FLOAT_EQ((dot.y0 + dot.y1) / 2, 13);  // halfway down the 26-point row
    EXPECT_FLOAT_EQ((dot.x0 + dot.x1) / 2, 400 - 7);
    bool labelled = false;
    // Looks through the painted texts for one match instead of assuming which one is the label.
    for (const auto* g : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        labelled = labelled || g->text == "\u2713 Review";
    EXPECT_TRUE(labelled);
}

}  // namespace
}  // namespace brendosta::ui
