// The JSON of the small report records: inspection rows and entries, canvas overlay values, vector-edit
// width points and plug-in directory entries.

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "engine/canvas/overlay_values.h"
#include "engine/dev/inspect_reports.h"
#include "engine/plugins/plugin_entry.h"
#include "engine/reports/report_json.h"
#include "json/print.h"

namespace brendosta::engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string text(const json::Json& v) {
    return json::json_to_compact_text(v);
}

TEST(InspectReports, OptionalTextsAreLeftOutAndCompositionIsNullWhenAbsent) {
    // A row without colour and token drops both keys. The next case fills all four fields and
    // shows which position feeds which key.
    EXPECT_EQ(text(inspect_row_to_value({"Width", "120", std::nullopt, std::nullopt})),
              R"({"label":"Width","value":"120"})");
    EXPECT_EQ(text(inspect_row_to_value({"Fill", "#FF0000", "#FF0000", "Brand/Red"})),
              R"({"color":"#FF0000","label":"Fill","token":"Brand/Red","value":"#FF0000"})");
    // A section without rows still has its "rows" array, so a reader can loop over it without a
    // check.
    EXPECT_EQ(text(inspect_section_to_value({"Layout", {}})), R"({"rows":[],"title":"Layout"})");
    EXPECT_EQ(text(asset_entry_to_value({9, "Logo", AssetKind::icon, {"SVG"}})),
              R"({"exports":["SVG"],"id":9,"kind":"icon","name":"Logo"})");
    // The page id is 2^32 + 1, which shows that ids above 32 bits come through whole. The status
    // is written as a name, not a number.
    EXPECT_EQ(text(ready_for_dev_entry_to_value({5, "Card", 4294967297, model::DevStatus::readyForDev})),
              R"({"id":5,"name":"Card","page":4294967297,"status":"readyForDev"})");
    // Without a composition the whole value is null, instead of an object with empty fields.
    EXPECT_EQ(text(preedit_to_value(std::nullopt)), "null");
    EXPECT_EQ(text(preedit_to_value(PreeditText{"ni", 1})), R"({"cursor":1,"text":"ni"})");
}

TEST(OverlayValues, CursorsWithDataAreSingleKeyObjects) {
    struct Case {
        OverlayCursor cursor;
        const char* want;
    };
    // A cursor without data is a bare string, and one with data is an object whose single key is
    // the cursor's name. A reader therefore has to check the type first. A NaN angle keeps the
    // "Rotate" key and loses only the number.
    const Case cases[] = {
        {cursor::Default{}, R"("Default")"},
        {cursor::NotAllowed{}, R"("NotAllowed")"},
        {cursor::Resize{45}, R"({"Resize":45.0})"},
        {cursor::Rotate{kNaN}, R"({"Rotate":null})"},
        {cursor::Pen{PenCursorMode::New}, R"({"Pen":"New"})"},
        {cursor::Pen{PenCursorMode::Close}, R"({"Pen":"Close"})"},
        {cursor::Pen{PenCursorMode::Add}, R"({"Pen":"Add"})"},
        {cursor::Pen{PenCursorMode::Bend}, R"({"Pen":"Bend"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(cursor_to_value(c.cursor)), c.want);
}

TEST(OverlayValues, HoversAndGesturesCarryOnlyTheirOwnKeys) {
    // A point is found by its index and a handle by index and side. A spot on the path has no
    // index, so it gives "t" and the side instead.
    EXPECT_EQ(text(width_hover_to_value(WidthHoverPoint{2})), R"({"index":2,"kind":"point"})");
    EXPECT_EQ(text(width_hover_to_value(WidthHoverHandle{2, WidthSide::right})),
              R"({"index":2,"kind":"handle","side":"right"})");
    EXPECT_EQ(text(width_hover_to_value(WidthHoverPath{0.25, WidthSide::left})),
              R"({"kind":"path","side":"left","t":0.25})");
    EXPECT_EQ(text(width_hover_to_value(std::nullopt)), "null");
    EXPECT_EQ(text(scale_gesture_to_value(std::nullopt)), "null");
    // The factor is given as the integer 2 but prints as 2.0, because the gesture holds it as a
    // floating-point number. The bad pivot coordinate becomes null in place.
    EXPECT_EQ(text(scale_gesture_to_value(ScaleGesture{2, {1, kNaN}})),
              R"({"factor":2.0,"pivot":[1.0,null]})");
    // The circle is a bare array of three numbers, so their order is the only thing that tells
    // them apart.
    EXPECT_EQ(text(brush_circle_to_value(std::array<double, 3>{1, 2, 3})), "[1.0,2.0,3.0]");
    EXPECT_EQ(text(brush_circle_to_value(std::nullopt)), "null");
    // The arc hover is a plain string with no object around it, and null stands for no hover.
    EXPECT_EQ(text(arc_hover_to_value(model::json::ArcHandleKind::ratio)), R"("ratio")");
    EXPECT_EQ(text(arc_hover_to_value(std::nullopt)), "null");
}

TEST(VectorEditValues, WidthPointsWriteTheirSidesAsAPairOfPoints) {
    // Every field that the JSON shows is set here, so the expected text covers the full record.
    WidthPointHandle h;
    h.index = 1;
    h.at = {10, 20};
    // The second side has a NaN y, which must not remove the point: "sides" has to stay a pair.
    h.sides = {geom::Point{10, 12}, geom::Point{10, kNaN}};
    h.width = 16;
    h.one_sided = true;
    EXPECT_EQ(
        text(width_point_handle_to_value(h)),
        R"({"at":[10.0,20.0],"index":1,"oneSided":true,"sides":[[10.0,12.0],[10.0,null]],"width":16.0})");
    EXPECT_EQ(text(width_point_handles_to_value({})), "[]");
    // The same handle given twice yields two entries, so the list isn't stripped of duplicates.
    EXPECT_EQ(width_point_handles_to_value({h, h}).size(), 2u);
}

TEST(PluginEntries, ListsAreArraysAndSizesStayIntegers) {
    // Author, description, checksum, commands and the widget flag stay unset on purpose of the
    // check below: they print as empty texts, an empty array and false instead of being left out.
    PluginEntry e;
    e.id = "com.example.grid";
    e.name = "Grid";
    e.version = "1.2.0";
    e.api = 1;
    e.access = "read";
    // Both this size and the time below exceed 32 bits, the time being exactly 2^32. They must
    // print in full and without a decimal point, unlike the floating-point values in the tests
    // above.
    e.bytes = 5'000'000'000;
    e.published = 4'294'967'296;
    e.versions = {"1.0.0", "1.2.0"};
    EXPECT_EQ(text(plugin_entry_to_value(e)),
              R"({"access":"read","api":1,"author":"","bytes":5000000000,"commands":[],"description":"",)"
              R"("id":"com.example.grid","name":"Grid","published":4294967296,"sha256":"","version":"1.2.0",)"
              R"("versions":["1.0.0","1.2.0"],"widget":false})");
}

}  // namespace
}  // namespace brendosta::engine
