/*
 * Imports a page with a single text layer that carries a path and checks which paths reach the
 * model. Each case says whether the JSON counts as coming from a .fig file, and gives the path and
 * the notes expected. A bad path costs only itself: the text still imports, without a path and
 * with one note.
 */
#include <gtest/gtest.h>

#include "format/rest/import_core.h"
#include "format/rest/tests/rest_trees.h"
#include "model/tree.h"

namespace brendosta::format::rest {
namespace {

using json = brendosta::json::Json;
using testing::layer;
using testing::page_of;

// The path a `.fig` text follows is taken only from a `.fig` source, and only whole.
TEST(RestText, FigTextPathIsCheckedAndReadOnlyFromFigSources) {
    const std::string bad = "invalid internal .fig text path data was ignored";
    struct Case {
        json path;
        bool fig;
        std::optional<model::TextPath> want;
        std::vector<std::string> notes;
    };
    // The bad ones each break one thing: a start of 1.5, an empty outline, a flip that is a number
    // and not a boolean, no fields, or a string in place of an object.
    const std::vector<Case> cases = {
        {{{"d", "M0,0 L10,0"}, {"start", 0.25}, {"flip", true}},
         true,
         model::TextPath{"M0,0 L10,0", 0.25, true},
         {}},
        {{{"d", "M0,0 L10,0"}, {"start", 0.25}, {"flip", true}}, false, std::nullopt, {}},
        {{{"d", "M0,0 L10,0"}, {"start", 1.5}, {"flip", true}}, true, std::nullopt, {bad}},
        {{{"d", ""}, {"start", 0}, {"flip", false}}, true, std::nullopt, {bad}},
        {{{"d", "M0,0 L10,0"}, {"start", 0}, {"flip", 0}}, true, std::nullopt, {bad}},
        {json::object(), true, std::nullopt, {bad}},
        {"M0,0 L10,0", true, std::nullopt, {bad}},
    };
    for (const Case& c : cases) {
        json text = layer("TEXT", "1:2");
        text["characters"] = "Hi";
        text["_figTextPath"] = c.path;
        // With the last argument false the same good path is left out without a note, since it is
        // not read at all.
        auto r = import_rest_file(page_of({text}), nullptr, {}, {}, kRestLayerBudget, c.fig);
        ASSERT_TRUE(r) << c.path.dump();
        const model::Document& doc = r->document;
        const model::Node& page = *model::node_by_id(doc, doc.pages[0]);
        const auto& data = *std::get<model::Text>(model::node_by_id(doc, page.children.at(0))->kind);
        EXPECT_EQ(data.path, c.want) << c.path.dump();
        EXPECT_EQ(r->notes, c.notes) << c.path.dump();
    }
}

}  // namespace
}  // namespace brendosta::format::rest
