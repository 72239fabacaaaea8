/*
 * Builds an AppState whose clipboard is a set of plain fields, so a test can put text, HTML or an
 * image there and read back what a menu wrote. Documents and layers are made through engine
 * commands, not by editing the model. The clipboard callbacks capture this, so an Editor must stay
 * at the address where it was built.
 */
#pragma once
// An editor state with one open document for the menu tests, text measured at six points a character.

#include <optional>
#include <string>
#include <vector>

#include "engine/dispatcher.h"
#include "model/document.h"
#include "ui/menus/context_menu.h"
#include "ui/state/app_state.h"

namespace brendosta::ui::testing {

// The size argument is ignored and width counts bytes: "Copy" is 24 wide, and an ellipsis, three
// bytes in UTF-8, is 18.
inline const MeasureText kMeasure = [](std::string_view text, float) {
    return std::pair{6.0f * static_cast<float>(text.size()), 12.0f};
};

struct Editor {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    std::vector<std::string> clipboard_writes;
    std::optional<std::string> clipboard_text, clipboard_html;
    std::optional<ClipboardImage> clipboard_image, image_written;
    double now = 10;

    explicit Editor(bool document = true) {
        if (document) {
            EXPECT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
        }
        app.canvas_rect = {100, 0, 1100, 800};
        PlatformServices& c = app.platform;
        c.clipboard_text = [this] { return clipboard_text; };
        c.clipboard_html = [this] { return clipboard_html; };
        c.clipboard_image = [this] { return clipboard_image; };
        // Updates the current text as well as the log, so a paste after a copy reads what was
        // copied.
        c.clipboard_set_text = [this](std::string_view t) {
            clipboard_writes.emplace_back(t);
            clipboard_text = std::string(t);
        };
        // Kept apart from clipboard_image: a written image is not read back.
        c.clipboard_set_image = [this](std::uint32_t w, std::uint32_t h,
                                       const std::vector<std::uint8_t>& rgba) {
            image_written = ClipboardImage{w, h, rgba};
        };
    }
    engine::DocumentTab& tab() { return app.session.tabs[app.session.active]; }
    // A failed command is recorded as a test failure and gives id 0.
    model::NodeId create(std::string_view type, double x = 0, double y = 0, double w = 10, double h = 10,
                         std::optional<model::NodeId> parent = std::nullopt) {
        json::Json p{{"type", type}, {"x", x}, {"y", y}, {"width", w}, {"height", h}};
        if (parent) p["parent"] = json::json_uint(*parent);
        auto r = engine::execute_command(app.session, "node.create", p);
        EXPECT_TRUE(r) << r.error().text();
        return r ? (*r)["id"].get<model::NodeId>() : 0;
    }
    model::NodeId text_layer(std::string characters) {
        const model::NodeId id = create("text");
        auto r = engine::execute_command(app.session, "text.set",
                                         json::Json{{"id", json::json_uint(id)}, {"characters", characters}});
        EXPECT_TRUE(r) << r.error().text();
        return id;
    }
    void select(std::vector<model::NodeId> ids) { engine::set_selection(app.session, std::move(ids)); }

    // Copies now, so set the clock before calling. Keyboard tests reset x and y afterwards.
    MenuInput at(float x, float y) {
        MenuInput in;
        in.x = x;
        in.y = y;
        in.window_width = 1200;
        in.window_height = 800;
        in.now = now;
        return in;
    }
};

}  // namespace brendosta::ui::testing
