/*
 * Tests the import core at two levels. The helpers it rests on (the note list, the text helpers,
 * the id table, the lookups for style keys and font names) are called directly; the other tests
 * build a small file JSON and run it through import_rest_file(). An import test asserts that the
 * result holds a value before reading its document and notes, then reaches layers from pages[0] by
 * child position, so the order of children in the JSON matters. Notes are mostly compared as a
 * whole list, so a tree that leaves out an identity relativeTransform would add the note about
 * missing positions.
 */
#include <random>
#include <string>
#include <unordered_map>

#include <gtest/gtest.h>

#include "format/rest/import_core.h"
#include "format/rest/import_notes.h"
#include "model/tree.h"

namespace brendosta::format::rest {
namespace {

using json = brendosta::json::Json;

// Equal texts merge into one entry that stays where the text first arrived: a, b, a, a renders as
// a with a count of three, then b. A text seen once is rendered without a count.
TEST(ImportNotes, RepeatsCountAndKeepArrivalOrder) {
    ImportNotes notes;
    for (std::string_view n : {"a", "b", "a", "a"})
        model::json::push_import_note(notes, std::string(n));
    EXPECT_EQ(render_import_notes(notes), (std::vector<std::string>{"a (\u00d73)", "b"}));
}

TEST(ImportNotes, TwoHundredDistinctTextsAtMostYetRepeatsStillCount) {
    ImportNotes notes;
    // Feeds 201 distinct texts, "note 0" to "note 200", one more than the list holds. The last one
    // is dropped, which is why the rendered list ends with "note 199".
    for (int i = 0; i < 201; ++i)
        model::json::push_import_note(notes, "note " + std::to_string(i));
    // The list is full by now, but this text already has an entry, so its count goes from one to
    // two instead of being refused with the new texts.
    model::json::push_import_note(notes, "note 0");
    const auto out = render_import_notes(notes);
    // Fatal on a mismatch, because front() and back() below must not be called on an empty vector.
    ASSERT_EQ(out.size(), 200u);
    EXPECT_EQ(out.front(), "note 0 (\u00d72)");
    EXPECT_EQ(out.back(), "note 199");
}

// A note written for the file JSON is reworded where its advice or its terms don't fit a fig
// source. An empty result means that the note is to be left out altogether; a text with nothing to
// adapt comes back unchanged.
TEST(ImportNotes, AdaptedForFigSources) {
    struct Case {
        std::string in;
        std::optional<std::string> out;
    };
    // The count at the front is carried over into the new text, with or without a space before it.
    // The second row also stops right after "shows", so the rewording can't depend on the rest of
    // the sentence.
    const Case cases[] = {
        {"4 images without image data show a grey placeholder named by its imageRef",
         "4 image fill(s) whose image isn't in the file show a grey placeholder"},
        {" 1 image without image data shows",
         "1 image fill(s) whose image isn't in the file show a grey placeholder"},
        {"vectors without geometry are empty (export the file JSON with geometry=paths)", std::nullopt},
        {"the variables JSON has no `variableCollections` (expected the local variables response) and was "
         "ignored",
         "the file has no `variableCollections` (expected the local variables response) and was ignored"},
        {"read from the file JSON", "read from the file"},
        {"layers without a type were skipped", "layers without a type were skipped"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adapt_note_for_fig(c.in), c.out) << c.in;
}

TEST(ImportNotes, FirstTwoHundredCharactersCountCodePoints) {
    std::string s;
    // Each of these characters takes two bytes in UTF-8, so the string has 250 characters in 500
    // bytes. The result is a length in bytes: 200 characters end at byte 400.
    for (int i = 0; i < 250; ++i)
        s += "\u00e9";
    EXPECT_EQ(first_200_chars(s), 400u);
    EXPECT_EQ(first_200_chars("abc"), 3u);
    // Around the bound in bytes, with bytes that are no UTF-8 (each one character).
    EXPECT_EQ(first_200_chars(std::string(199, 'a') + "\xff"), 200u);
    // One character too many: 200 letters fill the bound, so the stray byte after them is left
    // out.
    EXPECT_EQ(first_200_chars(std::string(200, 'a') + "\xff"), 200u);
    // The last two bytes form one character, number 200, so all 201 bytes are kept. A bound
    // counted in bytes would cut this character in half.
    EXPECT_EQ(first_200_chars(std::string(199, 'a') + "\xc3\xa9"), 201u);
    // The leading character is a no-break space, two bytes in UTF-8, and it goes like the plain
    // spaces and the newline. The space between the letters stays.
    EXPECT_EQ(trim_whitespace("\u00a0 a b \n"), "a b");
}

// The id table against a hashed map of the texts: ids in and out of the guid form (leading zeros,
// parts at and past 2^32, the largest guid, signs, instance paths) inserted in random order with
// repeats; the first layer of each id stays and no two texts share a place.
TEST(RestIds, AsAMapOfTheTexts) {
    // Several texts would meet if ids were compared as numbers or cut to 32 bits: "01:2" and
    // "1:02" read as 1:2, "4294967296:1" would wrap round to "0:1", and "1:4294967296" to "1:0".
    // All of them are in the pool, so such a mix-up shows as a wrong layer or a wrong refusal.
    const std::vector<std::string> pool = {"1:2",          "01:2",
                                           "1:02",         "0:0",
                                           "00:0",         "4294967295:4294967295",
                                           "1:0",          "4294967296:1",
                                           "1:4294967296", "12345678901:1",
                                           "2:1",          "1:2;3:4",
                                           "I1:2;3:4",     ":",
                                           "1:",           ":1",
                                           "+1:2",         "-1:2",
                                           "1:2:3",        "",
                                           "a:b",          "1 :2",
                                           "0:1",          "4294967295:0"};
    // A fixed seed gives the same ids in each run, so a failing round can be repeated.
    std::mt19937 rng(41);
    for (int round = 0; round < 50; ++round) {
        RestIds ids;
        // Odd rounds reserve up to 999 places first, which may be more or less than the round
        // needs; even rounds let the table grow from empty.
        if (round % 2) ids.reserve(rng() % 1000);
        std::unordered_map<std::string, model::NodeId> expected;
        // Every other pair of rounds takes runs of ids at once: those held already are refused as by
        // insert().
        std::vector<std::string> run;
        // Positions within the current run whose id was already held, in rising order. They are
        // compared with what insert_each() reports.
        std::vector<std::size_t> refused;
        // Hands the collected run to insert_each() and checks the refusals. The entries hold views
        // into the strings of run, so run may be cleared only after the call.
        auto take_run = [&] {
            std::vector<std::pair<std::string_view, model::NodeId>> entries;
            for (const std::string& id : run)
                entries.emplace_back(id, static_cast<model::NodeId>(1000 + entries.size()));
            std::vector<std::size_t> repeated;
            ids.insert_each(entries, repeated);
            EXPECT_EQ(repeated, refused);
            run.clear();
            refused.clear();
        };
        // At most 399 ids go in per round. About half come from the pool and the others are small
        // pairs from 0:0 to 39:299, which can also equal a pool text such as "2:1".
        for (model::NodeId layer = 1; layer < 400; ++layer) {
            std::string id = pool[rng() % pool.size()];
            if (rng() % 2) id = std::to_string(rng() % 40) + ":" + std::to_string(rng() % 300);
            // Rounds 0, 1, 4, 5 and so on insert one id at a time; rounds 2, 3, 6, 7 collect runs.
            // Taking pairs of rounds means that both ways are tried with and without reserve().
            if (round / 2 % 2 == 0) {
                EXPECT_EQ(ids.insert(id, layer), expected.emplace(id, layer).second) << id;
                continue;
            }
            // The size is read before the push, so this is the same number take_run() gives the
            // entry at this position. An id that repeats within its own run fails here too and
            // must be reported as refused.
            if (!expected.emplace(id, 1000 + run.size()).second) refused.push_back(run.size());
            run.push_back(id);
            // Ends a run after 40 ids on average, so runs of very different lengths meet a table
            // that already holds earlier ones.
            if (rng() % 40 == 0) take_run();
        }
        // Takes what is left since the last run. In rounds of single inserts the run is empty,
        // which checks that a batch of nothing refuses nothing.
        take_run();
        // Asks for pool texts whether or not this round inserted them, so an id that was never put
        // in must not be found through a similar one.
        for (const std::string& id : pool) {
            const model::NodeId* found = ids.find(id);
            const auto it = expected.find(id);
            ASSERT_EQ(found != nullptr, it != expected.end()) << id;
            if (found) EXPECT_EQ(*found, it->second) << id;
        }
        // Then the other direction: each id that was accepted, including the random pairs, still
        // leads to its first layer after all later inserts and refusals.
        for (const auto& [id, layer] : expected) {
            const model::NodeId* found = ids.find(id);
            ASSERT_TRUE(found) << id;
            EXPECT_EQ(*found, layer) << id;
        }
    }
}

// Imports with the normal layer budget and with the optional inputs left empty. A test that needs
// another budget calls import_rest_file() itself.
LoadResult<ImportResult> import(const json& tree) {
    return import_rest_file(tree, nullptr, {}, {}, kRestLayerBudget, false);
}

// Names in page order. The lookup is dereferenced unchecked, so each id in doc.pages must have a
// node in the document.
std::vector<std::string> page_names(const model::Document& doc) {
    std::vector<std::string> out;
    for (model::NodeId p : doc.pages)
        out.push_back(model::node_by_id(doc, p)->name);
    return out;
}

TEST(ImportCore, TreeWithoutADocumentFails) {
    // Three ways to have no document: a type in the wrong case, a `nodes` entry without a
    // `document`, and a top level that is an array. They all end in the same error text.
    for (const json& tree : {json{{"document", {{"type", "Document"}}}},
                             json::parse(R"({"nodes": {"1:1": {}}})"), json::array()}) {
        auto r = import(tree);
        ASSERT_FALSE(r);
        EXPECT_EQ(load_error_text(r.error()),
                  "not a valid Pelto file: not a REST API file JSON (no `document`)");
    }
}

TEST(ImportCore, PagesReplaceTheDefaultPageAndOtherChildrenAreNoted) {
    // The name is only spaces, which counts as no name, so the document gets the fallback name. Of
    // the three children only the CANVAS becomes a page; the two frames share one note with a
    // count of two.
    const json tree = json::parse(R"({"name": "  ", "document": {"type": "DOCUMENT", "children": [
        {"type": "CANVAS", "name": "One", "children": []},
        {"type": "FRAME", "name": "Loose"},
        {"type": "FRAME", "name": "Loose too"}]}})");
    auto r = import(tree);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->document.name, "Imported file");
    EXPECT_EQ(page_names(r->document), (std::vector<std::string>{"One"}));
    EXPECT_EQ(r->notes,
              (std::vector<std::string>{"document children other than pages were skipped (\u00d72)"}));

    // With no page in the file the default page stays, so the document still has one.
    auto empty = import(json::parse(R"({"document": {"type": "DOCUMENT", "children": []}})"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(page_names(empty->document), (std::vector<std::string>{"Page 1"}));
}

TEST(ImportCore, NodeRootsShareOnePageOfImportedLayers) {
    // The keys are sorted as text, so "1:10" comes before "1:2" and B becomes the first child. The
    // entry "1:3" has an empty document, which yields neither a layer nor a note.
    const json tree = json::parse(R"({"nodes": {
        "1:10": {"document": {"type": "FRAME", "name": "B", "absoluteBoundingBox": {"x": 5, "y": 6, "width": 10, "height": 20}}},
        "1:2": {"document": {"type": "FRAME", "name": "A"}},
        "1:3": {"document": {}}}})");
    auto r = import(tree);
    ASSERT_TRUE(r);
    ASSERT_EQ(page_names(r->document), (std::vector<std::string>{"Imported layers"}));
    const auto page = model::node_by_id(r->document, r->document.pages[0]);
    ASSERT_EQ(page->children.size(), 2u);
    const auto first = model::node_by_id(r->document, page->children[0]);
    EXPECT_EQ(first->name, "B");  // key order
    // B has no relativeTransform, so its place and size come from the bounding box. A has neither,
    // and it is the one layer behind the note expected below.
    EXPECT_EQ(first->transform, geom::Affine::translate(5, 6));
    EXPECT_EQ(first->width, 10);
    EXPECT_EQ(r->notes,
              (std::vector<std::string>{"layers without a position were placed at their parent's origin"}));
}

