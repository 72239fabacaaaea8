/*
 * Checks that rename_style_reference replaces an id found in the map (S:1 becomes S:9), keeps an
 * id the map lacks, and leaves an unset id unset.
 */
#include <gtest/gtest.h>

#include "engine/library/style_renames.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(StyleRenames, StyleReferences) {
    std::map<std::string, std::string, std::less<>> ids = {{"S:1", "S:9"}};
    model::TextStyle s;
    s.style_id = "S:1";
    rename_style_reference(ids, s);
    EXPECT_EQ(s.style_id, "S:9");
    s.style_id = "S:2";
    rename_style_reference(ids, s);
    EXPECT_EQ(s.style_id, "S:2");
    s.style_id.reset();
    rename_style_reference(ids, s);
    EXPECT_FALSE(s.style_id);
}

}  // namespace
}  // namespace brendosta::engine
