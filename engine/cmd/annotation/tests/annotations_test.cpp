/*
 * Runs the annotation commands through a session and checks their replies, their exact refusal
 * texts and the document they leave behind. AnnotatedDoc supplies a small document with two pages
 * for the hand-written cases. The listing, which builds its JSON by hand for speed of assembly, is
 * also compared with plain_annotation_rows, a simple second implementation, over random documents
 * and at the bound on layers. Several tests write annotations straight into `extras`, to get
 * states the commands themselves would refuse.
 */
#include <random>
#include <string>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/dev/layer_property_table.h"
#include "engine/dev/pinned_properties.h"
#include "engine/params/annotation_params.h"
#include "engine/registry.h"

namespace brendosta::engine::testing {
namespace {

// The list at the end of the "unknown property" refusals, in the property table's order. A
// property added to the table or moved within it has to be changed here too.
const std::string kIds =
    "width, height, top, left, rotation, opacity, cornerRadius, direction, gap, padding, alignment, "
    "fontFamily, fontStyle, fontSize, lineHeight, letterSpacing, textAlign, fill, stroke, strokeWeight, "
    "effects";

// Members are initialised in the order declared, so a parent must stand above its children: `card`
// before `box`, `other_page` before `far`. The box's top of 20 turns up again as a pinned value in
// the listing test.
struct AnnotatedDoc : DocBuilder {
    NodeId card = DocBuilder::frame("Card", 0, 0, 200, 100);
    NodeId box = rect("Box", 10, 20, 30, 40, card);
    NodeId other_page = model::add_page(doc, "Page 2");
    NodeId far = rect("Far", 0, 0, 10, 10, other_page);
};

// The layer must exist, as the lookup isn't tested. The reference points into the session's
// document, so fetch it again after a command that writes.
const std::vector<model::Annotation>& annotations(const Session& s, NodeId id) {
    return doc_of(s).nodes.find(id)->annotations();
}

// The vectors are compared in order, so this also fixes the sequence: the four layer commands come
// before the four category commands, as annotation_commands joins them. A new command in this
// group must be added here with its flag.
TEST(AnnotationRows, EightAndOnlyTheListingsLeaveTheDocumentAlone) {
    const std::vector<std::pair<std::string_view, bool>> expected = {
        {"annotation.add", true},          {"annotation.edit", true},
        {"annotation.remove", true},       {"annotation.list", false},
        {"annotation.categories", false},  {"annotation.addCategory", true},
        {"annotation.editCategory", true}, {"annotation.removeCategory", true}};
    std::vector<std::pair<std::string_view, bool>> registered;
    for (const CommandRecord& r : all_commands())
        if (r.id.starts_with("annotation.")) registered.emplace_back(r.id, r.mutates);
    EXPECT_EQ(registered, expected);
}

// The label loses trailing space but keeps leading space, so "  x  " is stored as "  x". The
// category is matched with the space around it ignored and stored as an id.
TEST(AnnotationAdd, StoresTheNoteWithoutTrailingSpaceAndTheCanonicalIds) {
    AnnotatedDoc d;
    Session s = d.session();
    EXPECT_EQ(
        run(s, "annotation.add", Json{{"id", d.box}, {"label", "  x  "}, {"category", " interaction "}}),
        (Json{{"id", d.box}, {"index", 0}}));
    // Three spellings of one property and one other make four entries but two stored ids, in the
    // order first met.
    EXPECT_EQ(run(s, "annotation.add",
                  Json{{"id", d.box}, {"properties", {"Font size", "fontsize", " FONTSIZE ", "fill"}}}),
              (Json{{"id", d.box}, {"index", 1}}));
    const auto& a = annotations(s, d.box);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], (model::Annotation{"  x", {}, "interaction"}));
    EXPECT_EQ(a[1], (model::Annotation{"", {"fontSize", "fill"}, std::nullopt}));
    // Without an id the target is the selection, and `text` stands in for `label`. The card had no
    // annotations, so the index starts at 0 again.
    set_selection(s, {d.card});
    EXPECT_EQ(run(s, "annotation.add", Json{{"text", "from the selection"}}),
              (Json{{"id", d.card}, {"index", 0}}));
}

