#include "ui/canvas/canvas_dispatch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/dispatcher.h"
#include "model/document.h"
#include "ui/canvas/pending_open.h"

namespace brendosta::ui {
namespace {

// An open document whose canvas fills (100, 50)–(1100, 650) at zoom 2 around the page point (500, 300),
// so the screen point (sx, sy) is the page point (250 + (sx − 100) / 2, 150 + (sy − 50) / 2).
struct Canvas {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    CanvasInputState state;
    CanvasRect rect{100, 50, 1100, 650};
    Canvas() {
        EXPECT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
        engine::ViewState& v = view();
        v.center_x = 500;
        v.center_y = 300;
        v.zoom = 2;
        v.width = 1000;
        v.height = 600;
    }
    engine::ViewState& view() { return app.session.tabs[app.session.active].view; }
    engine::DocumentTab& tab() { return app.session.tabs[app.session.active]; }
    const model::Node* page_child(std::size_t i) {
        const model::Node* page = tab().document->nodes.find(tab().page);
        if (!page || i >= page->children.size()) return nullptr;
        return tab().document->nodes.find(page->children[i]);
    }
    model::NodeId add_rectangle(double x, double y, double w, double h) {
        auto r = engine::execute_command(
            app.session, "node.create",
            json::Json{{"type", "rectangle"}, {"x", x}, {"y", y}, {"width", w}, {"height", h}});
        EXPECT_TRUE(r);
        return (*r)["id"].get<model::NodeId>();
    }
    // Frames of input: the pointer at (x, y) with the primary button as given.
    CanvasFrameInput at(std::optional<float> x, std::optional<float> y) {
        CanvasFrameInput in;
        in.pointer.x = x;
        in.pointer.y = y;
        return in;
    }
    bool frame(const CanvasFrameInput& in) { return canvas_input(app, state, rect, in); }
    void press(float x, float y, unsigned char clicks = 1) {
        CanvasFrameInput in = at(x, y);
        in.pointer.primary_down = in.pointer.any_pressed = in.primary_pressed = true;
        in.primary_clicks = clicks;
        frame(in);
    }
    void drag(std::optional<float> x, std::optional<float> y) {
        CanvasFrameInput in = at(x, y);
        in.pointer.primary_down = true;
        frame(in);
    }
    void release(std::optional<float> x, std::optional<float> y) {
        CanvasFrameInput in = at(x, y);
        in.primary_released = true;
        frame(in);
    }
};

// The hovered layer's outline goes when the pointer leaves the canvas or moves over a window above it.
TEST(CanvasDispatch, TheHoveredLayerGoesWhenThePointerLeavesTheCanvas) {
    Canvas c;
    const model::NodeId id = c.add_rectangle(250, 150, 100, 100);
    ASSERT_TRUE(engine::execute_command(c.app.session, "select.none", json::Json::object()));
    c.frame(c.at(150, 100));  // the page point (275, 175)
    ASSERT_EQ(c.tab().hovered, id);
    c.frame(c.at(std::nullopt, std::nullopt));  // over a window above the canvas, or outside it
    EXPECT_FALSE(c.tab().hovered);
    c.frame(c.at(150, 100));
    EXPECT_EQ(c.tab().hovered, id);
    c.frame(c.at(20, 20));
    EXPECT_FALSE(c.tab().hovered);
}

// The paint tool's hovered region comes from the pointer over the canvas and goes, as a change of the
// tab, when the pointer leaves it.
TEST(CanvasDispatch, ThePaintToolsHoveredRegionFollowsThePointerOntoAndOffTheCanvas) {
    Canvas c;
    const model::NodeId id = c.add_rectangle(250, 150, 100, 100);
    ASSERT_TRUE(engine::execute_command(c.app.session, "vector.edit.begin",
                                        json::Json{{"ids", json::Json::array({id})}}));
    ASSERT_TRUE(engine::execute_command(c.app.session, "vector.edit.tool", json::Json{{"tool", "paint"}}));
    c.frame(c.at(150, 100));  // the page point (275, 175), inside
    ASSERT_TRUE(c.tab().vector_edit);
    EXPECT_EQ(c.tab().vector_edit->region_hover, 0u);
    const std::uint64_t revision = c.tab().revision;
    c.frame(c.at(std::nullopt, std::nullopt));
    EXPECT_FALSE(c.tab().vector_edit->region_hover);
    EXPECT_GT(c.tab().revision, revision);
}

// With no file open, a pointer resting on or clicking the empty canvas is no error to show.
TEST(CanvasDispatch, NoDocumentNoNotice) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    CanvasInputState state;
    CanvasFrameInput in;
    in.pointer.x = 300;
    in.pointer.y = 200;
    (void)canvas_input(app, state, CanvasRect{100, 50, 1100, 650}, in);
    in.pointer.primary_down = in.pointer.any_pressed = in.primary_pressed = true;
    in.primary_clicks = 1;
    (void)canvas_input(app, state, CanvasRect{100, 50, 1100, 650}, in);
    EXPECT_EQ(app.status.text, "");
}

TEST(CanvasDispatch, ADragWithTheRectangleToolDrawsAtThePagePointsOfTheView) {
    // The release lands outside the canvas, and once where the pointer has no position at all: the
    // engine still gets it, at the last event's point.
    struct Case {
        std::optional<float> release_x, release_y;
    };
    for (const Case& c : {Case{500, 350}, Case{1300, 350}, Case{std::nullopt, std::nullopt}}) {
        Canvas f;
        ASSERT_TRUE(engine::execute_command(f.app.session, "tool.set", json::Json{{"tool", "rectangle"}}));
        f.press(300, 150);  // page (350, 200)
        f.drag(500, 350);   // page (450, 300)
        if (c.release_x) f.drag(*c.release_x == 1300 ? 500 : *c.release_x, 350);
        f.release(c.release_x, c.release_y);
        EXPECT_FALSE(f.state.pointer_captured);
        const model::Node* r = f.page_child(0);
        ASSERT_NE(r, nullptr);
        EXPECT_DOUBLE_EQ(r->transform.e, 350);
        EXPECT_DOUBLE_EQ(r->transform.f, 200);
        EXPECT_DOUBLE_EQ(r->width, 100);
        EXPECT_DOUBLE_EQ(r->height, 100);
        EXPECT_TRUE(std::holds_alternative<engine::IdleState>(f.app.session.tools.interaction));
        // One undo step removes the drawn rectangle.
        ASSERT_TRUE(engine::execute_command(f.app.session, "edit.undo", json::Json::object()));
        EXPECT_EQ(f.page_child(0), nullptr);
    }
}

TEST(CanvasDispatch, TheZoomToolZoomsAtAClickOutWithAltAndFitsADraggedArea) {
    struct Case {
        float dx, dy;
        bool alt;
        json::Json expected;  // the view.zoomAt it must equal
    };
    // The press at screen (300, 150) is page (350, 200).
    const Case cases[] = {
        {0, 0, false, {{"x", 350.0}, {"y", 200.0}, {"out", false}}},
        {0, 0, true, {{"x", 350.0}, {"y", 200.0}, {"out", true}}},
        {3, 50, false, {{"x", 351.5}, {"y", 225.0}, {"out", false}}},  // too narrow: a click at the release
        {200, 100, false, {{"x", 350.0}, {"y", 200.0}, {"width", 100.0}, {"height", 50.0}}},
        {-200, -100, false, {{"x", 250.0}, {"y", 150.0}, {"width", 100.0}, {"height", 50.0}}},
    };
    for (const Case& c : cases) {
        Canvas f, expected;
        ASSERT_TRUE(engine::execute_command(expected.app.session, "view.zoomAt", c.expected));
        CanvasFrameInput in = f.at(300, 150);
        in.zoom_key = true;
        in.alt = c.alt;
        EXPECT_TRUE(f.frame(in));
        EXPECT_EQ(f.state.zoom_cursor_mode, c.alt ? 1 : 0);
        in.pointer.primary_down = in.pointer.any_pressed = in.primary_pressed = true;
        f.frame(in);
        ASSERT_TRUE(f.state.zoom_drag_start);
        // The drag goes on after Z is let go.
        CanvasFrameInput moved = f.at(300 + c.dx, 150 + c.dy);
        moved.pointer.primary_down = true;
        moved.alt = c.alt;
        f.frame(moved);
        EXPECT_EQ(f.view().zoom, 2) << "nothing happens before the release";
        moved.pointer.primary_down = false;
        moved.primary_released = true;
        f.frame(moved);
        EXPECT_FALSE(f.state.zoom_drag_start);
        EXPECT_EQ(f.state.zoom_cursor_mode, 2);
        EXPECT_DOUBLE_EQ(f.view().zoom, expected.view().zoom) << c.expected.dump();
        EXPECT_DOUBLE_EQ(f.view().center_x, expected.view().center_x) << c.expected.dump();
        EXPECT_DOUBLE_EQ(f.view().center_y, expected.view().center_y) << c.expected.dump();
        // No tool saw the press.
        EXPECT_EQ(f.page_child(0), nullptr);
    }
    // While text is typed, Z is a letter.
    Canvas g;
    CanvasFrameInput in = g.at(300, 150);
    in.zoom_key = true;
    in.pointer.typing = true;
    g.frame(in);
    EXPECT_EQ(g.state.zoom_cursor_mode, 2);
}

TEST(CanvasDispatch, ASecondaryClickSelectsTheLayerUnderItUnlessItIsSelectedAndOpensTheMenu) {
    Canvas f;
    const model::NodeId a = f.add_rectangle(400, 200, 50, 50);  // screen (400, 150)–(500, 250)
    const model::NodeId b = f.add_rectangle(600, 200, 50, 50);  // screen (800, 150)–(900, 250)
    engine::set_selection(f.app.session, {a, b});
    CanvasFrameInput in = f.at(420, 170);
    in.secondary_pressed = in.pointer.any_pressed = true;
    f.frame(in);
    ASSERT_TRUE(f.app.context_menu);
    EXPECT_EQ(f.app.context_menu->ids, (std::vector<model::NodeId>{a, b}));
    engine::set_selection(f.app.session, {b});
    f.frame(in);
    EXPECT_EQ(f.tab().selection, std::vector<model::NodeId>{a});
    EXPECT_EQ(f.app.context_menu->ids, std::vector<model::NodeId>{a});
    EXPECT_EQ(f.app.context_menu->x, 420);
    // Over empty canvas the selection stays; a primary press closes the menu.
    CanvasFrameInput empty = f.at(1000, 600);
    empty.secondary_pressed = true;
    f.frame(empty);
    EXPECT_EQ(f.tab().selection, std::vector<model::NodeId>{a});
    f.press(1000, 600);
    EXPECT_FALSE(f.app.context_menu);
}

// The dialog host's pending-open pass, frame after frame, until the dropped files ran.
void run_pending_opens(AppState& app) {
    for (int i = 0; i < 2000 && !app.pending_opens.empty(); ++i) {
        process_pending_opens(app, 0,
                              [](AppState& a, std::string_view id, json::Json p, engine::FileBytes file) {
                                  return run_ui_command(a, id, std::move(p), std::move(file));
                              },
                              {});
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(CanvasDispatch, DroppedFilesAreImportedAtThePointerOrRefusedWithTheirReason) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pelto-drop-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string svg = (dir / "shape.svg").string();
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                       << R"(<rect width="40" height="20" fill="red"/></svg>)";
    const std::string zip = (dir / "notes.zip").string();
    std::ofstream(zip) << "PK";

    Canvas f;
    CanvasFrameInput in = f.at(300, 150);  // page (350, 200)
    in.dropped = {svg};
    f.frame(in);
    EXPECT_EQ(f.page_child(0), nullptr) << "never in the frame of the drop";
    run_pending_opens(f.app);
    const model::Node* layer = f.page_child(0);
    ASSERT_NE(layer, nullptr) << f.app.status.text;
    EXPECT_DOUBLE_EQ(layer->transform.e, 350);
    EXPECT_DOUBLE_EQ(layer->transform.f, 200);

    struct Refused {
        std::string path, status;
    };
    for (const Refused& r : {Refused{zip, "Drop a .pelto, .fig, .json, .svg or image file."},
                             Refused{(dir / "gone.png").string(), "Couldn't read gone.png."}}) {
        in.dropped = {r.path};
        f.frame(in);
        EXPECT_EQ(f.app.status.text, r.status);
        EXPECT_EQ(f.app.last_error, r.status);
    }

    // A file dropped while a drawing drag is on is imported after its release, not undone by it.
    Canvas g;
    ASSERT_TRUE(engine::execute_command(g.app.session, "tool.set", json::Json{{"tool", "rectangle"}}));
    g.press(300, 150);
    CanvasFrameInput during = g.at(500, 350);
    during.pointer.primary_down = true;
    during.dropped = {svg};
    g.frame(during);
    EXPECT_EQ(g.page_child(1), nullptr) << "waits for the release";
    g.release(500, 350);
    run_pending_opens(g.app);
    ASSERT_NE(g.page_child(1), nullptr);
    EXPECT_TRUE(model::is_kind<model::Rectangle>(g.page_child(0)->kind));
    EXPECT_DOUBLE_EQ(g.page_child(1)->transform.e, 450);
    std::filesystem::remove_all(dir);
}

// A dropped file's bytes as the reader hands them over: whole, from an empty file to one of several blocks
// (ending on a block's edge, or past it by a little), one whose size says nothing (a pipe, as a file that
// grows while it is read), or the refusal of a file that is gone.
TEST(CanvasDispatch, TheReaderHandsOverEveryByteOfADroppedFileOrWhyItCouldNot) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pelto-read-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto pattern = [](std::size_t size) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 131) ^ (i >> 11));
        return bytes;
    };
    const auto outcome = [](const std::shared_ptr<PendingLoad>& load) {
        for (int i = 0; i < 5000; ++i) {
            if (std::optional<LoadOutcome> out = load->poll()) return out;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::optional<LoadOutcome>();
    };
    const auto expect_read = [](const std::optional<LoadOutcome>& read, const std::string& bytes) {
        ASSERT_TRUE(read);
        EXPECT_EQ(read->error, "");
        ASSERT_TRUE(read->bytes);
        EXPECT_TRUE(std::equal(read->bytes->begin(), read->bytes->end(), bytes.begin(), bytes.end(),
                               [](auto got, char want) { return got == static_cast<unsigned char>(want); }))
            << read->bytes->size() << " bytes of " << bytes.size();
    };
    for (const std::size_t size : {std::size_t{0}, std::size_t{1} << 20, (std::size_t{5} << 19) + 7}) {
        SCOPED_TRACE(size);
        const std::string bytes = pattern(size);
        const std::string path = (dir / "photo.png").string();
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        expect_read(outcome(start_file_load(path, {})), bytes);
    }
    {
        const std::string pipe = (dir / "piped.png").string();
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        const std::string bytes = pattern((std::size_t{3} << 17) + 5);
        const std::shared_ptr<PendingLoad> load = start_file_load(pipe, {});
        // A reader that stops early fails the test rather than ending it.
        const auto handler = std::signal(SIGPIPE, SIG_IGN);
        // Opening to write waits for the reader to open it to read.
        std::ofstream(pipe, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::signal(SIGPIPE, handler);
        expect_read(outcome(load), bytes);
    }
    std::filesystem::remove_all(dir);
    const std::optional<LoadOutcome> gone = outcome(start_file_load((dir / "photo.png").string(), {}));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->error, "Couldn't read photo.png.");
    EXPECT_EQ(gone->bytes, nullptr);
}

