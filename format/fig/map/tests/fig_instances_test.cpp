/*
 * Builds small documents in memory and checks how map_fig_document expands instances: which main
 * is chosen, how property values, slot content, overrides and derived data reach the copied
 * layers, and which notes come out. Each test starts from one_page, adds a SYMBOL as the main and
 * an INSTANCE that points at it through symbolData, maps the message with a budget of 100 and
 * reads the layers through page_children. Layer ids are in session 1, property definitions in
 * session 2 and override keys in session 3. Layers are read by index, so the position letters
 * given to add decide which layer an assertion sees.
 */
#include <gtest/gtest.h>

#include "format/fig/map/fig_map.h"
#include "format/fig/map/tests/fig_builder.h"
#include "format/rest/import_core.h"
#include "model/tree.h"

namespace brendosta::format::fig {
namespace {

using namespace testing;
using json = brendosta::json::Json;

// Layers go under local id 1, the page. The builder is returned by value, so each case of a table
// starts from a fresh document.
FigBuilder one_page() {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    return b;
}
// The reference points into r.tree, so the map result has to stay in a named variable while it is
// used. Layers come in the order of their position texts, not in the order of the add calls.
const json& page_children(const FigMapResult& r) {
    return r.tree["document"]["children"][0]["children"];
}
// Each local becomes one step of the path, in session 1: {21} names the main's layer 1:21.
KiwiValue path_to(std::vector<std::uint64_t> locals) {
    KiwiArray guids;
    for (auto l : locals)
        guids.push_back(guid(1, l));
    return obj({{"guids", arr(std::move(guids))}});
}
// A layer field driven by a component property definition.
KiwiValue consumes(std::string field, std::uint64_t def) {
    // The definition id gets session 2, so consumes("TEXT_DATA", 2) matches only a definition
    // whose id is guid(2, 2).
    return obj({{"entries",
                 arr({obj({{"variableField", en(std::move(field))},
                           {"variableData",
                            obj({{"value", obj({{"propRefValue", obj({{"defId", guid(2, def)}})}})}})}})})}});
}
// Slot content is assigned through varValue, while the other property assignments in these tests
// use value.
KiwiValue slot_assignment(std::uint64_t def, KiwiValue var_value) {
    return obj({{"defID", guid(2, def)}, {"varValue", std::move(var_value)}});
}
// The session is a parameter here, unlike in path_to, because one case needs a reference outside
// session 1.
KiwiValue slot_value(std::uint64_t session, std::uint64_t local) {
    return obj({{"dataType", en("SLOT_CONTENT_ID")},
                {"value", obj({{"slotContentIdValue", obj({{"guid", guid(session, local)}})}})}});
}

// In the first case overriddenSymbolID is a text and not a guid, so the symbolID 1:30 is taken. An
// empty symbolData gives no main. The id 1:99 is kept as componentId although no record has it,
// and the instance then has no layers.
TEST(FigInstances, MainComponentAndItsNotes) {
    struct Case {
        std::string name;
        std::vector<Entry> fields;
        // None means that componentId must be absent, not null.
        std::optional<std::string> component;
        // Zero also accepts a layer without a children member, since the check falls back to an
        // empty array.
        std::size_t children;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        {"an unreadable override falls back to the symbol",
         {{"overriddenSymbolID", str("x")}, {"symbolData", obj({{"symbolID", guid(1, 30)}})}},
         "1:30",
         1,
         {}},
        {"no main at all",
         {{"symbolData", obj({})}},
         std::nullopt,
         0,
         {"instances without a main component were imported as empty frames"}},
        {"a main that is not in the file",
         {{"symbolData", obj({{"symbolID", guid(1, 99)}})},
          {"componentPropAssignments",
           arr({obj({{"defID", guid(2, 1)}, {"value", obj({{"boolValue", flag(false)}})}}),
                obj({{"defID", guid(2, 1)}, {"value", obj({{"boolValue", flag(true)}})}}),
                obj({{"defID", guid(2, 2)},
                     {"value", obj({{"textValue", uint(1)},
                                    {"textDataValue", obj({{"characters", str("t")}})}})}})})}},
         "1:99",
         0,
         {"instances of components that aren't in the file show no layers"}},
    };
    for (const Case& c : cases) {
        FigBuilder b = one_page();
        // This symbol is there in every case, also when the instance points at 1:99. That case
        // still expects the name On#2:1 and the type BOOLEAN, so a definition is found by its id
        // and not through the instance's main.
        b.add(30, "SYMBOL", 1, "a",
              {{"componentPropDefs",
                arr({obj({{"id", guid(2, 1)}, {"name", str("On")}, {"type", en("BOOL")}}),
                     obj({{"id", guid(2, 2)}, {"name", str("Label")}, {"type", en("TEXT")}})})}});
        // The one layer that the first case must find copied into the instance.
        b.add(31, "RECTANGLE", 30, "a");
        b.add(40, "INSTANCE", 1, "b", c.fields);
        const auto r = map_fig_document(b.message(), "Design", 100);
        const json& inst = page_children(r)[1];
        EXPECT_EQ(inst.contains("componentId"), c.component.has_value()) << c.name;
        if (c.component) {
            EXPECT_EQ(inst["componentId"], *c.component) << c.name;
        }
        EXPECT_EQ(inst.value("children", json::array()).size(), c.children) << c.name;
        EXPECT_EQ(r.notes, c.notes) << c.name;
        // The case is picked by its name: renaming it in the table needs the same change here, or
        // the check no longer runs.
        if (c.name == "a main that is not in the file") {
            // The later of two values wins; a text value that is not an object gives none.
            EXPECT_EQ(inst["componentProperties"],
                      (json{{"On#2:1", {{"type", "BOOLEAN"}, {"value", true}}}}));
        }
    }
}

// A text property's value is the whole text of the layers bound to it: its own style runs and lines
// replace the main's, which stay only while the characters do.
TEST(FigInstances, TextPropertyValuesBringTheirRunsAndLines) {
    // A half-open range of text positions: the style ids 2, 2, 0, 0, 0 give one run from 0 to 2,
    // and the stretch with id 0 gives none.
    struct Run {
        std::uint64_t start, end;
        float font_size;
    };
    struct Case {
        std::string name;
        KiwiValue text;
        json expected;  // the text layer's members; null: absent
        // The runs expected in the model after the REST import, not in the mapped JSON.
        std::vector<Run> runs;
    };
    // A style table with one entry. Its id has to be the one used in characterStyleIDs, or the
    // size never reaches a run.
    auto table = [](std::uint64_t id, float size) {
        return arr(
            {obj({{"styleID", uint(id)}, {"fontSize", num(size)}, {"fillPaints", arr({solid(1, 0, 0)})}})});
    };
    // The cases vary whether the value's characters equal the main's "Press" and whether it brings
    // runs or lines. Style ids that are all 0 still count as runs of the value: they clear the
    // main's runs even with equal characters, while the main's line type stays.
    const std::vector<Case> cases = {
        {"other characters with runs",
         obj({{"characters", str("Go on")},
              {"characterStyleIDs", arr({uint(2), uint(2), uint(0), uint(0), uint(0)})},
              {"styleOverrideTable", table(2, 24)}}),
         {{"characters", "Go on"},
          {"characterStyleOverrides", {2, 2, 0, 0, 0}},
          {"lineTypes", nullptr},
          {"listStartOffsets", nullptr}},
         {{0, 2, 24}}},
        {"the same characters with runs of their own",
         obj({{"characters", str("Press")},
              {"characterStyleIDs", arr({uint(0), uint(3), uint(3), uint(3), uint(3)})},
              {"styleOverrideTable", table(3, 12)}}),
         {{"characters", "Press"},
          {"characterStyleOverrides", {0, 3, 3, 3, 3}},
          {"lineTypes", {"ORDERED"}},
          {"listStartOffsets", {4}}},
         {{1, 5, 12}}},
        {"other characters without runs",
         obj({{"characters", str("Go")}}),
         {{"characters", "Go"},
          {"characterStyleOverrides", nullptr},
          {"lineTypes", nullptr},
          {"listStartOffsets", nullptr}},
         {}},
        {"the same characters without runs",
         obj({{"characters", str("Press")}}),
         {{"characters", "Press"},
          {"characterStyleOverrides", {0, 0, 1, 1, 1}},
          {"lineTypes", {"ORDERED"}},
          {"listStartOffsets", {4}}},
         {{2, 5, 30}}},
        {"runs that name no style",
         obj({{"characters", str("Press")}, {"characterStyleIDs", arr({uint(0), uint(0)})}}),
         {{"characters", "Press"}, {"characterStyleOverrides", nullptr}, {"lineTypes", {"ORDERED"}}},
         {}},
        {"lines of the value",
         obj({{"characters", str("A\nB")},
              {"lines", arr({obj({{"lineType", en("PLAIN")}}),
                             obj({{"lineType", en("UNORDERED_LIST")}, {"listStartOffset", uint(2)}})})}}),
         {{"characters", "A\nB"},
          {"characterStyleOverrides", nullptr},
          {"lineTypes", {"NONE", "UNORDERED"}},
          {"listStartOffsets", {0, 2}}},
         {}},
    };
    for (const Case& c : cases) {
        FigBuilder b = one_page();
        b.add(30, "SYMBOL", 1, "a",
              {{"componentPropDefs",
                arr({obj({{"id", guid(2, 2)}, {"name", str("Label")}, {"type", en("TEXT")}})})}});
        // The main has something to lose in each respect: size 30 on positions 2 to 5, and one
        // ordered line with start offset 4.
        b.add(
            31, "TEXT", 30, "a",
            {{"fontSize", num(10)},
             {"textData",
              obj({{"characters", str("Press")},
                   {"characterStyleIDs", arr({uint(0), uint(0), uint(1), uint(1), uint(1)})},
                   {"styleOverrideTable", table(1, 30)},
                   {"lines", arr({obj({{"lineType", en("ORDERED_LIST")}, {"listStartOffset", uint(4)}})})}})},
             {"parameterConsumptionMap", consumes("TEXT_DATA", 2)}});
        // The assignment and the text layer meet only through definition 2:2, named by defID here
        // and by defId in the layer's consumption map.
        b.add(40, "INSTANCE", 1, "b",
              {{"symbolData", obj({{"symbolID", guid(1, 30)}})},
               {"componentPropAssignments",
                arr({obj({{"defID", guid(2, 2)}, {"value", obj({{"textValue", c.text}})}})})}});
        // Not const, because its networks are moved out below. The tree stays in place, so the
        // reference text remains valid.
        auto mapped = map_fig_document(b.message(), "Design", 100);
        const json& text = page_children(mapped)[1]["children"][0];
        // An expected null is tested with contains, since value() with a null default could not
        // tell an absent member from one that is null. Members a case doesn't list are not
        // checked.
        for (const auto& [k, v] : c.expected.items()) {
            if (v.is_null()) {
                EXPECT_FALSE(text.contains(k)) << c.name << ": " << k;
            } else {
                EXPECT_EQ(text.value(k, json()), v) << c.name << ": " << k;
            }
        }
        // The main keeps its own text.
        EXPECT_EQ(page_children(mapped)[0]["children"][0]["characterStyleOverrides"], (json{0, 0, 1, 1, 1}));
        EXPECT_TRUE(mapped.notes.empty()) << c.name;

        // Carries the mapped tree on into the model, so that the style ids are also proven to
        // become runs. The networks are moved from here and must not be read afterwards.
        auto r = rest::import_rest_file(mapped.tree, nullptr, {}, std::move(mapped.networks), 100, true);
        ASSERT_TRUE(r) << c.name;
        const model::Document& doc = r->document;
        // Pages and children hold ids, so each step looks its node up in the document. Child 1 of
        // the page is the instance, as in the JSON.
        const model::Node& page = *model::node_by_id(doc, doc.pages[0]);
        const model::Node& inst = *model::node_by_id(doc, page.children.at(1));
        const auto& imported = *std::get<model::Text>(model::node_by_id(doc, inst.children.at(0))->kind);
        EXPECT_EQ(imported.characters, text["characters"]) << c.name;
        // Must end the test on a mismatch, because the loop indexes imported.runs by the expected
        // count.
        ASSERT_EQ(imported.runs.size(), c.runs.size()) << c.name;
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(imported.runs[i].start, c.runs[i].start) << c.name;
            EXPECT_EQ(imported.runs[i].end, c.runs[i].end) << c.name;
            EXPECT_EQ(imported.runs[i].style.font_size, c.runs[i].font_size) << c.name;
        }
    }
}

// Card holds an instance of Icon whose main an instance-swap property chooses; the instance of Card
// picks Star for it.
TEST(FigInstances, SwapPropertyOfTheEnclosingInstanceChoosesTheMain) {
    FigBuilder b = one_page();
    // Each of the two possible mains has one child with a name of its own, Dot in 1:20 and Point
    // in 1:22, so the child's name tells which main was expanded.
    b.add(20, "SYMBOL", 1, "a", {{"name", str("Icon")}});
    b.add(21, "ELLIPSE", 20, "a", {{"name", str("Dot")}});
    b.add(22, "SYMBOL", 1, "b", {{"name", str("Star")}});
    b.add(23, "STAR", 22, "a", {{"name", str("Point")}});
    b.add(30, "SYMBOL", 1, "c",
          {{"name", str("Card")},
           {"componentPropDefs",
            arr({obj({{"id", guid(2, 5)}, {"name", str("Icon")}, {"type", en("INSTANCE_SWAP")}})})}});
    // Stores 1:20 as its main but binds the choice to definition 2:5. The stored main counts only
    // where nothing is assigned to that definition.
    b.add(31, "INSTANCE", 30, "a",
          {{"symbolData", obj({{"symbolID", guid(1, 20)}})},
           {"parameterConsumptionMap", consumes("OVERRIDDEN_SYMBOL_ID", 5)}});
    // The value is assigned on the outer instance, yet it changes the main of the instance nested
    // in Card.
    b.add(40, "INSTANCE", 1, "d",
          {{"symbolData", obj({{"symbolID", guid(1, 30)}})},
           {"componentPropAssignments",
            arr({obj({{"defID", guid(2, 5)}, {"value", obj({{"guidValue", guid(1, 22)}})}})})}});
    const auto r = map_fig_document(b.message(), "Design", 100);
    const json& card = page_children(r)[3];
    EXPECT_EQ(card["componentProperties"],
              (json{{"Icon#2:5", {{"type", "INSTANCE_SWAP"}, {"value", "1:22"}}}}));
    const json& icon = card["children"][0];
    EXPECT_EQ(icon["componentId"], "1:22");
    EXPECT_EQ(icon["children"][0]["name"], "Point");
    // In the main itself nothing is assigned: the stored main shows.
    EXPECT_EQ(page_children(r)[2]["children"][0]["children"][0]["name"], "Dot");
    EXPECT_TRUE(r.notes.empty());
}

// An accepted assignment shows the children of the content frame 1:50 inside the slot, not the
// frame itself. A rejected one leaves the slot's own child Default in place and adds one note with
// the reason.
TEST(FigInstances, SlotContentReplacesTheSlotFramesChildren) {
    struct Case {
        std::string name;
        KiwiValue assignment;
        // Also tells the outcome: without a note the content was accepted, and all expectations
        // below follow from that.
        std::optional<std::string> note;
    };
    // The empty reference has the largest 32-bit value in both halves and gets a note of its own,
    // apart from a target that can't be used. The last case names 1:31, which exists but has no
    // isSlotContent flag, so existing is not enough.
    const std::vector<Case> cases = {
        {"chosen content", slot_assignment(7, slot_value(1, 50)), std::nullopt},
        {"the empty reference", slot_assignment(7, slot_value(4294967295, 4294967295)),
         "slot content assignment uses the empty GUID sentinel and was skipped"},
        {"wrong data type", slot_assignment(7, obj({{"dataType", en("BOOLEAN")}})),
         "malformed slot content assignment was skipped"},
        {"a layer that is not slot content", slot_assignment(7, slot_value(1, 31)),
         "slot content assignment target is missing or is not slot content"},
    };
    for (const Case& c : cases) {
        FigBuilder b = one_page();
        b.add(30, "SYMBOL", 1, "a",
              {{"componentPropDefs",
                arr({obj({{"id", guid(2, 7)}, {"name", str("Body")}, {"type", en("SLOT")}})})}});
        // Bound to definition 2:7, the same 7 that the assignments pass.
        b.add(31, "FRAME", 30, "a",
              {{"name", str("Slot")}, {"parameterConsumptionMap", consumes("SLOT_CONTENT_ID", 7)}});
        b.add(32, "RECTANGLE", 31, "a", {{"name", str("Default")}});
        // Lies on the page, outside the main. Its position b puts the instance, at c, at index 2.
        b.add(50, "FRAME", 1, "b", {{"isSlotContent", flag(true)}});
        b.add(51, "TEXT", 50, "a", {{"name", str("Chosen")}});
        b.add(40, "INSTANCE", 1, "c",
              {{"symbolData", obj({{"symbolID", guid(1, 30)}})},
               {"componentPropAssignments", arr({c.assignment})}});
        const auto r = map_fig_document(b.message(), "Design", 100);
        const json& slot = page_children(r)[2]["children"][0];
        const json& shown = slot["children"][0];
        EXPECT_EQ(shown["name"], c.note ? "Default" : "Chosen") << c.name;
        // slotContent has to be there as false on the default child, while slotOverride on the
        // slot is absent unless content was accepted.
        EXPECT_EQ(shown["_figSource"]["slotContent"], !c.note) << c.name;
        EXPECT_EQ(slot["_figSource"].contains("slotOverride"), !c.note) << c.name;
        EXPECT_EQ(r.notes, c.note ? std::vector<std::string>{*c.note} : std::vector<std::string>{}) << c.name;
    }
}

// Derived data carry the geometry the file resolved for an instance; once an enclosing instance
// resizes that instance, its derived data are stale and its symbol overrides or stored sizes count.
TEST(FigInstances, DerivedGeometryAndItsStaleForm) {
    FigBuilder b = one_page();
    b.add(20, "SYMBOL", 1, "a", {{"size", vec(100, 50)}});
    // By its constraint alone this rectangle would grow with the top-level instance from 20 to
    // 120, so the 77 expected there can only come from derived data.
    b.add(21, "RECTANGLE", 20, "a", {{"size", vec(20, 10)}, {"horizontalConstraint", en("STRETCH")}});
    auto derived = [](std::vector<std::uint64_t> path, float w) {
        return arr({obj({{"guidPath", path_to(std::move(path))}, {"size", vec(w, 10)}})});
    };
    // A top-level instance resized to 200: its derived data win over the constraint.
    b.add(40, "INSTANCE", 1, "b",
          {{"size", vec(200, 50)},
           {"symbolData", obj({{"symbolID", guid(1, 20)}})},
           {"derivedSymbolData", derived({21}, 77)}});
    // Outer holds an instance of the first component; an instance of Outer resizes that inner instance.
    b.add(30, "SYMBOL", 1, "c", {{"size", vec(300, 50)}});
    // As large as its main, so nothing is stretched as long as no enclosing instance resizes it.
    b.add(31, "INSTANCE", 30, "a",
          {{"size", vec(100, 50)},
           {"symbolData", obj({{"symbolID", guid(1, 20)}})},
           {"derivedSymbolData", derived({21}, 55)}});
    // The override addresses the inner instance and not its rectangle. Its 150 against the stored
    // 100 is what makes the derived 55 stale.
    b.add(41, "INSTANCE", 1, "d",
          {{"symbolData",
            obj({{"symbolID", guid(1, 30)},
                 {"symbolOverrides", arr({obj({{"guidPath", path_to({31})}, {"size", vec(150, 50)}})})}})}});
    const auto r = map_fig_document(b.message(), "Design", 100);
    EXPECT_EQ(page_children(r)[1]["children"][0]["size"], (json{{"x", 77}, {"y", 10}}));
    const json& inner = page_children(r)[3]["children"][0];
    EXPECT_EQ(inner["size"], (json{{"x", 150}, {"y", 50}}));
    EXPECT_EQ(inner["_figSource"]["sizeOverride"], true);
    // Stale: the stored 20 stretched by the 50 the inner instance grew, not the derived 55.
    EXPECT_EQ(inner["children"][0]["size"], (json{{"x", 70}, {"y", 10}}));
    // In the main the inner instance is not resized, and its derived data count.
    EXPECT_EQ(page_children(r)[2]["children"][0]["children"][0]["size"], (json{{"x", 55}, {"y", 10}}));
}

}  // namespace
}  // namespace brendosta::format::fig