// The session is shared by the cases and has no selection, which is what lets the case with just a
// label reach "select a layer or pass `id`".
TEST(AnnotationAdd, Refusals) {
    AnnotatedDoc d;
    Session s = d.session();
    const std::string prefix = "invalid parameters for `annotation.add`: ";
    struct Case {
        Json params;
        std::string message;
    };
    // The unknown entry is quoted as JSON, so "size" appears with its quotes and 3 without. In
    // that list "opacity" is a valid property, yet one bad entry refuses the command as a whole.
    const std::vector<Case> cases = {
        {Json{{"id", d.box}, {"label", "   "}}, "an annotation needs a note or a pinned property"},
        {Json{{"id", d.box}, {"properties", Json::array()}},
         "an annotation needs a note or a pinned property"},
        {Json{{"id", d.page}, {"label", "x"}}, "pages can't be annotated"},
        {Json{{"id", 999}, {"label", "x"}}, "no such layer"},
        {Json{{"label", "x"}}, "select a layer or pass `id`"},
        {Json{{"id", d.box}, {"label", 5}}, "`label` must be a string"},
        {Json{{"id", d.box}, {"properties", "width"}}, "`properties` must be a list of property ids"},
        {Json{{"id", d.box}, {"properties", {"opacity", 3}}}, "unknown property 3; one of: " + kIds},
        {Json{{"id", d.box}, {"properties", {"size"}}}, "unknown property \"size\"; one of: " + kIds},
        {Json{{"id", d.box}, {"label", "x"}, {"category", "Review"}},
         "no category \"Review\"; one of: Development, Interaction, Accessibility, Content"},
        {Json{{"id", d.box}, {"label", "x"}, {"category", 2}},
         "`category` must be a category id or name (null: none)"},
    };
    for (const Case& c : cases)
        expect_error(s, "annotation.add", c.params, prefix + c.message);
}

// Labels n0 to n63 fill the layer, and the 65th add is refused. The limit is written out as a
// number, so changing the constant fails here.
TEST(AnnotationAdd, ALayerHoldsAtMost64) {
    AnnotatedDoc d;
    Session s = d.session();
    for (int i = 0; i < 64; ++i)
        run(s, "annotation.add", Json{{"id", d.box}, {"label", fmt::format("n{}", i)}});
    expect_error(s, "annotation.add", Json{{"id", d.box}, {"label", "one more"}},
                 "invalid parameters for `annotation.add`: a layer has at most 64 annotations");
}

// Walks one annotation through edits in which each step depends on what the one before left
// behind.
TEST(AnnotationEdit, ReplacesWhatIsGivenAndRefusesAnEmptyResult) {
    AnnotatedDoc d;
    Session s = d.session();
    run(s, "annotation.add", Json{{"id", d.box}, {"properties", {"width"}}, {"category", "content"}});
    // The annotation has no label, so dropping its single property would leave it empty.
    expect_error(s, "annotation.edit", Json{{"id", d.box}, {"index", 0}, {"properties", Json::array()}},
                 "invalid parameters for `annotation.edit`: an annotation needs a note or a pinned property");
    // annotation_edit assigns before it checks, so by the time of the refusal the list was already
    // emptied. Finding `width` here shows that the document was put back.
    EXPECT_EQ(annotations(s, d.box)[0], (model::Annotation{"", {"width"}, "content"}));
    expect_error(s, "annotation.edit", Json{{"id", d.box}, {"index", 0}},
                 "invalid parameters for `annotation.edit`: pass `label`, `properties` and/or `category`");
    expect_error(s, "annotation.edit", Json{{"id", d.box}, {"index", 1}, {"label", "x"}},
                 "invalid parameters for `annotation.edit`: no annotation 1 (the layer has 1)");
    // A null category clears it, while `properties`, not given, stays at `width`.
    run(s, "annotation.edit", Json{{"id", d.box}, {"index", 0}, {"label", "note"}, {"category", nullptr}});
    EXPECT_EQ(annotations(s, d.box)[0], (model::Annotation{"note", {"width"}, std::nullopt}));
    // The same empty list that was refused above is accepted now, because the annotation has a
    // note.
    run(s, "annotation.edit", Json{{"id", d.box}, {"index", 0}, {"properties", Json::array()}});
    EXPECT_EQ(annotations(s, d.box)[0], (model::Annotation{"note", {}, std::nullopt}));
}

