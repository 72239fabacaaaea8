/*
 * Checks the matchers for fixed words in parameters, which compare whole words in any letter case
 * and give nothing, or false, for other text.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/params/param_words.h"
#include "geom/path_ops.h"
#include "model/hit_test.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(ParamWords, DevStatusAndAutoWords) {
    EXPECT_EQ(parse_dev_status("READYFORDEV"), model::DevStatus::readyForDev);
    EXPECT_EQ(parse_dev_status("None"), model::DevStatus::none);
    EXPECT_EQ(parse_dev_status("completed"), model::DevStatus::completed);
    EXPECT_EQ(parse_dev_status("readyForDew"), std::nullopt);  // the right length, other letters
    EXPECT_EQ(parse_dev_status("ready"), std::nullopt);
    EXPECT_TRUE(is_auto_word("AUTO"));
    EXPECT_TRUE(is_auto_word("aUtO"));
    EXPECT_FALSE(is_auto_word("autos"));
    // Spaces are not trimmed, so a caller has to pass the bare word.
    EXPECT_FALSE(is_auto_word(" auto"));
}

}  // namespace
}  // namespace brendosta::engine
