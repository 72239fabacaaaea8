#include <gtest/gtest.h>

#include "format/rest/rest_file.h"
#include "model/tree.h"

namespace brendosta::format::rest {
namespace {

using nlohmann::json;

json page_of(json layers) {
    return {{"document",
             {{"type", "DOCUMENT"}, {"children", {{{"type", "CANVAS"}, {"children", std::move(layers)}}}}}}};
}

json layer(std::string type, std::string id, json children = json::array()) {
    return {{"type", std::move(type)},
            {"id", std::move(id)},
            {"relativeTransform", {{1, 0, 0}, {0, 1, 0}}},
            {"children", std::move(children)}};
}

json instance_of(std::string id, std::string component) {
    json i = layer("INSTANCE", std::move(id));
    i["componentId"] = std::move(component);
    return i;
}

bool is_instance(const model::Document& doc, model::NodeId id) {
    return model::is_kind<model::Instance>(model::node_by_id(doc, id)->kind);
}

TEST(RestComponents, InstancesThatWouldNestTheirComponentStayFrames) {
    // A holds an instance of B, B one of C, C one of A: a cycle of three. D holds an instance of A, and
    // A one of itself.
    const json tree = page_of({layer("COMPONENT", "A", {instance_of("a1", "B"), instance_of("a2", "A")}),
                               layer("COMPONENT", "B", {instance_of("b1", "C")}),
                               layer("COMPONENT", "C", {instance_of("c1", "A")}),
                               layer("COMPONENT", "D", {instance_of("d1", "A")}), instance_of("x", "E")});
    auto r = import_rest_api_json(tree, nullptr, {});
    ASSERT_TRUE(r);
    const model::Document& doc = r->document;
    const auto page = model::node_by_id(doc, doc.pages[0]);
    auto child = [&](std::size_t i, std::size_t j) { return model::node_by_id(doc, page->children[i])->children[j]; };
    EXPECT_FALSE(is_instance(doc, child(0, 0)));
    EXPECT_FALSE(is_instance(doc, child(0, 1)));
    EXPECT_FALSE(is_instance(doc, child(1, 0)));
    EXPECT_FALSE(is_instance(doc, child(2, 0)));
    EXPECT_TRUE(is_instance(doc, child(3, 0)));
    EXPECT_EQ(std::get<model::Instance>(model::node_by_id(doc, child(3, 0))->kind).component, page->children[0]);
    EXPECT_EQ(r->notes, (std::vector<std::string>{
                            "instances inside their own main component were imported as frames",
                            "instances of components that aren't in the file were imported as frames",
                            "instances that would nest a component inside itself were imported as frames (\u00d73)"}));
}

json variables_with_chain(int length, bool grounded) {
    json vars = json::object();
    for (int i = 0; i < length; ++i) {
        json value = i + 1 < length || !grounded
                         ? json{{"type", "VARIABLE_ALIAS"}, {"id", "V" + std::to_string(i + 1)}}
                         : json(4);
        // The chain runs against key order, so that one pass in key order settles nothing.
        vars["V" + std::to_string(i)] = {{"name", "v"},
                                         {"resolvedType", "FLOAT"},
                                         {"variableCollectionId", "C"},
                                         {"valuesByMode", {{"M", value}}}};
    }
    return {{"meta",
             {{"variableCollections", {{"C", {{"name", "C"}, {"modes", {{{"modeId", "M"}, {"name", "M"}}}}}}}},
              {"variables", vars}}}};
}

TEST(RestVariables, AliasChainsAreCheckedToTheEnd) {
    struct Case {
        int length;
        bool grounded;
        std::size_t kept;
    };
    for (const Case c : {Case{12, false, 0}, Case{12, true, 12}, Case{2, false, 0}}) {
        const json vars = variables_with_chain(c.length, c.grounded);
        auto r = import_rest_api_json(page_of(json::array()), &vars, {});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->document.variables.variables.size(), c.kept) << c.length << " " << c.grounded;
        const bool noted = std::find(r->notes.begin(), r->notes.end(),
                                     "variable aliases to variables that aren't in the variables JSON (or of "
                                     "another type) were skipped") != r->notes.end();
        EXPECT_EQ(noted, !c.grounded);
    }
}

TEST(RestPrototypes, TriggersKeysAndDelays) {
    struct Case {
        json trigger;
        std::optional<model::Trigger> expected;
        std::uint32_t delay = 0;
        std::string note;
    };
    const Case cases[] = {
        {{{"type", "ON_KEY_DOWN"}, {"keyCodes", {17, 16, 75}}}, model::KeyPress{"Ctrl+Shift+K"}},
        {{{"type", "ON_KEY_DOWN"}, {"keyCodes", {112}}}, model::KeyPress{"F1"}},
        {{{"type", "ON_MEDIA_HIT"}}, std::nullopt, 0, "video triggers are not supported and were skipped"},
        {{{"type", "AFTER_TIMEOUT"}, {"timeout", 90000}}, model::AfterDelay{60000}},
        {{{"type", "MOUSE_ENTER"}, {"delay", 90000}}, model::MouseEnter{}, 60000},
    };
    for (const Case& c : cases) {
        json frame = layer("FRAME", "1:1");
        frame["interactions"] = {{{"trigger", c.trigger}, {"actions", {{{"type", "BACK"}}}}}};
        auto r = import_rest_api_json(page_of({frame}), nullptr, {});
        ASSERT_TRUE(r);
        const auto page = model::node_by_id(r->document, r->document.pages[0]);
        const auto& list = model::node_by_id(r->document, page->children[0])->interactions;
        if (!c.expected) {
            EXPECT_TRUE(list.empty()) << c.trigger;
            EXPECT_EQ(r->notes, std::vector<std::string>{c.note}) << c.trigger;
            continue;
        }
        ASSERT_EQ(list.size(), 1u) << c.trigger;
        EXPECT_EQ(list[0].trigger, *c.expected) << c.trigger;
        EXPECT_EQ(list[0].delay_ms, c.delay) << c.trigger;
    }
}

}  // namespace
}  // namespace brendosta::format::rest