TEST(AnnotationRemove, OneOrAll) {
    AnnotatedDoc d;
    Session s = d.session();
    for (const char* label : {"a", "b", "c"})
        run(s, "annotation.add", Json{{"id", d.box}, {"label", label}});
    EXPECT_EQ(run(s, "annotation.remove", Json{{"id", d.box}, {"index", 1}}),
              (Json{{"id", d.box}, {"remaining", 2}}));
    // "c" was at index 2 and moved down when "b" at index 1 went.
    EXPECT_EQ(annotations(s, d.box)[1].label, "c");
    // An explicit null index behaves as if it were left out: both remaining annotations go.
    EXPECT_EQ(run(s, "annotation.remove", Json{{"id", d.box}, {"index", nullptr}}),
              (Json{{"id", d.box}, {"remaining", 0}}));
    expect_error(s, "annotation.remove", Json{{"id", d.box}},
                 "invalid parameters for `annotation.remove`: the layer has no annotations");
}

// Covers the default listing, the page, id and category filters, and their refusals on one
// document with annotations on both pages.
TEST(AnnotationList, PinnedValuesCategoriesAndPages) {
    AnnotatedDoc d;
    // Shown in the row as "50%", since pinned values are listed as display text and not as raw
    // numbers.
    d.node(d.box).opacity = 0.5f;
    Session s = d.session();
    run(s, "annotation.add",
        Json{{"id", d.box},
             {"label", "spacing"},
             {"properties", {"top", "opacity", "gap"}},
             {"category", "Development"}});
    run(s, "annotation.add", Json{{"id", d.card}, {"label", "card"}});
    run(s, "annotation.add", Json{{"id", d.far}, {"label", "far"}, {"category", "content"}});
    const Json page = run(s, "annotation.list");
    // The rectangle has no gap, so that property keeps its place with a null value instead of
    // being dropped.
    const Json box_entry =
        Json{{"id", d.box},
             {"name", "Box"},
             {"index", 0},
             {"label", "spacing"},
             {"category", {{"id", "development"}, {"name", "Development"}, {"color", "#2F6FEB"}}},
             {"properties",
              {{{"property", "top"}, {"label", "Top"}, {"value", "20"}},
               {{"property", "opacity"}, {"label", "Opacity"}, {"value", "50%"}},
               {{"property", "gap"}, {"label", "Gap"}, {"value", nullptr}}}}};
    // The card and the box are on the current page; the annotation on the second page is not
    // listed without asking for it.
    ASSERT_EQ(page["annotations"].size(), 2u);
    EXPECT_EQ(page["annotations"][0]["id"], d.card);  // parents before their children
    EXPECT_EQ(page["annotations"][1], box_entry);
    // "all" is matched without regard to case and brings in the third annotation from the second
    // page.
    EXPECT_EQ(run(s, "annotation.list", Json{{"page", "ALL"}})["annotations"].size(), 3u);
    // `far` is not on the current page, so naming a layer reaches across pages.
    EXPECT_EQ(run(s, "annotation.list", Json{{"id", d.far}})["annotations"][0]["label"], "far");
    EXPECT_EQ(run(s, "annotation.list", Json{{"category", " development"}})["annotations"].size(), 1u);
    expect_error(s, "annotation.list", Json{{"page", d.box}},
                 fmt::format("invalid parameters for `annotation.list`: {} is not a page", d.box));
    // The listing's refusal ends after the name, unlike that of annotation.add, which goes on to
    // list the categories.
    expect_error(s, "annotation.list", Json{{"category", "Review"}},
                 "invalid parameters for `annotation.list`: no category \"Review\"");
}

