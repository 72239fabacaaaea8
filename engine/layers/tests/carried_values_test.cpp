// Values carried over on instance swap and on a library variable update.

#include <gtest/gtest.h>

#include "engine/layers/carried_values.h"
#include "json/json_type.h"

namespace brendosta::engine {
namespace {

using json = brendosta::json::Json;

TEST(CarriedValues, InstanceSwapKeepsValuesByExactName) {
    PropValues defaults = {{"Label", json("Button")}, {"Icon", json(true)}, {"size", json("M")}};
    PropValues current = {{"Label", json("Buy")},  // kept
                          {"Icon", json("left")},  // kept with its own kind
                          {"Size", json("L")},     // differs by case: not carried
                          {"Gone", json(1)}};      // the new component lacks it
    PropValues out = swapped_instance_values(defaults, current);
    PropValues expected = {{"Icon", json("left")}, {"Label", json("Buy")}, {"size", json("M")}};
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(swapped_instance_values({}, current).empty());
}

TEST(CarriedValues, LibraryUpdateKeepsOverriddenModes) {
    auto num = [](double v) { return model::VariableValue{model::NumberValue{v}}; };
    ModeValues library = {{"m1", num(1)}, {"m2", num(2)}, {"m3", num(3)}};
    ModeValues current = {{"m1", num(10)}, {"m2", num(20)}, {"m4", num(40)}};
    // m1 overridden and held: kept. m2 held but not overridden: the library's. m3 overridden but not held:
    // the library's. m4 overridden but gone from the library: dropped.
    ModeValues out = updated_copy_values(library, current, {"m1", "m3", "m4"});
    ModeValues expected = {{"m1", num(10)}, {"m2", num(2)}, {"m3", num(3)}};
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace brendosta::engine
