/*
 * Pins how a component's page, frames and slashed name become a path and a leaf, and which name a
 * library is shown under.
 */
#include <gtest/gtest.h>

#include "engine/library/asset_names.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(ComponentAssetPath, PageFramesAndNameParts) {
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "Icons");
    const model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, " Set ", 0, 0, 100, 100);
    // A frame named with blanks only still adds a step to the path, the empty text after "Set".
    const model::NodeId blank = *model::add_new_node(doc, frame, model::Frame{}, "  ", 0, 0, 50, 50);
    struct Case {
        const char* name;
        std::vector<std::string> path;
        const char* leaf;
    } cases[] = {
        {"Arrow / Left / Small", {"Icons", "Set", "", "Arrow", "Left"}, "Small"},
        {"/", {"Icons", "Set", ""}, "/"},
        {"Plain", {"Icons", "Set", ""}, "Plain"},
        {"a//b/", {"Icons", "Set", "", "a"}, "b"},
    };
    // Empty name parts are dropped, so "a//b/" gives "a" and "b". A lone slash leaves no parts and
    // becomes the leaf itself.
    for (const Case& c : cases) {
        const model::NodeId id = *model::add_new_node(doc, blank, model::Component{}, c.name, 0, 0, 10, 10);
        auto [path, leaf] = component_asset_path(doc, id);
        EXPECT_EQ(path, c.path) << c.name;
        EXPECT_EQ(leaf, c.leaf) << c.name;
    }
    // An unknown id gives an empty path and leaf, not a failure.
    EXPECT_EQ(component_asset_path(doc, 999999), (std::pair<std::vector<std::string>, std::string>{}));
}

TEST(LibraryDisplayName, EnabledNameOrTheId) {
    model::Document doc = model::new_document("D");
    model::libraries_mut(doc).enabled = {{"abc", "Kit", "/kit.pelto", 1}};
    EXPECT_EQ(library_display_name(doc, "abc"), "Kit");
    EXPECT_EQ(library_display_name(doc, "zzz"), "zzz");
}

}  // namespace
}  // namespace brendosta::engine
