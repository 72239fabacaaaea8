#include <gtest/gtest.h>

#include "format/fig/fig_file.h"
#include "format/fig/map/fig_map.h"
#include "format/fig/map/tests/fig_builder.h"
#include "format/fig/read_fig_file.h"
#include "format/native_archive.h"
#include "format/rest/import_core.h"
#include "model/tree.h"

namespace brendosta::format::fig {
namespace {

using namespace testing;

KiwiValue consumes(std::string field, std::uint64_t def) {
    return obj({{"entries",
                 arr({obj({{"variableField", en(std::move(field))},
                           {"variableData",
                            obj({{"value", obj({{"propRefValue", obj({{"defId", guid(2, def)}})}})}})}})})}});
}

// Layers the finishing pass reads again (instances, slots, layers with interactions, overlays,
// components with slot defaults) at several depths, inside plain layers and holding plain layers.
FigBuilder pinned_layers() {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Screens")}});
    b.add(2, "CANVAS", 0, "b", {{"name", str("Parts")}});
    b.add(3, "CANVAS", 0, "c", {{"internalOnly", flag(true)}});
    b.add(30, "SYMBOL", 2, "a",
          {{"name", str("Button")},
           {"size", vec(80, 30)},
           {"componentPropDefs",
            arr({obj({{"id", guid(2, 5)}, {"name", str("Label")}, {"type", en("TEXT")}}),
                 obj({{"id", guid(2, 7)}, {"name", str("Body")}, {"type", en("SLOT")}})})}});
    b.add(31, "TEXT", 30, "a",
          {{"name", str("Label")},
           {"textData", obj({{"characters", str("Press")}})},
           {"parameterConsumptionMap", consumes("TEXT_DATA", 5)}});
    b.add(32, "FRAME", 30, "b",
          {{"name", str("Slot")}, {"parameterConsumptionMap", consumes("SLOT_CONTENT_ID", 7)}});
    b.add(33, "RECTANGLE", 32, "a", {{"name", str("Default")}});
    b.add(50, "FRAME", 2, "b", {{"isSlotContent", flag(true)}});
    b.add(51, "TEXT", 50, "a", {{"name", str("Chosen")}, {"textData", obj({{"characters", str("Hi")}})}});
    b.add(60, "SYMBOL", 3, "a", {{"name", str("Library icon")}});
    b.add(61, "ELLIPSE", 60, "a", {{"size", vec(8, 8)}});

    auto click_to = [](std::uint64_t target) {
        return arr({obj({{"event", obj({{"interactionType", en("ON_CLICK")}})},
                         {"actions", arr({obj({{"connectionType", en("INTERNAL_NODE")},
                                               {"navigationType", en("OVERLAY")},
                                               {"transitionNodeID", guid(1, target)}})})}})});
    };
    // A screen with interactions holding a plain frame that holds an instance deep down.
    b.add(10, "FRAME", 1, "a",
          {{"name", str("Home")},
           {"size", vec(300, 600)},
           {"prototypeStartingPoint", obj({{"name", str("Main")}})},
           {"prototypeInteractions", click_to(20)}});
    b.add(11, "FRAME", 10, "a", {{"name", str("Row")}, {"size", vec(300, 40)}});
    b.add(12, "GROUP", 11, "a", {{"name", str("Cluster")}});
    b.add(13, "RECTANGLE", 12, "a", {{"size", vec(10, 10)}, {"fillPaints", arr({solid(1, 0, 0)})}});
    b.add(
        14, "INSTANCE", 12, "b",
        {{"size", vec(80, 30)},
         {"transform", translate(20, 0)},
         {"symbolData", obj({{"symbolID", guid(1, 30)},
                             {"symbolOverrides", arr({obj({{"guidPath", obj({{"guids", arr({guid(1, 31)})}})},
                                                           {"opacity", num(0.5f)}})})}})},
         {"componentPropAssignments",
          arr({obj({{"defID", guid(2, 5)},
                    {"value", obj({{"textValue", obj({{"characters", str("Go")}})}})}}),
               obj({{"defID", guid(2, 7)},
                    {"varValue",
                     obj({{"dataType", en("SLOT_CONTENT_ID")},
                          {"value", obj({{"slotContentIdValue", obj({{"guid", guid(1, 50)}})}})}})}})})}});
    b.add(15, "RECTANGLE", 11, "b", {{"name", str("After")}, {"size", vec(5, 5)}});
    // An overlay holding plain layers, and plain layers after it.
    b.add(20, "FRAME", 1, "b",
          {{"name", str("Menu")},
           {"size", vec(100, 100)},
           {"transform", translate(400, 0)},
           {"overlayPositionType", en("CENTER")},
           {"overlayBackgroundInteraction", en("CLOSE_ON_CLICK_OUTSIDE")}});
    b.add(21, "TEXT", 20, "a", {{"textData", obj({{"characters", str("Item")}})}});
    b.add(22, "FRAME", 1, "c", {{"name", str("Plain")}, {"size", vec(50, 50)}});
    b.add(23, "VECTOR", 22, "a", {{"size", vec(5, 5)}});
    b.add(24, "INSTANCE", 1, "d", {{"symbolData", obj({{"symbolID", guid(1, 60)}})}});
    b.add(25, "INSTANCE", 1, "e", {{"symbolData", obj({{"symbolID", guid(1, 99)}})}});
    return b;
}

// Frames of plain layers only: every layer is freed whole.
FigBuilder plain_layers() {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    for (std::uint64_t f = 0; f < 4; ++f) {
        const std::uint64_t frame = 10 + f * 10;
        b.add(frame, "FRAME", 1, std::string(1, static_cast<char>('a' + f)), {{"size", vec(100, 100)}});
        for (std::uint64_t i = 1; i < 6; ++i)
            b.add(frame + i, i % 2 ? "RECTANGLE" : "TEXT", frame, std::string(1, static_cast<char>('a' + i)),
                  {{"size", vec(10, 10)}, {"textData", obj({{"characters", str("x")}})}});
    }
    return b;
}

// A grid with its tracks and anchored children, layers with each kind of constraint (one of the two axes
// at a time away from left and top), paints opaque and shown or not, and an instance of a grid. Track
// sizing is not in the built-in schema: without it the fixture is written as a file.
FigBuilder grids_and_constraints(bool sizing = true) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    auto tracks = [](std::vector<std::uint64_t> ids) {
        KiwiArray entries;
        for (std::uint64_t id : ids)
            entries.push_back(obj({{"id", guid(1, id)}, {"position", str(std::string(1, 'a' + id % 20))}}));
        return obj({{"entries", arr(std::move(entries))}});
    };
    std::vector<Entry> grid{{"stackMode", en("GRID")},
                            {"size", vec(200, 100)},
                            {"gridColumns", tracks({2, 3})},
                            {"gridRows", tracks({4})}};
    auto fixed = [] { return obj({{"type", en("FIXED")}, {"value", num(50)}}); };
    if (sizing)
        grid.push_back(
            {"gridColumnsSizing",
             obj({{"entries",
                   arr({obj({{"id", guid(1, 3)},
                             {"trackSize", obj({{"minSizing", fixed()}, {"maxSizing", fixed()}})}})})}})});
    b.add(5, "FRAME", 1, "a", std::move(grid));
    b.add(6, "RECTANGLE", 5, "a", {{"gridColumnAnchor", guid(1, 3)}, {"gridRowAnchor", guid(1, 4)}});
    b.add(7, "FRAME", 1, "b", {{"stackMode", en("GRID")}, {"size", vec(10, 10)}});
    // An instance takes its main's grid after its own fields are mapped.
    b.add(40, "SYMBOL", 1, "y",
          {{"stackMode", en("GRID")}, {"size", vec(40, 40)}, {"gridColumns", tracks({8})}});
    b.add(41, "RECTANGLE", 40, "a", {{"size", vec(4, 4)}, {"fillPaints", arr({solid(0, 1, 0)})}});
    b.add(45, "INSTANCE", 1, "z", {{"size", vec(40, 40)}, {"symbolData", obj({{"symbolID", guid(1, 40)}})}});
    const char* horizontal[] = {"MIN", "MAX", "STRETCH", "CENTER", "SCALE", "MIN"};
    const char* vertical[] = {"MIN", "MIN", "MAX", "STRETCH", "CENTER", "SCALE"};
    auto paint = [](float opacity, bool visible) {
        return obj({{"type", en("SOLID")},
                    {"color", color(0.2f, 0.4f, 0.6f, 0.5f)},
                    {"opacity", num(opacity)},
                    {"visible", flag(visible)}});
    };
    for (std::uint64_t i = 0; i < 6; ++i)
        b.add(10 + i, "RECTANGLE", i % 2 ? 7 : 1, std::string(1, static_cast<char>('c' + i)),
              {{"size", vec(5, 5)},
               {"horizontalConstraint", en(horizontal[i])},
               {"verticalConstraint", en(vertical[i])},
               {"fillPaints", arr({paint(1, true), paint(0.25f, false), paint(1, false), paint(0, true)})},
               {"strokePaints", arr({paint(1, true)})},
               {"strokeWeight", num(1)}});
    return b;
}

// The tree made for the import alone leaves members out and reads as the whole tree does: the same
// notes, `.pelto` bytes and saved content, at budgets that stop the walk part way as well; and the open
// of a file, which maps that tree, equals the whole tree's import.
TEST(FigTreeForImport, SameDocumentAndNotesAsTheWholeTree) {
    struct Case {
        std::string name;
        FigBuilder file;
    };
    const std::vector<Case> cases = {{"pinned layers", pinned_layers()},
                                     {"plain layers", plain_layers()},
                                     {"grids and constraints", grids_and_constraints()}};
    for (const Case& c : cases)
        for (std::uint64_t budget : {100, 12, 5, 1}) {
            const std::string label = c.name + " at " + std::to_string(budget);
            auto whole = map_fig_document(c.file.message(), "Design", budget);
            auto lean = map_fig_document(c.file.message(), "Design", budget, FigTreeForm::for_import);
            EXPECT_EQ(lean.notes, whole.notes) << label;
            EXPECT_EQ(lean.layers, whole.layers) << label;
            if (budget == 100) {
                EXPECT_LT(lean.tree.dump().size(), whole.tree.dump().size()) << label;
            }
            auto a = rest::import_rest_file(whole.tree, nullptr, {}, whole.networks, budget, true);
            auto b = rest::import_rest_file_releasing(std::move(lean.tree), nullptr, {},
                                                      std::move(lean.networks), budget, true, lean.layers);
            ASSERT_TRUE(a && b) << label;
            EXPECT_EQ(b->notes, a->notes) << label;
            auto bytes_a = write_native_document(a->document, std::nullopt);
            auto bytes_b = write_native_document(b->document, std::nullopt);
            ASSERT_TRUE(bytes_a && bytes_b) << label;
            EXPECT_EQ(*bytes_b, *bytes_a) << label;
            EXPECT_TRUE(model::same_saved_content(b->document, a->document)) << label;
        }
    const std::vector<Case> files = {{"plain layers", plain_layers()},
                                     {"grids and constraints", grids_and_constraints(false)}};
    for (const Case& c : files) {
        const std::string bytes = c.file.file();
        auto opened = read_fig_file(bytes, "Design");
        auto decoded = decode_fig_file(bytes);
        ASSERT_TRUE(opened && decoded) << c.name;
        auto whole = map_fig_document(decoded->message, "Design", decoded->layer_budget);
        auto imported =
            rest::import_rest_file(whole.tree, nullptr, {}, whole.networks, decoded->layer_budget, true);
        ASSERT_TRUE(imported) << c.name;
        std::vector<std::string> notes = whole.notes;
        for (std::string n : imported->notes)
            if (auto adapted = rest::adapt_note_for_fig(std::move(n))) notes.push_back(std::move(*adapted));
        EXPECT_EQ(opened->notes, notes) << c.name;
        EXPECT_EQ(write_native_document(opened->document, std::nullopt),
                  write_native_document(imported->document, std::nullopt))
            << c.name;
    }
}

// The import that frees the layers as it reads them makes the same document and notes as the one that
// leaves the tree whole, at budgets that stop the walk part way as well.
TEST(ReleaseReadLayers, SameDocumentAndNotesAsTheWholeTree) {
    struct Case {
        std::string name;
        FigBuilder file;
    };
    const std::vector<Case> cases = {{"pinned layers", pinned_layers()}, {"plain layers", plain_layers()}};
    for (const Case& c : cases)
        for (std::uint64_t budget : {100, 12, 5, 1}) {
            const std::string label = c.name + " at " + std::to_string(budget);
            auto mapped = map_fig_document(c.file.message(), "Design", budget);
            auto whole = rest::import_rest_file(mapped.tree, nullptr, {}, mapped.networks, budget, true);
            auto released = rest::import_rest_file_releasing(
                std::move(mapped.tree), nullptr, {}, std::move(mapped.networks), budget, true, mapped.layers);
            ASSERT_TRUE(whole && released) << label;
            EXPECT_EQ(released->notes, whole->notes) << label;
            auto a = write_native_document(whole->document, std::nullopt);
            auto b = write_native_document(released->document, std::nullopt);
            ASSERT_TRUE(a && b) << label;
            EXPECT_EQ(*b, *a) << label;
            EXPECT_TRUE(model::same_saved_content(released->document, whole->document)) << label;
        }
    // The first fixture reaches what the finishing pass reads back from the layers.
    auto mapped = map_fig_document(pinned_layers().message(), "Design", 100);
    auto r = rest::import_rest_file_releasing(std::move(mapped.tree), nullptr, {}, std::move(mapped.networks),
                                              100, true);
    ASSERT_TRUE(r);
    std::size_t instances = 0, with_values = 0, with_interactions = 0, slots = 0;
    for (const auto& [id, node] : r->document.nodes) {
        if (const auto* i = std::get_if<model::Instance>(&node.kind)) {
            ++instances;
            with_values += !i->props.empty();
        }
        with_interactions += !node.interactions.empty();
        slots += node.prop_refs->contains("slot");
    }
    EXPECT_EQ(instances, 2u);
    EXPECT_EQ(with_values, 1u);
    EXPECT_EQ(with_interactions, 1u);
    EXPECT_EQ(slots, 1u);
}

}  // namespace
}  // namespace brendosta::format::fig