TEST(ImportCore, LayerBudgetAndDepthLimitSkipWithNotes) {
    json page = {{"type", "CANVAS"}, {"children", json::array()}};
    // The identity transforms keep the note about missing positions out of the list compared
    // below.
    for (int i = 0; i < 5; ++i)
        page["children"].push_back({{"type", "RECTANGLE"}, {"relativeTransform", {{1, 0, 0}, {0, 1, 0}}}});
    // A budget of 3 against five rectangles leaves two over, and each of them adds to the count of
    // the note. The page itself takes nothing from the budget, or three would be left over.
    auto r = import_rest_file(json{{"document", {{"type", "DOCUMENT"}, {"children", {page}}}}}, nullptr, {},
                              {}, 3, false);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->notes,
              (std::vector<std::string>{"the file has more than 3 layers; the rest were skipped (\u00d72)"}));

    json deep = {{"type", "FRAME"}, {"relativeTransform", {{1, 0, 0}, {0, 1, 0}}}};
    // Wraps the innermost frame 258 times, giving 259 frames at depths 0 to 258. The frame at
    // depth 257 is skipped together with the one inside it, so the note appears once and without a
    // count.
    for (int i = 0; i < 258; ++i)
        deep = {{"type", "FRAME"}, {"relativeTransform", {{1, 0, 0}, {0, 1, 0}}}, {"children", {deep}}};
    auto d = import(json{
        {"document", {{"type", "DOCUMENT"}, {"children", {{{"type", "CANVAS"}, {"children", {deep}}}}}}}});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->notes, (std::vector<std::string>{"layers nested deeper than 256 levels were skipped"}));
    EXPECT_EQ(d->document.nodes.size(), 257u + 1u);  // depths 0 to 256 and the page
}

