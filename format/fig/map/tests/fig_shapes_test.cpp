#include <gtest/gtest.h>

#include "format/fig/map/fig_map.h"
#include "format/fig/map/tests/fig_builder.h"

namespace brendosta::format::fig {
namespace {

using namespace testing;
using nlohmann::json;

std::vector<std::uint8_t> outline_commands() {
    std::vector<std::uint8_t> cmds{1};
    put_f32(cmds, 0);
    put_f32(cmds, 0);
    cmds.push_back(2);
    put_f32(cmds, 20);
    put_f32(cmds, 10);
    cmds.push_back(0);
    return cmds;
}

TEST(FigShapes, ShapesWithTextCarryTheirOutlineAsAFirstChild) {
    struct Case {
        std::string name;
        std::string type = "SHAPE_WITH_TEXT";
        std::optional<std::string> shape;
        std::vector<std::string> geometry;  // "fill", "emptyFill", "stroke", "damaged"
        std::uint64_t budget = 100;
        bool child;
        std::vector<std::string> notes;
    };
    const std::string as_frames = "shape with text layers import as frames with their text";
    const std::vector<Case> cases = {
        {"ellipse", "SHAPE_WITH_TEXT", "ELLIPSE", {"fill"}, 100, true, {as_frames}},
        {"square", "SHAPE_WITH_TEXT", "SQUARE", {"fill"}, 100, false, {as_frames}},
        {"rounded rectangle", "SHAPE_WITH_TEXT", "ROUNDED_RECTANGLE", {"fill"}, 100, false, {as_frames}},
        {"no shape type", "SHAPE_WITH_TEXT", std::nullopt, {"fill"}, 100, false, {as_frames}},
        {"stroke outline only",
         "SHAPE_WITH_TEXT",
         "DIAMOND",
         {"emptyFill", "stroke"},
         100,
         true,
         {as_frames}},
        {"damaged outline",
         "SHAPE_WITH_TEXT",
         "DIAMOND",
         {"damaged"},
         100,
         false,
         {as_frames, "damaged vector geometry was skipped"}},
        {"no room in the budget", "SHAPE_WITH_TEXT", "DIAMOND", {"fill"}, 1, false, {as_frames}},
        {"another frame type",
         "STICKY",
         "DIAMOND",
         {"fill"},
         100,
         false,
         {"sticky layers import as frames with their text"}},
    };
    for (const Case& c : cases) {
        FigBuilder b;
        b.add(0, "DOCUMENT", std::nullopt);
        b.add(1, "CANVAS", 0, "a");
        const auto good = b.blob(outline_commands());
        const auto bad = b.blob({9, 9});
        std::vector<Entry> fields{
            {"size", vec(20, 10)}, {"fillPaints", arr({solid(1, 0, 0)})}, {"strokeWeight", num(2)}};
        if (c.shape) fields.push_back({"shapeWithTextType", en(*c.shape)});
        KiwiArray fill, stroke;
        for (const std::string& g : c.geometry) {
            if (g == "fill") fill.push_back(obj({{"commandsBlob", uint(good)}}));
            if (g == "damaged") fill.push_back(obj({{"commandsBlob", uint(bad)}}));
            if (g == "stroke") stroke.push_back(obj({{"commandsBlob", uint(good)}}));
        }
        fields.push_back({"fillGeometry", arr(fill)});
        if (!stroke.empty()) fields.push_back({"strokeGeometry", arr(stroke)});
        b.add(5, c.type, 1, "a", fields);
        const auto r = map_fig_document(b.message(), "Design", c.budget);
        const json& frame = r.tree["document"]["children"][0]["children"][0];
        EXPECT_EQ(frame["type"], "FRAME") << c.name;
        EXPECT_EQ(r.notes, c.notes) << c.name;
        if (!c.child) {
            EXPECT_FALSE(frame.contains("children")) << c.name;
            EXPECT_EQ(frame["fills"].size(), 1u) << c.name;
            continue;
        }
        const json& shape = frame["children"][0];
        EXPECT_EQ(shape["id"], "1:5;shape") << c.name;
        EXPECT_EQ(shape["type"], "VECTOR") << c.name;
        EXPECT_EQ(shape["name"], c.shape == "ELLIPSE" ? "ellipse" : "diamond") << c.name;
        EXPECT_EQ(shape["size"], (json{{"x", 20.0}, {"y", 10.0}})) << c.name;
        EXPECT_EQ(shape["strokeWeight"], 2.0) << c.name;
        EXPECT_EQ(shape["fills"].size(), 1u) << c.name;
        EXPECT_EQ(frame["fills"], json::array()) << c.name;
        EXPECT_EQ(frame["strokes"], json::array()) << c.name;
        EXPECT_TRUE(shape.contains("fillGeometry") || shape.contains("strokeGeometry")) << c.name;
    }
}

}  // namespace
}  // namespace brendosta::format::fig
