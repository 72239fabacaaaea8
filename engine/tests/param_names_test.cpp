#include "engine/param_names.h"

#include <gtest/gtest.h>

#include "engine/session.h"

namespace brendosta::engine {
namespace {

using json::Json;

TEST(ParamNames, TopLevelNamesOfADescription) {
    struct Case {
        std::string_view description;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"{}", {}},
        {"{} → {focused: false}", {}},
        {"{name?}", {"name"}},
        // A value after `:` names no parameter, nor do the alternatives of that value.
        {"{ids?, axis: columns|rows, index (0-based), sizing: fixed|hug|fill, value? (fixed: px, default the "
         "track's current size; fill: fr, default 1)}",
         {"ids", "axis", "index", "sizing", "value"}},
        // Alternatives joined by `|` and `+` are each a name; words in brackets are not.
        {"{path | data (base64) + name (tells the format), variables? (REST: the local variables JSON)} "
         "(.pelto, "
         ".json)",
         {"path", "data", "name", "variables"}},
        {"{ids?, style (id or name), target? (fill|stroke; paint styles), start?, end? (text styles: these)}",
         {"ids", "style", "target", "start", "end"}},
        {"{template (an id from `template.list`), name? (the document's name)}  opens a new document",
         {"template", "name"}},
        {"{ids?, props? {node.set keys}, select? (default true)}", {"ids", "props", "select"}},
        // A command of several forms takes the names of each.
        {"{segment, t?} | {vertex} | {from: [x, y], to: [x, y]} (page: cuts every path the line crosses)",
         {"segment", "t", "vertex", "from", "to"}},
        {"opens the file", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(described_parameter_names(c.description), c.names) << c.description;
}

TEST(ParamNames, UnknownKeysAreToldInTheirOrderAndKnownOnesAreNot) {
    Session s;
    EXPECT_EQ(
        unknown_parameter_warnings(s, "file.newFromTemplate", Json{{"id", "mobile-app"}}),
        std::vector<std::string>{"file.newFromTemplate has no parameter `id` (it takes template, name)"});
    EXPECT_TRUE(unknown_parameter_warnings(s, "file.newFromTemplate", Json{{"template", "x"}, {"name", "y"}})
                    .empty());
    EXPECT_EQ(unknown_parameter_warnings(s, "style.apply", Json{{"slot", "stroke"}, {"style", "S"}}),
              std::vector<std::string>{
                  "style.apply has no parameter `slot` (it takes ids, style, target, start, end)"});
    EXPECT_EQ(unknown_parameter_warnings(s, "page.list", Json{{"x", 1}}),
              std::vector<std::string>{"page.list has no parameter `x` (it takes none)"});
    // Commands on layers take `ids`, else `id`; a command of one `id` is told of `ids` it does not take.
    EXPECT_TRUE(unknown_parameter_warnings(s, "transform.move", Json{{"id", 3}, {"dx", 1}}).empty());
    EXPECT_EQ(unknown_parameter_warnings(s, "page.delete", Json{{"ids", Json::array({3})}}),
              std::vector<std::string>{"page.delete has no parameter `ids` (it takes id)"});
    // A batch's steps are each told in their own result, or by their place where the result is no list.
    const CallWarnings batch = call_parameter_warnings(
        s, "command.batch",
        Json{{"label", "L"},
             {"commands", Json::array({Json{{"command", "page.list"}, {"params", Json::object()}},
                                       Json{{"command", "page.list"}, {"params", {{"x", 1}}}}})}});
    EXPECT_TRUE(batch.own.empty());
    Json steps = Json::array({Json::object(), Json{{"ok", true}}});
    add_warnings(steps, batch);
    EXPECT_EQ(steps, Json::array({Json::object(), Json{{"ok", true},
                                                       {"warnings", Json::array({"page.list has no parameter "
                                                                                 "`x` (it takes none)"})}}}));
    Json other{{"ok", true}, {"warnings", Json::array({"earlier"})}};
    add_warnings(other, batch);
    EXPECT_EQ(other["warnings"],
              Json::array({"earlier", "step 1: page.list has no parameter `x` (it takes none)"}));
    // An unknown command, and parameters that are not an object, are not this check's business.
    EXPECT_TRUE(unknown_parameter_warnings(s, "no.such", Json{{"x", 1}}).empty());
    EXPECT_TRUE(unknown_parameter_warnings(s, "page.list", Json::array()).empty());
}

}  // namespace
}  // namespace brendosta::engine
