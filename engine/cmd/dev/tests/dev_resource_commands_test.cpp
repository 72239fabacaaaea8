// devResource.* through the command table, and the link check behind them.

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/dev/dev_resources.h"

namespace brendosta::engine::testing {
namespace {

// Members are initialized in the order they are declared, so each id exists before a later line
// uses it: the set comes before its variant, the variant before its label and instance, and both
// of those before the copy. Moving a line up would pass an id that is not set yet.
struct LinkDoc : DocBuilder {
    NodeId set = add(model::ComponentSet{}, "Button", 0, 0, 200, 100);
    NodeId variant = add(model::Component{}, "Size=Small", 0, 0, 50, 50, set);
    NodeId label = rect("Label", 0, 0, 10, 10, variant);
    NodeId instance = instance_of(variant);
    NodeId copy = copy_inside(instance, label);
    NodeId box = rect("Box", 300, 0);

    NodeId instance_of(NodeId main) {
        model::Instance inst;
        inst.component = main;
        return add(inst, "Button", 0, 200, 50, 50);
    }
    NodeId copy_inside(NodeId in, NodeId source) {
        const NodeId id = rect("Label", 0, 0, 10, 10, in);
        // Ties the copy to the layer it stands for. The list test relies on this link, expecting
        // the copy's resource to be reported as coming from the label.
        node(id).source = source;
        return id;
    }
};

// The layer must exist, as the result of the lookup is used without a null check. The reference
// points into the session's document, so it is read before another command runs.
const std::vector<model::DevResource>& own(const Session& s, NodeId id) {
    return doc_of(s).nodes.find(id)->dev_resources();
}

TEST(DevResourceUrl, ChecksAndDefaultNames) {
    // Each pair holds a link and the exact message it is refused with. The last one has 8 + 2041 =
    // 2049 characters, one over the limit. One literal is split before its b because a hex escape
    // takes in every hex digit after it, so the letter would otherwise become part of the escape.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"https://", "a link needs a site after https://"},
        {"http://user@", "a link needs a site after https://"},
        {"https://:8080/x", "a link needs a site after https://"},
        {"ftp://x", "a link starts with https:// or http://"},
        {"www.x.com", "a link starts with https:// or http://"},
        {"https://a b", "a link has no spaces"},
        {"https://a\xE3\x80\x80"
         "b",
         "a link has no spaces"},
        {"https://a\x7F", "a link has no spaces"},
        {"https://" + std::string(2041, 'a'), "a link is at most 2048 characters"},
    };
    for (const auto& [url, message] : refused)
        EXPECT_EQ(validate_dev_resource_url(url).error(), message) << url;
    // Only the spaces around the link go; its letter case and final slash are kept as typed.
    EXPECT_EQ(validate_dev_resource_url("  HTTPS://Example.COM/Path/  ").value(),
              "HTTPS://Example.COM/Path/");
    // 8 + 2040 = 2048 characters, which is exactly the limit and still accepted.
    EXPECT_TRUE(validate_dev_resource_url("https://" + std::string(2040, 'a')));
    EXPECT_EQ(validate_dev_resource_url("https://u:p@host:1?q#f").value(), "https://u:p@host:1?q#f");