namespace brendosta::format::fig {
namespace {

// Override paths may name a layer of the main by its override key; a key two layers share names none.
TEST(FigInstances, OverridePathsByOverrideKey) {
    FigBuilder b = one_page();
    b.add(20, "SYMBOL", 1, "a");
    // No layer has an id in session 3, so a path with 3:1 can match by key only.
    b.add(21, "RECTANGLE", 20, "a", {{"name", str("One")}, {"overrideKey", guid(3, 1)}});
    b.add(22, "RECTANGLE", 20, "b", {{"name", str("Two")}, {"overrideKey", guid(3, 2)}});
    b.add(23, "RECTANGLE", 20, "c", {{"name", str("Three")}, {"overrideKey", guid(3, 2)}});
    // Builds the path itself because path_to fixes the session to 1, and the keys are in session
    // 3.
    auto renamed = [](std::uint64_t session, std::uint64_t local, std::string name) {
        return obj(
            {{"guidPath", obj({{"guids", arr({guid(session, local)})}})}, {"name", str(std::move(name))}});
    };
    // The third override reaches layer 1:23 by its id, although the key of that layer is shared
    // and names none.
    b.add(40, "INSTANCE", 1, "b",
          {{"symbolData", obj({{"symbolID", guid(1, 20)},
                               {"symbolOverrides", arr({renamed(3, 1, "By key"), renamed(3, 2, "Shared"),
                                                        renamed(1, 23, "By id")})}})}});
    const auto r = map_fig_document(b.message(), "Design", 100);
    const json& kids = page_children(r)[1]["children"];
    EXPECT_EQ(kids[0]["name"], "By key");
    // Only this check shows that the shared key was ignored: the third layer is renamed by the
    // later override in either case.
    EXPECT_EQ(kids[1]["name"], "Two");
    EXPECT_EQ(kids[2]["name"], "By id");
}

}  // namespace
}  // namespace brendosta::format::fig