TEST(ImportCore, StyleDefinitionsBecomeStyles) {
    json defs = json::array();
    // The ids run from S:0 to S:279, and the last 20 definitions repeat S:0 to S:19. That is more
    // distinct ids than the 256 styles that are kept.
    for (int i = 0; i < 300; ++i)
        defs.push_back(
            {{"id", "S:" + std::to_string(i % 280)},
             {"styleType", "FILL"},
             {"node",
              {{"fills", {{{"type", "SOLID"}, {"color", {{"r", 1}, {"g", 0}, {"b", 0}, {"a", 1}}}}}}}}});
    defs[0]["name"] = "Red";
    json tree = json::parse(R"({"document": {"type": "DOCUMENT", "children": []}})");
    tree["styleDefinitions"] = defs;
    // A definition without id, type or node must not make the import fail.
    tree["styleDefinitions"].push_back(json::object());
    auto r = import(tree);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->document.styles.size(), 256u);
    const model::Style& first = r->document.styles.front();
    EXPECT_EQ(first.name, "Red");
    // This definition has no name, so the style is named after its id.
    EXPECT_EQ(r->document.styles.find("S:1")->name, "Style S:1");
    const auto& paints = std::get<model::StylePaint>(first.kind).paints;
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(model::paint_get<model::SolidPaint>(paints[0].kind).color, (model::Color{1, 0, 0, 1}));
}