// The rows are built member by member; they must read as the pinned values do, token and colour included.
TEST(AnnotationList, PinnedRowsCarryTheirTokenAndColour) {
    AnnotatedDoc d;
    d.node(d.box).fills = {model::paint_solid({1, 0, 0, 1})};
    // A number variable bound to the box's width; its name, size/m, is what the row should carry
    // as the token.
    model::Variable size;
    size.id = "VariableID:7";
    size.name = "size/m";
    size.resolved_type = model::VariableType::number;
    d.doc.variables.variables.push_back(size);
    (*d.node(d.box).bound)["width"] = size.id;
    d.node(d.box).extras->annotations = {{"", {"fill", "width", "gap"}, "content"}};
    Session s = d.session();
    const Json row = run(s, "annotation.list")["annotations"][0];
    // Put together from pinned_property_values, with token and color as keys just where the value
    // has them, so an extra or null key in the listing would fail the comparison.
    Json expected = Json::array();
    for (const auto& [property, value] : pinned_property_values(doc_of(s), d.box, annotations(s, d.box)[0])) {
        Json entry{{"property", std::string(property->id)},
                   {"label", std::string(property->label)},
                   {"value", value ? Json(value->value) : Json()}};
        if (value && value->token) entry["token"] = *value->token;
        if (value && value->color) entry["color"] = *value->color;
        expected.push_back(entry);
    }
    EXPECT_EQ(row["properties"], expected);
    // Fixed values, because the comparison above would also hold if both sides had lost the colour
    // or the token.
    EXPECT_EQ(row["properties"][0]["color"], "#FF0000");
    EXPECT_EQ(row["properties"][1]["token"], "size/m");
    EXPECT_EQ(row["category"], (Json{{"id", "content"}, {"name", "Content"}, {"color", "#D97A06"}}));
}

TEST(AnnotationList, NoneListsUncategorisedAndDanglingCategories) {
    AnnotatedDoc d;
    // Written straight into the node, since annotation.add refuses a category that doesn't exist.
    d.node(d.box).extras->annotations = {
        {"gone", {}, "deleted-elsewhere"}, {"plain", {}, std::nullopt}, {"kept", {}, "content"}};
    Session s = d.session();
    const Json listed = run(s, "annotation.list", Json{{"category", "NONE"}});
    ASSERT_EQ(listed["annotations"].size(), 2u);
    // Both the dangling and the plain annotation are listed, at their stored positions 0 and 1.
    // The one at 2, in an existing category, is filtered out.
    EXPECT_EQ(listed["annotations"][0]["index"], 0);
    EXPECT_FALSE(listed["annotations"][0].contains("category"));
    EXPECT_EQ(listed["annotations"][1]["index"], 1);
}

// Follows one added category through use, renaming and the deletion of another, with annotations
// on both pages.
TEST(AnnotationCategories, AddCountsEditAndRemove) {
    AnnotatedDoc d;
    Session s = d.session();
    EXPECT_EQ(run(s, "annotation.addCategory", Json{{"name", " Review "}}), (Json{{"id", "custom-1"}}));
    const auto& stored = *doc_of(s).annotation_categories;
    // Four built-in categories and the new one: the first add writes the built-in ones into the
    // document too, where no list was stored before.
    ASSERT_EQ(stored.size(), 5u);
    // The first palette colour that none of the four built-in categories uses.
    EXPECT_EQ(model::color_to_hex(stored[4].color), "#D63A3A");
    EXPECT_EQ(stored[4].name, "Review");
    // The two ways to name one category, by id and by name, must end in the same count of 2 below,
    // although the layers are on different pages.
    run(s, "annotation.add", Json{{"id", d.box}, {"label", "a"}, {"category", "accessibility"}});
    run(s, "annotation.add", Json{{"id", d.far}, {"label", "b"}, {"category", "Accessibility"}});
    run(s, "annotation.add", Json{{"id", d.far}, {"label", "c"}, {"category", "review"}});
    const Json categories = run(s, "annotation.categories");
    EXPECT_EQ(categories["categories"][2],
              (Json{{"id", "accessibility"}, {"name", "Accessibility"}, {"color", "#1E9E6A"}, {"count", 2}}));
    EXPECT_EQ(categories["categories"][4]["count"], 1);
    // Found by its name, but the reply gives the id, which the rename leaves alone.
    EXPECT_EQ(run(s, "annotation.editCategory",
                  Json{{"id", "Review"}, {"name", "Checked"}, {"color", "#00FF0080"}}),
              (Json{{"id", "custom-1"}}));
    // The alpha given as 80 is dropped, so the stored colour is opaque green.
    EXPECT_EQ((*doc_of(s).annotation_categories)[4],
              (model::AnnotationCategory{"custom-1", "Checked", model::Color{0, 1, 0, 1}}));
    EXPECT_EQ(run(s, "annotation.removeCategory", Json{{"id", "Accessibility"}}),
              (Json{{"id", "accessibility"}, {"uncategorized", 2}}));
    EXPECT_EQ(doc_of(s).annotation_categories->size(), 4u);
    // The first annotation on this layer lost its category with the deletion. The second still
    // holds custom-1, untouched by the earlier rename or by the removal of another category.
    EXPECT_EQ(annotations(s, d.far)[0].category, std::nullopt);
    EXPECT_EQ(annotations(s, d.far)[1].category, "custom-1");
}

