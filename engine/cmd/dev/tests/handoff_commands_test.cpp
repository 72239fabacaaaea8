// inspect.readyForDev, inspect.assets and inspect.properties through the command table.

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/dev/handoff_lists.h"

namespace brendosta::engine::testing {
namespace {

using model::DevStatus;

TEST(ReadyForDev, StatusFilterAndWhereAFrameSits) {
    // The frames and sections sit in different places, because the list depends on where a layer
    // is as well as on its status.
    DocBuilder b;
    const NodeId top = b.frame("Top", 0, 0, 100, 100);
    const NodeId nested = b.frame("Nested", 0, 0, 10, 10, top);
    const NodeId section = b.add(model::Section{}, "Section", 200, 0, 300, 300);
    const NodeId in_section = b.frame("In section", 210, 10, 10, 10, section);
    const NodeId deep_section = b.add(model::Section{}, "Deep", 0, 0, 10, 10, top);
    model::Instance inst;
    const NodeId instance = b.add(inst, "Instance", 600, 0, 10, 10);
    b.node(top).dev_status = DevStatus::readyForDev;
    b.node(nested).dev_status = DevStatus::readyForDev;
    b.node(in_section).dev_status = DevStatus::readyForDev;
    // A section deep inside a frame is still listed when its status matches, unlike the nested
    // frame above, which no answer below contains.
    b.node(deep_section).dev_status = DevStatus::completed;
    // An instance with a matching status is left out too, even at the top level.
    b.node(instance).dev_status = DevStatus::readyForDev;
    Session s = b.session();

    // Keeps the order of the answer, so the checks below also fix the order in which layers are
    // listed.
    auto ids_of = [&](const Json& params) {
        std::vector<NodeId> out;
        const Json answer = run(s, "inspect.readyForDev", params);
        for (const Json& item : answer["items"])
            out.push_back(item["id"].get<NodeId>());
        return out;
    };
    // Without a status the filter is readyForDev, which leaves the frame on the page and the frame
    // directly in a section.
    EXPECT_EQ(ids_of(Json::object()), (std::vector<NodeId>{top, in_section}));
    // The status is read without regard to case. The walk goes into a layer before moving to its
    // next sibling, so the section inside Top comes ahead of the frame inside the later section.
    EXPECT_EQ(ids_of({{"status", "ANY"}}), (std::vector<NodeId>{top, deep_section, in_section}));
    // The page id may also be passed as text.
    EXPECT_EQ(ids_of({{"status", "completed"}, {"page", std::to_string(b.page)}}),
              (std::vector<NodeId>{deep_section}));
    EXPECT_EQ(run(s, "inspect.readyForDev")["items"][0],
              (Json{{"id", top}, {"name", "Top"}, {"page", b.page}, {"status", "readyForDev"}}));
    expect_error(s, "inspect.readyForDev", {{"status", "ready"}},
                 "invalid parameters for `inspect.readyForDev`: status: readyForDev|completed|any");
    // The id of an existing layer that is not a page is refused just as the negative number below
    // is.
    expect_error(s, "inspect.readyForDev", {{"page", top}},
                 "invalid parameters for `inspect.readyForDev`: page: a page id");
    expect_error(s, "inspect.readyForDev", {{"page", -1}},
                 "invalid parameters for `inspect.readyForDev`: page: a page id");
}

TEST(ReadyForDev, TheWalkStopsAtFiveHundred) {
    DocBuilder b;
    std::vector<NodeId> frames;
    for (int i = 0; i < 600; ++i) {
        frames.push_back(b.frame("F", i, 0, 1, 1));
        b.node(frames.back()).dev_status = DevStatus::readyForDev;
    }
    // Calls the list function directly, without a session. Of 600 matching frames the first 500 in
    // order are kept, so the last item is the one at index 499.
    const auto items = ready_for_dev_nodes(b.doc, DevStatusFilter::readyForDev);
    ASSERT_EQ(items.size(), 500u);
    EXPECT_EQ(items.back().id, frames[499]);
}

TEST(InspectAssets, IconsExportsAndImages) {
    DocBuilder b;
    // A small frame holding nothing but vectors is one icon, and the vectors in it are not listed
    // by themselves.
    const NodeId icon = b.frame("Icon", 0, 0, 24, 24);
    b.add(model::Vector{}, "a", 0, 0, 10, 10, icon);
    b.add(model::Vector{}, "b", 10, 0, 10, 10, icon);
    // The same size as the icon, but the rectangle inside keeps it from being one.
    const NodeId boxy = b.frame("Boxy", 50, 0, 24, 24);
    b.rect("r", 0, 0, 10, 10, boxy);
    // A lone vector of 200 by 24 is not taken for an icon.
    const NodeId wide = b.add(model::Vector{}, "Wide", 100, 0, 200, 24);
    // Small enough for an icon, yet the gradient fill and the image stroke keep it off the list,
    // and the image does not make it an image asset.
    const NodeId mixed = b.add(model::Vector{}, "Mixed", 0, 100, 10, 10);
    b.node(mixed).fills = {model::Paint{model::Gradient{}}};
    b.node(mixed).strokes = {model::Paint{model::ImagePaint{}}};
    const NodeId exported = b.frame("Exported", 0, 200, 100, 100);
    model::ExportSetting svg;
    svg.size = model::ExportScale{2};
    svg.format = model::ExportFormat::svg;
    // A default export setting reads as 1x PNG in the answer, next to the 2x SVG one.
    b.node(exported).extras->exports = {model::ExportSetting{}, svg};
    // The frame has both exports and an image fill and is listed once, as an export. The photo
    // inside it is still found and listed as an image.
    b.node(exported).fills = {model::Paint{model::ImagePaint{}}};
    const NodeId photo = b.rect("Photo", 0, 0, 300, 300, exported);
    b.node(photo).fills = {model::Paint{model::ImagePaint{}}};
    const NodeId hidden = b.frame("Hidden", 0, 400, 10, 10);
    b.node(hidden).extras->exports = {model::ExportSetting{}};
    // Hiding the frame drops both it and the layer under it, though each has an export setting.
    b.node(hidden).visible = false;
    const NodeId under_hidden = b.rect("Under", 0, 0, 10, 10, hidden);
    b.node(under_hidden).extras->exports = {model::ExportSetting{}};
    Session s = b.session();

    // The icon is passed twice and must come back once.
    const Json out =
        run(s, "inspect.assets", {{"ids", ids({icon, boxy, wide, mixed, exported, hidden, icon})}});
    EXPECT_EQ(
        out["assets"],
        Json::array(
            {{{"exports", {"1x SVG"}}, {"id", icon}, {"kind", "icon"}, {"name", "Icon"}},
             {{"exports", {"1x PNG", "2x SVG"}}, {"id", exported}, {"kind", "export"}, {"name", "Exported"}},
             {{"exports", {"1x PNG"}}, {"id", photo}, {"kind", "image"}, {"name", "Photo"}}}));
    // Starting from the page finds the same three assets as naming the layers.
    EXPECT_EQ(run(s, "inspect.assets", {{"id", b.page}})["assets"].size(), 3u);
    // With neither ids nor a selection the answer is an empty list and not an error.
    EXPECT_EQ(run(s, "inspect.assets")["assets"], Json::array());
}

TEST(InspectAssets, TheWalkStopsAtTwoHundred) {
    DocBuilder b;
    // The vectors stand 20 apart and are 10 wide, so none overlap. Each would count as an asset,
    // and the walk ends at 200 of the 250.
    for (int i = 0; i < 250; ++i)
        b.add(model::Vector{}, "v", i * 20, 0, 10, 10);
    EXPECT_EQ(collect_layer_assets(b.doc, std::vector<NodeId>{b.page}).size(), 200u);
}

TEST(InspectProperties, RowsAndRefusals) {
    DocBuilder b;
    const NodeId r = b.rect("Box", 0, 0, 100, 50);
    Session s = b.session();
    // The colour format is trimmed and read without regard to case.
    const Json out = run(s, "inspect.properties", {{"id", r}, {"colorFormat", "HSL "}});
    // Stops the test here when there are no sections, since the next lines index into the list.
    ASSERT_FALSE(out["sections"].empty());
    EXPECT_EQ(out["sections"][0]["title"], "Layout");
    EXPECT_EQ(out["sections"][0]["rows"][0], (Json{{"label", "Width"}, {"value", "100"}}));
    expect_error(s, "inspect.properties", {{"id", r}, {"colorFormat", "hsv"}},
                 "invalid parameters for `inspect.properties`: colorFormat: hex|rgb|css|hsl|hsb");
    expect_error(s, "inspect.properties", Json::object(),
                 "invalid parameters for `inspect.properties`: select a layer or pass `id`");
    expect_error(s, "inspect.properties", {{"id", 99999}},
                 "invalid parameters for `inspect.properties`: no such layer");
}

}  // namespace
}  // namespace brendosta::engine::testing