TEST(ImportCore, Effects) {
    // Eight entries, of which five become effects. The two SPARKLE entries share one note, while
    // the bare number is dropped without any.
    const json tree =
        json::parse(R"({"document": {"type": "DOCUMENT", "children": [{"type": "CANVAS", "children": [
        {"type": "RECTANGLE", "relativeTransform": [[1,0,0],[0,1,0]], "effects": [
            {"type": "DROP_SHADOW", "blendMode": "PASS_THROUGH", "offset": {"x": 4}},
            {"type": "LAYER_BLUR", "radius": 50000, "blurType": "progressive", "visible": "false"},
            {"type": "NOISE", "noiseSizeVector": {"x": 2, "y": 3}, "noiseType": "DUOTONE"},
            {"type": "TEXTURE"},
            {"type": "GLASS", "radius": 5000, "depth": 0},
            {"type": "SPARKLE"}, {"type": "SPARKLE"}, 5]}]}]}})");
    auto r = import(tree);
    ASSERT_TRUE(r);
    const auto page = model::node_by_id(r->document, r->document.pages[0]);
    const auto& effects = model::node_by_id(r->document, page->children[0])->effects;
    ASSERT_EQ(effects.size(), 5u);
    const auto& shadow = std::get<model::DropShadow>(effects[0].kind);
    EXPECT_EQ(shadow.radius, 0);
    // The offset in the file has only an x, and half a vector counts as none: the 4 is not kept.
    // The missing radius and colour get their defaults, and PASS_THROUGH, which an effect can't
    // have, becomes normal.
    EXPECT_EQ(shadow.offset, (geom::Vec2{0, 0}));
    EXPECT_EQ(shadow.color, (model::Color{0, 0, 0, 0.25f}));
    EXPECT_EQ(shadow.blend, model::BlendMode::normal);
    const auto& blur = std::get<model::LayerBlur>(effects[1].kind);
    // A radius of 50000 is held to 10000. The blur type is in the wrong case and falls back to
    // uniform, and "false" as a string is no boolean, so the effect stays visible.
    EXPECT_EQ(blur.radius, 10000);
    EXPECT_EQ(blur.blur_type, model::BlurType::uniform);
    EXPECT_TRUE(effects[1].visible);
    const auto& noise = std::get<model::Noise>(effects[2].kind);
    EXPECT_EQ(noise.size, 2);
    EXPECT_EQ(noise.size_y, 3);
    EXPECT_EQ(noise.mode, model::NoiseMode::duo);
    EXPECT_EQ(std::get<model::Texture>(effects[3].kind).radius, 4);
    const auto& glass = std::get<model::Glass>(effects[4].kind);
    // The file's radius becomes the frost, here 5000 held to 1000, and a depth of 0 is raised to
    // 1.
    EXPECT_EQ(glass.frost, 1000);
    EXPECT_EQ(glass.depth, 1);
    EXPECT_EQ(r->notes,
              std::vector<std::string>{"SPARKLE effects are not supported and were skipped (\u00d72)"});
}

