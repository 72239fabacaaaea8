// Whole layers: the Node record with its kind flattened into it, from each source, and the writers.

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/tests/json_toys.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/node_codec.h"
#include "model/json/node_kind_codec.h"

namespace brendosta::model {

// Holds the reading and writing of a whole layer to exact results, down to the wording and column
// of an error. The same JSON goes through three readers, from a value tree, from buffered content
// and from text, and the outcomes are compared with tables of expected strings. Good layers are
// compared as compact text, the form render writes, which the tests reach through compact. Later
// tests build a Node by hand and send it out and back, looking at number forms, repeated keys, the
// optional extras record and the place where a page's guides end up.
std::string render(const Node& n) {
    std::string out;
    ::brendosta::json::JsonWriter w(out);
    json::serialize_node(w, n);
    return out;
}

namespace json {
namespace {

using toys::Golden;

// Goes through render, so the strings compared below are exactly what serialize_node writes, key
// order and number forms included.
std::string compact(const Node& n) {
    return render(n);
}

// Reading fails in stages: the layer's own keys, then the kind's tag, then the fields of that
// kind. The star row reaches the last stage, since id, name, width and height are all present and
// the missing inner_ratio is what gets reported.
TEST(NodeCodec, RequiredKeysAndTheKind) {
    // A row holds the input, then the results from a tree, from buffered content and from text. A
    // missing key is reported at the end of the object, because its absence is known only at the
    // closing brace: `{"id":1,"type":"frame"}` has 23 characters, hence column 23. A value of the
    // wrong type is reported where it was read, as with the string id at column 9. The tag 3 gives
    // a section because the kinds count from zero: page, frame, group, section.
    const Golden rows[] = {
        {R"({})", "missing field `id`", {}, "missing field `id` at line 1 column 2"},
        // An own key is reported before the missing kind.
        {R"({"type":"frame","name":"a","width":1,"height":1})",
         "missing field `id`",
         {},
         "missing field `id` at line 1 column 48"},
        {R"({"id":"1","name":"a"})",
         R"(invalid type: string "1", expected u64)",
         {},
         R"(invalid type: string "1", expected u64 at line 1 column 9)"},
        {R"({"id":1,"type":"frame"})",
         "missing field `name`",
         {},
         "missing field `name` at line 1 column 23"},
        {R"({"id":1,"name":"a","type":"frame","height":1})",
         "missing field `width`",
         {},
         "missing field `width` at line 1 column 45"},
        {R"({"id":1,"name":"a","width":1,"type":"frame"})",
         "missing field `height`",
         {},
         "missing field `height` at line 1 column 44"},
        {R"({"id":1,"name":"a","width":10,"height":10})",
         "missing field `type`",
         {},
         "missing field `type` at line 1 column 42"},
        // Keys match exactly: `Name` is no name.
        {R"({"id":1,"Name":"a","type":"frame","width":1,"height":1})",
         "missing field `name`",
         {},
         "missing field `name` at line 1 column 55"},
        {R"({"id":7,"name":"Frame","type":"frame","width":10,"height":10})",
         R"(ok {"id":7,"name":"Frame","type":"frame","width":10.0,"height":10.0})"},
        // In a whole layer the kind's tag comes from kept entries, where an index is a kind.
        {R"({"height":1,"id":1,"name":"s","type":3,"width":2})",
         R"(ok {"id":1,"name":"s","type":"section","contents_hidden":false,"width":2.0,"height":1.0})"},
        {R"({"id":1,"name":"a","width":1,"height":1,"type":16})",
         "invalid value: integer `16`, expected variant index 0 <= i < 16",
         {},
         "invalid value: integer `16`, expected variant index 0 <= i < 16 at line 1 column 50"},
        {R"({"id":1,"name":"a","width":1,"height":1,"type":"Frame"})",
         "unknown variant `Frame`, expected one of `page`, `frame`, `group`, `section`, `rectangle`, "
         "`ellipse`, "
         "`polygon`, `star`, `line`, `vector`, `text`, `booleanOp`, `component`, `componentSet`, `instance`, "
         "`slice`",
         {},
         "unknown variant `Frame`, expected one of `page`, `frame`, `group`, `section`, `rectangle`, "
         "`ellipse`, "
         "`polygon`, `star`, `line`, `vector`, `text`, `booleanOp`, `component`, `componentSet`, `instance`, "
         "`slice` at line 1 column 55"},
        {R"([1])",
         "invalid type: sequence, expected struct Node",
         {},
         "invalid type: sequence, expected struct Node at line 1 column 0"},
        // Keys of no one, and keys of other kinds, are dropped.
        {R"({"id":1,"name":"r","type":"rectangle","width":1,"height":1,"zzz":[1,{"a":[]}],"count":5})",
         R"(ok {"id":1,"name":"r","type":"rectangle","width":1.0,"height":1.0})"},
        {R"({"id":1,"name":"a","type":"star","width":1,"height":1,"count":5})",
         "missing field `inner_ratio`",
         {},
         "missing field `inner_ratio` at line 1 column 64"},
    };
    // The table pins all three readers at once, so a change to a message or to the order of the
    // checks in one source shows up as a difference from its own column.
    toys::expect_rows(rows, toys::read_three<NodeCodec>);
}

// These rows vary one or a few optional keys on a frame that is otherwise complete, so a failure
// comes from the value under test and not from a missing required key.
TEST(NodeCodec, FieldValues) {
    // Ends in a comma with the object still open, so a tail must bring at least one more key and
    // the closing brace.
    constexpr std::string_view kHead = R"({"id":1,"name":"n","type":"frame","width":1,"height":1,)";
    struct Row {
        std::string_view tail;
        std::string_view value;
        // Filled in only where buffered content words the result differently; left empty, it
        // stands for the same result as value.
        std::string_view buffered = {};
        // The expected start of the text result. Left empty, it falls back to value.
        std::string_view text = {};
    };
    // Null is refused for visible but reads as absent for layout, bool_op, parent and source,
    // whose keys are then left out on writing. A transform of seven numbers is refused in three
    // different wordings, one for each source. The overrides `b`, `a`, `b` come back as `a`, `b`,
    // sorted and without the repeat, while children keep their given order 3, 2. A mask type may
    // also be an object with the name as its key and null as its value, and it is written back as
    // the plain name.
    const Row rows[] = {
        {R"("visible":null})", "invalid type: null, expected a boolean"},
        {R"("layout":null,"bool_op":null,"parent":null,"source":null})",
         R"(ok {"id":1,"name":"n","type":"frame","width":1.0,"height":1.0})"},
        {R"("transform":[1,0,0,1,0]})", "invalid length 5, expected an array of length 6"},
        {R"("transform":[1,0,0,1,0,0,0]})", "invalid length 7, expected fewer elements in array",
         "invalid length 7, expected 6 elements in sequence", "trailing characters"},
        {R"("transform":[1,0,0,1,10,20]})",
         R"(ok {"id":1,"name":"n","type":"frame","transform":[1.0,0.0,0.0,1.0,10.0,20.0],"width":1.0,"height":1.0})"},
        {R"("mask_type":{"luminance":null},"blend":"multiply"})",
         R"(ok {"id":1,"name":"n","type":"frame","blend":"multiply","width":1.0,"height":1.0,"mask_type":"luminance"})"},
        {R"("mask_type":"outline"})",
         "unknown variant `outline`, expected one of `alpha`, `vector`, `luminance`"},
        {R"("blend":3})", "invalid type: integer `3`, expected string or map", {}, "expected value"},
        {R"("overrides":["b","a","b"],"bound":{"fills":"V:1"}})",
         R"(ok {"id":1,"name":"n","type":"frame","width":1.0,"height":1.0,"bound":{"fills":"V:1"},"overrides":["a","b"]})"},
        {R"("bound":{"fills":1}})", "invalid type: integer `1`, expected a string"},
        {R"("children":[3,2],"parent":9,"source":4,"dev_note":"x"})",
         R"(ok {"id":1,"name":"n","type":"frame","parent":9,"children":[3,2],"width":1.0,"height":1.0,"source":4,"dev_note":"x"})"},
    };
    for (const auto& row : rows) {
        const std::string input = std::string(kHead) + std::string(row.tail);
        SCOPED_TRACE(input);
        auto got = toys::read_three<NodeCodec>(input);
        // The tree and buffered results carry no position, so they are compared whole.
        EXPECT_EQ(got.value, row.value);
        EXPECT_EQ(got.buffered, row.buffered.empty() ? row.value : row.buffered);
        // Text adds the position to an error.
        const std::string_view text = row.text.empty() ? row.value : row.text;
        // Cutting the result to the expected length drops the position that follows. If the result
        // is shorter than expected, substr returns what there is and the comparison fails without
        // throwing.
        EXPECT_EQ(got.text.substr(0, text.size()), text);
    }
}

// Ties each key name to a number, its place in the list below. Renaming a key or moving it on one
// side alone makes this test fail.
TEST(NodeCodec, OwnKeys) {
    // The order is part of the check, since the position is the expected answer: `id` gives 0,
    // `name` gives 1 and `dev_resources` gives 43. A new key has to go in at the place that
    // matches its number in node_field_from_str.
    constexpr std::string_view keys[] = {"id",
                                         "name",
                                         "parent",
                                         "children",
                                         "visible",
                                         "locked",
                                         "opacity",
                                         "blend",
                                         "transform",
                                         "width",
                                         "height",
                                         "fills",
                                         "strokes",
                                         "stroke",
                                         "effects",
                                         "corners",
                                         "constraints",
                                         "layout",
                                         "child_layout",
                                         "clip",
                                         "is_mask",
                                         "mask_type",
                                         "grids",
                                         "guides",
                                         "exports",
                                         "interactions",
                                         "overflow",
                                         "scroll_position",
                                         "styles",
                                         "bound",
                                         "var_modes",
                                         "bool_op",
                                         "constrain_proportions",
                                         "source",
                                         "exposed",
                                         "dev_status",
                                         "dev_changed",
                                         "dev_note",
                                         "overrides",
                                         "prop_refs",
                                         "plugin_data",
                                         "annotations",
                                         "code_links",
                                         "dev_resources"};
    // The array takes its size from the list, so a key dropped from it or added to it stops the
    // build until the count is changed as well.
    static_assert(std::size(keys) == 44);
    for (std::size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(node_field_from_str(keys[i]), i) << keys[i];
    // `type` is not among the layer's own keys because it belongs to the kind, and `background`
    // belongs to the body of a page. `Name` and `childLayout` show that neither case nor a
    // camel-case spelling is forgiven.
    for (std::string_view other : {"type", "Name", "background", "childLayout", ""})
        EXPECT_EQ(node_field_from_str(other), std::nullopt) << other;
}

// Reading does not clamp: an opacity of 2 and a negative width arrive unchanged, so code that
// needs a range has to check it after reading.
TEST(NodeCodec, NumbersAsGiven) {
    auto tree =
        json_value_from_text(R"({"id":1,"name":"n","type":"frame","opacity":2,"width":-5,"height":1})");
    ASSERT_TRUE(tree);
    auto n = node_from_value_collab(*tree);
    ASSERT_TRUE(n) << n.error().to_string();
    EXPECT_EQ(n->opacity, 2.0f);
    EXPECT_EQ(n->width, -5.0);
    // Ids keep all 64 bits, written as plain integers.
    const std::string big =
        R"({"id":18446744073709551615,"name":"n","type":"frame","width":1.0,"height":1.0})";
    TextReader big_reader(big);
    auto wide = NodeCodec::from_text(big_reader);
    ASSERT_TRUE(wide) << wide.error().to_string();
    // This is 2^64 - 1, the largest id. Passing it through a double at any step would round it up
    // to 2^64, which no longer fits.
    EXPECT_EQ(wide->id, 18446744073709551615u);
    // The input is already in the writer's key order and number form, with 1.0 for the sizes, so
    // the output can be compared with it byte for byte.
    EXPECT_EQ(compact(*wide), big);
    for (std::string_view id : {"-1", "1.5"}) {
        const std::string text =
            R"({"id":)" + std::string(id) + R"(,"name":"n","type":"frame","width":1,"height":1})";
        // Both texts are good JSON, so the parse succeeds and the refusal comes from reading the
        // layer.
        auto bad = node_from_value_collab(json_value_from_text(text).value());
        ASSERT_FALSE(bad);
        // The two messages differ in kind: -1 is an integer outside the range of the type, an
        // invalid value, while 1.5 is not an integer at all, an invalid type.
        EXPECT_EQ(bad.error().message, id == "-1" ? "invalid value: integer `-1`, expected u64"
                                                  : "invalid type: floating point `1.5`, expected u64");
    }
}

// Covers text alone, because a value tree holds a key once and cannot show a repeat to the reader.
TEST(NodeCodec, RepeatedKeysInText) {
    struct Row {
        std::string_view text;
        std::string_view result;
    };
    // Where the error appears tells when the repeat is found. A second `name` is refused as soon
    // as that key has been read, at column 25. A second `type` or `sweep` belongs to the kind,
    // whose entries are kept until the object closes, so the error carries the last column, 70 and
    // 77 here. A repeated key that no one owns, such as `q`, is dropped without an error.
    const Row rows[] = {
        {R"({"id":1,"name":"a","name":"b","type":"frame","width":1,"height":1})",
         "duplicate field `name` at line 1 column 25"},
        {R"({"id":1,"name":"a","type":"frame","type":"frame","width":1,"height":1})",
         "duplicate field `type` at line 1 column 70"},
        {R"({"id":1,"name":"a","q":1,"q":2,"type":"frame","width":1,"height":1})",
         R"({"id":1,"name":"a","type":"frame","width":1.0,"height":1.0})"},
        {R"({"id":1,"name":"e","type":"ellipse","sweep":1,"sweep":1,"width":1,"height":1})",
         "duplicate field `sweep` at line 1 column 77"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.text));
        TextReader r(row.text);
        auto n = NodeCodec::from_text(r);
        // One column serves both outcomes: the compact text of a layer that was read, or the full
        // error with its position.
        EXPECT_EQ(n ? compact(*n) : n.error().to_string(), row.result);
    }
}

// A layer at its defaults writes just id, name, type, width and height. Changing visible and
// opacity then adds those two keys and no others.
TEST(NodeCodec, DefaultRectangleWritesFiveKeys) {
    Node n;
    n.id = 3;
    n.name = "R";
    n.kind = Rectangle{};
    n.width = 10;
    n.height = 0.5;
    EXPECT_EQ(compact(n), R"({"id":3,"name":"R","type":"rectangle","width":10.0,"height":0.5})");
    // The tree gives its keys in alphabetical order, so height comes first, while the direct
    // writer keeps the layer's own order with the type after the name.
    EXPECT_EQ(json_to_compact_text(node_to_value(n)),
              R"({"height":0.5,"id":3,"name":"R","type":"rectangle","width":10.0})");
    n.visible = false;
    n.opacity = 0.1f;
    // Opacity is a float, and the text writer gives the short decimal that stands for it, 0.1.
    EXPECT_EQ(
        compact(n),
        R"({"id":3,"name":"R","type":"rectangle","visible":false,"opacity":0.1,"width":10.0,"height":0.5})");
    // The tree holds numbers as doubles. Widening 0.1f gives 0.10000000149011612, so the two
    // writers differ in digits though both stand for the same float.
    EXPECT_EQ(
        json_to_compact_text(node_to_value(n)),
        R"({"height":0.5,"id":3,"name":"R","opacity":0.10000000149011612,"type":"rectangle","visible":false,"width":10.0})");
}

// JSON has no form for NaN or infinity, so both writers must put something else in their place,
// and they choose differently.
TEST(NodeCodec, NonFiniteNumbers) {
    Node n;
    n.id = 1;
    n.name = "N";
    n.kind = Frame{};
    n.width = std::numeric_limits<double>::quiet_NaN();
    n.height = 1;
    n.opacity = std::numeric_limits<float>::quiet_NaN();
    // A value tree writes null, and the reader refuses it.
    auto tree = node_to_value(n);
    EXPECT_TRUE(tree["width"].is_null());
    // Width is null as well, but the message names f32, the type of opacity. Opacity sorts before
    // width in the tree, so it is the one met first.
    EXPECT_EQ(node_from_value_collab(tree).error().message, "invalid type: null, expected f32");
    // The document text writes what reads back: the size 0, the default opacity (left out).
    EXPECT_EQ(compact(n), R"({"id":1,"name":"N","type":"frame","width":0.0,"height":1.0})");
    // An opacity past single precision reads from a tree as infinite; its text writes the same bytes
    // once read back, as the text of any layer does.
    auto big = node_from_value_collab(
        *json_value_from_text(R"({"id":1,"name":"N","type":"frame","opacity":1e39,"width":0,"height":1})"));
    // 1e39 fits a double, so the tree holds it as given. The largest float is about 3.4e38, so
    // narrowing to opacity overflows to infinity instead of failing.
    ASSERT_TRUE(big);
    ASSERT_TRUE(std::isinf(big->opacity));
    const std::string text = compact(*big);
    TextReader reader(text);
    auto back = NodeCodec::from_text(reader);
    ASSERT_TRUE(back) << text;
    // Texts are compared here and not the layers, because the promise is about stable bytes:
    // writing, reading and writing again must change nothing.
    EXPECT_EQ(compact(*back), text);
}

// Most layers hold none of the extras (grids, guides, exports, dev note, annotations, code links, dev
// resources): reading one makes no record for them, nor do their empty values. The accessors of a
// layer without the record answer the one shared default.
TEST(NodeCodec, ExtrasAreMadeOnlyForWhatALayerHolds) {
    // Has no extras record, so its accessors give the address of the shared default that the
    // layers below are measured against.
    const Node blank;
    struct Row {
        std::string_view text;
        bool made;
    };
    const Row rows[] = {
        {R"({"id":1,"name":"a","type":"frame","width":1,"height":1})", false},
        {R"({"id":1,"name":"a","type":"frame","width":1,"height":1,"grids":[],"guides":[],"exports":[],)"
         R"("dev_note":"","annotations":[],"code_links":[],"dev_resources":[]})",
         false},
        {R"({"id":1,"name":"a","type":"frame","width":1,"height":1,"dev_note":"why"})", true},
        {R"({"id":1,"name":"a","type":"frame","width":1,"height":1,"guides":[{"vertical":true,"offset":2}]})",
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.text));
        TextReader r(row.text);
        auto n = NodeCodec::from_text(r);
        ASSERT_TRUE(n) << n.error().to_string();
        // Addresses are compared because values would not tell the cases apart: an empty dev note
        // equals the default one whether or not a record was made.
        EXPECT_EQ(&n->dev_note() != &blank.dev_note(), row.made);
        // Neither positive row sets grids, yet their address must differ too, since one record
        // holds all the extras and making it for a single value moves every accessor onto it.
        EXPECT_EQ(&n->grids() != &blank.grids(), row.made);
        // Repeats the check for the tree route, so that writing to a tree and reading back neither
        // makes a record for nothing nor loses one that was needed.
        auto tree = node_from_value_collab(node_to_value(*n));
        ASSERT_TRUE(tree);
        EXPECT_EQ(&tree->exports() != &blank.exports(), row.made);
        EXPECT_EQ(*tree, *n);
    }
}

// A page keeps its guides in its body: one `guides` key, the layer's own guides appended.
TEST(NodeCodec, PageGuides) {
    Node page;
    page.id = 1;
    page.name = "Page 1";
    Page body;
    body.background = kDefaultPageBackground;
    // The flag becomes `vertical` and the number `offset`, so the second guide is written as false
    // and -2.5.
    body.guides = {{true, 10}, {false, -2.5}};
    page.kind = body;
    page.width = 0;
    page.height = 0;
    const std::string text = compact(page);
    EXPECT_NE(text.find(R"("guides":[{"vertical":true,"offset":10.0},{"vertical":false,"offset":-2.5}])"),
              std::string::npos)
        << text;
    // The first and last places where the word occurs are the same, so with the check above the
    // key appears exactly once. A second `guides` key would make the text a repeat for the reader.
    EXPECT_EQ(text.find("guides"), text.rfind("guides"));
    TextReader r(text);
    auto back = NodeCodec::from_text(r);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, page);
    // Node{} has no record, so its accessor gives the shared default, whose address is still good
    // after the temporary is gone.
    EXPECT_EQ(&back->guides(), &Node{}.guides());  // moved to the body, no extras left behind
    EXPECT_EQ(compact(*back), text);
    auto from_tree = node_from_value_collab(node_to_value(page));
    ASSERT_TRUE(from_tree) << from_tree.error().to_string();
    EXPECT_EQ(*from_tree, page);

