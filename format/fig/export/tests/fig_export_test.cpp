/*
 * Checks the exporter at three depths. The first tests call the value writers and the number
 * tables directly; the middle ones write single layers into a field list and look at names, values
 * and notes; the round trips export a whole document, read the bytes back and compare. Most
 * documents are put together with `add`, `edit` and `add_instance`. Tests that write layers or the
 * internal canvas of a paged document call number_fig_layers first, since references between
 * layers are checked against the ids it gives out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "format/fig/export/fig_export.h"
#include "format/fig/export/fig_exporter.h"
#include "format/fig/fig_file.h"
#include "format/fig/map/tests/fig_builder.h"
#include "format/fig/read_fig_file.h"
#include "model/document.h"
#include "model/style_runs.h"
#include "model/tree.h"

namespace brendosta::model::json {
// GoogleTest finds this by argument-dependent lookup, which is why it sits in the value's own
// namespace. A failed comparison then prints readable text instead of raw bytes.
void PrintTo(const KiwiValue& v, std::ostream* os) {
    *os << kiwi_debug_text(v);
}
}  // namespace brendosta::model::json

namespace brendosta::format::fig {
namespace {

using model::Document;
using model::Node;
using model::NodeId;

// Puts a new layer under `parent` and returns its id, so that callers look the layer up again when
// they need it. The check is an EXPECT because an ASSERT can't be used in a function that returns
// a value.
NodeId add(Document& doc, NodeId parent, model::NodeKind kind, std::string name, double w, double h,
           double x = 0, double y = 0) {
    const NodeId id = model::take_new_id(doc);
    Node n = model::new_node(id, std::move(kind), std::move(name), w, h);
    n.transform = geom::Affine::translate(x, y);
    EXPECT_TRUE(model::insert_node(doc, std::move(n), parent));
    return id;
}

Node& edit(Document& doc, NodeId id) {
    // Dereferenced without a check, so the id must belong to a layer of the document.
    return *model::node_mut(doc, id);
}

// Keeps the order of the fields, so comparing the result with a list also pins the order in which
// they are written.
std::vector<std::string> names_of(const KiwiObject& fields) {
    std::vector<std::string> out;
    for (const auto& f : fields)
        out.push_back(f.name.str());
    return out;
}

// An instance whose layers copy the component's, each pointing back to its counterpart.
NodeId add_instance(Document& doc, NodeId parent, NodeId main, double scale = 1) {
    const Node& m = *doc.nodes.find(main);
    model::Instance inst;
    inst.component = main;
    Node top = m;
    top.id = model::take_new_id(doc);
    // The top layer is the component's own copy with another kind. Its name, paints and corners
    // therefore match the component's, and an exporter comparing the two should find nothing to
    // override at scale 1.
    top.kind = inst;
    // The copied child ids belong to the component; the instance gets children of its own below.
    top.children.clear();
    top.parent.reset();
    top.width *= scale;
    top.height *= scale;
    // The instance sits at a fixed place on its parent, whatever the scale. Layers inside it do
    // have their offsets scaled, further down.
    top.transform = geom::Affine::translate(300, 0);
    top.stroke->weight *= scale;
    const NodeId id = top.id;
    EXPECT_TRUE(model::insert_node(doc, std::move(top), parent));
    // A queue taken from the front: siblings are copied in their original order, and a parent is
    // inserted before its children ask for it.
    std::vector<std::pair<NodeId, NodeId>> todo;  // (source, copy's parent)
    for (NodeId c : m.children)
        todo.emplace_back(c, id);
    while (!todo.empty()) {
        auto [src, into] = todo.front();
        todo.erase(todo.begin());
        Node copy = *doc.nodes.find(src);
        copy.id = model::take_new_id(doc);
        copy.children.clear();
        copy.parent.reset();
        // The link from a copy to the layer it came from. At each depth it names the layer
        // directly copied, which lets the exporter tell instance layers from ones added by hand.
        copy.source = src;
        // Size, offset and stroke weight all grow by the same factor, as in an instance scaled
        // evenly. At scale 2 a shape of 80 by 20 at (10, 10) becomes 160 by 40 at (20, 20).
        copy.width *= scale;
        copy.height *= scale;
        copy.transform.e *= scale;
        copy.transform.f *= scale;
        copy.stroke->weight *= scale;
        const NodeId cid = copy.id;
        EXPECT_TRUE(model::insert_node(doc, std::move(copy), into));
        for (NodeId g : doc.nodes.find(src)->children)
            todo.emplace_back(g, cid);
    }
    return id;
}

TEST(FigExportState, PositionsNotesAndBlobs) {
    // The cases sit at the edges of the last digit: 93 is the highest single digit, '~', and 94
    // carries into the next place, giving a quote mark followed by '!'.
    const std::vector<std::pair<std::uint64_t, std::string>> positions = {
        {0, "!!!!"}, {1, "!!!\""}, {93, "!!!~"}, {94, "!!\"!"}, {95, "!!\"\""}};
    for (const auto& [i, text] : positions)
        EXPECT_EQ(fig_position(i), text) << i;

    Document doc = model::new_document("d");
    FigExporter ex(doc);
    // No layer is being written yet, so these notes carry no names. A thousand repeats leave one
    // entry, and adding the first text again doesn't move it to the end.
    add_export_note(ex, "first");
    for (int i = 0; i < 1000; ++i)
        add_export_note(ex, "ruler guides were left out");
    add_export_note(ex, "first");
    EXPECT_EQ(ex.notes, (std::vector<std::string>{"first", "ruler guides were left out"}));
    // Named by the layers being written when they are added: each once, the first three by name.
    std::vector<Node> layers;
    // The two layers called B have different ids, which makes them two layers of the note and not
    // one.
    for (const char* name : {"A", "B", "B", "C", "D"})
        layers.push_back(model::new_node(model::take_new_id(doc), model::Rectangle{}, name, 1, 1));
    for (const Node& layer : layers)
        for (int twice = 0; twice < 2; ++twice) {
            // The guard makes the layer current for one pass of the loop. Adding the same note for
            // the same layer a second time must not list the layer twice.
            const FigNoteLayer named(ex, layer);
            add_export_note(ex, layer.name == "A" ? "only one" : "several");
        }
    // The note `several` belongs to B, B, C and D. Three are spelled out and the fourth is
    // counted, hence `1 other layer`. The first two notes had no layer and come back as plain
    // text.
    EXPECT_EQ(
        named_export_notes(ex),
        (std::vector<std::string>{"first", "ruler guides were left out", "only one: \u201CA\u201D",
                                  "several: \u201CB\u201D, \u201CB\u201D, \u201CC\u201D and 1 other layer"}));
    // Each guard puts back what it found, which was null before the loop.
    EXPECT_EQ(ex.current, nullptr);

    EXPECT_EQ(intern_blob(ex, "abc"), 0u);
    EXPECT_EQ(intern_blob(ex, "xyz"), 1u);
    // The same bytes give the first index again, and the count below stays at two.
    EXPECT_EQ(intern_blob(ex, "abc"), 0u);
    EXPECT_EQ(ex.blobs.size(), 2u);
    // 300 shifted by 20 is 314,572,800 bytes, past the limit of 268,435,456 in one go.
    EXPECT_EQ(intern_blob(ex, std::string(300u << 20, 'v')), std::nullopt);
    EXPECT_EQ(ex.notes.back(), "vector data too large for the format was left out");
    EXPECT_EQ(intern_blob(ex, "small but new"), std::nullopt);  // the total has passed the limit
    EXPECT_EQ(intern_blob(ex, "xyz"), 1u);                      // known bytes are still found
}

TEST(FigExportState, FloatRuleAndScaledComparison) {
    // Infinity becomes 0 like NaN; it is not pulled to the edge of the range.
    EXPECT_EQ(std::get<float>(fig_float(NAN).v), 0.0f);
    EXPECT_EQ(std::get<float>(fig_float(INFINITY).v), 0.0f);
    // 3e38 would still fit a float, so this shows the limit of 1e30 at work and not the limit of
    // the type.
    EXPECT_EQ(std::get<float>(fig_float(3e38).v), 1e30f);
    EXPECT_EQ(std::get<float>(fig_float(-1e40).v), -1e30f);
    EXPECT_TRUE(fig_values_close(fig_float(100), fig_float(50), 2, 0));
    // Twice 49.9 is 99.8, off by 0.2. The built-in slack for 100 is 0.1, so this fails; the next
    // line adds 0.1 through the last argument and passes.
    EXPECT_FALSE(fig_values_close(fig_float(100), fig_float(49.9), 2, 0));
    EXPECT_TRUE(fig_values_close(fig_float(100), fig_float(49.9), 2, 0.1));
    // Lists of different length are never close, even when the fields they share agree.
    EXPECT_FALSE(fig_values_close(fig_vector_value(1, 2), fig_object({{"x", fig_float(1)}}), 1, 0));
}

TEST(FigExportState, RestIdsOfInstanceLayers) {
    // The digits rule out signs, empty parts and a second colon. The two long numbers lie on
    // either side of the 64-bit maximum, and the last two cases on either side of the length
    // limit: 42 bytes fail, 41 pass. Leading zeros are allowed.
    const std::vector<std::pair<std::string, bool>> ids = {{"1:2", true},
                                                           {"123:456", true},
                                                           {":2", false},
                                                           {"1:", false},
                                                           {"1:2:3", false},
                                                           {"+1:2", false},
                                                           {"1:-2", false},
                                                           {"18446744073709551615:0", true},
                                                           {"18446744073709551616:0", false},
                                                           {"1:" + std::string(40, '0'), false},
                                                           {"1:" + std::string(39, '0'), true}};
    for (const auto& [text, ok] : ids)
        EXPECT_EQ(is_fig_node_id(text), ok) << text;
    EXPECT_EQ(instance_child_rest_id("1:2", "3:4"), "I1:2;3:4");
    // The first part is an instance layer's id already, so no second `I` is put in front.
    EXPECT_EQ(instance_child_rest_id("I1:2;3:4", "5:6"), "I1:2;3:4;5:6");
    // 6000 and 6000 make 12,000 bytes, over the limit of 11,350.
    EXPECT_EQ(instance_child_rest_id(std::string(6000, '1'), std::string(6000, '2')), std::nullopt);
}

TEST(FigExportState, ResetEntriesAndMerge) {
    // Three fates in one call: `opacity` is the same on both sides and drops out, while `effects`
    // and `styleIdForText` exist in the component alone and must turn into resets.
    const KiwiObject component{{"opacity", fig_float(0.5)},
                               {"effects", KiwiValue{KiwiArray{fig_float(1)}}},
                               {"styleIdForText", fig_object({})}};
    // `name` is found in the instance alone, so it is kept as it is and comes ahead of the resets.
    const KiwiObject instance{{"opacity", fig_float(0.5)}, {"name", fig_str_value("x")}};
    const KiwiObject merged = merge_fig_entries(instance, component);
    ASSERT_EQ(names_of(merged), (std::vector<std::string>{"name", "effects", "styleIdForText"}));
    // The component's effect list had one entry; the reset is an empty list, not a copy of it.
    EXPECT_EQ(merged[1].value, KiwiValue{KiwiArray{}});
    EXPECT_EQ(merged[2].value, fig_object({{"guid", fig_guid(4294967295u, 4294967295u)}}));
}

TEST(FigExportDriver, NumbersPagesAndLayersInPreOrder) {
    Document doc = model::new_document("d");
    const NodeId page = model::add_page(doc, "Page");
    const NodeId frame = add(doc, page, model::Frame{}, "Frame", 100, 100);
    const NodeId inner = add(doc, frame, model::Rectangle{}, "Inner", 10, 10);
    const NodeId second = add(doc, page, model::Rectangle{}, "Second", 10, 10);
    const NodeId page2 = model::add_page(doc, "Page 2");
    model::Style style;
    style.id = "S:1";
    style.name = "Red";
    style.kind = model::StylePaint{};
    doc.styles.push_back(style);
    FigExporter ex(doc);
    number_fig_layers(ex);
    // Numbers start at 1 with the page and go down into the frame before moving on to its sibling,
    // so Inner gets 3 and Second gets 4. The next page follows after the whole of the first.
    EXPECT_EQ(ex.guid_of(page), 1u);
    EXPECT_EQ(ex.guid_of(frame), 2u);
    EXPECT_EQ(ex.guid_of(inner), 3u);
    EXPECT_EQ(ex.guid_of(second), 4u);
    EXPECT_EQ(ex.guid_of(page2), 5u);
    // The internal canvas takes the number after the last layer, and the first style the one after
    // that. All of them share one run of numbers, so no two node changes get the same id.
    EXPECT_EQ(ex.internal_canvas_id, 6u);
    EXPECT_EQ(ex.styles.at("S:1"), 7u);
}

TEST(FigExportDriver, StopsAtTheLayerLimitWithOneNote) {
    // One document exactly at the limit and one a single layer past it.
    for (const std::size_t total : {std::size_t{200000}, std::size_t{200001}}) {
        Document doc = model::new_document("d");
        const NodeId page = model::add_page(doc, "Page");
        // The page counts as a layer too, so the loop starts at 1 and adds one rectangle fewer
        // than `total`.
        NodeId last = page;
        for (std::size_t i = 1; i < total; ++i)
            last = add(doc, page, model::Rectangle{}, "r", 1, 1);
        FigExporter ex(doc);
        number_fig_layers(ex);
        EXPECT_EQ(ex.layers_numbered, std::min<std::size_t>(total, 200000)) << total;
        // `last` is the layer numbered at the very end. In the larger document it is the one that
        // finds no number left.
        EXPECT_EQ(ex.guid_of(last).has_value(), total == 200000) << total;
        const std::vector<std::string> expected =
            total == 200000
                ? std::vector<std::string>{}
                : std::vector<std::string>{
                      "the document has more layers than a .fig file is read with; the rest were left out"};
        EXPECT_EQ(ex.notes, expected);
    }
}

TEST(FigExportDriver, InternalCanvasWritesStylesCollectionsAndVariables) {
    Document doc = model::new_document("d");
    const NodeId page = model::add_page(doc, "Page");
    model::Component button;
    // A property on the component makes the exporter define it, which takes a number from the same
    // counter as the modes checked below.
    button.props["Show icon"] = model::PropBoolean{true};
    add(doc, page, button, "Button", 10, 10);
    model::Style style;
    style.id = "S:1";
    style.name = "Red";
    style.kind = model::StylePaint{{model::paint_solid({1, 0, 0, 1})}};
    doc.styles.push_back(style);
    model::Collection c;
    c.id = "VariableCollectionId:1";
    c.name = "Texts";
    // Two modes, though the variable below has a value for the first one alone.
    c.modes = {{"VariableCollectionId:1/mode1", "One"}, {"VariableCollectionId:1/mode2", "Two"}};
    doc.variables.collections.push_back(c);
    model::Variable v;
    v.id = "VariableID:1";
    v.name = "Label";
    v.collection = c.id;
    v.resolved_type = model::VariableType::string;
    // Built from pieces because a plain literal would end at the NUL. The character is expected to
    // be gone from the written text, which is `ab`.
    v.values["VariableCollectionId:1/mode1"] = model::StringValue{std::string("a") + '\0' + "b"};
    // One scope has a name in the format and one doesn't. The known one is written as STROKE, and
    // the other leaves a note instead of failing the export.
    v.scopes = std::vector<std::string>{"STROKE_COLOR", "NOT_A_SCOPE"};
    doc.variables.variables.push_back(v);
    FigExporter ex(doc);
    number_fig_layers(ex);
    // Property definitions come before modes here: the property has 1 and the modes have 2 and 3.
    EXPECT_EQ(ex.prop_defs.at({"Show icon", "BOOL"}), 1u);
    EXPECT_EQ(ex.modes.at({c.id, c.modes[0].id}), 2u);
    EXPECT_EQ(ex.modes.at({c.id, c.modes[1].id}), 3u);
    write_internal_canvas(ex, 1);
    // The exporter has no message writer, so the node changes are kept in order and can be looked
    // at one by one.
    ASSERT_EQ(ex.node_changes.size(), 4u);  // the canvas, the style, the collection, the variable
    const KiwiValue& canvas = ex.node_changes[0];
    EXPECT_EQ(*canvas.get("parentIndex")->get("position"), fig_str_value(fig_position(1)));
    EXPECT_EQ(*canvas.get("internalOnly"), fig_bool(true));
    const KiwiValue& paint_style = ex.node_changes[1];
    EXPECT_EQ(*paint_style.get("parentIndex")->get("position"), fig_str_value(fig_position(1)));
    EXPECT_EQ(*paint_style.get("sortPosition"), fig_str_value(fig_position(1)));
    EXPECT_EQ(*paint_style.get("styleType"), fig_enum("FILL"));
    const auto& modes = std::get<KiwiArray>(ex.node_changes[2].get("variableSetModes")->v);
    ASSERT_EQ(modes.size(), 2u);
    // Modes are addressed under session 2, where layers use session 1. The second part is the
    // number from the counter, 3 for the second mode.
    EXPECT_EQ(*modes[1].get("id"), fig_guid(2, 3));
    EXPECT_EQ(*modes[1].get("sortPosition"), fig_str_value(fig_position(1)));
    const KiwiValue& variable = ex.node_changes[3];
    const auto& entries = std::get<KiwiArray>(variable.get("variableDataValues")->get("entries")->v);
    ASSERT_EQ(entries.size(), 1u);  // the second mode has no value
    EXPECT_EQ(*entries[0].get("variableData")->get("value")->get("textValue"), fig_str_value("ab"));
    EXPECT_EQ(*variable.get("variableScopes"), KiwiValue{KiwiArray{fig_enum("STROKE")}});
    EXPECT_EQ(ex.notes,
              (std::vector<std::string>{"variable scopes the format has no name for were left out"}));
}

TEST(FigExportLayer, PlainRectangleAndCornerFields) {
    Document doc = model::new_document("d");
    const NodeId page = model::add_page(doc, "Page");
    const NodeId rect = add(doc, page, model::Rectangle{}, "R", 10, 20);
    const NodeId frame = add(doc, page, model::Frame{}, "F", 10, 20);
    // Without fills the expected list stays the same: `fillPaints` is still written, as an empty
    // array, which is checked below.
    edit(doc, rect).fills.clear();
    edit(doc, frame).fills.clear();
    FigExporter ex(doc);
    number_fig_layers(ex);

    // The exact fields, in order, for a layer with nothing special set. A writer that adds a field
    // to plain layers makes this fail.
    const std::vector<std::string> plain = {
        "visible",           "locked",     "opacity",      "blendMode",    "size",
        "transform",         "fillPaints", "strokePaints", "strokeWeight", "strokeAlign",
        "strokeJoin",        "strokeCap",  "miterLimit",   "cornerRadius", "horizontalConstraint",
        "verticalConstraint"};
    KiwiObject f;
    write_fig_layer_props(ex, *doc.nodes.find(rect), nullptr, f);
    EXPECT_EQ(names_of(f), plain);
    EXPECT_EQ(*fig_entry(f, "fillPaints"), KiwiValue{KiwiArray{}});
    KiwiObject ff;
    write_fig_layer_props(ex, *doc.nodes.find(frame), nullptr, ff);
    // A frame differs from the rectangle by one field at the end, the one for clipping.
    auto with_clip = plain;
    with_clip.push_back("frameMaskDisabled");
    EXPECT_EQ(names_of(ff), with_clip);

    struct Case {
        std::array<double, 4> radii;
        bool flag;
        bool corners;
    };
    // Four equal radii are written per corner but without the flag; one that differs adds the
    // flag; all zero gives neither. The odd one out is the last radius, which the check below
    // reads as the bottom-left corner.
    for (const Case& c : {Case{{8, 8, 8, 8}, false, true}, Case{{8, 8, 8, 4}, true, true},
                          Case{{0, 0, 0, 0}, false, false}, Case{{0, 0, 0, 3}, true, true}}) {
        // The layer changes under an exporter that is already numbered. That works because the
        // numbers belong to ids, and the properties are read anew at each write.
        edit(doc, rect).corners.radii = c.radii;
        KiwiObject g;
        write_fig_layer_props(ex, *doc.nodes.find(rect), nullptr, g);
        EXPECT_EQ(fig_entry(g, "rectangleCornerRadiiIndependent") != nullptr, c.flag) << c.radii[3];
        EXPECT_EQ(fig_entry(g, "rectangleBottomLeftCornerRadius") != nullptr, c.corners) << c.radii[3];
        if (c.corners) {
            EXPECT_EQ(*fig_entry(g, "rectangleBottomLeftCornerRadius"), fig_float(c.radii[3]));
        }
    }
}

const KiwiValue* symbol_data(const KiwiObject& fields) {
    return fig_entry(fields, "symbolData");
}

TEST(FigExportInstance, IdenticalAndUniformlyScaledInstances) {
    Document doc = model::new_document("d");
    const NodeId page = model::add_page(doc, "Page");
    const NodeId main = add(doc, page, model::Component{}, "Button", 100, 40);
    const NodeId shape = add(doc, main, model::Rectangle{}, "Shape", 80, 20, 10, 10);
    edit(doc, shape).strokes.push_back(model::paint_solid({0, 0, 0, 1}));
    // Gives the scaled instance a stroke weight that changes with it, from 2 to 4.
    edit(doc, shape).stroke->weight = 2;
    const NodeId same = add_instance(doc, page, main);
    const NodeId twice = add_instance(doc, page, main, 2);
    const NodeId recoloured = add_instance(doc, page, main);
    const NodeId inner = doc.nodes.find(recoloured)->children.front();
    edit(doc, inner).fills = {model::paint_solid({1, 0, 0, 1})};
    // Marks the fill as the user's own change. The swap test further down shows that a difference
    // without such a mark is treated as derived data.
    edit(doc, inner).overrides->insert("fills");

    FigExporter ex(doc);
    number_fig_layers(ex);
    const std::uint32_t main_id = *ex.guid_of(main);
    auto write = [&](NodeId id) {
        KiwiObject f;
        // False tells the driver not to write the layer's children as node changes; an instance
        // describes them inside its symbol data.
        EXPECT_FALSE(write_fig_layer(ex, *doc.nodes.find(id), doc.nodes.find(page), f, false));
        return f;
    };

    const KiwiObject a = write(same);
    ASSERT_NE(symbol_data(a), nullptr);
    // A faithful copy comes down to a link to its component: no overrides, a factor of 1 and,
    // below, no derived data.
    EXPECT_EQ(*symbol_data(a), fig_object({{"symbolID", fig_guid(1, main_id)},
                                           {"symbolOverrides", KiwiValue{KiwiArray{}}},
                                           {"uniformScaleFactor", fig_float(1)}}));
    EXPECT_EQ(fig_entry(a, "derivedSymbolData"), nullptr);

    const KiwiObject scaled = write(twice);
    EXPECT_EQ(*symbol_data(scaled)->get("uniformScaleFactor"), fig_float(2));
    // All sizes doubled together, so the factor of 2 explains the difference and there is nothing
    // left to override.
    EXPECT_TRUE(std::get<KiwiArray>(symbol_data(scaled)->get("symbolOverrides")->v).empty());
    // Resized by the user, its own size is an override under the component's path.
    edit(doc, twice).overrides->insert("size");
    const KiwiObject b = write(twice);
    const KiwiValue* data = symbol_data(b);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(*data->get("uniformScaleFactor"), fig_float(2));
    const auto& overrides = std::get<KiwiArray>(data->get("symbolOverrides")->v);
    ASSERT_EQ(overrides.size(), 1u);
    // A path with nothing but the component's own id means the top layer of the instance.
    EXPECT_EQ(*overrides[0].get("guidPath"),
              fig_object({{"guids", KiwiValue{KiwiArray{fig_guid(1, main_id)}}}}));
    EXPECT_NE(overrides[0].get("size"), nullptr);
    const KiwiValue* derived = fig_entry(b, "derivedSymbolData");
    ASSERT_NE(derived, nullptr);
    const auto& d = std::get<KiwiArray>(derived->v);
    ASSERT_EQ(d.size(), 1u);
    // Layers inside the instance are addressed by the id of their counterpart in the component,
    // not by an id of the copy. The shape appears here because its stroke weight is 4 where the
    // component has 2.
    EXPECT_EQ(*d[0].get("guidPath"),
              fig_object({{"guids", KiwiValue{KiwiArray{fig_guid(1, *ex.guid_of(shape))}}}}));
    EXPECT_NE(d[0].get("strokeWeight"), nullptr);

    const KiwiObject c = write(recoloured);
    const auto& changed = std::get<KiwiArray>(symbol_data(c)->get("symbolOverrides")->v);
    // One entry, for the one layer that was recoloured. The rest of the instance still matches,
    // and the factor stays 1.
    ASSERT_EQ(changed.size(), 1u);
    ASSERT_NE(changed[0].get("fillPaints"), nullptr);
    EXPECT_EQ(std::get<KiwiArray>(changed[0].get("fillPaints")->v).size(), 1u);
    EXPECT_EQ(*symbol_data(c)->get("uniformScaleFactor"), fig_float(1));
}

TEST(FigExportLayer, AutoLayoutSizingAndGridTracks) {
    Document doc = model::new_document("d");
    const NodeId page = model::add_page(doc, "Page");
    struct Case {
        model::LayoutMode mode;
        std::string primary, counter;
    };
    // The same setting, a width that hugs its content, lands in different fields: in a row the
    // width runs along the layout and is the primary size, in a column it runs across and is the
    // counter size.
    for (const Case& c : {Case{model::LayoutMode::horizontal, "RESIZE_TO_FIT", "FIXED"},
                          Case{model::LayoutMode::vertical, "FIXED", "RESIZE_TO_FIT"}}) {
        const NodeId id = add(doc, page, model::Frame{}, "row", 100, 50);
        model::AutoLayout layout;
        layout.mode = c.mode;
        edit(doc, id).layout = layout;
        edit(doc, id).child_layout->sizing_h = model::Sizing::hug;
        FigExporter ex(doc);
        number_fig_layers(ex);
        KiwiObject f;
        write_fig_layer_props(ex, *doc.nodes.find(id), nullptr, f);
        EXPECT_EQ(*fig_entry(f, "stackPrimarySizing"), fig_enum(c.primary));
        EXPECT_EQ(*fig_entry(f, "stackCounterSizing"), fig_enum(c.counter));
        // Rows and columns carry spacing and no grid fields; the grid further down is the reverse.
        EXPECT_NE(fig_entry(f, "stackSpacing"), nullptr);
        EXPECT_EQ(fig_entry(f, "gridColumns"), nullptr);
    }

    const NodeId grid = add(doc, page, model::Frame{}, "grid", 300, 200);
    model::AutoLayout layout;
    layout.mode = model::LayoutMode::grid;
    layout.grid_columns = 3;
    layout.grid_rows = 2;
    // A track of fixed size, which the exporter writes as an equal one and reports in the note
    // checked at the end.
    layout.row_tracks = {{model::Sizing::fixed, 40}};
    edit(doc, grid).layout = layout;
    const NodeId cell = add(doc, grid, model::Rectangle{}, "cell", 10, 10);
    edit(doc, cell).child_layout->grid_column = 1;
    edit(doc, cell).child_layout->grid_row = 0;
    const NodeId outside = add(doc, grid, model::Rectangle{}, "outside", 10, 10);
    // There are three columns, so 7 lies outside the grid. The layer must be written without an
    // anchor instead of pointing at a track that doesn't exist.
    edit(doc, outside).child_layout->grid_column = 7;
    FigExporter ex(doc);
    number_fig_layers(ex);
    KiwiObject g, a, b;
    write_fig_layer_props(ex, *doc.nodes.find(grid), nullptr, g);
    write_fig_layer_props(ex, *doc.nodes.find(cell), doc.nodes.find(grid), a);
    write_fig_layer_props(ex, *doc.nodes.find(outside), doc.nodes.find(grid), b);
    EXPECT_EQ(fig_entry(g, "stackSpacing"), nullptr);
    const auto& columns = std::get<KiwiArray>(fig_entry(g, "gridColumns")->get("entries")->v);
    ASSERT_EQ(columns.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Tracks take numbers from the counter of session 2: the three columns get 1 to 3, and the
        // first row follows with 4.
        EXPECT_EQ(*columns[i].get("id"), fig_guid(2, static_cast<std::uint32_t>(i + 1)));
        EXPECT_EQ(*columns[i].get("position"), fig_str_value(fig_position(i)));
    }
    // Column 1 counts from zero, so it is the second track, number 2. Row 0 is the first row,
    // number 4.
    EXPECT_EQ(*fig_entry(a, "gridColumnAnchor"), fig_guid(2, 2));
    EXPECT_EQ(*fig_entry(a, "gridRowAnchor"), fig_guid(2, 4));
    EXPECT_EQ(fig_entry(b, "gridColumnAnchor"), nullptr);
    EXPECT_EQ(
        ex.notes,
        (std::vector<std::string>{"grid tracks of fixed or content size were written as equal tracks"}));
}

TEST(FigExportLayer, EffectsInOrderWithBindings) {
    Document doc = model::new_document("d");
    FigExporter ex(doc);
    model::DropShadow shadow;
    shadow.offset = {4, 6};
    shadow.radius = 10;
    model::LayerBlur blur;
    blur.radius = 8;
    model::Glass glass;
    FigBindings bindings;
    // Bound to the effect at index 1, the blur. The shadow at index 0 must come out without it.
    bindings.effect_fields[{1, "color"}] = fig_str_value("bound");
    const KiwiValue a = write_fig_effect(ex, {shadow, true}, 0, bindings);
    const KiwiValue b = write_fig_effect(ex, {blur, false}, 1, bindings);
    const KiwiValue c = write_fig_effect(ex, {glass, true}, 2, bindings);
    EXPECT_EQ(names_of(std::get<KiwiObject>(a.v)),
              (std::vector<std::string>{"visible", "type", "color", "offset", "radius", "spread", "blendMode",
                                        "showShadowBehindNode"}));
    // The bound variable appears right after `visible`, even though a blur has no colour of its
    // own; the shadow's list above has `color` and no variable.
    EXPECT_EQ(names_of(std::get<KiwiObject>(b.v)),
              (std::vector<std::string>{"visible", "colorVar", "type", "radius"}));
    EXPECT_EQ(*b.get("visible"), fig_bool(false));
    EXPECT_EQ(*c.get("type"), fig_enum("GLASS"));
    // A glass at the format's defaults apart from its frost loses nothing; its light or depth do.
    EXPECT_TRUE(ex.notes.empty());
    // Frost is kept by the format, so changing it still loses nothing and adds no note.
    glass.frost = 12;
    write_fig_effect(ex, {glass, true}, 2, bindings);
    EXPECT_TRUE(ex.notes.empty());
    // Depth can't be kept, and this is the first write that says so.
    glass.depth = 40;
    write_fig_effect(ex, {glass, true}, 2, bindings);
    EXPECT_EQ(ex.notes, (std::vector<std::string>{"glass effects keep only their frost"}));
}

TEST(FigExportLayer, StrokeGeometryByKindAndAlignment) {
    Document doc = model::new_document("d");
    const NodeId page = model::add_page(doc, "Page");
    model::Polygon polygon;
    polygon.count = 5;
    model::Ellipse full;
    // A full turn in radians, so that this is a whole ellipse and not an arc.
    full.sweep = 6.283185307179586;
    struct Case {
        model::NodeKind kind;
        model::StrokeAlign align;
        bool dashed;
        std::optional<std::string> winding;  // none: no strokeGeometry
    };
    // Off-centre strokes get an outline when the layer is a rectangle or an ellipse, with the ODD
    // rule, and none when it is a polygon. The centred polygon stroke is outlined with NONZERO. A
    // dashed stroke gets no outline.
    const std::vector<Case> cases = {
        {polygon, model::StrokeAlign::inside, false, std::nullopt},
        {polygon, model::StrokeAlign::center, false, "NONZERO"},
        {full, model::StrokeAlign::inside, false, "ODD"},
        {model::Rectangle{}, model::StrokeAlign::outside, false, "ODD"},
        {model::Rectangle{}, model::StrokeAlign::center, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const NodeId id = add(doc, page, c.kind, "s", 40, 40);
        edit(doc, id).strokes = {model::paint_solid({0, 0, 0, 1})};
        edit(doc, id).stroke->weight = 4;
        edit(doc, id).stroke->align = c.align;
        if (c.dashed) edit(doc, id).stroke->dashes = {2, 2};
        FigExporter ex(doc);
        number_fig_layers(ex);
        KiwiObject f;
        write_fig_layer(ex, *doc.nodes.find(id), nullptr, f, false);
        // A null pointer is an expected outcome here. The ASSERT below stops the test on a
        // mismatch before the pointer is used.
        const KiwiValue* g = fig_entry(f, "strokeGeometry");
        SCOPED_TRACE(c.kind.index());
        ASSERT_EQ(g != nullptr, c.winding.has_value());
        if (c.winding) {
            EXPECT_EQ(*std::get<KiwiArray>(g->v)[0].get("windingRule"), fig_enum(*c.winding));
        }
        // The fill outline doesn't depend on the stroke, so it is there in all of the cases.
        EXPECT_NE(fig_entry(f, "fillGeometry"), nullptr);
    }
}

// Vectors of one network reuse its outlines within an export; a change of network or of the stroke
// settings the outline uses must give the outline a fresh export would write.
TEST(FigExportLayer, VectorOutlinesAreSharedOnlyWhenTheirInputsMatch) {
    Document doc = model::new_document("d");
    const NodeId page = model::add_page(doc, "Page");
    // A closed triangle through (x0, 0), (s, 0) and (s, s), filled as one region. The second
    // argument exists to tell 0 from -0.
    auto network = [](double s, double x0) {
        model::VectorNetwork net;
        net.vertices = {model::new_vertex({x0, 0}), model::new_vertex({s, 0}), model::new_vertex({s, s})};
        net.segments = {{0, 1, {}, {}}, {1, 2, {}, {}}, {2, 0, {}, {}}};
        net.regions = {{{{0, 1, 2}}, model::WindingRule::nonZero}};
        return net;
    };
    struct Case {
        model::VectorNetwork net;
        double weight;
        model::StrokeJoin join;
    };
    // The second case repeats the first and may reuse its outline. Each later one changes a single
    // input: weight, join, the sign of a zero, then size. -0.0 equals 0.0 in a comparison but has
    // other bits, and bits are what the cache goes by.
    const std::vector<Case> cases = {
        {network(20, 0), 2, model::StrokeJoin::miter},    {network(20, 0), 2, model::StrokeJoin::miter},
        {network(20, 0), 3, model::StrokeJoin::miter},    {network(20, 0), 2, model::StrokeJoin::round},
        {network(20, -0.0), 2, model::StrokeJoin::miter}, {network(24, 0), 2, model::StrokeJoin::miter},
    };
    std::vector<NodeId> ids;
    for (const Case& c : cases) {
        model::Vector v;
        v.network = c.net;
        const NodeId id = add(doc, page, v, "v", 24, 24);
        edit(doc, id).strokes = {model::paint_solid({0, 0, 0, 1})};
        edit(doc, id).stroke->weight = c.weight;
        edit(doc, id).stroke->join = c.join;
        edit(doc, id).stroke->align = model::StrokeAlign::center;
        ids.push_back(id);
    }
    // Follows the geometry to its bytes. Comparing indices would tell nothing, since the two
    // exporters number their blobs separately and the shared one already holds blobs from earlier
    // layers.
    auto blob = [](FigExporter& ex, const KiwiObject& f, std::string_view field) {
        const KiwiValue* g = fig_entry(f, field);
        EXPECT_NE(g, nullptr) << field;
        // The EXPECT above doesn't stop the test, so the null case has to leave here.
        if (g == nullptr) return std::string();
        const auto index = std::get<std::uint64_t>(std::get<KiwiArray>(g->v)[0].get("commandsBlob")->v);
        return ex.blobs[index];
    };
    FigExporter shared(doc);
    number_fig_layers(shared);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        KiwiObject f;
        write_fig_layer(shared, *doc.nodes.find(ids[i]), nullptr, f, false);
        // Starts with empty caches and therefore works its outline out from scratch. The shared
        // exporter has seen all earlier cases, and a key that missed one of the inputs would hand
        // it an outline from one of them.
        FigExporter fresh(doc);
        number_fig_layers(fresh);
        KiwiObject alone;
        write_fig_layer(fresh, *doc.nodes.find(ids[i]), nullptr, alone, false);
        EXPECT_EQ(blob(shared, f, "strokeGeometry"), blob(fresh, alone, "strokeGeometry"));
        EXPECT_EQ(blob(shared, f, "fillGeometry"), blob(fresh, alone, "fillGeometry"));
    }
}

TEST(FigExportLayer, OneSidedStrokesBecomeFilledOutlines) {
    Document doc = model::new_document("d");
    const NodeId page = model::add_page(doc, "Page");
    // The only difference between the two passes is a visible fill. Without one the layer can
    // become the outline of its stroke; with one the shape stays as it is, because its fill is in
    // use.
    for (const bool filled : {false, true}) {
        const NodeId id = add(doc, page, model::Rectangle{}, "r", 40, 20);
        Node& n = edit(doc, id);
        n.fills.clear();
        if (filled) n.fills = {model::paint_solid({0, 0, 1, 1})};
        n.strokes = {model::paint_solid({1, 0, 0, 1})};
        n.stroke->weight = 4;
        // The third number of each stop is what makes the stroke uneven; a later test uses 0 there
        // for a profile that is even on both sides.
        n.stroke->width_profile = model::WidthProfile{{{0, 1, 0.5}, {1, 1, 0.5}}};
        FigExporter ex(doc);
        number_fig_layers(ex);
        KiwiObject f;
        write_fig_layer(ex, *doc.nodes.find(id), nullptr, f, false);
        SCOPED_TRACE(filled);
        EXPECT_EQ(*fig_entry(f, "type"), fig_enum(filled ? "ROUNDED_RECTANGLE" : "VECTOR"));
        EXPECT_EQ(fig_entry(f, "pluginData") != nullptr, !filled);
        if (filled) continue;
        // The plug-in data holds the stroke as JSON text. It begins with the empty fill list, so
        // that reading it back can also undo the fill the outline was given.
        const std::string stored =
            std::get<KiwiStr>(std::get<KiwiArray>(fig_entry(f, "pluginData")->v)[0].get("value")->v).text;
        EXPECT_TRUE(stored.starts_with("{\"fills\":[]")) << stored;
        EXPECT_NE(stored.find("\"strokes\":["), std::string::npos);
        // The paint has moved from the strokes to the fills: one fill although the layer had none,
        // and no strokes left.
        EXPECT_EQ(std::get<KiwiArray>(fig_entry(f, "fillPaints")->v).size(), 1u);  // the stroke's paint
        EXPECT_EQ(*fig_entry(f, "strokePaints"), KiwiValue{KiwiArray{}});
        EXPECT_EQ(ex.notes.front(),
                  "strokes wider on one side of their path were written as filled outlines (the stroke "
                  "itself is kept "
                  "for Pelto)");
    }
}

TEST(FigExportText, StyleIdsCountUtf16UnitsAndSkipNul) {
    Document doc = model::new_document("d");
    FigExporter ex(doc);
    model::TextData text;
    // The literal is split because `b` is a hex digit and would otherwise become part of the
    // escape before it. The NUL is added as a character, since it would end the literal.
    text.characters = std::string(
                          "a\xF0\x9F\x98\x80"
                          "b") +
                      '\0' + "c";
    // The run ends up on the emoji, which is one character but two UTF-16 units.
    model::StyleRun bold{1, 2, text.style};
    bold.style.font_style = "Bold";
    text.runs.push_back(bold);
    KiwiObject f;
    write_fig_text(ex, text, {}, f);
    const KiwiValue& data = *fig_entry(f, "textData");
    EXPECT_EQ(*data.get("characters"), fig_str_value("a\xF0\x9F\x98\x80"
                                                     "bc"));
    KiwiArray ids;
    // One id for each UTF-16 unit written: `a`, the two halves of the emoji in bold, `b` and `c`.
    // The NUL is missing from the text and must be missing here as well, or the ids after it would
    // slip by one.
    for (std::uint64_t id : {0, 1, 1, 0, 0})
        ids.push_back(fig_uint(id));
    EXPECT_EQ(*data.get("characterStyleIDs"), KiwiValue{ids});
    // A single style differs from the base, so the table has one entry and id 1 refers to it.
    EXPECT_EQ(std::get<KiwiArray>(data.get("styleOverrideTable")->v).size(), 1u);
}

TEST(FigExportPrototype, InteractionsOverlaysAndTheirNotes) {
    Document doc = model::new_document("d");
    const NodeId page = model::add_page(doc, "Page");
    const NodeId a = add(doc, page, model::Frame{}, "A", 10, 10);
    const NodeId b = add(doc, page, model::Frame{}, "B", 10, 10);
    model::Interaction click;
    // The second action leads to an id no layer has. It is dropped on its own, and the first
    // action of the same click stays.
    click.actions = {model::Action{model::Navigate{b, true}}, model::Action{model::Navigate{999999, false}}};
    model::Interaction open;
    model::OpenOverlay plain;
    plain.dest = b;
    // Opens the same frame with a background, where the first overlay has none. The format keeps
    // these settings on the frame that opens, so there is room for one set.
    model::OpenOverlay shaded = plain;
    shaded.background = model::Color{0, 0, 0, 0.5f};
    open.actions = {model::Action{plain}, model::Action{shaded}};
    model::Interaction key;
    // A key name the format has no code for. The whole interaction goes, although its action would
    // have been fine.
    key.trigger = model::KeyPress{"NoSuchKeyAnywhere"};
    key.actions = {model::Action{model::Back{}}};
    edit(doc, a).interactions = {click, open, key};
    FigExporter ex(doc);
    number_fig_layers(ex);
    KiwiObject fa, fb;
    write_fig_layer(ex, *doc.nodes.find(a), nullptr, fa, false);
    write_fig_layer(ex, *doc.nodes.find(b), nullptr, fb, false);
    const auto& interactions = std::get<KiwiArray>(fig_entry(fa, "prototypeInteractions")->v);
    ASSERT_EQ(interactions.size(), 2u);  // the key trigger has no code
    const auto& actions = std::get<KiwiArray>(interactions[0].get("actions")->v);
    ASSERT_EQ(actions.size(), 1u);  // the missing destination is left out
    EXPECT_EQ(*actions[0].get("transitionNodeID"), fig_guid(1, *ex.guid_of(b)));
    EXPECT_EQ(*actions[0].get("transitionPreserveScroll"), fig_bool(true));
    // The settings of the first overlay won: no background, written on B and not on the layer that
    // opens it.
    EXPECT_EQ(*fig_entry(fb, "overlayBackgroundAppearance"),
              fig_object({{"backgroundType", fig_enum("NONE")}}));
    for (const char* note : {"overlays opened with different settings keep the first one's",
                             "prototype actions whose destination isn't written were left out",
                             "key triggers on keys the format has no code for were left out"})
        EXPECT_EQ(std::count(ex.notes.begin(), ex.notes.end(), note), 1) << note;
}

TEST(FigExportInstance, SwappedNestedInstancesAndLayersAddedByHand) {
    Document doc = model::new_document("d");
    const NodeId page = model::add_page(doc, "Page");
    const NodeId icon = add(doc, page, model::Component{}, "Icon", 10, 10);
    const NodeId other = add(doc, page, model::Component{}, "Other icon", 10, 10);
    const NodeId main = add(doc, page, model::Component{}, "Button", 100, 40);
    // An instance inside a component. The instance of the button made next then holds a copy of
    // this one, whose `source` is this layer.
    const NodeId nested = add_instance(doc, main, icon);
    const NodeId instance = add_instance(doc, page, main);
    const NodeId copy_of_nested = doc.nodes.find(instance)->children.front();
    // Swaps the component but leaves the overrides alone, so the difference isn't marked as the
    // user's doing yet.
    std::get<model::Instance>(edit(doc, copy_of_nested).kind).component = other;
    // Two layers with no source in the component. They can't be described as overrides, and both
    // are left out under one note.
    add(doc, instance, model::Rectangle{}, "Extra", 5, 5);
    add(doc, instance, model::Rectangle{}, "Extra 2", 5, 5);
    FigExporter ex(doc);
    number_fig_layers(ex);
    {
        // Not marked as the user's swap (a property's, say), the other main is derived data.
        KiwiObject f;
        EXPECT_FALSE(write_fig_layer(ex, *doc.nodes.find(instance), doc.nodes.find(page), f, false));
        EXPECT_TRUE(std::get<KiwiArray>(fig_entry(f, "symbolData")->get("symbolOverrides")->v).empty());
        const auto& derived = std::get<KiwiArray>(fig_entry(f, "derivedSymbolData")->v);
        ASSERT_EQ(derived.size(), 1u);
        EXPECT_EQ(*derived[0].get("overriddenSymbolID"), fig_guid(1, *ex.guid_of(other)));
    }
    // The same swap, now marked. It is expected to move from the derived data to the overrides.
    edit(doc, copy_of_nested).overrides->insert("component");
    KiwiObject f;
    EXPECT_FALSE(write_fig_layer(ex, *doc.nodes.find(instance), doc.nodes.find(page), f, false));
    const auto& overrides = std::get<KiwiArray>(fig_entry(f, "symbolData")->get("symbolOverrides")->v);
    ASSERT_FALSE(overrides.empty());
    // The swap is the last override, and the replaced component the last field in it. The path
    // names the nested instance in the component, not the copy.
    const auto& swap = std::get<KiwiObject>(overrides.back().v);
    EXPECT_EQ(*fig_entry(swap, "guidPath"),
              fig_object({{"guids", KiwiValue{KiwiArray{fig_guid(1, *ex.guid_of(nested))}}}}));
    EXPECT_EQ(swap.back().name, "overriddenSymbolID");
    EXPECT_EQ(swap.back().value, fig_guid(1, *ex.guid_of(other)));
    // Two extra layers and two writes of the instance still make one note.
    EXPECT_EQ(std::count(ex.notes.begin(), ex.notes.end(),
                         "instance layers that don't come from their main component were left out"),
              1);
}

// The layers below the pages, in pre-order.
const Node* find_named(const Document& doc, std::string_view name) {
    // Returns the first match in the order the document stores its layers, so a test should look
    // up names that occur once.
    for (const auto& [id, n] : doc.nodes)
        if (n.name == name) return &n;
    return nullptr;
}

std::vector<const Node*> layers_of(const Document& doc) {
    std::vector<const Node*> out;
    // A stack with the pages in reverse, so that the first page is popped first. Children are
    // pushed in reverse for the same reason, which makes the result pre-order.
    std::vector<NodeId> stack(doc.pages.rbegin(), doc.pages.rend());
    while (!stack.empty()) {
        const Node* n = doc.nodes.find(stack.back());
        stack.pop_back();
        if (n == nullptr) continue;
        // Pages are left out of the result, but their children are still visited.
        if (!std::holds_alternative<model::Page>(n->kind)) out.push_back(n);
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

TEST(FigExportRoundTrip, KeepsLayersGeometryAndPaints) {
    Document doc = model::new_document("Round trip");
    const NodeId page = model::add_page(doc, "Page");
    const NodeId frame = add(doc, page, model::Frame{}, "Card", 200, 120, 10, 20);
    edit(doc, frame).fills = {model::paint_solid({0.2f, 0.4f, 0.6f, 1})};
    const NodeId rect = add(doc, frame, model::Rectangle{}, "Box", 50, 30, 5, 6);
    edit(doc, rect).strokes = {model::paint_solid({1, 0, 0, 1})};
    edit(doc, rect).stroke->weight = 3;
    // Radii that aren't all equal, so that the per-corner fields are needed to bring them back.
    edit(doc, rect).corners.radii = {8, 8, 8, 4};
    edit(doc, rect).stroke->miter_limit = 10;
    model::Ellipse ellipse;
    ellipse.sweep = 6.283185307179586;
    add(doc, frame, ellipse, "Dot", 12, 12, 60, 6);
    model::Star star;
    star.count = 5;
    star.inner_ratio = 0.4;
    add(doc, page, star, "Star", 40, 40, 300, 10);
    model::Text text(model::TextData{});
    text->characters = "Hello";
    const NodeId label = add(doc, page, text, "Label", 80, 16, 300, 80);
    edit(doc, label).fills = {model::paint_solid({0, 0, 0, 1})};
    const NodeId group = add(doc, page, model::Group{}, "Group", 30, 30, 400, 0);
    add(doc, group, model::Rectangle{}, "Tile", 30, 30);
    add(doc, page, model::Line{}, "Rule", 30, 0, 0, 150);
    const NodeId main = add(doc, page, model::Component{}, "Button", 100, 40, 0, 200);
    const NodeId face = add(doc, main, model::Rectangle{}, "Face", 100, 40);
    edit(doc, face).fills = {model::paint_solid({0, 1, 0, 1})};
    const NodeId copy = add_instance(doc, page, main);
    // Gives the instance a name of its own, which must come back in place of the component's.
    edit(doc, copy).name = "Button copy";
    model::Polygon polygon;
    polygon.count = 6;
    add(doc, page, polygon, "Hexagon", 30, 30, 500, 0);
    const NodeId section = add(doc, page, model::Section{}, "Area", 300, 300, 0, 400);
    model::Vector vector;
    vector.network.vertices = {model::new_vertex({0, 0}), model::new_vertex({20, 0}),
                               model::new_vertex({20, 10})};
    vector.network.segments = {{0, 1, {}, {}}, {1, 2, {}, {}}, {2, 0, {}, {}}};
    vector.network.regions = {{{{0, 1, 2}}, model::WindingRule::nonZero}};
    const NodeId arrow = add(doc, section, vector, "Arrow", 20, 10, 10, 10);
    edit(doc, arrow).fills = {model::paint_solid({0.5f, 0.5f, 0.5f, 1})};
    model::Collection colours;
    colours.id = "VariableCollectionId:1";
    colours.name = "Colours";
    colours.modes = {{"VariableCollectionId:1/mode1", "Light"}};
    doc.variables.collections.push_back(colours);
    model::Variable brand;
    brand.id = "VariableID:1";
    brand.name = "Brand";
    brand.collection = colours.id;
    // The same colour as the frame's own fill. The fills can then be compared as they are, whether
    // the reader takes the stored colour or the variable's.
    brand.values["VariableCollectionId:1/mode1"] = model::ColorValue{{0.2f, 0.4f, 0.6f, 1}};
    doc.variables.variables.push_back(brand);
    // The key is a path to the property: the colour of the first fill.
    edit(doc, frame).bound->emplace("fills/0/color", "VariableID:1");
    model::Interaction click;
    // The destination lies inside a section on the same page, so the link has to survive by id
    // through the numbering.
    click.actions = {model::Action{model::Navigate{arrow, false}}};
    edit(doc, frame).interactions = {click};

    auto exported = export_fig_file(doc, std::nullopt);
    ASSERT_TRUE(exported) << load_error_text(exported.error());
    ASSERT_TRUE(looks_like_fig_file(exported->bytes));
    auto back = read_fig_file(exported->bytes, "Round trip");
    ASSERT_TRUE(back) << load_error_text(back.error());
    const Document& got = back->document;
    ASSERT_EQ(got.pages.size(), 1u);
    const auto before = layers_of(doc);
    const auto after = layers_of(got);
    // Must hold before the loop, which indexes both lists together. Layers are paired by their
    // place in pre-order.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Node& original = *before[i];
        const Node* n = after[i];
        SCOPED_TRACE(original.name);
        EXPECT_EQ(n->name, original.name);
        EXPECT_EQ(n->kind.index(), original.kind.index());
        // Sizes and offsets are written as floats, while the model holds doubles, hence the
        // tolerance.
        EXPECT_NEAR(n->width, original.width, 1e-3);
        EXPECT_NEAR(n->height, original.height, 1e-3);
        EXPECT_NEAR(n->transform.e, original.transform.e, 1e-3);
        EXPECT_NEAR(n->transform.f, original.transform.f, 1e-3);
        EXPECT_EQ(n->fills, original.fills);
        EXPECT_EQ(n->strokes, original.strokes);
        // The miter limit goes through an angle and back: it comes back whole.
        EXPECT_EQ(*n->stroke, *original.stroke);
        // A layer whose stroke settings are the defaults keeps no block for them.
        if (*original.stroke == model::StrokeProps{}) {
            const Node fresh;
            // Compares addresses, not values: layers with default settings are meant to share one
            // block, and a separate block holding equal numbers would fail here.
            EXPECT_EQ(&*n->stroke, &*fresh.stroke);
        }
    }
    ASSERT_EQ(got.variables.variables.size(), 1u);
    const model::Variable& variable = *got.variables.variables.begin();
    EXPECT_EQ(variable.name, "Brand");
    const Node* card = find_named(got, "Card");
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->bound->size(), 1u);
    // Compared with the id of the variable just read, since what matters is that the binding leads
    // to it and not how the id is spelled.
    EXPECT_EQ(card->bound->begin()->second, variable.id);
    ASSERT_EQ(card->interactions.size(), 1u);
    ASSERT_EQ(card->interactions[0].actions.size(), 1u);
    const auto* go = std::get_if<model::Navigate>(&card->interactions[0].actions[0].kind);
    ASSERT_NE(go, nullptr);
    // The same holds for the destination, which is checked by the name of the layer it leads to.
    EXPECT_EQ(got.nodes.find(go->dest)->name, "Arrow");
    const Node* box = find_named(got, "Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->corners.radii, (std::array<double, 4>{8, 8, 8, 4}));
    const Node* instance = nullptr;
    // The document has one instance, so the order of the walk doesn't matter.
    for (const auto& [id, n] : got.nodes)
        if (std::holds_alternative<model::Instance>(n.kind)) instance = &n;
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(got.nodes.find(std::get<model::Instance>(instance->kind).component)->name, "Button");
}

// Layers that take their strokes, fills, effects or text from shared styles keep both the values and
// the links, bound to the styles the file brings back.
TEST(FigExportRoundTrip, StyleBoundLayersKeepTheirValuesAndLinks) {
    Document doc = model::new_document("Styles");
    const NodeId page = model::add_page(doc, "Page");
    // The layers use the very paints and effects of their styles. A correct result has both the
    // values and the links; if one of them is lost, the other can't hide it, as they are checked
    // separately.
    const std::vector<model::Paint> line = {model::paint_solid({1, 0, 0, 1})};
    const model::Effect shadow{model::DropShadow{}};
    const model::TextStyle body = [] {
        model::TextStyle t;
        t.font_size = 18;
        return t;
    }();
    doc.styles.push_back({"S:1", "Line", "", model::StylePaint{line}, {}});
    doc.styles.push_back({"S:2", "Lift", "", model::StyleEffect{{shadow}}, {}});
    doc.styles.push_back({"S:3", "Body", "", model::StyleText{model::text_style_for_style(body)}, {}});
    const NodeId frame = add(doc, page, model::Frame{}, "Card", 100, 60);
    edit(doc, frame).strokes = line;
    edit(doc, frame).fills = line;
    edit(doc, frame).stroke->weight = 2;
    edit(doc, frame).stroke->align = model::StrokeAlign::outside;
    edit(doc, frame).effects = {shadow};
    // The same style serves the fill and the stroke, so each link has to be written on its own.
    edit(doc, frame).styles = model::StyleRefs{"S:1", "S:1", "S:2", std::nullopt, std::nullopt};
    model::Text text(model::TextData{});
    text->characters = "Hi";
    text->style = body;
    // A text layer names its style in two places, here in the text and below on the layer. Both
    // are checked after reading.
    text->style.style_id = "S:3";
    const NodeId label = add(doc, page, text, "Label", 40, 20, 0, 100);
    edit(doc, label).styles = model::StyleRefs{std::nullopt, std::nullopt, std::nullopt, std::nullopt, "S:3"};

    auto exported = export_fig_file(doc, std::nullopt);
    ASSERT_TRUE(exported) << load_error_text(exported.error());
    auto back = read_fig_file(exported->bytes, "Styles");
    ASSERT_TRUE(back) << load_error_text(back.error());
    const Document& got = back->document;
    // Styles are looked up by name, so the test doesn't rely on the ids being the same in the
    // document read back.
    auto style_named = [&](std::string_view name) -> std::string {
        for (const model::Style& s : got.styles)
            if (s.name == name) return s.id;
        // Records a failure and goes on; the empty string then shows up in the comparison that
        // asked for it.
        ADD_FAILURE() << "no style " << name;
        return {};
    };
    const Node* card = find_named(got, "Card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->strokes, line);
    EXPECT_EQ(card->fills, line);
    EXPECT_EQ(card->stroke->weight, 2);
    EXPECT_EQ(card->stroke->align, model::StrokeAlign::outside);
    EXPECT_EQ(card->effects.size(), 1u);
    EXPECT_EQ(card->styles->stroke, style_named("Line"));
    EXPECT_EQ(card->styles->fill, style_named("Line"));
    EXPECT_EQ(card->styles->effect, style_named("Lift"));
    const Node* got_label = find_named(got, "Label");
    ASSERT_NE(got_label, nullptr);
    const auto* got_text = std::get_if<model::Text>(&got_label->kind);
    ASSERT_NE(got_text, nullptr);
    EXPECT_EQ(got_label->styles->text, style_named("Body"));
    EXPECT_EQ((*got_text)->style.style_id, style_named("Body"));
    EXPECT_EQ((*got_text)->style.font_size, 18);
}

TEST(FigExportRoundTrip, OutlinedStrokesComeBackAsTheShapesTheyWere) {
    Document doc = model::new_document("Outlines");
    const NodeId page = model::add_page(doc, "Page");
    model::Style style;
    style.id = "S:1";
    style.name = "Ink";
    style.kind = model::StylePaint{{model::paint_solid({1, 0, 0, 1})}};
    doc.styles.push_back(style);
    model::Star star;
    star.count = 7;
    star.inner_ratio = 0.3;
    model::Vector open;
    open.network.vertices = {model::new_vertex({0, 0}), model::new_vertex({30, 10})};
    open.network.segments = {{0, 1, {5, 0}, {-5, 0}}};
    struct Case {
        std::string name;
        model::NodeKind kind;
        bool styled;
    };
    // Three kinds of shape: a box, a shape with corners and an open curve. The first also takes
    // its stroke from a style, so the link has to make the trip too.
    const std::vector<Case> cases = {
        {"rectangle", model::Rectangle{}, true},
        {"star", star, false},
        {"open path", open, false},
    };
    for (const Case& c : cases) {
        const NodeId id = add(doc, page, c.kind, c.name, 30, 10);
        Node& n = edit(doc, id);
        n.fills = {model::paint_solid({0, 0, 1, 1})};
        // A hidden fill. It has to come back, still hidden, although the written layer uses its
        // fill for the outline of the stroke.
        n.fills[0].visible = false;
        n.strokes = {model::paint_solid({1, 0, 0, 1})};
        if (c.styled) n.styles->stroke = "S:1";
        n.stroke->weight = 3;
        n.stroke->align = model::StrokeAlign::center;
        // The third number changes sign in the middle, so the heavier side of the stroke swaps
        // along the path and the profile can't be mistaken for an even one.
        n.stroke->width_profile = model::WidthProfile{{{0, 1, 0.25}, {0.5, 2, -0.5}, {1, 1, 0.25}}};
    }
    // A width profile even on both sides is written as one and read back.
    const NodeId tapered = add(doc, page, model::Rectangle{}, "tapered", 30, 10);
    edit(doc, tapered).strokes = {model::paint_solid({1, 0, 0, 1})};
    edit(doc, tapered).stroke->width_profile = model::WidthProfile{{{0, 1, 0}, {0.5, 3, 0}, {1, 1, 0}}};
    auto exported = export_fig_file(doc, std::nullopt);
    ASSERT_TRUE(exported) << load_error_text(exported.error());
    auto back = read_fig_file(exported->bytes, "Outlines");
    ASSERT_TRUE(back) << load_error_text(back.error());
    const Document& got = back->document;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Node& original = *find_named(doc, c.name);
        const Node* n = find_named(got, c.name);
        ASSERT_NE(n, nullptr);
        // Compares the whole kind, including the star's point count and the curve's handles, and
        // so shows that the original shape returned and not its outline.
        EXPECT_EQ(n->kind, original.kind);
        EXPECT_EQ(n->fills, original.fills);
        EXPECT_EQ(n->strokes, original.strokes);
        EXPECT_EQ(*n->stroke, *original.stroke);
        // While outlined, the layer is filled with the stroke's paint. The stroke's style must not
        // stay behind as a link on the fill.
        EXPECT_FALSE(n->styles->fill.has_value());
        ASSERT_EQ(n->styles->stroke.has_value(), c.styled);
        if (c.styled) {
            // The link is followed to the style in the document read back, so an id that leads
            // nowhere fails too.
            const model::Style* s = got.styles.find(*n->styles->stroke);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->name, "Ink");
        }
    }
    const Node* back_tapered = find_named(got, "tapered");
    ASSERT_NE(back_tapered, nullptr);
    EXPECT_EQ(back_tapered->stroke->width_profile, find_named(doc, "tapered")->stroke->width_profile);
}

TEST(FigExportRoundTrip, LibraryInstancesKeepTheirLayers) {
    Document doc = model::new_document("Library");
    const NodeId page = model::add_page(doc, "Page");
    // The page that holds library components. It isn't one of the document's visible pages, as the
    // page count after reading shows.
    const NodeId store = model::library_components_page(doc);
    const NodeId main = add(doc, store, model::Component{}, "Library button", 60, 20);
    add(doc, main, model::Rectangle{}, "Shape", 60, 20);
    add_instance(doc, page, main);

    auto exported = export_fig_file(doc, std::nullopt);
    ASSERT_TRUE(exported) << load_error_text(exported.error());
    for (const auto& note : exported->notes)
        EXPECT_NE(note, "instances of components that aren't in the file were written as frames");
    auto back = read_fig_file(exported->bytes, "Library");
    ASSERT_TRUE(back) << load_error_text(back.error());
    const Document& got = back->document;
    // One page, as before: the hidden one must not turn up in the list.
    ASSERT_EQ(got.pages.size(), 1u);
    const auto library = model::existing_library_components_page(got);
    ASSERT_TRUE(library);
    const Node& instance = *got.nodes.find(got.nodes.find(got.pages[0])->children.at(0));
    ASSERT_TRUE(std::holds_alternative<model::Instance>(instance.kind));
    // The component has to come back on the library page, not just anywhere in the document.
    EXPECT_TRUE(model::in_library_components_page(got, std::get<model::Instance>(instance.kind).component));
    ASSERT_EQ(instance.children.size(), 1u);
    EXPECT_EQ(got.nodes.find(instance.children[0])->name, "Shape");
}

TEST(FigExportRoundTrip, InstancesOfUnwrittenComponentsBecomeFramesWithTheirLayers) {
    Document doc = model::new_document("Lost");
    const NodeId page = model::add_page(doc, "Page");
    const NodeId elsewhere = model::add_page(doc, "Elsewhere");
    const NodeId main = add(doc, elsewhere, model::Component{}, "Button", 60, 20);
    add(doc, main, model::Rectangle{}, "Shape", 60, 20);
    add_instance(doc, page, main);
    // The component's layers remain in the document, but the exporter no longer reaches them
    // through the pages. The instance is left with a component that gets no number.
    doc.pages.pop_back();  // the component's page is not part of the document's pages
    auto exported = export_fig_file(doc, std::nullopt);
    ASSERT_TRUE(exported) << load_error_text(exported.error());
    // The text includes a layer name, as the exported notes are the named ones. The instance took
    // the name Button when it was copied from its component.
    EXPECT_EQ(
        std::count(
            exported->notes.begin(), exported->notes.end(),
            "instances of components that aren't in the file were written as frames: \u201CButton\u201D"),
        1);
    auto back = read_fig_file(exported->bytes, "Lost");
    ASSERT_TRUE(back) << load_error_text(back.error());
    const Document& got = back->document;
    const Node& frame = *got.nodes.find(got.nodes.find(got.pages.at(0))->children.at(0));
    // The layer becomes a frame and keeps its child, so what it looked like is still there without
    // the link.
    EXPECT_TRUE(std::holds_alternative<model::Frame>(frame.kind));
    ASSERT_EQ(frame.children.size(), 1u);
    EXPECT_EQ(got.nodes.find(frame.children[0])->name, "Shape");
}

TEST(FigExportRoundTrip, ImportedLibraryInstancesKeepTheirLayers) {
    using namespace testing;
    FigBuilder b;
    // The arguments are the number, the type, the parent's number, the position among its siblings
    // and the fields. The document has no parent.
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Page")}});
    // Marked as internal, this canvas stands for the hidden library page, and the component below
    // it is out of the user's sight.
    b.add(2, "CANVAS", 0, "b", {{"internalOnly", flag(true)}});
    b.add(30, "SYMBOL", 2, "a", {{"name", str("Library button")}, {"size", vec(60, 20)}});
    b.add(31, "RECTANGLE", 30, "a", {{"name", str("Shape")}, {"size", vec(60, 20)}});
    // Written without children of its own. The shape found under the instance after reading has to
    // be filled in from the component.
    b.add(40, "INSTANCE", 1, "a",
          {{"name", str("Use")}, {"size", vec(60, 20)}, {"symbolData", obj({{"symbolID", guid(1, 30)}})}});
    std::string bytes = b.file();
    // The first round reads the file built here, the second the one exported from it. A loss that
    // shows up only in our own output is caught by the second.
    for (int round = 0; round < 2; ++round) {
        auto doc = read_fig_file(bytes, "lib");
        ASSERT_TRUE(doc) << load_error_text(doc.error());
        const Document& got = doc->document;
        const Node& instance = *got.nodes.find(got.nodes.find(got.pages.at(0))->children.at(0));
        SCOPED_TRACE(round);
        ASSERT_TRUE(std::holds_alternative<model::Instance>(instance.kind));
        ASSERT_EQ(instance.children.size(), 1u);
        EXPECT_EQ(got.nodes.find(instance.children[0])->name, "Shape");
        auto exported = export_fig_file(got, std::nullopt);
        ASSERT_TRUE(exported) << load_error_text(exported.error());
        // Hands the exported bytes to the next round.
        bytes = exported->bytes;
    }
}

}  // namespace
}  // namespace brendosta::format::fig