namespace brendosta::format::fig {
namespace {

// Only what an instance's overrides carry is marked as overridden; its derived data (values that follow
// from its properties and layout) mark nothing.
TEST(FigInstances, OverridesMarkTheGroupsOfTheirFieldsAndDerivedDataNone) {
    FigBuilder b = one_page();
    b.add(20, "SYMBOL", 1, "a", {{"size", vec(100, 50)}});
    b.add(21, "RECTANGLE", 20, "a", {{"size", vec(20, 10)}});
    b.add(22, "TEXT", 20, "b", {{"textData", obj({{"characters", str("Main")}})}});
    // A path that names the main itself, 1:20, addresses the instance, so the size is marked there
    // and not on a child.
    const KiwiValue own = obj({{"guidPath", path_to({20})}, {"size", vec(120, 50)}});
    // An empty paint list is still an override and must be marked.
    const KiwiValue rect = obj({{"guidPath", path_to({21})}, {"fillPaints", arr({})}, {"name", str("Face")}});
    const KiwiValue text = obj({{"guidPath", path_to({22})},
                                {"textData", obj({{"characters", str("Driven")}})},
                                {"transform", translate(8, 0)}});
    b.add(40, "INSTANCE", 1, "b",
          {{"size", vec(120, 50)},
           {"symbolData", obj({{"symbolID", guid(1, 20)}, {"symbolOverrides", arr({own, rect})}})},
           {"derivedSymbolData", arr({text})}});
    const auto r = map_fig_document(b.message(), "Design", 100);
    const json& instance = page_children(r)[1];
    EXPECT_EQ(instance["_figSource"]["overrides"], json::array({"size"}));
    // The marks use the names of the mapped members, fills for fillPaints, and the array
    // comparison makes their order count.
    EXPECT_EQ(instance["children"][0]["_figSource"]["overrides"], json::array({"fills", "name"}));
    EXPECT_EQ(instance["children"][1]["characters"], "Driven");
    // Without overrides the member is absent, not an empty array.
    EXPECT_FALSE(instance["children"][1]["_figSource"].contains("overrides"));
}

}  // namespace
}  // namespace brendosta::format::fig