    // Layer-level guides of a page (no command makes them) join the body's list.
    Node odd = page;
    // The copy now holds guides in both places, two in the page body and one in the layer's
    // extras.
    odd.extras->guides = {{true, 99}};
    const std::string odd_text = compact(odd);
    // On its own this would also pass with no guides at all, since both searches would give npos.
    // The count of three below rules that out.
    EXPECT_EQ(odd_text.find("guides"), odd_text.rfind("guides"));
    TextReader r2(odd_text);
    auto merged = NodeCodec::from_text(r2);
    ASSERT_TRUE(merged);
    EXPECT_TRUE(merged->guides().empty());
    // Two guides from the body and one from the layer make three.
    EXPECT_EQ(std::get<Page>(merged->kind).guides.size(), 3u);
    auto merged_tree = node_from_value_collab(node_to_value(odd));
    ASSERT_TRUE(merged_tree);
    // Compared with the layer read from text and not with odd, because reading moves the extra
    // guide into the body and the result no longer equals what was written.
    EXPECT_EQ(*merged_tree, *merged);

    // Other kinds keep the layer's own key.
    Node frame;
    frame.id = 2;
    frame.name = "F";
    frame.kind = Frame{};
    frame.extras->guides = {{false, 4}};
    // Width and height are written even at 0 because they are required on reading. The guides key
    // comes from the extras here, as a frame has no guides in its body.
    EXPECT_EQ(
        compact(frame),
        R"({"id":2,"name":"F","type":"frame","width":0.0,"height":0.0,"guides":[{"vertical":false,"offset":4.0}]})");
    auto frame_back = node_from_value_collab(node_to_value(frame));
    ASSERT_TRUE(frame_back);
    EXPECT_EQ(*frame_back, frame);
    // The kind on its own carries the page body's guides.
    auto kind = node_kind_from_value(node_kind_to_value(page.kind));
    ASSERT_TRUE(kind);
    EXPECT_EQ(*kind, page.kind);
}

}  // namespace
}  // namespace json
}  // namespace brendosta::model