    EXPECT_EQ(default_dev_resource_name("https://www.Example.com/docs/"), "Example.com/docs");
    // Nothing is left once the prefix is gone, so the default name is empty.
    EXPECT_EQ(default_dev_resource_name("https://www."), "");
    // The prefix is matched in lower case only, so this one remains part of the name.
    EXPECT_EQ(default_dev_resource_name("https://WWW.x.com"), "WWW.x.com");
    // Without a dot after it, www is the site itself and not a prefix.
    EXPECT_EQ(default_dev_resource_name("http://www"), "www");
    // A default name is cut at 200 characters, although the link may be far longer.
    EXPECT_EQ(default_dev_resource_name("https://" + std::string(300, 'a')).size(), 200u);
}

TEST(DevResourceAdd, StoresAsTypedAndNamesByTheLink) {
    LinkDoc d;
    Session s = d.session();
    // The index in the answer is the link's position in the layer's own list, counted from 0.
    EXPECT_EQ(run(s, "devResource.add", {{"id", d.box}, {"url", " https://Docs.Example.com/A/ "}}),
              (Json{{"id", d.box}, {"index", 0}}));
    // A name that is passed replaces the default one and is trimmed.
    EXPECT_EQ(run(s, "devResource.add", {{"id", d.box}, {"url", "http://x.io"}, {"name", "  Spec  "}}),
              (Json{{"id", d.box}, {"index", 1}}));
    EXPECT_EQ(own(s, d.box),
              (std::vector<model::DevResource>{{"https://Docs.Example.com/A/", "Docs.Example.com/A"},
                                               {"http://x.io", "Spec"}}));
    // Two links are there already, so i from 2 to 31 adds 30 more and fills the list to 32. They
    // all share one address, which shows that duplicates are stored and counted.
    for (int i = 2; i < 32; ++i)
        run(s, "devResource.add", {{"id", d.box}, {"url", "https://x.io"}});
    expect_error(s, "devResource.add", {{"id", d.box}, {"url", "https://x.io"}},
                 "invalid parameters for `devResource.add`: a layer has at most 32 dev resources");
}

TEST(DevResourceCommands, RefusalsInOrder) {
    LinkDoc d;
    Session s = d.session();
    // Gives the box exactly one link, so index 0 is valid in the cases below and index 1 is just
    // past the end.
    run(s, "devResource.add", {{"id", d.box}, {"url", "https://a.io"}});
    // The first case has two faults, a page as the layer and a number as the link, and the page is
    // the one reported. Nothing is selected in this session, so leaving out the id is a refusal
    // too.
    const struct {
        std::string_view command;
        Json params;
        std::string message;
    } cases[] = {
        {"devResource.add", {{"id", d.page}, {"url", 5}}, "pages can't have dev resources"},
        {"devResource.add",
         {{"id", d.copy}, {"url", "https://a.io"}},
         "this layer is inside an instance: add the link to the main component's layer"},
        {"devResource.add", {{"url", "https://a.io"}}, "select a layer or pass `id`"},
        {"devResource.add", {{"id", 99999}, {"url", "https://a.io"}}, "no such layer"},
        {"devResource.add", {{"id", d.box}}, "pass the link's `url`"},
        {"devResource.add", {{"id", d.box}, {"url", 5}}, "url: a string"},
        {"devResource.add", {{"id", d.box}, {"url", "https://a.io"}, {"name", 1}}, "name: a string"},
        {"devResource.add", {{"id", d.box}, {"url", "ftp://x"}}, "a link starts with https:// or http://"},
        {"devResource.edit", {{"id", d.box}, {"index", 0}, {"name", "   "}}, "pass `url` and/or `name`"},
        {"devResource.edit",
         {{"id", d.box}, {"index", 1}, {"name", "x"}},
         "no dev resource 1 (the layer has 1 of its own)"},
        {"devResource.remove",
         {{"id", d.label}, {"index", 0}},
         "no dev resource 0 (the layer has 0 of its own)"},
        {"devResource.remove", {{"id", d.label}}, "the layer has no dev resources of its own"},
        {"devResource.list", Json::object(), "select a layer or pass `id`"},
        {"devResource.list", {{"id", 99999}}, "no such layer"},
    };
    for (const auto& c : cases)
        expect_error(s, c.command, c.params,
                     "invalid parameters for `" + std::string(c.command) + "`: " + c.message);
}

TEST(DevResourceCommands, EditRemoveAndInheritedLists) {
    LinkDoc d;
    // These links go straight into the model before the session starts. The command could not set
    // up the last of them, since it refuses layers inside an instance.
    d.node(d.variant).extras->dev_resources = {{"https://v.io", "Variant"}};
    d.node(d.set).extras->dev_resources = {{"https://s.io", "Set"}};
    d.node(d.copy).extras->dev_resources = {{"https://c.io", "Copied"}};
    Session s = d.session();
    run(s, "devResource.add", {{"id", d.instance}, {"url", "https://i.io"}, {"name", "Own"}});
    // Own links come first and carry an index, which edit and remove take. Inherited ones follow,
    // from the variant and then from its set, and carry the id of their layer in place of an
    // index.
    EXPECT_EQ(run(s, "devResource.list", {{"id", d.instance}}),
              Json::array({{{"index", 0}, {"name", "Own"}, {"url", "https://i.io"}},
                           {{"from", d.variant}, {"name", "Variant"}, {"url", "https://v.io"}},
                           {{"from", d.set}, {"name", "Set"}, {"url", "https://s.io"}}}));
    // A link stored on a copy inside an instance is listed as inherited from the copy's source, so
    // it has no index either.
    EXPECT_EQ(run(s, "devResource.list", {{"id", d.copy}}),
              Json::array({{{"from", d.label}, {"name", "Copied"}, {"url", "https://c.io"}}}));
    // Listing a page gives an empty list, whereas adding to one is refused.
    EXPECT_EQ(run(s, "devResource.list", {{"id", d.page}}), Json::array());

    // Only the address is passed, so the name stays Own and is not derived again from the new
    // link.
    EXPECT_EQ(run(s, "devResource.edit", {{"id", d.instance}, {"index", 0}, {"url", "https://new.io"}}),
              (Json{{"id", d.instance}, {"index", 0}}));
    EXPECT_EQ(own(s, d.instance), (std::vector<model::DevResource>{{"https://new.io", "Own"}}));
    run(s, "devResource.edit", {{"id", d.instance}, {"index", 0}, {"name", " Renamed "}});
    EXPECT_EQ(own(s, d.instance)[0].name, "Renamed");

    // The list is now Renamed, b.io and c.io at indexes 0, 1 and 2.
    run(s, "devResource.add", {{"id", d.instance}, {"url", "https://b.io"}});
    run(s, "devResource.add", {{"id", d.instance}, {"url", "https://c.io"}});
    // Taking out index 1 closes the gap, so c.io moves from index 2 to index 1.
    EXPECT_EQ(run(s, "devResource.remove", {{"id", d.instance}, {"index", 1}}), (Json{{"removed", 1}}));
    EXPECT_EQ(own(s, d.instance)[1].url, "https://c.io");
    // A null index counts as none given, and that removes all of the layer's own links, here the
    // two that are left.
    EXPECT_EQ(run(s, "devResource.remove", {{"id", d.instance}, {"index", nullptr}}), (Json{{"removed", 2}}));
    EXPECT_TRUE(own(s, d.instance).empty());
}

}  // namespace
}  // namespace brendosta::engine::testing
