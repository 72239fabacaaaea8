/*
 * Checks that remap_var_modes replaces a layer's collection and mode together or not at all: a
 * pair changes when the table has its collection and that entry maps its mode, and is kept
 * otherwise.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/library/mode_swaps.h"
#include "json/value.h"

namespace brendosta::engine {
namespace {

TEST(ModeSwaps, VarModesFollowTheSwapTable) {
    model::Node n = model::new_node(1, model::Rectangle{}, "", 1, 1);
    n.var_modes = std::map<std::string, std::string>{{"c1", "m1"}, {"c2", "m9"}, {"c3", "m3"}};
    SwapTable table;
    table["c1"] = SwapTableEntry{"n1", {{"m1", "nm1"}}};
    table["c2"] = SwapTableEntry{"n2", {{"m1", "nm1"}}};  // m9 is not in the mode map
    remap_var_modes(n, table);
    EXPECT_EQ(*n.var_modes, (std::map<std::string, std::string>{{"n1", "nm1"}, {"c2", "m9"}, {"c3", "m3"}}));
}

}  // namespace
}  // namespace brendosta::engine
