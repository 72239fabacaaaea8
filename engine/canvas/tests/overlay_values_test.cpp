// The JSON of the canvas overlay values: cursors, hovers and gestures.

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "engine/canvas/overlay_values.h"
#include "json/print.h"

namespace brendosta::engine {
namespace {

// JSON has no NaN, so this value shows that a number that isn't finite is written as null.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Comparing printed text rather than values also fixes the key order and the number format, so
// 45.0 and 45 would differ.
std::string text(const json::Json& v) {
    return json::json_to_compact_text(v);
}

TEST(OverlayValues, CursorsWithDataAreSingleKeyObjects) {
    struct Case {
        OverlayCursor cursor;
        const char* want;
    };
    // A cursor without data is a bare string, not an object with an empty value. The angle prints
    // as 45.0 because it is a floating-point number.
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
    // An index prints as a whole number, unlike the factor 2.0 below, and the keys come out in
    // alphabetical order.
    EXPECT_EQ(text(width_hover_to_value(WidthHoverPoint{2})), R"({"index":2,"kind":"point"})");
    EXPECT_EQ(text(width_hover_to_value(WidthHoverHandle{2, WidthSide::right})),
              R"({"index":2,"kind":"handle","side":"right"})");
    EXPECT_EQ(text(width_hover_to_value(WidthHoverPath{0.25, WidthSide::left})),
              R"({"kind":"path","side":"left","t":0.25})");
    // An absent hover becomes an explicit null, not an empty object.
    EXPECT_EQ(text(width_hover_to_value(std::nullopt)), "null");
    EXPECT_EQ(text(scale_gesture_to_value(std::nullopt)), "null");
    // The NaN replaces only its own coordinate; the factor and the pivot's other coordinate
    // survive.
    EXPECT_EQ(text(scale_gesture_to_value(ScaleGesture{2, {1, kNaN}})),
              R"({"factor":2.0,"pivot":[1.0,null]})");
    EXPECT_EQ(text(brush_circle_to_value(std::array<double, 3>{1, 2, 3})), "[1.0,2.0,3.0]");
    EXPECT_EQ(text(brush_circle_to_value(std::nullopt)), "null");
    EXPECT_EQ(text(arc_hover_to_value(model::json::ArcHandleKind::ratio)), R"("ratio")");
    EXPECT_EQ(text(arc_hover_to_value(std::nullopt)), "null");
}

}  // namespace
}  // namespace brendosta::engine
