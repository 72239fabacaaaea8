/*
 * Runs the flow, prototype-settings and presentation commands on small documents and checks what
 * the page stores, what each command returns and which requests are queued for the interface. Flow
 * and settings commands edit the page in the tab's document, so a call that changes nothing must
 * leave the same snapshot and no undo step. Presentation commands queue requests that stay until
 * they are taken, so a count covers everything since the last take. The final test resizes nodes
 * in a document directly, without a session.
 */
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/proto/flow_commands.h"
#include "engine/cmd/proto/tests/proto_fixture.h"
#include "engine/ui_requests.h"

namespace brendosta::engine::testing {
namespace {

std::string error_of(std::string_view command, std::string_view text) {
    return fmt::format("invalid parameters for `{}`: {}", command, text);
}

// The reference points into the tab's current document, so fetch it again after each command that
// edits.
const model::Page& page_of(const Session& s) {
    return std::get<model::Page>(doc_of(s).nodes.find(s.tabs[0].page)->kind);
}

// Runs the command and expects it to leave the snapshot itself and the undo stack alone.
void expect_unchanged(Session& s, std::string_view id, const Json& params) {
    // Holding on to the old snapshot keeps its address from being reused, so equal pointers below
    // really mean the same object.
    const Snapshot before = s.tabs[0].document;
    const std::size_t undo = s.tabs[0].history.undo.size();
    run(s, id, params);
    EXPECT_EQ(s.tabs[0].document.get(), before.get()) << id << " " << params.dump();
    EXPECT_EQ(s.tabs[0].history.undo.size(), undo) << id << " " << params.dump();
}

TEST(Flows, AddNamesAndFindsTheStart) {
    DocBuilder d;
    NodeId a = d.frame("A", 0, 0, 100, 100);
    NodeId b = d.frame("B", 200, 0, 100, 100);
    NodeId c = d.frame("C", 400, 0, 100, 100);
    NodeId nested = d.frame("N", 10, 10, 10, 10, a);
    // The two start ids match no frame here; these flows are present for their names.
    std::get<model::Page>(d.node(d.page).kind).flows = {{"Flow 1", 9001, ""}, {"Flow 3", 9002, ""}};
    Session s = d.session();
    const Json first = run(s, "proto.flow.add", Json{{"start", a}});
    EXPECT_EQ(first, (Json{{"name", "Flow 4"}, {"start", a}})) << "Flow 3 is taken, so Flow 4";
    // The frame already has a flow, so the add returns that one and ignores the new name. This is
    // why the page ends up with three flows.
    EXPECT_EQ(run(s, "proto.flow.add", Json{{"start", a}, {"name", "Other"}}), first);
    EXPECT_EQ(page_of(s).flows.size(), 3u);

    // Without `start` the selected frame is used. The name comes back with its spaces, whereas
    // rename trims them.
    set_selection(s, {b});
    EXPECT_EQ(run(s, "proto.flow.add", Json{{"name", " Checkout "}}),
              (Json{{"name", " Checkout "}, {"start", b}}));
    // A long name is cut at 200 characters (counted as characters, not bytes).
    std::string long_name;
    // Each é takes two bytes in UTF-8, so 200 characters come out as the 400 bytes expected below.
    for (int i = 0; i < 300; ++i)
        long_name += "é";
    const Json cut = run(s, "proto.flow.add", Json{{"start", c}, {"name", long_name}});
    EXPECT_EQ(cut["name"].get<std::string>().size(), 400u);

    expect_error(s, "proto.flow.add", Json{{"start", nested}},
                 error_of("proto.flow.add", "a flow starts at a top-level frame"));
    set_selection(s, {});
    expect_error(s, "proto.flow.add", Json::object(), error_of("proto.flow.add", "select a top-level frame"));
}

TEST(Flows, RenameAndRemove) {
    DocBuilder d;
    NodeId a = d.frame("A", 0, 0, 100, 100);
    // Both flows start at the same frame. The rename checks look at the first, and a single remove
    // must take both.
    std::get<model::Page>(d.node(d.page).kind).flows = {{"Main", a, "first"}, {"Again", a, ""}};
    Session s = d.session();
    const std::string r = "proto.flow.rename";
    expect_error(s, r, Json{{"start", a}, {"name", "  "}}, error_of(r, "`name` can't be empty"));
    expect_error(s, r, Json{{"start", 4242}, {"name", "X"}}, error_of(r, "no flow starts at that frame"));
    expect_error(s, r, Json{{"name", "X"}}, error_of(r, "`start` must be a node id"));
    // An absent name keeps the old one, while an empty description is a real value and clears the
    // text. An empty name would be refused.
    run(s, r, Json{{"start", a}, {"description", ""}});
    EXPECT_EQ(page_of(s).flows[0].name, "Main");
    EXPECT_EQ(page_of(s).flows[0].description, "");
    run(s, r, Json{{"start", a}, {"name", "  Sign in "}, {"description", std::string(2500, 'd')}});
    EXPECT_EQ(page_of(s).flows[0].name, "Sign in");
    EXPECT_EQ(page_of(s).flows[0].description, std::string(2000, 'd'));
    expect_unchanged(s, r, Json{{"start", a}, {"name", "Sign in"}});

    // Removing where no flow starts quietly does nothing, unlike rename, which reports an error
    // for the same id.
    expect_unchanged(s, "proto.flow.remove", Json{{"start", 4242}});
    run(s, "proto.flow.remove", Json{{"start", a}});
    EXPECT_TRUE(page_of(s).flows.empty());
}

TEST(PrototypeSettings, ReadsEachParameter) {
    DocBuilder d;
    Session s = d.session();
    const std::string p = "proto.settings";
    // Looks the settings up again on each call, since a command may have replaced the document.
    // They must have been set before the first use, which the run below does.
    auto settings = [&]() -> const model::PrototypeSettings& { return *page_of(s).prototype; };
    run(s, p, Json{{"rotation", 90}});
    EXPECT_EQ(settings().rotation, model::Orientation::landscape);
    run(s, p, Json{{"rotation", " Portrait "}});
    EXPECT_EQ(settings().rotation, model::Orientation::portrait);
    // Too large a width is cut to 10000, and the height that wasn't given is filled in as 720.
    run(s, p, Json{{"width", 20000}});
    EXPECT_EQ(settings().custom_size, (geom::Vec2{10000, 720}));
    EXPECT_EQ(settings().device, "Custom size");
    // The height is rounded from 99.6 to 100, and the width keeps its earlier 10000.
    run(s, p, Json{{"height", 99.6}, {"device", "Desktop"}});
    EXPECT_EQ(settings().custom_size, (geom::Vec2{10000, 100}));
    EXPECT_EQ(settings().device, "Custom size") << "a size picks the custom screen whatever `device` says";

    // A size below 1 is refused, whereas one above the limit was cut to fit earlier. The last case
    // depends on the runs before it, which left the custom screen selected.
    const std::pair<Json, std::string> errors[] = {
        {Json{{"rotation", 45}}, "rotation: portrait|landscape"},
        {Json{{"rotation", true}}, "rotation: portrait|landscape"},
        {Json{{"width", 0.5}}, "width: 1–10000 points"},
        {Json{{"height", "big"}}, "height: 1–10000 points"},
        {Json{{"responsive", 1}}, "responsive: true|false"},
        {Json{{"color", 3}}, "color: one of the device's colour names"},
        {Json{{"color", "Gold"}}, "this device has no colours"},
    };
    for (const auto& [params, text] : errors)
        expect_error(s, p, params, error_of(p, text));

    // The colour is checked against the device named in the same call, and is stored in the
    // device's own spelling, Pink.
    run(s, p, Json{{"device", "iPhone 16"}, {"color", "pink"}, {"responsive", true}});
    EXPECT_EQ(settings().color, "Pink");
    EXPECT_TRUE(settings().responsive);
    expect_error(s, p, Json{{"color", "Gold"}}, error_of(p, "color: Black|White|Pink|Teal|Blue"));
    run(s, p, Json{{"device", "Desktop"}});
    EXPECT_EQ(settings().color, "") << "Pink is not one of the desktop's colours";

    // Nothing readable, nothing written: the same snapshot and no undo step.
    expect_unchanged(s, p, Json{{"background", "not a colour"}});
    expect_unchanged(s, p, Json{{"device", "Desktop"}});
    run(s, p, Json{{"background", "#ff0000"}});
    EXPECT_EQ(settings().background, (model::Color{1, 0, 0, 1}));
}

TEST(Presentation, StartFramesAndRequests) {
    DocBuilder d;
    NodeId low = d.frame("Low", 0, 500, 100, 100);
    NodeId right = d.frame("Right", 300, 0, 100, 100);
    NodeId left = d.frame("Left", 0, 0, 100, 100);
    NodeId inside = d.rect("In", 10, 10, 10, 10, right);
    NodeId loose = d.rect("Loose", 900, 900);
    Session s = d.session();
    (void)low;
    EXPECT_EQ(run(s, "proto.present", Json{{"start", inside}}), (Json{{"start", right}}));
    // Taking the requests also empties the queue, so the count of three further down starts from
    // here.
    std::vector<UiRequest> requests = take_ui_requests(s);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, "present");
    EXPECT_EQ(requests[0].params, (Json{{"start", right}}));