TEST(ImportCore, LayoutGridsAndExportSettings) {
    const json tree =
        json::parse(R"({"document": {"type": "DOCUMENT", "children": [{"type": "CANVAS", "children": [
        {"type": "FRAME", "relativeTransform": [[1,0,0],[0,1,0]],
         "layoutGrids": [{"pattern": "COLUMNS"}, {"pattern": "columns"}, {"pattern": "ROWS", "count": 12.9, "offset": -10}],
         "exportSettings": [{"constraint": {"type": "SCALE", "value": 100}}, {"constraint": {"type": "WIDTH", "value": 0}},
                            5, {"format": "JPEG", "suffix": "@2x"}]}]}]}})");
    auto r = import(tree);
    ASSERT_TRUE(r);
    const auto page = model::node_by_id(r->document, r->document.pages[0]);
    const auto frame = model::node_by_id(r->document, page->children[0]);
    // The pattern is matched by exact case, so the "columns" entry is skipped and two of the three
    // grids remain.
    ASSERT_EQ(frame->grids().size(), 2u);
    EXPECT_EQ(frame->grids()[0].kind, model::GridKind::columns);
    EXPECT_EQ(frame->grids()[0].count, 0u);
    EXPECT_EQ(frame->grids()[0].gutter, 20);
    // The fraction is cut off rather than rounded, 12.9 to 12, and the negative offset becomes 0.
    EXPECT_EQ(frame->grids()[1].count, 12u);
    EXPECT_EQ(frame->grids()[1].offset, 0);
    EXPECT_EQ(frame->grids()[1].color, (model::Color{0, 0.4f, 1, 0.1f}));
    // Unlike effects and grids, an export entry that isn't an object is still kept, as a setting
    // with default values; the 5 turns into the png entry at index 2.
    ASSERT_EQ(frame->exports().size(), 4u);
    // Out-of-range sizes are moved to the nearest bound: a scale of 100 to 64, a width of 0 to 1.
    EXPECT_EQ(frame->exports()[0].size, model::ExportSize(model::ExportScale{64}));
    EXPECT_EQ(frame->exports()[1].size, model::ExportSize(model::ExportWidth{1}));
    EXPECT_EQ(frame->exports()[2].format, model::ExportFormat::png);
    EXPECT_EQ(frame->exports()[3].format, model::ExportFormat::jpg);
    EXPECT_EQ(frame->exports()[3].suffix, "@2x");
}

