#include "base/base64.h"
#include "engine/cmd/file/import_command.h"
#include "engine/cmd/file/tests/file_fixture.h"
#include "engine/document_open.h"
#include "engine/save_jobs.h"
#include "format/fig/fig_file.h"
#include "format/fig/map/tests/fig_builder.h"
#include "render/codecs/raster_export.h"

namespace brendosta::engine::testing {
namespace {

TEST(FileImport, NativePagesAreAppendedUnderNewIdsWithInstancesFollowingTheirCopies) {
    Scratch t;
    model::Document other = named("Parts");
    const NodeId page = *other.current_page;
    NodeId main = *model::add_new_node(other, page, model::Component{}, "Button", 0, 0, 40, 20);
    model::Instance instance;
    instance.component = main;
    NodeId use = *model::add_new_node(other, page, instance, "Use", 50, 0, 40, 20);
    model::Style style;
    style.id = "S:1";
    style.name = "Theirs";
    other.styles.push_back(style);
    other.touched.clear();
    spill(t.at("parts.pelto"), *native_file_bytes(other, {}, {}));

    model::Document mine = named("Mine", 1);
    model::Style kept = style;
    kept.name = "Mine";
    mine.styles.push_back(kept);
    Session s = session_with_document(mine);
    const std::size_t before = s.tabs[0].document->nodes.size();

    Json r = run_ok(s, "file.import", Json{{"path", t.at("parts.pelto")}});
    EXPECT_EQ(r["summary"], (Json{{"name", "Parts"}, {"pages", 1u}, {"layers", 2u}, {"images", 0u}}));
    EXPECT_FALSE(r.contains("warnings"));
    ASSERT_EQ(r["pages"].size(), 1u);
    const model::Document& doc = *s.tabs[0].document;
    EXPECT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(doc.nodes.size(), before + 3);
    EXPECT_EQ(doc.styles.find("S:1")->name, "Mine");
    auto new_page = model::node_by_id(doc, r["pages"][0].get<NodeId>());
    ASSERT_EQ(new_page->children.size(), 2u);
    auto copy_main = new_page->children[0];
    auto copy_use = model::node_by_id(doc, new_page->children[1]);
    EXPECT_NE(copy_main, main);
    EXPECT_NE(copy_use->id, use);
    EXPECT_EQ(std::get<model::Instance>(copy_use->kind).component, copy_main);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Import");
}

TEST(FileImport, AnImageFileBecomesAnImageLayerNamedAfterTheFile) {
    Scratch t;
    render::Pixmap pixels(6, 4);
    spill(t.at("photo.png"), [&] {
        auto png = render::encode_png(pixels);
        return std::string(png->begin(), png->end());
    }());
    Session s = session_with_document(named("Doc"));
    Json r = run_ok(s, "file.import", Json{{"path", t.at("photo.png")}, {"x", 3}, {"y", 4}});
    EXPECT_EQ(r["width"], 6.0);
    EXPECT_EQ(r["height"], 4.0);
    auto layer = model::node_by_id(*s.tabs[0].document, r["id"].get<NodeId>());
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->name, "photo");
    EXPECT_EQ(layer->transform.e, 3);
    EXPECT_EQ(layer->transform.f, 4);
}

// Bytes the host hands over stand in for `data` when neither `path` nor `data` is given; whichever way
// the import reads its file, it takes them, so no later import gets them.
TEST(FileImport, HandedBytesAreReadAsTheyAreAndTakenByTheImport) {
    Scratch t;
    render::Pixmap pixels(6, 4);
    const std::string png = [&] {
        auto encoded = render::encode_png(pixels);
        return std::string(encoded->begin(), encoded->end());
    }();
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
        "<rect width='40' height='20'/></svg>";
    spill(t.at("wide.svg"), svg);
    struct Case {
        const char* name;
        std::string handed;
        Json params;
        const char* layer;  // the name of the layer made
        double width;
    };
    const Case cases[] = {
        {"an image as bytes", png, Json{{"name", "photo.png"}, {"x", 3}, {"y", 4}}, "photo", 6},
        {"SVG as bytes", svg, Json{{"name", "Logo.svg"}}, "Logo", 40},
        {"Base64 data of an image still", svg, Json{{"data", base::base64_encode(png)}, {"name", "p.png"}},
         "p", 6},
        {"a path still", png, Json{{"path", t.at("wide.svg")}}, "wide", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s = session_with_document(named("Doc"));
        const HandedImportBytes handed(std::make_shared<const std::string>(c.handed));
        Json r = run_ok(s, "file.import", c.params);
        EXPECT_FALSE(import_bytes_handed());
        auto layer = model::node_by_id(*s.tabs[0].document, r["id"].get<NodeId>());
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->name, c.layer);
        EXPECT_EQ(layer->width, c.width);
        EXPECT_EQ(run_error(s, "file.import", Json{{"name", "again.png"}}),
                  "invalid parameters for `file.import`: pass `path` or `data`");
    }
    // What an inner scope's import left is dropped with it; the outer scope's bytes are back.
    const HandedImportBytes outer(std::make_shared<const std::string>(png));
    { const HandedImportBytes inner(std::make_shared<const std::string>(svg)); }
    Session s = session_with_document(named("Doc"));
    EXPECT_EQ(run_ok(s, "file.import", Json{{"name", "photo.png"}})["width"], 6.0);
}

TEST(FileImport, ErrorsOfTheParameters) {
    Session s = session_with_document(named("Doc"));
    EXPECT_EQ(run_error(s, "file.import"), "invalid parameters for `file.import`: pass `path` or `data`");
    Session empty;
    EXPECT_EQ(run_error(empty, "file.import", Json{{"data", "AAAA"}, {"name", "a.pelto"}}),
              "no open document");
}

TEST(FileImport, SvgBecomesAFrameOfLayersCentredWhenAsked) {
    Session s = session_with_document(named("Doc"));
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
        "<filter id='f'><feOffset dx='3'/></filter>"
        "<rect width='10' height='10' filter='url(#f)'/></svg>";
    Json r = run_ok(s, "file.import",
                    Json{{"data", base::base64_encode(svg)},
                         {"name", "Logo.svg"},
                         {"x", 100},
                         {"y", 50},
                         {"center", true}});
    const model::Document& doc = *s.tabs[0].document;
    auto frame = model::node_by_id(doc, r["id"].get<NodeId>());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->name, "Logo");
    EXPECT_EQ(frame->transform, geom::Affine::translate(80, 40));
    EXPECT_EQ(frame->children.size(), 1u);
    EXPECT_EQ(r["warnings"], Json::array({"filter f isn't a shadow or blur: the layer is drawn without it"}));