    // Without `start`: the first frame by top, then left; then a flow; then the selection's frame.
    EXPECT_EQ(run(s, "proto.preview"), (Json{{"start", left}}));
    {
        model::Document& doc = document_make_mut(s.tabs[0].document);
        std::get<model::Page>(model::node_mut(doc, d.page)->kind).flows = {{"F", right, ""}};
    }
    // Left is still the first frame by position, but a flow now outranks it. The selection set
    // next outranks the flow in turn.
    EXPECT_EQ(run(s, "proto.present"), (Json{{"start", right}}));
    set_selection(s, {low});
    EXPECT_EQ(run(s, "proto.present"), (Json{{"start", low}}));
    requests = take_ui_requests(s);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].name, "preview");
    expect_error(s, "proto.present", Json{{"start", loose}},
                 error_of("proto.present", "`start` isn't a frame or inside one"));

    // A component set above the screens holds variants: the first screen starts instead.
    DocBuilder kit;
    // The set lies at the top, 0, and the screen at 100, so choosing by position alone would pick
    // the set.
    kit.add(model::ComponentSet{}, "Button", 0, 0, 120, 40);
    const NodeId screen = kit.frame("Sign in", 0, 100, 390, 844);
    Session k = kit.session();
    EXPECT_EQ(run(k, "proto.present"), (Json{{"start", screen}}));

    DocBuilder empty;
    Session e = empty.session();
    expect_error(e, "proto.present", Json::object(), error_of("proto.present", "no frame to present"));
    // A refused command must not leave a request behind.
    EXPECT_TRUE(take_ui_requests(e).empty());
}