TEST(AnnotationCategories, Refusals) {
    AnnotatedDoc d;
    Session s = d.session();
    // Takes the id custom-1, which one of the cases below tries to use as a name.
    run(s, "annotation.addCategory", Json{{"name", "Review"}});
    struct Case {
        std::string_view command;
        Json params;
        std::string message;
    };
    // Names are compared without regard to case or surrounding space, so "development " clashes
    // with the built-in Development. The message shows the trimmed text.
    const std::vector<Case> cases = {
        {"annotation.addCategory", Json{{"name", "development "}},
         "there is already a category named \"development\""},
        // Named like another category's id, it could never be found by its name.
        {"annotation.addCategory", Json{{"name", "custom-1"}},
         "there is already a category named \"custom-1\""},
        {"annotation.editCategory", Json{{"id", "content"}, {"name", "interaction"}},
         "there is already a category named \"interaction\""},
        {"annotation.addCategory", Json::object(), "`name` required"},
        {"annotation.addCategory", Json{{"name", "Motion"}, {"color", "nope"}},
         "`color` must be a colour (hex or CSS)"},
        {"annotation.editCategory", Json{{"id", "content"}}, "pass `name` and/or `color`"},
        {"annotation.editCategory", Json{{"id", "Nope"}, {"name", "x"}}, "no category \"Nope\""},
        {"annotation.removeCategory", Json{{"id", Json::array()}}, "`id` must be a string"},
    };
    for (const Case& c : cases)
        expect_error(s, c.command, c.params,
                     fmt::format("invalid parameters for `{}`: {}", c.command, c.message));
}

// Checks the choice of default colours past the end of the palette, then fills the list to its
// limit.
TEST(AnnotationCategories, PaletteColoursRunOutAndTheListIsBounded) {
    AnnotatedDoc d;
    Session s = d.session();
    std::vector<std::string> colours;
    // The first four adds use up the free colours and bring the list to 8 categories, so the fifth
    // falls back on the list's length. The ids count on from custom-1 meanwhile.
    for (int i = 0; i < 5; ++i) {
        const Json id = run(s, "annotation.addCategory", Json{{"name", fmt::format("C{}", i)}})["id"];
        EXPECT_EQ(id, fmt::format("custom-{}", i + 1));
        colours.push_back(model::color_to_hex(doc_of(s).annotation_categories->back().color));
    }
    // The four colours the built-in categories leave, then by the list's length (8 mod 8).
    EXPECT_EQ(colours, (std::vector<std::string>{"#D63A3A", "#D13F9B", "#1192A8", "#6B7280", "#2F6FEB"}));
    // Another 55 categories: 4 built in, 5 from above and these make 64, so the next one is
    // refused.
    for (int i = 5; i < 60; ++i)
        run(s, "annotation.addCategory", Json{{"name", fmt::format("C{}", i)}});
    expect_error(s, "annotation.addCategory", Json{{"name", "Last"}},
                 "invalid parameters for `annotation.addCategory`: a file has at most 64 categories");
}

