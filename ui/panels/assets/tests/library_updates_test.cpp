// The assets view re-reads its library files by the clock: a republished library file shows the updates
// banner, whose Update takes the new versions; a file read half-way is no update.
#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/live/live_link_fake.h"
#include "format/native_archive.h"
#include "format/staging_write.h"
#include "ui/files/pool_job.h"
#include "ui/panels/assets/asset_draw.h"
#include "ui/panels/assets/library_refresh.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

namespace fs = std::filesystem;
using json::Json;
using ui_support::PaintShape;

constexpr ui_support::Rect kArea{0, 0, 280, 900};
constexpr std::string_view kBanner = "Library updates available";

class RepaintLog final : public Toolkit {
  public:
    std::vector<double> delays;
    double now() const override { return 0; }
    void repaint(std::uint64_t) override { delays.push_back(0); }
    void repaint_after(std::uint64_t, double seconds) override { delays.push_back(seconds); }
    std::optional<bool> window_hidden(std::uint64_t) const override { return std::nullopt; }
    void capture_screenshot(std::uint64_t) override {}
    void close_main_window() override {}
};

// The library file "Kit" with one component, written again each time it is published.
engine::Session kit_session(model::NodeId& button) {
    testing::PanelInputBuilder b("Kit");
    button = b.add(model::Component{}, "Button", 0, 0, 40, 40);
    return testing::session_for(b.build());
}

struct KitFile {
    fs::path dir, path;
    model::NodeId button = 0;
    AppState lib;
    KitFile() : lib(app_state_new(kit_session(button), PlatformServices{})) {
        dir = fs::temp_directory_path() / ("pelto-library-updates-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        path = dir / "kit.pelto";
        publish();
    }
    ~KitFile() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string bytes() const {
        auto out = format::write_native_document(*lib.session.tabs[0].document, std::nullopt);
        EXPECT_TRUE(out);
        return out ? *out : std::string();
    }
    void write(std::string_view bytes) const {
        ASSERT_TRUE(format::staging_path_next_to(path.string(), bytes));
    }
    void publish() {
        ASSERT_TRUE(run_ui_command(lib, "library.publish", Json::object()));
        write(bytes());
    }
    // The button changes and a new version is published.
    void change(bool write_it = true) {
        ASSERT_TRUE(run_ui_command(lib, "node.set",
                                   Json{{"ids", Json::array({static_cast<std::uint64_t>(button)})},
                                        {"props", Json{{"opacity", 0.5}}}}));
        ASSERT_TRUE(run_ui_command(lib, "library.publish", Json::object()));
        if (write_it) write(bytes());
    }
};

// A file that uses Kit's button, its assets view drawn frame by frame on a clock of its own.
struct UserFile {
    testing::HeadlessUi h{800, 900};
    AppState app;
    std::optional<std::string> tooltip;
    explicit UserFile(const KitFile& kit)
        : app(app_state_new(testing::session_for(testing::PanelInputBuilder().build()), PlatformServices{})) {
        EXPECT_TRUE(run_ui_command(app, "library.add", Json{{"path", kit.path.string()}}));
        EXPECT_TRUE(run_ui_command(app, "library.import", Json{{"library", "Kit"}, {"component", "Button"}}));
        settle();
    }
    void frame() {
        h.frame([&](ui_support::Ui& ui) {
            assets_panel(app, ui, kArea);
            tooltip = ui.tooltip() ? std::optional(ui.tooltip()->second) : std::nullopt;
        });
    }
    // A frame `seconds` later, the reads it started finished, and a frame that takes them.
    void later(double seconds) {
        h.now += seconds;
        frame();
        wait_for_pool_jobs();
        frame();
    }
    void settle() { later(0); }
    const PaintShape* find(std::string_view text) const {
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == text) return s;
        return nullptr;
    }
    // The version of Kit the file's copies are of.
    std::uint64_t linked_version() const {
        return app.session.tabs[0].document->libraries->enabled.at(0).version;
    }
};

TEST(LibraryUpdates, ARepublishedFileShowsTheBannerAtTheNextLookAndUpdateTakesIt) {
    KitFile kit;
    UserFile user(kit);
    EXPECT_FALSE(user.find(kBanner));
    ASSERT_EQ(user.linked_version(), 1u);

    kit.change();
    user.later(1);  // looked at a second ago: not yet
    EXPECT_FALSE(user.find(kBanner));
    user.later(1.5);
    const PaintShape* text = user.find(kBanner);
    ASSERT_TRUE(text);
    // The banner: the row inset by 12 and 4, the text 10 in, the button 6 from the right and top.
    const PaintShape* fill = nullptr;
    for (const auto* s : user.h.painter.of_kind(PaintShape::Kind::fill_rect))
        if (s->rect.x0 == 12 && s->rect.x1 == kArea.x1 - 12 && s->rect.y0 < text->rect.y0 &&
            s->rect.y1 > text->rect.y1)
            fill = s;
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->rect.y1 - fill->rect.y0, 36);
    EXPECT_EQ(text->rect.x0, fill->rect.x0 + 10);
    EXPECT_NEAR((text->rect.y0 + text->rect.y1) / 2, (fill->rect.y0 + fill->rect.y1) / 2, 1);
    const PaintShape* update = user.find("Update");
    ASSERT_TRUE(update);
    EXPECT_LT(update->rect.x1, fill->rect.x1 - 6);
    EXPECT_NEAR((update->rect.y0 + update->rect.y1) / 2, (fill->rect.y0 + fill->rect.y1) / 2, 1);

    // In a narrow panel the text wraps whole inside a taller banner.
    const float line = text->rect.y1 - text->rect.y0;
    user.h.frame([&](ui_support::Ui& ui) { assets_panel(user.app, ui, {0, 0, 170, 900}); });
    const PaintShape* wrapped = user.find(kBanner);
    ASSERT_TRUE(wrapped);
    EXPECT_GT(wrapped->rect.y1 - wrapped->rect.y0, 1.5f * line);
    EXPECT_LT(wrapped->rect.x1, 170 - 12);

    user.frame();
    user.h.move(fill->rect.x0 + 40, (fill->rect.y0 + fill->rect.y1) / 2);
    user.frame();
    EXPECT_EQ(user.tooltip, "1 component or style has a newer version");

    user.h.click((update->rect.x0 + update->rect.x1) / 2, (update->rect.y0 + update->rect.y1) / 2);
    user.frame();
    user.frame();
    EXPECT_EQ(user.app.status.text, "Updated 1 component and 0 styles");
    EXPECT_EQ(user.linked_version(), 2u);
    user.frame();
    EXPECT_FALSE(user.find(kBanner));
}

