// Files dragged over the editor's window from another X11 client: while the drag protocol's enter and
// position messages arrive, the canvas shows the drop overlay with "Drop to import" (its centre against a
// golden); the leave message takes it away. PELTO_UPDATE_GOLDENS=1 writes the golden instead.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "base/base64.h"
#include "render/codecs/format_decoders.h"
#include "render/codecs/image_decoder.h"
#include "render/codecs/image_encoders.h"

// Last: its macros (None, Status, Bool) would break the headers above.
#include <X11/Xlib.h>

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

// Plays the source side of an X11 drag against a running editor and judges the result from
// screenshots taken over the control connection. The test waits for a refined canvas, finds the
// editor's display through its process environment, and joins that display as a second client.
// drop_target then finds the window to address, and send_drag sends enter, position and finally
// leave. Each change is followed by XSync and settle before the next screenshot, since the
// messages and the control calls travel on separate connections. Pictures are held here as
// unpadded RGBA rows, and at() does no range check.
struct Image {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
        return &rgba[(std::size_t{y} * width + x) * 4];
    }
};

// A missing frame stays nullopt, so a failed screenshot or decode reaches the caller's own
// assertion. The pixels are moved, not copied.
std::optional<Image> as_image(std::optional<ui_support::CapturedFrame> f) {
    if (!f) return std::nullopt;
    return Image{f->width, f->height, std::move(f->pixels)};
}

std::optional<Image> decode(const std::string& png) {
    return as_image(decode_png_pixels(png));
}

std::optional<Image> screenshot(Connection& c) {
    return as_image(take_screenshot(c));
}

// The rectangle must lie wholly inside the source: a column past the right edge would read pixels
// of the next row.
Image crop(const Image& from, std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h) {
    Image out{w, h, {}};
    for (std::uint32_t y = y0; y < y0 + h; ++y)
        for (std::uint32_t x = x0; x < x0 + w; ++x)
            out.rgba.insert(out.rgba.end(), from.at(x, y), from.at(x, y) + 4);
    return out;
}

// The pid is the editor's own, not that of xvfb-run. The authority may stay empty, while
// editor_display returns a value only with a display name.
struct EditorDisplay {
    pid_t pid = 0;
    std::string display, authority;
};

// The editor's own process, a child of xvfb-run, and the display it was given with its authority file.
std::optional<EditorDisplay> editor_display(pid_t parent) {
    const std::optional<pid_t> pid = editor_child(parent);
    if (!pid) return std::nullopt;
    // A process just forked shows its parent's starting environment until it runs its own program,
    // so the file is read again until DISPLAY appears: 100 tries 50 ms apart, about five seconds.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ifstream environ(fs::path("/proc") / std::to_string(*pid) / "environ");
        EditorDisplay out;
        out.pid = *pid;
        std::string var;
        // Entries in environ end with a zero byte, not a newline. The offsets 8 and 11 are the
        // lengths of the two prefixes with their equals signs.
        while (std::getline(environ, var, '\0')) {
            if (var.starts_with("DISPLAY=")) out.display = var.substr(8);
            if (var.starts_with("XAUTHORITY=")) out.authority = var.substr(11);
        }
        if (!out.display.empty()) return out;
        std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
}

// The window that takes drops (it carries XdndAware), searched below `w`.
Window drop_target(Display* d, Window w, Atom aware, int depth = 0) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Success alone does not prove that the property is there: for a missing one the call still
    // succeeds and the type comes back as None. Any type is accepted and the value is not looked
    // at.
    if (XGetWindowProperty(d, w, aware, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        XFree(data);
        if (type != None) return w;
    }
    // Bounds the search: with the start at depth 0, windows at depth 5 are still tested
    // themselves, but not their children. A result of 0 means nothing was found, as no window has
    // that id.
    if (depth > 4) return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i)
        found = drop_target(d, children[i], aware, depth + 1);
    // Xlib allocated the list, and the recursion above reads it, so it is freed only after the
    // loop.
    if (children) XFree(children);
    return found;
}

