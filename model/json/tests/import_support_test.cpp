/*
 * Checks the helpers that turn loosely typed design values and JSON layers into geometry, names,
 * notes and archive reads. Small builders assemble KiwiValue records by hand, and the tests pass
 * them singly or as a LayerStack, where a later layer outranks an earlier one. Stacks and layer
 * tables hold pointers to the tests' locals, so those must outlive the calls. Much of the input is
 * malformed on purpose, to pin down the fallback: a default, an empty optional, a null pointer or
 * an error. The path decoder and the archive are passed in as callables, which lets the tests
 * record how they are used.
 */
#include "model/json/import_support.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/json_type.h"

namespace brendosta::model::json {
namespace {

KiwiValue obj(KiwiObject fields) {
    return KiwiValue{std::move(fields)};
}
// Holds a 32-bit float, so tests can pass fractions, negatives and infinities where an index or id
// is expected.
KiwiValue num(float x) {
    return KiwiValue{x};
}
KiwiValue uint(std::uint64_t x) {
    return KiwiValue{x};
}
// Wraps the name in KiwiEnum, which keeps an enum value distinct from other kinds of value.
KiwiValue en(std::string s) {
    return KiwiValue{KiwiEnum{std::move(s)}};
}
KiwiValue arr(KiwiArray items) {
    return KiwiValue{std::move(items)};
}
// The pair reads back as "session:local", so guid(1, 5) matches the key "1:5" in a layer table.
KiwiValue guid(std::uint64_t session, std::uint64_t local) {
    return obj({{"sessionID", uint(session)}, {"localID", uint(local)}});
}
// Nests the guid under value, alias and guid, beside a dataType of ALIAS. VariableBoundPaints
// shows that a record with another dataType does not count as bound.
KiwiValue alias(std::uint64_t session, std::uint64_t local) {
    return obj(
        {{"dataType", en("ALIAS")}, {"value", obj({{"alias", obj({{"guid", guid(session, local)}})}})}});
}

// A rest point needs both coordinates as numbers; a missing one or a numeric string gives no
// point, with no default of 0.
TEST(ImportSupport, RestPoints) {
    EXPECT_EQ(rest_point_from_value(brendosta::json::Json::parse(R"({"x":5,"y":-3})")), (geom::Point{5, -3}));
    EXPECT_FALSE(rest_point_from_value(brendosta::json::Json::parse(R"({"x":5})")));
    EXPECT_FALSE(rest_point_from_value(brendosta::json::Json::parse(R"({"x":"5","y":1})")));
    struct Case {
        const char* layer;
        PointCount count;
    };
    // Fractions are cut off before use, so 7.8 counts as 7. Fewer than 3 points is refused, which
    // covers 2.9, while a large count is lowered to 1000 and still accepted.
    const Case cases[] = {
        {R"({"pointCount":3})", {true, 3}},
        {R"({"pointCount":2.9})", {false, 0}},
        {R"({"pointCount":2})", {false, 0}},
        {R"({"pointCount":2500})", {true, 1000}},
        {R"({"pointCount":7.8})", {true, 7}},
        {R"({"pointCount":"6"})", {false, 0}},
        {R"({})", {false, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        EXPECT_EQ(rest_point_count(brendosta::json::Json::parse(c.layer)), c.count);
    }
}

// Notes and warnings treat repeats differently: a repeated note raises the count of its entry,
// while a repeated warning is dropped.
TEST(ImportSupport, NotesCountRepeats) {
    ImportNotes notes;
    note_default_point_count(notes);
    note_default_point_count(notes);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].count, 2u);
    EXPECT_EQ(notes[0].text, kDefaultPointCountNote);
    // Offers 300 more distinct texts, enough to reach the limit, after which new ones are not
    // added.
    for (int i = 0; i < 300; ++i)
        push_import_note(notes, "note " + std::to_string(i));
    EXPECT_EQ(notes.size(), kMaxDistinctNotes);

    WarningList warnings;
    warn_text_path(warnings, "contains multiple lines");
    warn_text_path(warnings, "contains multiple lines");
    warning_sink(warnings, "other");
    // The caller's phrase is placed in the middle of a fixed sentence, and the repeat leaves the
    // list at two entries.
    EXPECT_EQ(warnings,
              (WarningList{"text path contains multiple lines; text imports off its path", "other"}));
}

TEST(ImportSupport, ConstraintsThroughTheStack) {
    const KiwiValue early = obj({{"horizontalConstraint", en("CENTER")}});
    const KiwiValue late = obj({{"horizontalConstraint", num(3)}});
    const KiwiValue fixed_max = obj({{"horizontalConstraint", en("FIXED_MAX")}});
    const KiwiValue not_an_object = num(1);
    // LEFT is the fallback and RIGHT is what FIXED_MAX turns into. Other known names, such as
    // CENTER, come back as they are.
    auto name = [](LayerStack stack) {
        return fig_constraint_name(stack, "horizontalConstraint", "LEFT", "RIGHT", "LEFT_RIGHT");
    };
    EXPECT_EQ(name({&fixed_max}), "RIGHT");
    // The upper layer is no object and cannot hold the field, so the search goes on to the layer
    // beneath it.
    EXPECT_EQ(name({&early, &not_an_object}), "CENTER");
    // The last object holding the field decides, even when its value is no name.
    EXPECT_EQ(name({&early, &late}), "LEFT");
    // An enum name outside the known set gives the fallback, just as a value of the wrong type
    // does.
    const KiwiValue odd = obj({{"verticalConstraint", en("MIDDLE")}});
    EXPECT_EQ(fig_constraint_name(LayerStack{&odd}, "verticalConstraint", "TOP", "BOTTOM", "TOP_BOTTOM"),
              "TOP");
}

TEST(ImportSupport, VariableBoundPaints) {
    // The binding sits on the second stop, behind an empty one, so the search has to go through
    // the stops and not just the paint's own colour.
    const KiwiValue stop_bound =
        obj({{"fillPaints", arr({obj({{"stopsVar", arr({obj({}), obj({{"colorVar", alias(1, 2)}})})}})})}});
    EXPECT_NE(fig_variable_bound_paints(LayerStack{&stop_bound}, "fillPaints"), nullptr);
    const KiwiValue not_alias =
        obj({{"fillPaints", arr({obj({{"colorVar", obj({{"dataType", en("COLOR")}})}})})}});
    EXPECT_EQ(fig_variable_bound_paints(LayerStack{&not_alias}, "fillPaints"), nullptr);
    // An alias whose guid has 4294967295 in both halves points at nothing, so the paint does not
    // count as bound.
    const KiwiValue empty_id =
        obj({{"fillPaints", arr({obj({{"colorVar", alias(4294967295u, 4294967295u)}})})}});
    EXPECT_EQ(fig_variable_bound_paints(LayerStack{&empty_id}, "fillPaints"), nullptr);
}

TEST(ImportSupport, NormalizedScale) {
    // The second member is the settled size, which is divided by the data's normalizedSize: 200 /
    // 100 = 2 for x.
    MappingContext ctx{{}, geom::Vec2{200, 50}};
    const KiwiValue data = obj({{"normalizedSize", obj({{"x", num(100)}, {"y", num(1e-10f)}})}});
    EXPECT_EQ(fig_normalized_scale(ctx, data, 'x'), 2.0);
    // The divisor 1e-10 is too close to zero to use, so the scale stays 1 where the division would
    // give a huge number.
    EXPECT_EQ(fig_normalized_scale(ctx, data, 'y'), 1.0);
    const KiwiValue sized = obj({{"size", obj({{"x", num(30)}, {"y", num(40)}})}});
    // Without a settled size the layer's own size serves: 30 / 100 = 0.3. With neither, the next
    // check expects 1.
    EXPECT_EQ(fig_normalized_scale(single_record_stack(sized), data, 'x'), 0.3);
    EXPECT_EQ(fig_normalized_scale(MappingContext{}, data, 'x'), 1.0);
}

TEST(ImportSupport, NormalizedScaleNeverOverflows) {
    // A settled size near the largest doubles over a divisor below 1 would scale the vector to infinity.
    const double big = std::numeric_limits<double>::max();
    const MappingContext ctx{{}, geom::Vec2{big, -big / 4}};
    // Dividing by 0.5 doubles the size. For x that passes the largest double and gives 1; for y,
    // -big / 4 becomes -big / 2, which is finite and keeps its sign.
    const KiwiValue data = obj({{"normalizedSize", obj({{"x", num(0.5f)}, {"y", num(0.5f)}})}});
    EXPECT_EQ(fig_normalized_scale(ctx, data, 'x'), 1.0);
    EXPECT_EQ(fig_normalized_scale(ctx, data, 'y'), -big / 2);
}

// The test is negated: true means the value is not slot content. Only the boolean true marks it as
// such, so the number 1 and a value that is no object both count as not marked.
TEST(ImportSupport, SlotContent) {
    EXPECT_FALSE(fig_is_not_slot_content(obj({{"isSlotContent", KiwiValue{true}}})));
    EXPECT_TRUE(fig_is_not_slot_content(obj({{"isSlotContent", num(1)}})));
    EXPECT_TRUE(fig_is_not_slot_content(num(1)));
}

TEST(ImportSupport, DrawableGeometry) {
    // The index picks the outcome: blob 0 decodes to an empty path, blob 1 fails to decode and
    // blob 2 gives a real path.
    const std::vector<KiwiBytes> blobs = {{{}}, {{1}}, {{2}}};
    int calls = 0;
    const FigPathDecoder decode = [&](std::span<const std::uint8_t> blob) -> std::optional<std::string> {
        ++calls;
        if (blob.empty()) return std::string();
        if (blob[0] == 2) return std::string("M0 0L1 1");
        return std::nullopt;
    };
    const std::string_view both[] = {"fillGeometry", "strokeGeometry"};
    auto drawable = [&](const KiwiValue& v) { return fig_has_drawable_geometry(both, v, blobs, decode); };
    // The index 2.9 is cut to 2, the blob that can be drawn.
    EXPECT_TRUE(drawable(obj({{"fillGeometry", arr({obj({{"commandsBlob", num(2.9f)}})})}})));
    // A fillGeometry that is no list is passed over, and the search continues with strokeGeometry.
    EXPECT_TRUE(drawable(
        obj({{"fillGeometry", num(0)}, {"strokeGeometry", arr({obj({{"commandsBlob", uint(2)}})})}})));
    EXPECT_FALSE(
        drawable(obj({{"fillGeometry", arr({obj({{"commandsBlob", num(-1)}})})}})));  // blob 0: empty
    // Three blobs end at index 2, so 3 is out of range and must not be read.
    EXPECT_FALSE(drawable(obj({{"fillGeometry", arr({obj({{"commandsBlob", uint(3)}})})}})));
    EXPECT_FALSE(
        drawable(obj({{"fillGeometry", arr({obj({{"commandsBlob", uint(1)}})})}})));  // fails to decode
    const float inf = std::numeric_limits<float>::infinity();
    // Earlier checks have already called the decoder. Resetting the counter proves that a bare
    // number and an infinite index are dropped before decoding.
    calls = 0;
    EXPECT_FALSE(drawable(obj({{"fillGeometry", arr({num(1), obj({{"commandsBlob", num(inf)}})})}})));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(fig_has_drawable_geometry({}, obj({}), blobs, decode));
}

TEST(ImportSupport, ConnectorEnds) {
    // No position is given on the layer, so its centre is half its size: (100 / 2, 40 / 2) = (50,
    // 20).
    const KiwiValue target =
        obj({{"parentIndex", obj({{"guid", guid(1, 1)}})}, {"size", obj({{"x", num(100)}, {"y", num(40)}})}});
    const KiwiValue elsewhere = obj({{"parentIndex", obj({{"guid", guid(1, 9)}})}});
    const FigLayerTable layers = {{"1:5", &target}, {"1:6", &elsewhere}};
    const KiwiValue on_layer = obj({{"connectorStart", obj({{"endpointNodeID", guid(1, 5)}})}});
    EXPECT_EQ(fig_connector_endpoint(LayerStack{&on_layer}, layers, "1:1", "connectorStart"),
              (geom::Point{50, 20}));
    // Without a parent to compare with, the layer's parent cannot be matched and no point results.
    EXPECT_FALSE(fig_connector_endpoint(LayerStack{&on_layer}, layers, std::nullopt, "connectorStart"));
    const KiwiValue other_parent = obj({{"connectorEnd", obj({{"endpointNodeID", guid(1, 6)}})}});
    EXPECT_FALSE(fig_connector_endpoint(LayerStack{&other_parent}, layers, "1:1", "connectorEnd"));
    // The empty guid names no layer, so the end is free and its own position is used.
    const KiwiValue free_end =
        obj({{"connectorEnd", obj({{"endpointNodeID", guid(4294967295u, 4294967295u)},
                                   {"position", obj({{"x", num(3)}, {"y", num(4)}})}})}});
    EXPECT_EQ(fig_connector_endpoint(LayerStack{&free_end}, layers, "1:1", "connectorEnd"),
              (geom::Point{3, 4}));
}

TEST(ImportSupport, LineBreaksAndRedirects) {
    // The view is passed by reference and moves past the break it finds, so repeated calls walk
    // through the text. The last call returns false and uses up the rest.
    std::string_view text = "ab\ncd";
    EXPECT_TRUE(text_has_line_break(text));
    EXPECT_EQ(text, "cd");
    EXPECT_FALSE(text_has_line_break(text));
    EXPECT_TRUE(text.empty());

    const std::map<std::string, std::string, std::less<>> targets = {{"b", "found b"}, {"c", "found c"}};
    // x and y point at each other, so following them would not end without a step limit.
    const std::map<std::string, std::string, std::less<>> redirects = {{"a", "b"}, {"x", "y"}, {"y", "x"}};
    EXPECT_EQ(resolve_redirected_key(&targets, redirects, "a"), "found b");
    EXPECT_EQ(resolve_redirected_key(&targets, redirects, "c"), "found c");
    EXPECT_FALSE(resolve_redirected_key(nullptr, redirects, "a"));
    // A cycle ends after 257 steps (on "y") and looks that up.
    const std::map<std::string, std::string, std::less<>> y_target = {{"y", "found y"}};
    EXPECT_EQ(resolve_redirected_key(&y_target, redirects, "x"), "found y");
}

TEST(ImportSupport, GuidsAndTransforms) {
    // A negative half becomes 0 and a fraction is cut off, while a missing half, as below, gives
    // no id.
    EXPECT_EQ(read_fig_guid(obj({{"sessionID", num(-2)}, {"localID", num(7.9f)}})), "0:7");
    EXPECT_FALSE(read_fig_guid(obj({{"sessionID", num(1)}})));
    const auto t = read_fig_transform(obj({{"m00", num(1)},
                                           {"m01", num(2)},
                                           {"m02", num(3)},
                                           {"m10", num(4)},
                                           {"m11", num(5)},
                                           {"m12", num(6)}}));
    ASSERT_TRUE(t);
    // x is 1 + 2 + 3 = 6 and y is 4 + 5 + 6 = 15. Six different entries make a swapped pair or a
    // transposed matrix show.
    EXPECT_EQ(t->apply(geom::Point{1, 1}), (geom::Point{6, 15}));
}

TEST(ImportSupport, LibraryImageEntries) {
    std::vector<std::string> asked;
    std::vector<std::uint64_t> limits;
    // Stands in for an archive whose entries are 10 bytes long and records what it was asked for.
    // A limit below 10 produces the error that the reader must pass on unchanged.
    const ArchiveEntryReader archive =
        [&](std::string_view name,
            std::uint64_t limit) -> tl::expected<std::vector<std::uint8_t>, std::string> {
        asked.emplace_back(name);
        limits.push_back(limit);
        if (limit < 10) return tl::unexpected(std::string(name) + " is too large");
        return std::vector<std::uint8_t>(10, 1);
    };
    const auto names = library_image_entry_names("ab12");
    ASSERT_TRUE(names);
    EXPECT_EQ((*names)[0], "library/images/ab12");
    EXPECT_EQ((*names)[1], "images/ab12");
    // An image key becomes part of an entry name, so one that would climb out of the image folder
    // is refused, as is an empty one.
    EXPECT_FALSE(library_image_entry_names("../document.json"));
    EXPECT_FALSE(library_image_entry_names(""));

    // The limit of 2^40 is lowered to kMaxLibraryImageBytes before the archive sees it, whereas
    // the smaller limit of 9 below is passed on as it is.
    EXPECT_EQ(read_library_image_entry(archive, std::uint64_t{1} << 40, "images/ab12").value().size(), 10u);
    auto over = read_library_image_entry(archive, 9, "library/images/ab12");
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), "library/images/ab12 is too large");
    auto escape = read_library_image_entry(archive, 1u << 30, "images/../document.json");
    ASSERT_FALSE(escape.has_value());
    EXPECT_EQ(escape.error(), "images/../document.json: not a library image entry");
    // The refused name is absent from the list, which shows that it was rejected before the
    // archive was asked.
    EXPECT_EQ(asked, (std::vector<std::string>{"images/ab12", "library/images/ab12"}));
    EXPECT_EQ(limits, (std::vector<std::uint64_t>{kMaxLibraryImageBytes, 9}));
}

}  // namespace
}  // namespace brendosta::model::json