TEST(LibraryUpdates, AFileReadHalfWayIsNoUpdateAndTheLibraryStays) {
    KitFile kit;
    UserFile user(kit);
    kit.change(false);
    const std::string whole = kit.bytes();
    kit.write(std::string_view(whole).substr(0, whole.size() / 2));
    user.later(2);
    EXPECT_FALSE(user.find(kBanner));
    EXPECT_TRUE(user.find("Button"));  // the tile of the version read before
    for (const auto* s : user.h.painter.of_kind(PaintShape::Kind::galley))
        EXPECT_FALSE(s->text.starts_with("Can't read this library")) << s->text;
    // The writer finishes: the next look finds the new version.
    kit.write(whole);
    user.later(2);
    EXPECT_TRUE(user.find(kBanner));
}

TEST(LibraryUpdates, TheViewWakesEveryTwoSecondsOnlyForLibraryFiles) {
    KitFile kit;
    UserFile user(kit);
    RepaintLog log;
    user.app.toolkit = &log;
    user.later(0.5);
    ASSERT_FALSE(log.delays.empty());
    for (double d : log.delays) {
        EXPECT_GT(d, 0);  // never a repaint at once: no polling frame after frame
        EXPECT_LE(d, 2);
    }
    // A file without libraries asks for nothing.
    testing::HeadlessUi h;
    AppState plain =
        app_state_new(testing::session_for(testing::PanelInputBuilder().build()), PlatformServices{});
    RepaintLog quiet;
    plain.toolkit = &quiet;
    for (int i = 0; i < 3; ++i)
        h.frame([&](ui_support::Ui& ui) { assets_panel(plain, ui, kArea); });
    EXPECT_TRUE(quiet.delays.empty());
}

// A server library is asked for every 30 seconds of the interface clock once fetched, every 2 seconds
// while it never was; the clock is the caller's, so no test waits.
TEST(LibraryUpdates, AServerLibraryIsAskedForEveryThirtySecondsOnceFetched) {
    constexpr std::string_view kServer = "wss://libraries.example/kit";
    struct Step {
        double at;
        bool asks;
        std::optional<double> next;  // the delay returned
    };
    struct Case {
        const char* name;
        bool fetched;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"fetched",
         true,
         {{0, true, 30},
          {2, false, 28},
          {29.5, false, 0.5},
          {30, true, 30},
          {59.9, false, 0.1},
          {60, true, 30}}},
        {"never fetched",
         false,
         {{0, true, 2}, {1.5, false, 0.5}, {2, true, 2}, {3, false, 1}, {4, true, 2}}},
        // A clock that went back asks at once rather than waiting for it to catch up.
        {"clock back", true, {{100, true, 30}, {50, true, 30}, {60, false, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::PanelInputBuilder b;
        model::libraries_mut(b.document()).enabled.push_back({"kit", "Kit", std::string(kServer), 1});
        engine::Session session = testing::session_for(b.build());
        auto link = std::make_shared<engine::FakeLiveLink>();
        session.live.link = link;
        if (c.fetched) {
            engine::LibraryCacheEntry entry;
            entry.result = std::make_shared<const model::PublishedLibrary>();
            session.libraries.entries.emplace(std::string(kServer), std::move(entry));
        }
        LibraryRefresh refresh;
        std::size_t asked = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.at);
            const std::optional<double> next = refresh_library_sources(refresh, session, step.at);
            ASSERT_EQ(link->fetched.size(), asked + (step.asks ? 1 : 0));
            asked = link->fetched.size();
            if (step.asks) {
                ASSERT_EQ(link->fetched.back().size(), 1u);
                EXPECT_EQ(link->fetched.back()[0].address, kServer);
                EXPECT_EQ(link->fetched.back()[0].version,
                          c.fetched ? std::optional<std::uint64_t>(0) : std::nullopt);
            }
            ASSERT_TRUE(next);
            EXPECT_NEAR(*next, *step.next, 1e-9);
        }
    }
}

}  // namespace
}  // namespace brendosta::ui