TEST(Presentation, OptionsAndClosing) {
    DocBuilder d;
    Session s = d.session();
    const std::string o = "proto.presentOptions";
    const std::string nothing = "nothing to set: scale, deviceFrame, hotspotHints or inspect";
    expect_error(s, o, Json::object(), error_of(o, nothing));
    // A null option counts as absent, so this call too has nothing to set.
    expect_error(s, o, Json{{"scale", nullptr}}, error_of(o, nothing));
    // The capital matters here, whereas the rotation setting accepted " Portrait ".
    expect_error(s, o, Json{{"scale", "Fit"}}, error_of(o, "scale: fit|fitWidth|fill|actual"));
    expect_error(s, o, Json{{"inspect", "yes"}}, error_of(o, "inspect: true|false"));
    run(s, o, Json{{"scale", "fitWidth"}, {"hotspotHints", false}, {"other", 1}});
    run(s, "proto.closePreview");
    const std::vector<UiRequest> requests = take_ui_requests(s);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].name, "present.options");
    // The unknown key `other` is left out of the request and doesn't make the command fail.
    EXPECT_EQ(requests[0].params, (Json{{"scale", "fitWidth"}, {"hotspotHints", false}}));
    EXPECT_EQ(requests[1].name, "preview.close");
    EXPECT_EQ(requests[1].params, Json::object());
}

TEST(FitFrameToScreen, ResizesFramesOnly) {
    DocBuilder d;
    NodeId f = d.frame("F", 0, 0, 100, 100);
    NodeId child = d.rect("R", 0, 0, 100, 10, f);
    // Held on both sides, the child has to change its width along with the frame.
    d.node(child).constraints.horizontal = model::HConstraint::leftRight;
    NodeId g = d.add(model::Group{}, "G", 0, 0, 50, 50);
    model::Document doc = d.doc;
    // A width of 0 is raised to 1, so the frame never collapses.
    fit_frame_to_screen(doc, f, 0, 300);
    EXPECT_EQ(doc.nodes.find(f)->width, 1);
    EXPECT_EQ(doc.nodes.find(f)->height, 300);
    fit_frame_to_screen(doc, f, 400, 300);
    EXPECT_EQ(doc.nodes.find(child)->width, 400) << "a stretching child follows the frame";
    // The starting point for three calls that must change nothing: the first targets a group, the
    // second has a height that isn't a number, and the third differs from the current width by
    // only 1e-12.
    const model::Document same = doc;
    fit_frame_to_screen(doc, g, 10, 10);
    fit_frame_to_screen(doc, f, 400 + 1e-12, NAN);
    fit_frame_to_screen(doc, f, 400 + 1e-12, 300);
    EXPECT_TRUE(doc.nodes.same_as(same.nodes));
}

}  // namespace
}  // namespace brendosta::engine::testing