TEST(ImportCore, PrototypeActionsReachLayersAndVariables) {
    const json tree = json::parse(R"({"meta": {
        "variableCollections": {"C": {"name": "Theme", "modes": [{"modeId": "M1", "name": "Light"}, {"modeId": "M2", "name": ""}]}},
        "variables": {"V": {"name": "On", "resolvedType": "BOOLEAN", "variableCollectionId": "C", "valuesByMode": {"M1": true}}}},
      "document": {"type": "DOCUMENT", "children": [{"type": "CANVAS", "children": [
        {"type": "FRAME", "id": "1:1", "relativeTransform": [[1,0,0],[0,1,0]], "interactions": [
            {"trigger": {"type": "ON_CLICK"}, "actions": [
                {"type": "SET_VARIABLE", "variableId": "V", "variableValue": {"value": false}},
                {"type": "SET_VARIABLE_MODE", "variableCollectionId": "C", "variableModeId": "M2"},
                {"type": "NODE", "destinationId": "1:2", "navigation": "OVERLAY",
                 "transition": {"type": "DISSOLVE", "duration": 90000, "easing": {"type": "CUSTOM_SPRING"}}},
                {"type": "NODE", "destinationId": "9:9"}]},
            {"trigger": {"type": "ON_KEY_UP", "keyCodes": [16, 17]}, "actions": [{"type": "BACK"}]},
            {"trigger": {"type": "MOUSE_LEAVE", "timeout": 200}, "actions": [{"type": "CLOSE"}]},
            {"actions": [{"type": "BACK"}]}]},
        {"type": "FRAME", "id": "1:2", "relativeTransform": [[1,0,0],[0,1,0]], "overlayPositionType": "BOTTOM_LEFT",
         "overlayBackgroundInteraction": "NONE", "overlayBackground": {"type": "SOLID_COLOR", "color": {"r": 0, "g": 0, "b": 0, "a": 0.5}}}
      ]}]}})");
    auto r = import(tree);
    ASSERT_TRUE(r);
    const auto page = model::node_by_id(r->document, r->document.pages[0]);
    const auto frame = model::node_by_id(r->document, page->children[0]);
    // Two of the four interactions remain. The one with unsupported keys is dropped with a note,
    // and the one without a trigger without a note.
    ASSERT_EQ(frame->interactions.size(), 2u);
    const model::Interaction& click = frame->interactions[0];
    // The fourth action points to 9:9, which isn't in the file, so it alone is skipped and the
    // other three stay in their order.
    ASSERT_EQ(click.actions.size(), 3u);
    const auto& set = std::get<model::SetVariable>(click.actions[0].kind);
    EXPECT_EQ(set.variable, "V");
    EXPECT_EQ(set.value, model::PropValue(json(false)));
    EXPECT_EQ(std::get<model::SetVariableMode>(click.actions[1].kind).mode, "M2");
    const auto& overlay = std::get<model::OpenOverlay>(click.actions[2].kind);
    // The destination comes later in the file than the action, so it can be resolved only once its
    // layer has an id. Position, background and closing behaviour are read from that destination
    // frame, not from the action.
    EXPECT_EQ(overlay.dest, page->children[1]);
    EXPECT_EQ(overlay.position, model::OverlayPosition::bottomLeft);
    EXPECT_FALSE(overlay.close_on_outside);
    EXPECT_EQ(overlay.background, (model::Color{0, 0, 0, 0.5f}));
    EXPECT_EQ(click.transition, model::Transition(model::Dissolve{}));
    // Transition, duration and easing are held by the interaction although the file gives them per
    // action. The duration of 90000 is held to 60000, and a custom spring without parameters gets
    // the default ones.
    EXPECT_EQ(click.duration_ms, 60000u);
    EXPECT_EQ(click.easing, model::Easing(model::CustomSpring{1, 100, 15}));
    EXPECT_TRUE(std::holds_alternative<model::MouseLeave>(frame->interactions[1].trigger));
    EXPECT_EQ(frame->interactions[1].delay_ms, 200u);
    EXPECT_EQ(r->notes,
              (std::vector<std::string>{"prototype actions without a destination in the file were skipped",
                                        "key triggers without a supported key were skipped"}));
}