// The rows of the layers the plain walk finds, each assembled key by key.
Json plain_annotation_rows(const model::Document& doc, const std::vector<NodeId>& layers,
                           const std::optional<std::optional<std::string>>& only) {
    // Kept plain on purpose as the yardstick: no reserved blocks, no shared category rows, and
    // keys set one at a time. A change to what annotation_json puts out has to be made here as
    // well.
    Json rows = Json::array();
    for (NodeId l : layers) {
        const model::Node* found = doc.nodes.find(l);
        if (found == nullptr) continue;
        const model::Node& n = *found;
        for (std::size_t i = 0; i < n.annotations().size(); ++i) {
            const model::Annotation& a = n.annotations()[i];
            const model::AnnotationCategory* c = annotation_category_of(doc, a);
            // The same rule as in annotation_list: a wanted id needs an existing category with
            // that id, and a null id accepts just those without an existing one.
            if (only && (*only ? (c == nullptr || c->id != **only) : c != nullptr)) continue;
            Json row = Json::object();
            if (c != nullptr) row["category"] = annotation_category_json(*c);
            row["id"] = n.id;
            row["index"] = i;
            row["label"] = a.label;
            row["name"] = n.name;
            row["properties"] = Json::array();
            // Values are read here from the layer's whole property table, while the listing asks
            // for one property at a time, so the two ways are checked against each other.
            const std::vector<InspectSection> table = layer_property_rows(doc, n.id);
            for (const std::string& id : a.properties) {
                const PinnableProperty* property = find_pinnable_property(id);
                if (property == nullptr) continue;
                const std::optional<PinnedValue> value = pinned_property_value(table, *property);
                Json entry = Json::object();
                entry["label"] = std::string(property->label);
                entry["property"] = std::string(property->id);
                entry["value"] = value ? Json(value->value) : Json();
                // Set after `value`, out of alphabetical order. The dumps can still match, because
                // the object sorts its keys itself.
                if (value && value->token) entry["token"] = *value->token;
                if (value && value->color) entry["color"] = *value->color;
                row["properties"].push_back(entry);
            }
            rows.push_back(row);
        }
    }
    Json out = Json::object();
    out["annotations"] = rows;
    return out;
}