// The meaning of l2 and l4 depends on the message: enter carries the first offered type in l2,
// position carries the packed point in l2 and the action's atom in l4, and leave uses neither.
void send_drag(Display* d, Window target, Window source, const char* message, long l2, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = target;
    e.xclient.message_type = XInternAtom(d, message, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(source);
    // The top byte of an enter message is the protocol version, here 5. Its lowest bit stays 0,
    // which says that the types fit in the message itself and no longer list need be fetched from
    // the source window.
    e.xclient.data.l[1] = std::string_view(message) == "XdndEnter" ? (5L << 24) : 0;
    e.xclient.data.l[2] = l2;
    // CurrentTime is 0, so in an enter message, where this slot would name a second type, it reads
    // as empty.
    e.xclient.data.l[3] = CurrentTime;
    e.xclient.data.l[4] = l4;
    // With an empty event mask the server delivers the event to the client that created the target
    // window, whatever events that client selected.
    XSendEvent(d, target, False, NoEventMask, &e);
    XFlush(d);
}

TEST(DropWindow, DraggingFilesOverTheCanvasShowsTheOverlayUntilTheDragLeaves) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto editor =
        start_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto", {{"BRENDOSTA_NO_SYSTEM_FONTS", "1"}});
    ASSERT_TRUE(editor);
    auto port = editor->port();
    ASSERT_TRUE(port) << editor->stderr_text();
    auto c = connect_control(*port);
    ASSERT_TRUE(c);
    json::Json canvas;
    // Waits up to 240 times 250 ms, a minute, and leaves the verdict to the assertion after the
    // loop.
    for (int attempt = 0; attempt < 240; ++attempt) {
        canvas = c->call("ui.inspect", json::Json::object())["result"]["canvas"];
        if (canvas["quality"] == "refined") break;
        std::this_thread::sleep_for(250ms);
    }
    ASSERT_EQ(canvas["quality"], "refined");
    // The rectangle is held as two corners, so the centre is the mean of entries 0 and 2: edges at
    // 240 and 1040 give 640.
    const auto cx =
        static_cast<std::uint32_t>((canvas["rect"][0].get<double>() + canvas["rect"][2].get<double>()) / 2);
    const auto cy =
        static_cast<std::uint32_t>((canvas["rect"][1].get<double>() + canvas["rect"][3].get<double>()) / 2);
    const auto left = static_cast<std::uint32_t>(canvas["rect"][0].get<double>());

    auto child = editor_display(editor->pid);
    ASSERT_TRUE(child);
    // However the test ends, the editor goes (the session-end signal closes it as usual).
    struct Ender {
        pid_t pid;
        ~Ender() { ::kill(pid, SIGTERM); }
    } ender{child->pid};
    // Xlib reads the authority file while connecting, so the variable must be set before
    // XOpenDisplay.
    if (!child->authority.empty()) ::setenv("XAUTHORITY", child->authority.c_str(), 1);
    Display* d = XOpenDisplay(child->display.c_str());
    ASSERT_TRUE(d) << child->display;
    const Window target = drop_target(d, DefaultRootWindow(d), XInternAtom(d, "XdndAware", False));
    ASSERT_NE(target, 0u);
    // This window is never mapped; it only supplies a valid id for the messages to name as the
    // drag's source, so it must outlive the leave message.
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    send_drag(d, target, source, "XdndEnter", static_cast<long>(XInternAtom(d, "text/uri-list", False)), 0);
    // The point is packed with x in the upper 16 bits: (640, 400) becomes 41943440. The protocol
    // counts it from the root window's corner, so using canvas coordinates relies on the editor's
    // window sitting at that corner.
    send_drag(d, target, source, "XdndPosition", (static_cast<long>(cx) << 16) | cy,
              static_cast<long>(XInternAtom(d, "XdndActionCopy", False)));
    // Once the server holds the messages, the editor reads them before its next frames; the shot once it
    // shows them.
    XSync(d, False);
    settle(*c);

    auto shown = screenshot(*c);
    ASSERT_TRUE(shown);
    // The border, 4 points in from the canvas's left edge, is the overlay's green.
    const std::uint8_t* border = shown->at(left + 5, cy);
    EXPECT_EQ((std::array<int, 3>{border[0], border[1], border[2]}), (std::array<int, 3>{0x00, 0x87, 0x5F}));
    // Cuts 90 pixels to either side and 30 above and below. The coordinates are unsigned, so the
    // centre must be at least that far from the top and left edges.
    const Image centre = crop(*shown, cx - 90, cy - 30, 180, 60);
    const fs::path golden = fs::path(PELTO_GOLDEN_DIR) / "drop_overlay.png";
    // The variable's presence decides, whatever its value. In this mode the centre is written and
    // not compared.
    if (std::getenv("PELTO_UPDATE_GOLDENS")) {
        // The whole window beside it, for a person to look at once.
        auto whole = render::encode_png_rgba(shown->rgba, shown->width, shown->height, std::nullopt, 9);
        ASSERT_TRUE(whole);
        fs::create_directories("golden-drawn");
        std::ofstream("golden-drawn/drop_overlay_window.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(whole->data()), static_cast<std::streamsize>(whole->size()));
        auto png = render::encode_png_rgba(centre.rgba, centre.width, centre.height, std::nullopt, 9);
        ASSERT_TRUE(png);
        std::ofstream(golden, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    } else {
        std::ifstream in(golden, std::ios::binary);
        // A golden that cannot be opened leaves this string empty, which is no PNG, so the
        // assertion below reports it.
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        auto want = decode(bytes);
        ASSERT_TRUE(want) << golden << " is missing: run with PELTO_UPDATE_GOLDENS=1 and look at it";
        ASSERT_EQ(want->width, centre.width);
        // Counts pixels, not channels: the break stops at the first channel that is off by more
        // than 2, and alpha is ignored.
        std::size_t differing = 0;
        for (std::size_t i = 0; i < centre.rgba.size(); i += 4)
            for (std::size_t k = 0; k < 3; ++k)
                if (std::abs(int(centre.rgba[i + k]) - int(want->rgba[i + k])) > 2) {
                    ++differing;
                    break;
                }
        // One pixel in a thousand may differ: 180 by 60 is 10800 pixels, so the integer division
        // allows 10.
        EXPECT_LE(differing, centre.rgba.size() / 4 / 1000) << "pixels differ from " << golden;
    }

    send_drag(d, target, source, "XdndLeave", 0, 0);
    XSync(d, False);
    settle(*c);
    auto gone = screenshot(*c);
    ASSERT_TRUE(gone);
    const std::uint8_t* after = gone->at(left + 5, cy);
    // Only the absence of the green is checked, as the colour beneath depends on what the canvas
    // shows there.
    EXPECT_NE((std::array<int, 3>{after[0], after[1], after[2]}), (std::array<int, 3>{0x00, 0x87, 0x5F}));
    XDestroyWindow(d, source);
    XCloseDisplay(d);
    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
