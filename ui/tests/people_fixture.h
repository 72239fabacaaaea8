/*
 * Builds a ready application state in memory, which tests then fill with people and pointers.
 * PeopleSession first makes a two-page document and its AppState, then attaches the recording
 * toolkit and the fake link, and last adds the live entry that ties the first tab to the session.
 * The person and pointer helpers write into that entry and return references, so a test can adjust
 * a presence in place.
 */
#pragma once
// A live session for the people views without a network: one document tab bound to a live entry with a
// scripted link, people added with their colours, presences and chats, and a toolkit that records the
// repaints asked for.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/live/live_link_fake.h"
#include "engine/session.h"
#include "ui/state/app_state.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui::testing {

// The clock stands at 0 and window visibility is unknown, so time and window state cannot vary
// between runs. Immediate repaints are only counted, while delayed ones keep their seconds in the
// order asked.
class RepaintToolkit final : public Toolkit {
  public:
    int now_repaints = 0;
    std::vector<double> later;
    double now() const override { return 0; }
    void repaint(std::uint64_t) override { ++now_repaints; }
    void repaint_after(std::uint64_t, double s) override { later.push_back(s); }
    std::optional<bool> window_hidden(std::uint64_t) const override { return std::nullopt; }
    void capture_screenshot(std::uint64_t) override {}
    void close_main_window() override {}
};

inline constexpr std::uint64_t kPeopleEntry = 7;

// Member order matters. Initialising `app` runs make(), which uses `builder` and writes the node
// ids, so these must be declared earlier; otherwise their `= 0` initialisers would run afterwards
// and erase the ids. The app also holds a raw pointer to `toolkit`, so a copied or moved session
// would still point at the old one.
struct PeopleSession {
    PanelInputBuilder builder{"Doc"};
    engine::NodeId rect = 0, other_page = 0, far_rect = 0, text = 0, far_text = 0;
    std::shared_ptr<engine::FakeLiveLink> link = std::make_shared<engine::FakeLiveLink>();
    RepaintToolkit toolkit;
    AppState app;

    // `live` false leaves the tab outside any session.
    explicit PeopleSession(bool live = true, bool syncing = true)
        : app(make(builder, rect, other_page, far_rect, text, far_text)) {
        app.toolkit = &toolkit;
        app.session.live.link = link;
        app.canvas_rect = {0, 0, 800, 600};
        engine::DocumentTab& tab = app.session.tabs[0];
        // The view is centred on (400, 300), half of 800 by 600, so that document point lies in
        // the middle of the canvas.
        tab.view.width = 800;
        tab.view.height = 600;
        tab.view.center_x = 400;
        tab.view.center_y = 300;
        // Without an entry there is nothing for entry(), person() or pointer() to work on, so
        // those need `live` true.
        if (!live) return;
        engine::LiveEntry e;
        e.owner_tab = tab.id;
        e.shared_tab = tab.id;
        e.state = engine::LiveConnection::live;
        e.host_supports_signals = true;
        e.connection = engine::ConnectionInfo{
            .name = "Me", .color = "#9747FF", .client_id = 1, .role = engine::LiveRole::host};
        if (syncing) e.guest = engine::GuestConnection{};
        app.session.live.entries[kPeopleEntry] = std::move(e);
    }
    engine::LiveEntry& entry() { return app.session.live.entries.at(kPeopleEntry); }
    engine::DocumentTab& tab() { return app.session.tabs[0]; }
    // Using an id again replaces that participant, presence included. The dereference is valid
    // because a Presence has just been stored.
    engine::Presence& person(std::uint32_t id, std::string name, std::string colour = "#0D99FF") {
        entry().people[id] = engine::Participant{std::move(name), engine::Presence{}};
        entry().peer_colors[id] = std::move(colour);
        return *entry().people[id].presence;
    }
    engine::Presence& pointer(std::uint32_t id, std::string name, double x, double y) {
        engine::Presence& p = person(id, std::move(name));
        p.page = tab().page;
        p.cursor = geom::Point{x, y};
        return p;
    }

  private:
    // Static because it runs while `app` is still being built; the ids go out through the
    // references.
    static AppState make(PanelInputBuilder& b, engine::NodeId& rect, engine::NodeId& other_page,
                         engine::NodeId& far_rect, engine::NodeId& text, engine::NodeId& far_text) {
        rect = b.add(model::Rectangle{}, "Card", 100, 100, 200, 100);
        model::TextData data;
        data.characters = "Hello world";
        text = b.add(model::Text{data}, "Title", 100, 300, 200, 40);
        other_page = b.add_page("Page 2");
        far_rect = b.add(model::Rectangle{}, "Far", 0, 0, 50, 50, other_page);
        far_text = b.add(model::Text{data}, "Far title", 0, 0, 200, 40, other_page);
        PlatformServices platform;
        // A fixed answer keeps tests independent of the machine's motion setting.
        platform.system_reduces_motion = [] { return false; };
        return app_state_new(session_for(b.build()), std::move(platform));
    }
};

}  // namespace brendosta::ui::testing
