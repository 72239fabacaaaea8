#pragma once
// The editor's native window: an SDL2 window with an OpenGL context, one Dear ImGui context drawn by
// its OpenGL back end, and the event loop that calls the application's hooks once per frame. SDL's own
// signal handlers stay off (the process installs its own). BRENDOSTA_GL=gl3|gl2 forces one back end;
// otherwise GL 3.3 core is tried first and GL 2.1 is the fallback.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "ui-support/input_queue.h"

namespace brendosta::ui_support {

// Straight RGBA rows from the top.
struct WindowIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// Where a window without the system's frame lets the window system take a press itself: the title
// bar's drag area moves the window, the border's zones resize it. Window points.
enum class FrameHit : std::uint8_t {
    drag,
    north,
    south,
    west,
    east,
    north_west,
    north_east,
    south_west,
    south_east
};
struct FrameArea {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    FrameHit hit = FrameHit::drag;
    bool operator==(const FrameArea&) const = default;
};
// The first area holding the point (edges included).
std::optional<FrameHit> frame_hit_at(const std::vector<FrameArea>& areas, float x, float y);

struct WindowOptions {
    std::string title = "Pelto";
    int width = 1440;  // logical points
    int height = 900;
    int min_width = 800;
    int min_height = 500;
    bool maximized = true;
    std::optional<std::string> forced_gl;  // "gl3" or "gl2"
    std::optional<WindowIcon> icon;
    // No system frame: the application draws the title bar with the window's buttons and hands over
    // its frame areas every frame.
    bool own_frame = false;
};

// A frame the window captured: premultiplied RGBA rows from the top, in pixels.
struct CapturedFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// The back buffer of the current GL context, bottom-up in GL, as a captured frame from the top, opaque.
CapturedFrame read_back_buffer(int width, int height);

// What the hooks may ask of the window during a frame.
class WindowControl {
  public:
    virtual ~WindowControl() = default;
    virtual void set_title(const std::string& title) = 0;
    // The next frame comes after at most `seconds`, even without input.
    virtual void request_repaint_after(double seconds) = 0;
    virtual void request_close() = 0;
    // The pixels of this frame are read after it is drawn and before it is shown; the next frame takes
    // them.
    virtual void request_screenshot() = 0;
    virtual std::optional<CapturedFrame> take_screenshot() = 0;
    // Minimised or hidden; none when the window system does not say.
    virtual std::optional<bool> hidden() const = 0;
    // The input of this frame, as the window's event queue handed it over.
    virtual const FrameInput& input() const = 0;
    // The pointer cursor for the next frames, one of the system's shapes.
    enum class Cursor {
        arrow,
        grab,
        grabbing,
        resize_horizontal,
        resize_vertical,
        resize_nwse,
        resize_nesw,
        crosshair,
        move,
        text,
        pointer,
        not_allowed,
        hidden  // the canvas draws its own cursor at the pointer
    };
    static constexpr int kCursorCount = 12;  // the system's shapes, before `hidden`
    virtual void set_cursor(Cursor cursor) = 0;
    // Where an input method shows its candidates: the caret of the text being edited, window points.
    virtual void set_text_input_rect(float x, float y, float width, float height) = 0;
    // Holds the pointer for a drag past the window's edges (`capture`), hides it and reports only its
    // motion (`relative`), and puts it back at a point of the window once that ends.
    virtual void set_pointer_capture(bool capture, bool relative,
                                     std::optional<std::pair<float, float>> warp_to) = 0;
    // Files are being dragged over the window (the drag's hover messages seen, its drop or leave not yet).
    virtual bool files_hovering() const { return false; }
    // The window has no system frame (WindowOptions::own_frame).
    virtual bool own_frame() const { return false; }
    // Maximized or full screen; none when the window system does not say.
    virtual std::optional<bool> fills_screen() const { return std::nullopt; }
    // The frame areas from now on, in the order they are tried.
    virtual void set_frame_areas(std::vector<FrameArea> areas) { (void)areas; }
    virtual void minimise() {}
    virtual void toggle_maximised() {}
    // As if the user closed the window through the system: the close hook decides.
    virtual void ask_to_close() {}
    // Synthesised input, taken after the OS's own from the next frame on, as if the OS had sent it.
    virtual void queue_input(std::vector<InputEvent> events) { (void)events; }
    // The window's size in physical pixels and the platform's pixels per point; none without a window.
    struct PixelSize {
        double width = 0, height = 0, native_ppp = 1;
    };
    virtual std::optional<PixelSize> pixel_size() const { return std::nullopt; }
    // The interface zoom: from this frame on the interface is laid out in points of `zoom` times the
    // platform's own, the pointer read and the input-method place given in those points.
    virtual void set_interface_zoom(double zoom) { (void)zoom; }
    // Brings the window forward with the keyboard focus.
    virtual void focus() {}
    // The window holds the keyboard focus.
    virtual bool has_keyboard_focus() const { return false; }
    // The outer window's place on the screen and its inner size, in window points; none without a window.
    virtual std::optional<std::pair<int, int>> outer_position() const { return std::nullopt; }
    virtual std::optional<std::pair<int, int>> inner_size() const { return std::nullopt; }
    virtual void set_outer_position(int x, int y) { (void)x, (void)y; }
    virtual void set_inner_size(int width, int height) { (void)width, (void)height; }
    virtual bool full_screen() const { return false; }
    virtual void set_full_screen(bool on) { (void)on; }
};

// The system clipboard's text, through the window system (none when it holds no text or there is no
// window), and putting text on it.
std::optional<std::string> clipboard_text();
void set_clipboard_text(std::string_view text);

// The first connected game controller as the player's 17 buttons by bit (A, B, X, Y, LB, RB, LT, RT, View,
// Menu, LS, RS, Up, Down, Left, Right, Home; the triggers' bits 6 and 7 left clear) and its two triggers
// from 0 to 1. None without a controller.
struct ControllerState {
    std::uint32_t buttons = 0;
    float left_trigger = 0, right_trigger = 0;
};
std::optional<ControllerState> first_controller_state();
// The player's bit for a button of the toolkit's controller layout (its button number); none for the
// buttons the player has no name for (paddles, touchpad, the extra button).
std::optional<int> controller_button_bit(int toolkit_button);

// A key press named as the key bindings spell it ("A", "Enter", "F5", "Comma"), with its key slot; none
// for a name the window does not know.
std::optional<InputEvent> named_key_event(std::string_view name);

// Key slots of the frame input (SDL scancodes).
std::size_t key_slot_space();
std::size_t key_slot(char ascii);  // '0'-'9', 'a'-'z', '=' and '-'

// An extra window the application wants on screen beside the main one. It opens on the first frame
// that lists it and closes on the first that no longer does; 0 is never an extra window's serial.
struct ExtraWindowSpec {
    std::uint64_t serial = 0;
    std::string title = "Pelto";
    std::optional<std::pair<int, int>> position;  // the outer window's, screen points
    int width = 1280;
    int height = 800;
    int min_width = 800;
    int min_height = 500;
    bool resizable = true;
    // A tool window beside a document window: the window system keeps it off the task bar.
    bool tool = false;
};

struct AppHooks {
    // Before the UI pass; the time is the input time of the frame in seconds.
    std::function<void(WindowControl&, double input_time)> logic;
    // Inside the ImGui frame; `maximized` is what the window reports for this frame.
    std::function<void(WindowControl&, std::optional<bool> maximized)> ui_pass;
    std::function<void()> on_exit;
    // When the loop woke for wake_for_requests alone (no input waiting, no other event, no frame due):
    // serves what needs no frame and says whether a frame must be drawn now. A frame it wants later it
    // asks for with request_repaint_after. Empty: every wake-up draws a frame.
    std::function<bool(WindowControl&)> between_frames;
    // Around the loop's wait for events: true before it, false once it ended. The application may lend
    // its state to other threads meanwhile.
    std::function<void(bool waiting)> waiting;
    // Around each window's GL submission and swap (the main one's and every extra one's), which read only
    // the frame's draw lists: true before, false after. The application may answer what waits, then lend
    // its state meanwhile.
    std::function<void(bool presenting)> presenting;
    // The user or the system asked the window to close: true lets it close now; false keeps it open
    // (the application asks about unsaved work first and closes it itself). Empty: it closes.
    std::function<bool()> close_requested;
    // The extra windows wanted now, asked once per pass of the loop with the main window's GL context
    // current. Empty: the main window alone.
    std::function<std::vector<ExtraWindowSpec>()> extra_windows;
    // One extra window's frame, after the main window's: `logic` before its UI pass, `ui_pass` inside
    // its own ImGui frame (its GL context current, the font atlas shared with the main window's).
    std::function<void(std::uint64_t serial, WindowControl&, double input_time)> extra_logic;
    std::function<void(std::uint64_t serial, WindowControl&, std::optional<bool> maximized)> extra_ui_pass;
    // The user or the system asked an extra window to close; the application closes it by no longer
    // listing it.
    std::function<void(std::uint64_t serial)> extra_close_requested;
};

// The control of a window of the running loop (0: the main window), null for a serial without a window.
// The loop's thread only.
WindowControl* window_control(std::uint64_t serial);

// Wakes the event loop from another thread (an SDL user event); does nothing before the window exists.
void wake_event_loop();
// Wakes the event loop for the between-frames hook, which decides whether a frame follows.
void wake_for_requests();

// A modal message box with the error icon and one OK button; returns when it is closed (at once when no
// display can show it).
void show_error_box(const std::string& title, const std::string& text);

// Runs until the window is closed; an error is the reason the window could not be opened.
tl::expected<void, std::string> run_native_window(const WindowOptions& options, AppHooks hooks);

}  // namespace brendosta::ui_support