TEST(ImportCore, ComponentSetDefinitionsReachTheirVariants) {
    // The set defines three properties. The first variant defines Label again with its own
    // default, the second defines nothing and must get everything from the set.
    const json tree =
        json::parse(R"({"document": {"type": "DOCUMENT", "children": [{"type": "CANVAS", "children": [
        {"type": "COMPONENT_SET", "id": "1:1", "relativeTransform": [[1,0,0],[0,1,0]],
         "componentPropertyDefinitions": {"Size#1:9": {"type": "VARIANT"}, "Icon#1:8": {"type": "INSTANCE_SWAP", "defaultValue": "1:5"},
                                          "Label#1:7": {"type": "TEXT", "defaultValue": "Set"}},
         "children": [
            {"type": "COMPONENT", "id": "1:2", "relativeTransform": [[1,0,0],[0,1,0]],
             "componentPropertyDefinitions": {"Label#1:7": {"type": "TEXT", "defaultValue": "Own"}}},
            {"type": "COMPONENT", "id": "1:3", "relativeTransform": [[1,0,0],[0,1,0]]}]},
        {"type": "COMPONENT", "id": "1:5", "relativeTransform": [[1,0,0],[0,1,0]]}]}]}})");
    auto r = import(tree);
    ASSERT_TRUE(r);
    const auto page = model::node_by_id(r->document, r->document.pages[0]);
    const auto set = model::node_by_id(r->document, page->children[0]);
    const auto& own =
        std::get<model::Component>(model::node_by_id(r->document, set->children[0])->kind).props;
    const auto& plain =
        std::get<model::Component>(model::node_by_id(r->document, set->children[1])->kind).props;
    // A variant's own definition wins over the one of the set, and the suffix after # is gone from
    // the names.
    EXPECT_EQ(own.at("Label"), model::PropDef(model::PropText{"Own"}));
    EXPECT_EQ(plain.at("Label"), model::PropDef(model::PropText{"Set"}));
    // The default names a component that follows the set in the file, so it can't be resolved
    // while the set is being read for the first time.
    EXPECT_EQ(plain.at("Icon"), model::PropDef(model::PropInstanceSwap{page->children[1], {}}));
    // VARIANT definitions tell the variants of a set apart and are not handed down as properties.
    EXPECT_FALSE(plain.contains("Size"));
    EXPECT_TRUE(r->notes.empty());
}