// Builds 30 random documents and compares six listings of each with the plain version. The seed is
// fixed, so a failure comes back on the next run, and the message gives the round and the
// parameters.
TEST(AnnotationList, RandomListingsAsThePlainListing) {
    std::mt19937 random(58);
    // Returns a copy, so a picked value doesn't depend on the pool, which may grow afterwards as
    // `parents` does.
    auto pick = [&random](const auto& pool) { return pool[random() % std::size(pool)]; };
    // "gone" exists in no round and "review" just in the even ones, so both dangling and valid
    // categories turn up.
    const std::vector<std::optional<std::string>> categories = {std::nullopt, "content", "development",
                                                                "gone", "review"};
    // Every pinnable property, and one the table no longer has.
    std::vector<std::string> properties = {"blur"};
    for (const PinnableProperty& p : pinnable_properties())
        properties.emplace_back(p.id);
    for (int round = 0; round < 30; ++round) {
        DocBuilder d;
        const NodeId second = model::add_page(d.doc, "Page 2");
        // Odd rounds store no list, so there the listing has to fall back on the built-in
        // categories.
        if (round % 2 == 0) {
            d.doc.annotation_categories = model::default_annotation_categories();
            d.doc.annotation_categories->push_back({"review", "Review", model::Color{1, 0, 0, 1}});
        }
        std::vector<NodeId> parents{d.page, second};
        std::vector<NodeId> layers;
        // Of the four kinds, 0 is a frame, 1 a text and the other two a rectangle. Frames join the
        // possible parents, so later layers can nest to any depth, on either page.
        for (int i = 0; i < 120; ++i) {
            const NodeId parent = pick(parents);
            const int kind = static_cast<int>(random() % 4);
            const NodeId id = kind == 0   ? d.frame("F", 0, 0, 50, 50, parent)
                              : kind == 1 ? d.text("T", "hi", parent)
                                          : d.rect("R", 1, 2, 5, 5, parent);
            if (kind == 0) parents.push_back(id);
            layers.push_back(id);
            model::Node& n = d.node(id);
            if (random() % 3 == 0) n.fills.push_back(model::Paint{});
            if (random() % 3 == 0) n.strokes.push_back(model::Paint{});
            if (random() % 4 == 0) n.opacity = 0.5;
            if (random() % 4 == 0) n.corners.radii = {3, 3, 3, 3};
            if (random() % 4 == 0) n.effects.push_back(*model::default_effect("drop shadow"));
            if (kind == 0 && random() % 2 == 0) n.layout = model::AutoLayout{};
            // About one layer in four gets annotations, 1 to 3 of them; the others show that bare
            // layers give no rows.
            for (std::size_t k = random() % 4 == 0 ? 1 + random() % 3 : 0; k > 0; --k) {
                model::Annotation a;
                a.label = random() % 2 ? "note" : "";
                for (std::size_t p = random() % 3; p > 0; --p)
                    a.properties.push_back(pick(properties));
                // Keeps to the rule of the commands that an annotation has a note or a property.
                if (a.label.empty() && a.properties.empty()) a.label = "x";
                a.category = pick(categories);
                d.node(id).extras->annotations.push_back(std::move(a));
            }
        }
        Session s = d.session();
        const model::Document& doc = *s.tabs[0].document;
        for (int q = 0; q < 6; ++q) {
            Json params = Json::object();
            // Mirrors the category parameter for the plain version: unset means no filter, a null
            // id means "none", and "Content" in the request becomes the id "content" here.
            std::optional<std::optional<std::string>> only;
            switch (random() % 3) {
                case 0:
                    params["category"] = "none";
                    only.emplace();
                    break;
                case 1:
                    params["category"] = "Content";
                    only.emplace("content");
                    break;
                default:
                    break;
            }
            std::vector<NodeId> listed;
            switch (random() % 4) {
                case 0:
                    params["page"] = "all";
                    for (NodeId p : doc.pages)
                        for (NodeId l : collect_annotated_layers(doc, p))
                            listed.push_back(l);
                    break;
                case 1:
                    params["page"] = second;
                    listed = collect_annotated_layers(doc, second);
                    break;
                case 2:
                    // The start is at most 99, so the last index is 99 + 19 = 118, inside the 120
                    // layers. The end is fixed before the loop starts, as `k` itself moves.
                    for (std::size_t k = random() % 100, end = k + 20; k < end; ++k)
                        listed.push_back(layers[k]);
                    params["ids"] = listed;
                    // Added to the request but not to `listed`, since no row is expected for it.
                    params["ids"].push_back(99999);  // no layer: passed over
                    break;
                default:
                    listed = collect_annotated_layers(doc, d.page);
                    break;
            }
            // Comparing the printed text is stricter than comparing values, as it also fixes the
            // order of the rows and how numbers are written.
            EXPECT_EQ(run(s, "annotation.list", params).dump(),
                      plain_annotation_rows(doc, listed, only).dump())
                << round << " " << params.dump();
        }
    }
}

TEST(AnnotationList, EveryPageStopsAtTheLayerBound) {
    DocBuilder d;
    const NodeId second = model::add_page(d.doc, "Page 2");
    // One page alone stays 300 layers below the bound, so the listing has to go on to the second
    // page and cut it off part way.
    for (NodeId page : {d.page, second})
        for (std::size_t i = 0; i < kMaxAnnotatedLayers - 300; ++i)
            d.node(d.rect("r", 0, 0, 10, 10, page)).extras->annotations.push_back({"n", {}, {}});
    Session s = d.session();
    const model::Document& doc = *s.tabs[0].document;
    std::vector<NodeId> listed = collect_annotated_layers(doc, d.page);
    for (NodeId l : collect_annotated_layers(doc, second))
        listed.push_back(l);
    // Keeps the whole first page and the first 300 layers of the second, which is what the listing
    // must return.
    listed.resize(kMaxAnnotatedLayers);
    EXPECT_EQ(run(s, "annotation.list", Json{{"page", "all"}}).dump(),
              plain_annotation_rows(doc, listed, std::nullopt).dump());
}

}  // namespace
}  // namespace brendosta::engine::testing
