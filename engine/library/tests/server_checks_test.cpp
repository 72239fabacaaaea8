#include "engine/library/server.h"

#include <gtest/gtest.h>

#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Two components imported from library "L" onto the hidden page, one from "M"; instances of them on the
// page and one nested inside an imported component.
struct LibraryDoc {
    model::Document doc = model::new_document("D");
    model::NodeId page = model::add_page(doc, "Page 1");
    model::NodeId store = model::library_components_page(doc);  // hidden: not among the pages
    model::NodeId button = add(store, model::Component{}, "Button");
    model::NodeId icon = add(store, model::Component{}, "Icon");
    model::NodeId badge = add(store, model::Component{}, "Badge");

    LibraryDoc() {
        model::Libraries& libs = model::libraries_mut(doc);
        libs.components = {{"L", 101, button, 1, {}}, {"L", 102, icon, 1, {}}, {"M", 201, badge, 1, {}}};
        libs.enabled = {{"L", "Lib", "  WSS://team.example/lib", 3},
                        {"F", "Local", "/home/ann/lib.pelto", 1},
                        {"M", "Other", "wss://team.example/other", 2}};
        add(page, model::Instance{icon, {}}, "Icon");
        add(page, model::Instance{button, {}}, "Button");
        add(page, model::Instance{icon, {}}, "Icon");
        add(page, model::Instance{badge, {}}, "Badge");
        add(button, model::Instance{icon, {}}, "Icon");  // part of the library's own button
    }
    model::NodeId add(model::NodeId parent, model::NodeKind kind, std::string name) {
        return *model::add_new_node(doc, parent, std::move(kind), std::move(name), 0, 0, 10, 10);
    }
};

using Components = std::vector<std::pair<model::NodeId, std::uint32_t>>;

TEST(LibraryChecks, UsageCountsInstancesByLibraryKey) {
    LibraryDoc d;
    EXPECT_EQ(library_usage(d.doc, "L").components, (Components{{101, 1}, {102, 2}}));
    EXPECT_EQ(library_usage(d.doc, "M").components, (Components{{201, 1}}));
    EXPECT_TRUE(library_usage(d.doc, "F").components.empty());
}

TEST(LibraryChecks, ServerLinksOnlyWithTheFetchedVersion) {
    LibraryDoc d;
    LibraryCache cache;
    auto fetched = std::make_shared<model::PublishedLibrary>();
    fetched->manifest.version = 9;
    cache_fetched_library(cache, "wss://team.example/other", SharedLibrary(fetched));
    cache_fetched_library(cache, "  WSS://team.example/lib", std::string("the server is down"));
    const auto checks = server_library_checks(d.doc, cache);
    ASSERT_EQ(checks.size(), 2u);  // the file path is no server link
    EXPECT_EQ(checks[0].location, "  WSS://team.example/lib");
    EXPECT_EQ(checks[0].version, std::nullopt);  // only a failure is cached for it
    EXPECT_EQ(checks[0].usage.components, (Components{{101, 1}, {102, 2}}));
    EXPECT_EQ(checks[1].location, "wss://team.example/other");
    EXPECT_EQ(checks[1].version, 9u);
}

}  // namespace
}  // namespace brendosta::engine
