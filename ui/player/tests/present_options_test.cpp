// The Present window's Options menu asks the host to change the page's settings: the responsive item
// runs proto.settings with responsive on.
#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "model/tree.h"
#include "ui/player/present_window.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

using ui_support::PaintShape;

// The rectangle of the first drawn text that equals the given one exactly, or none if the painter
// recorded no such text.
std::optional<ui_support::Rect> drawn_text(const testing::HeadlessUi& h, std::string_view text) {
    for (const PaintShape* s : h.painter.of_kind(PaintShape::Kind::galley))
        if (s->text == text) return s->rect;
    return std::nullopt;
}

TEST(PresentOptions, ResponsiveRunsTheSettingsCommand) {
    model::Document doc = model::new_document("Doc");
    const model::NodeId page = model::add_page(doc, "Page");
    doc.current_page = page;
    const model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "Screen", 0, 0, 400, 300);
    AppState app = app_state_new(engine::session_with_document(std::move(doc)), PlatformServices{});
    install_present_hooks(app);
    // Starts the presentation through its request hook, which leaves app.presenter set on success.
    app.request_hooks.at("present")(app, json::Json{{"start", json::json_uint(frame)}});
    ASSERT_TRUE(app.presenter);
    // Looks the document up at each call, so that it reads whatever the tab holds once the command
    // has run.
    const auto responsive = [&] {
        const model::Document& d = *app.session.tabs[app.session.active].document;
        return std::get<model::Page>(d.nodes.find(page)->kind).prototype->responsive;
    };
    // The setting has to start off, or finding it on later would prove nothing.
    ASSERT_FALSE(responsive());

    testing::HeadlessUi h(1200, 800);
    const auto draw = [&](ui_support::Ui& ui) { present_window(app, ui); };
    const auto click_text = [&](std::string_view text) {
        // Draws first, so that the text is looked for in an up-to-date picture.
        h.frame(draw);
        const std::optional<ui_support::Rect> r = drawn_text(h, text);
        if (!r) return false;
        h.click((r->x0 + r->x1) / 2, (r->y0 + r->y1) / 2);
        // Further frames let the click be handled and the menu open or close before the caller
        // looks again.
        for (int i = 0; i < 3; ++i)
            h.frame(draw);
        return true;
    };
    ASSERT_TRUE(click_text("Options"));
    ASSERT_TRUE(drawn_text(h, "Responsive")) << "the menu is open";
    ASSERT_TRUE(click_text("Responsive"));
    EXPECT_TRUE(responsive());
    EXPECT_FALSE(drawn_text(h, "Responsive")) << "choosing closes the menu";
}

}  // namespace
}  // namespace brendosta::ui