    std::string e =
        run_error(s, "file.import", Json{{"data", base::base64_encode("<svg")}, {"name", "b.svg"}});
    EXPECT_EQ(e.rfind("SVG import failed: ", 0), 0u) << e;
}

TEST(FileOpen, SvgDataOpensAsANewDocument) {
    Session s;
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><circle r='5'/></svg>";
    run_ok(s, "file.open", Json{{"data", base::base64_encode(svg)}, {"name", "dot.svg"}});
    ASSERT_EQ(s.tabs.size(), 1u);
    const model::Document& doc = *s.tabs[0].document;
    EXPECT_EQ(doc.name, "dot");
    auto page = model::node_by_id(doc, doc.pages.front());
    ASSERT_EQ(page->children.size(), 1u);
    EXPECT_EQ(model::node_by_id(doc, page->children[0])->children.size(), 1u);
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

using format::fig::testing::arr;
using format::fig::testing::flag;
using format::fig::testing::guid;
using format::fig::testing::obj;
using format::fig::testing::str;

// A page with an instance of a component that lives on an internal page, its layer renamed by an
// override; written with our own encoder.
std::string fig_with_library_instance() {
    format::fig::testing::FigBuilder fig;
    fig.add(0, "DOCUMENT", std::nullopt);
    fig.add(1, "CANVAS", 0, "a", {{"name", str("Screens")}});
    fig.add(2, "CANVAS", 0, "a", {{"internalOnly", flag(true)}});
    fig.add(30, "SYMBOL", 2, "a", {{"name", str("Chip")}});
    fig.add(31, "RECTANGLE", 30, "a", {{"name", str("Body")}});
    const auto face = obj({{"guidPath", obj({{"guids", arr({guid(1, 31)})}})}, {"name", str("Face")}});
    fig.add(40, "INSTANCE", 1, "a",
            {{"symbolData", obj({{"symbolID", guid(1, 30)}, {"symbolOverrides", arr({face})}})}});
    return fig.file();
}

TEST(FileImport, FigFilesBringTheirPagesAndLibraryComponents) {
    {
        // Opened, the override shows and is marked so that synchronisation keeps it.
        auto opened = open_bytes(fig_with_library_instance(), "lib.fig");
        ASSERT_TRUE(opened);
        std::size_t mirrors = 0;
        for (const auto& [id, node] : opened->document.nodes)
            if (node.source && !std::holds_alternative<model::Instance>(node.kind)) {
                ++mirrors;
                EXPECT_EQ(node.name, "Face");
                EXPECT_TRUE(node.overrides->contains("name"));
            }
        EXPECT_EQ(mirrors, 1u);
    }
    Scratch t;
    spill(t.at("lib.fig"), fig_with_library_instance());
    Session s = session_with_document(named("Mine", 1));
    Json r = run_ok(s, "file.import", Json{{"path", t.at("lib.fig")}});
    EXPECT_EQ(r["warnings"], Json::array());
    ASSERT_EQ(r["pages"].size(), 1u);
    const model::Document& doc = *s.tabs[0].document;
    auto page = model::node_by_id(doc, r["pages"][0].get<NodeId>());
    EXPECT_EQ(page->name, "Screens");
    ASSERT_EQ(page->children.size(), 1u);
    auto use = model::node_by_id(doc, page->children[0]);
    const NodeId main = std::get<model::Instance>(use->kind).component;
    EXPECT_TRUE(model::in_library_components_page(doc, main));
    EXPECT_EQ(model::node_by_id(doc, main)->name, "Chip");
    ASSERT_EQ(use->children.size(), 1u);
    auto face = model::node_by_id(doc, use->children[0]);
    EXPECT_EQ(model::node_by_id(doc, *face->source)->name, "Body");
    // The override survives the copy and the synchronisation after it.
    EXPECT_EQ(face->name, "Face");
    EXPECT_TRUE(face->overrides->contains("name"));
}

}  // namespace
}  // namespace brendosta::engine::testing