TEST(ImportCore, StyleBindingKeys) {
    struct Case {
        std::string_view kind, key;
        std::optional<std::string> out;
    };
    // Stroke keys are turned into fills keys with the index kept, so strokes/2/color gives
    // fills/2/color. A bare fills or stroke means the first paint. Keys match by exact case, and
    // one that doesn't belong to the kind of style gives nothing.
    const Case cases[] = {
        {"fill", "fills", "fills/0/color"},
        {"fill", "fills/1/color", "fills/1/color"},
        {"stroke", "stroke", "fills/0/color"},
        {"stroke", "strokes/2/color", "fills/2/color"},
        {"effect", "effects/0/radius", "effects/0/radius"},
        {"grid", "layoutGrids/0/count", "layoutGrids/0/count"},
        {"text", "fontSize", "fontSize"},
        {"text", "fills/0/color", std::nullopt},
        {"fill", "Fills", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(style_binding_key(c.kind, c.key), c.out) << c.kind << " " << c.key;
}

TEST(ImportCore, CanonicalFontStyleNames) {
    // Joined words, lower case and underscores all lead to the same spaced form. Regular is
    // dropped before Italic, while a width such as Condensed has to stay.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"SemiBold", "Semi Bold"},     {"bold italic", "Bold Italic"},
        {"Regular Italic", "Italic"},  {"Italic", "Italic"},
        {"Condensed", "Condensed"},    {"Condensed Italic", "Condensed Italic"},
        {"extra_light", "Extra Light"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(canonical_font_style_name(in), out) << in;
}

TEST(ImportCore, AutoLayoutAndChildSizing) {
    const json tree =
        json::parse(R"({"document": {"type": "DOCUMENT", "children": [{"type": "CANVAS", "children": [
        {"type": "FRAME", "relativeTransform": [[1,0,0],[0,1,0]], "layoutMode": "VERTICAL", "itemSpacing": -8,
         "paddingTop": 4, "primaryAxisAlignItems": "SPACE_BETWEEN", "counterAxisSizingMode": "FIXED",
         "children": [{"type": "RECTANGLE", "relativeTransform": [[1,0,0],[0,1,0]], "layoutGrow": 1,
                       "layoutAlign": "STRETCH", "maxWidth": 2e7}]},
        {"type": "FRAME", "relativeTransform": [[1,0,0],[0,1,0]], "layoutMode": "GRID", "itemSpacing": 5,
         "gridColumnGap": -8, "gridColumnCount": 3.7}]}]}})");
    auto r = import(tree);
    ASSERT_TRUE(r);
    const auto page = model::node_by_id(r->document, r->document.pages[0]);
    const auto stack = model::node_by_id(r->document, page->children[0]);
    ASSERT_TRUE(stack->layout);
    EXPECT_EQ(stack->layout->mode, model::LayoutMode::vertical);
    // A stack may have a negative gap, so -8 is kept here; the same value on the grid below
    // becomes 0.
    EXPECT_EQ(stack->layout->gap, -8);
    EXPECT_EQ(stack->layout->padding, (std::array<double, 4>{4, 0, 0, 0}));
    EXPECT_EQ(stack->layout->main_align, model::MainAlign::spaceBetween);
    // In a vertical stack the primary axis is the height. No sizing is given for it, so it hugs,
    // while the counter axis, the width, is FIXED.
    EXPECT_EQ(stack->child_layout->sizing_v, model::Sizing::hug);
    EXPECT_EQ(stack->child_layout->sizing_h, model::Sizing::fixed);
    const auto child = model::node_by_id(r->document, stack->children[0]);
    // layoutGrow acts along the parent's main axis and layoutAlign across it, so the same two
    // fields would swap height and width in a horizontal stack.
    EXPECT_EQ(child->child_layout->sizing_v, model::Sizing::fill);
    EXPECT_EQ(child->child_layout->sizing_h, model::Sizing::fill);
    EXPECT_EQ(child->child_layout->max_w, 1e6);
    const auto grid = model::node_by_id(r->document, page->children[1]);
    // The column count is cut from 3.7 to 3, and the missing row count becomes 2. The gap comes
    // from gridColumnGap, not from itemSpacing, or it would be 5.
    EXPECT_EQ(grid->layout->grid_columns, 3u);
    EXPECT_EQ(grid->layout->grid_rows, 2u);
    EXPECT_EQ(grid->layout->gap, 0);
}

}  // namespace
}  // namespace brendosta::format::rest
