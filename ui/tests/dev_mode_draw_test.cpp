// Dev mode's panes drawn headless: what the focus bar, the ready-for-dev list and the Inspect tab's
// dev sections show, and what a click on them does to the real engine.
#include <gtest/gtest.h>

#include "engine/session.h"
#include "model/tree.h"
#include "ui/app_state.h"
#include "ui/panels/dev/dev_compare_draw.h"
#include "ui/panels/dev/dev_sections_draw.h"
#include "ui/panels/dev/focus_bar_draw.h"
#include "ui/right/inspect_panel.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

using engine::NodeId;
using ui_support::PaintShape;

// Joins an app state that holds the document in a real engine session with a headless window: a
// test draws a pane, finds its text among the painted shapes, clicks where that text was painted
// and draws again to see the result. The search helpers return pointers to the painter's shapes,
// not copies, so take positions from them before the next frame.
struct Rig {
    AppState app;
    testing::HeadlessUi h;
    explicit Rig(model::Document doc, float width = 320, float height = 900)
        : app(app_state_new(engine::session_with_document(std::move(doc)), PlatformServices{})),
          h(width, height) {}
    void frames(const std::function<void(ui_support::Ui&)>& body, int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame(body);
    }
    std::vector<const PaintShape*> texts(std::string_view text) const {
        std::vector<const PaintShape*> out;
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == text) out.push_back(s);
        return out;
    }
    // The first match, or null when no painted text begins this way.
    const PaintShape* text_starting(std::string_view start) const {
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text.starts_with(start)) return s;
        return nullptr;
    }
    // A null shape fails the test here, but ASSERT leaves just this helper, so the caller's next
    // lines still run.
    void click_on(const PaintShape* s) {
        ASSERT_TRUE(s);
        h.click((s->rect.x0 + s->rect.x1) / 2, (s->rect.y0 + s->rect.y1) / 2);
    }
    engine::DocumentTab& tab() { return *active_tab(app); }
};

// A page with `count` frames marked ready, 200 wide and placed every 300, so they do not overlap:
// x is 0, 300 and 600 for three. `first_name` names the first one only; the rest are Screen 2,
// Screen 3 and so on. A count of 0 leaves the page empty.
model::Document ready_doc(int count, std::string first_name = "Screen 1") {
    testing::PanelInputBuilder b("Dev");
    for (int i = 0; i < count; ++i) {
        const NodeId f = b.add(model::Frame{}, i == 0 ? first_name : "Screen " + std::to_string(i + 1),
                               300.0 * i, 0, 200, 200);
        b.node(f).dev_status = model::DevStatus::readyForDev;
    }
    return b.document();
}

TEST(DevFocusBarDrawn, ALongNameIsCutAndTheArrowsStepThroughTheReadyFrames) {
    const std::string long_name(120, 'W');
    // Far wider than the space the bar gives a name, so the cut must happen.
    Rig rig(ready_doc(3, long_name), 1000, 700);
    const model::Document& doc = *rig.tab().document;
    const NodeId first = doc.nodes.find(doc.pages[0])->children.front();
    // Focus is set straight on the tab, without a click, so the bar starts at 1 of 3.
    rig.tab().focus = first;
    auto bar = [&](ui_support::Ui& ui) { dev_focus_bar(rig.app, ui, {0, 0, 1000, 700}); };
    rig.frames(bar, 2);
    const PaintShape* name = rig.text_starting("WWW");
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->text.ends_with("\u2026"));
    EXPECT_LE(name->rect.x1 - name->rect.x0, 260.5f);
    ASSERT_EQ(rig.texts("1 of 3").size(), 1u);
    // The next arrow sits right of the position label; the engine moves the focus.
    const PaintShape* label = rig.texts("1 of 3").front();
    rig.h.click(label->rect.x1 + 8 + 12, (label->rect.y0 + label->rect.y1) / 2);
    // The new position can be read from the painter only once the bar is drawn after the focus
    // moved.
    rig.frames(bar, 3);
    ASSERT_TRUE(rig.tab().focus);
    EXPECT_NE(*rig.tab().focus, first);
    EXPECT_EQ(rig.texts("2 of 3").size(), 1u);
}

TEST(ReadyForDevListDrawn, NothingMarkedShowsTheHintUnderADimmedTitle) {
    Rig rig(ready_doc(0));
    rig.frames([&](ui_support::Ui& ui) { ready_for_dev_list(rig.app, ui); });
    ASSERT_EQ(rig.texts("Ready for dev").size(), 2u);  // the title and the filter field
    // The title is painted before the filter field, so the front match is the title.
    EXPECT_EQ(rig.texts("Ready for dev").front()->colour, ui_support::light_tokens()[6]);
    EXPECT_EQ(rig.texts("Nothing here yet. Set a frame's status to list it.").size(), 1u);
}

TEST(ReadyForDevListDrawn, ARowClickSelectsAndZooms) {
    Rig rig(ready_doc(2));
    auto list = [&](ui_support::Ui& ui) { ready_for_dev_list(rig.app, ui); };
    rig.frames(list);
    const PaintShape* row = rig.text_starting("Screen 2");
    rig.click_on(row);
    rig.frames(list, 3);
    // Stops the test before `selection[0]` is read from an empty list.
    ASSERT_EQ(rig.tab().selection.size(), 1u);
    EXPECT_EQ(model::node_by_id(*rig.tab().document, rig.tab().selection[0])->name, "Screen 2");
    // A row click selects the frame but does not enter its focus view.
    EXPECT_FALSE(rig.tab().focus);
}

TEST(InspectTabDrawn, AnInstanceShowsItsHandOffSections) {
    testing::PanelInputBuilder b("Comp");
    const NodeId main = b.add(model::Component{}, "Button", 0, 0, 120, 40);
    // The property and the resource are put on the main component, so what the panel shows of them
    // for the instance must come through its link to that component.
    std::get<model::Component>(b.node(main).kind).props["Label"] = model::PropText{"Go"};
    b.node(main).dev_resources = {{"https://docs.example/button", "Docs"}};
    const NodeId use = b.add(model::Instance{main, {}}, "Use", 200, 0, 120, 40);
    Rig rig(b.document());
    rig.tab().selection = {use};
    rig.frames([&](ui_support::Ui& ui) { inspect_panel(rig.app, ui); }, 2);
    EXPECT_TRUE(rig.texts("Status").empty());  // an instance carries no dev status
    EXPECT_EQ(rig.texts("Dev resources").size(), 1u);
    EXPECT_EQ(rig.texts("From Button").size(), 1u);
    EXPECT_EQ(rig.texts("Playground").size(), 1u);
    EXPECT_EQ(rig.texts("Label").size(), 1u);
    EXPECT_EQ(rig.texts("Connect to code").size(), 1u);
    EXPECT_EQ(
        rig.texts("Choose React, Leptos, SwiftUI or Compose above to connect this component to its code.")
            .size(),
        1u);
}

}  // namespace
}  // namespace brendosta::ui
