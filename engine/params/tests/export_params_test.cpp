/*
 * Pins how a layer name becomes folder and file names for export: split at slashes, trimmed,
 * stripped of trailing dots, and cleaned of unusable characters.
 */
#include <gtest/gtest.h>

#include "engine/params/export_params.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(ExportParams, ExportNameParts) {
    EXPECT_EQ(export_name_parts("icons / home."), (std::vector<std::string>{"icons", "home"}));
    EXPECT_EQ(export_name_parts("a//b"), (std::vector<std::string>{"a", "b"}));
    // Parts made of dots end up empty and are dropped.
    EXPECT_TRUE(export_name_parts(" .. /...").empty());
    EXPECT_EQ(export_name_parts(". ."), (std::vector<std::string>{". "}));  // dots go after the trim
    EXPECT_EQ(export_name_parts("x ./y"),
              (std::vector<std::string>{"x ", "y"}));  // the blank before the dot stays
    EXPECT_EQ(export_name_parts("a:b*c"), (std::vector<std::string>{"a_b_c"}));
    // The two bytes C2 85 are one control character, U+0085, so they give one underscore.
    EXPECT_EQ(file_name_part_clean("q\x01\xC2\x85|"), "q___");
    EXPECT_EQ(file_name_part_clean(std::string(300, 'z')).size(), 200u);
}

}  // namespace
}  // namespace brendosta::engine