// A dropped file that stalls (a pipe nobody writes) holds up no other file, and the readers are kept: a
// later drop of as many files starts no thread.
TEST(CanvasDispatch, AStalledDroppedFileHoldsUpNoOtherAndReadersAreKeptForLaterDrops) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pelto-readers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> pipes;
    for (int i = 0; i < 4; ++i) {
        pipes.push_back((dir / ("stall" + std::to_string(i) + ".png")).string());
        ASSERT_EQ(::mkfifo(pipes.back().c_str(), 0600), 0);
    }
    const std::string plain = (dir / "plain.png").string();
    std::ofstream(plain, std::ios::binary) << "plain bytes";
    // However the test ends, every reader left waiting on a pipe is let go.
    struct LetGo {
        const std::filesystem::path& dir;
        const std::vector<std::string>& pipes;
        ~LetGo() {
            std::vector<int> open;
            for (const std::string& p : pipes)
                if (const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) open.push_back(fd);
            std::filesystem::remove_all(dir);
            for (const int fd : open)
                ::close(fd);
        }
    } let_go{dir, pipes};
    const auto readers = [] {
        int n = 0;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::string name;
            std::getline(std::ifstream(task.path() / "comm"), name);
            n += name == "brendosta-open";
        }
        return n;
    };
    const auto outcome = [](PendingLoad& load) {
        std::optional<LoadOutcome> got;
        for (int t = 0; t < 5000 && !got; ++t) {
            got = load.poll();
            if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return got;
    };
    // A pipe opens to write only once a reader has opened it to read.
    const auto writer_of = [](const std::string& pipe) {
        int fd = -1;
        for (int t = 0; t < 5000 && fd < 0; ++t) {
            fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return fd;
    };
    const auto send = [](int fd, const std::string& text) {
        EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    };

    std::vector<std::shared_ptr<PendingLoad>> first{start_file_load(pipes[0], {}),
                                                    start_file_load(pipes[1], {})};
    const auto read = start_file_load(plain, {});
    const std::optional<LoadOutcome> got = outcome(*read);
    ASSERT_TRUE(got) << "a file waited behind the stalled ones";
    ASSERT_TRUE(got->bytes);
    EXPECT_EQ(std::string(got->bytes->begin(), got->bytes->end()), "plain bytes");

    const int fd0 = writer_of(pipes[0]);
    const int fd1 = writer_of(pipes[1]);
    ASSERT_GE(fd0, 0);
    ASSERT_GE(fd1, 0);
    const int kept = readers();
    send(fd0, "zero");
    send(fd1, "one");
    for (std::size_t i = 0; i < first.size(); ++i) {
        const std::optional<LoadOutcome> done = outcome(*first[i]);
        ASSERT_TRUE(done) << i;
        ASSERT_TRUE(done->bytes) << i;
        EXPECT_EQ(std::string(done->bytes->begin(), done->bytes->end()), i == 0 ? "zero" : "one");
    }

    // Two more stalled files keep two readers busy: the ones already there.
    std::vector<std::shared_ptr<PendingLoad>> later{start_file_load(pipes[2], {}),
                                                    start_file_load(pipes[3], {})};
    const int fd2 = writer_of(pipes[2]);
    const int fd3 = writer_of(pipes[3]);
    ASSERT_GE(fd2, 0);
    ASSERT_GE(fd3, 0);
    EXPECT_LE(readers(), kept);
    send(fd2, "two");
    send(fd3, "three");
    for (const auto& load : later)
        ASSERT_TRUE(outcome(*load));
}

TEST(CanvasDispatch, TheZoomRectangleShowsPastFourPointsOnEitherSideInTheAccentThatContrastsMore) {
    CanvasInputState state;
    EXPECT_FALSE(zoom_drag_rect(state, 10, 10));
    state.zoom_drag_start = std::pair{100.0f, 100.0f};
    EXPECT_FALSE(zoom_drag_rect(state, 103, 103));
    EXPECT_FALSE(zoom_drag_rect(state, std::nullopt, std::nullopt));
    EXPECT_EQ(zoom_drag_rect(state, 95, 101), (std::array<float, 4>{95, 100, 100, 101}));

    const model::Color bright{2 / 255.0f, 218 / 255.0f, 150 / 255.0f, 1};
    const model::Color dark{0, 135 / 255.0f, 95 / 255.0f, 1};
    EXPECT_EQ(canvas_accent(model::Color{1, 1, 1, 1}), dark);
    EXPECT_EQ(canvas_accent(model::Color{0.12f, 0.12f, 0.12f, 1}), bright);
    EXPECT_EQ(canvas_accent(model::Color{0.12f, 0.12f, 0.12f, 0}), bright);  // alpha ignored

    Canvas f;
    auto& page = std::get<model::Page>(f.tab().document->nodes.find(f.tab().page)->kind);
    EXPECT_EQ(canvas_background(f.app), page.background);
}

TEST(CanvasDispatch, OpenableFileNames) {
    struct Case {
        const char* path;
        bool openable;
    };
    for (const Case& c :
         {Case{"/a/b.PELTO", true}, Case{"x.Fig", true}, Case{"photo.JPEG", true}, Case{"scan.tiff", true},
          Case{"scan.bmp", false}, Case{"a.zip", false}, Case{"/a/noext", false}, Case{"/a/dot.", false},
          Case{"/a/.pelto", false}, Case{"..", false}, Case{"/a/", false}})
        EXPECT_EQ(is_openable_file(c.path), c.openable) << c.path;
}

// A finger's press reaches the tool once it lifts or moves; held still for half a second it is the
// secondary click instead: the menu opens at the finger and the tool never sees a press, so a move
// after it drags nothing. Frames run at 60 a second.
TEST(CanvasDispatch, AFingerHeldStillOpensTheMenuWhereATapOrADragReachTheTool) {
    struct Case {
        std::string_view what;
        bool finger;
        int held_frames;
        int move_at;  // the frame the pointer moves 40 points right (past the hold: never)
        bool menu;
        double x;  // the layer's after the lift
    };
    for (const Case& c : {Case{"a tap", true, 6, 99, false, 400}, Case{"held 0.6 s", true, 36, 99, true, 400},
                          Case{"held 0.6 s, then moved", true, 44, 38, true, 400},
                          Case{"moved at once", true, 12, 3, false, 420},
                          Case{"the mouse held 0.6 s", false, 36, 99, false, 400}}) {
        Canvas f;
        const model::NodeId a = f.add_rectangle(400, 200, 50, 50);  // screen (400, 150)–(500, 250)
        engine::set_selection(f.app.session, {});
        for (int i = 0; i <= c.held_frames; ++i) {
            CanvasFrameInput in = f.at(i >= c.move_at ? 460 : 420, 170);
            in.pointer.primary_down = true;
            in.pointer.any_pressed = in.primary_pressed = i == 0;
            in.primary_clicks = i == 0;
            in.touch = c.finger;
            in.now = i / 60.0;
            f.frame(in);
        }
        CanvasFrameInput up = f.at(c.held_frames >= c.move_at ? 460 : 420, 170);
        up.primary_released = true;
        up.touch = c.finger;
        up.now = (c.held_frames + 1) / 60.0;
        f.frame(up);
        EXPECT_EQ(static_cast<bool>(f.app.context_menu), c.menu) << c.what;
        if (f.app.context_menu) {
            EXPECT_EQ(f.app.context_menu->x, 420) << c.what << ": at the finger";
            EXPECT_EQ(f.app.context_menu->ids, std::vector<model::NodeId>{a}) << c.what;
        }
        EXPECT_EQ(f.tab().selection, std::vector<model::NodeId>{a}) << c.what;
        EXPECT_DOUBLE_EQ(f.tab().document->nodes.find(a)->transform.e, c.x) << c.what;
    }
}

}  // namespace
}  // namespace brendosta::ui
