/*
 * Runs the application's main window and its extra windows on SDL2, OpenGL and Dear ImGui.
 * run_native_window opens the main window, then loops: it waits for an event or a due time, sorts
 * SDL events into one InputQueue per window, takes a frame of input, calls the application's hooks
 * and presents the result. Each window has a Control, through which the hooks ask for repaints,
 * cursors, screenshots or closing. The extras share the main window's textures and font atlas, so
 * helpers that switch contexts make the main ones current again before returning. Clipboard, game
 * controller and key-name helpers sit beside the loop.
 */
#include "ui-support/native_window.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "base/gcc_warnings.h"
#include "ui-support/draw_commands.h"
#include "ui-support/x11_errors.h"

namespace brendosta::ui_support {

// The first area that holds the point wins, so where areas overlap, such as a corner over an edge,
// the one to prefer must be listed first. Edges count as inside on all four sides.
std::optional<FrameHit> frame_hit_at(const std::vector<FrameArea>& areas, float x, float y) {
    for (const FrameArea& a : areas)
        if (x >= a.x0 && x <= a.x1 && y >= a.y0 && y <= a.y1) return a.hit;
    return std::nullopt;
}

namespace {

// The SDL event type used for wake-ups, or 0 while no loop runs. Atomic because push_wake may read
// it on another thread than the loop's.
std::atomic<Uint32> g_wake_event{0};

enum class GlKind { gl3, gl2 };

// Bare handles with no destructor: copying one copies no resource, and run_native_window destroys
// the window and context itself.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    GlKind kind = GlKind::gl3;
};

// Makes the window, its icon and its GL context for one back end, leaving the context current. On
// failure whatever was made is destroyed again, so the caller can try the other kind.
tl::expected<Window, std::string> open_window(const WindowOptions& o, GlKind kind) {
    // SDL keeps attributes between windows: without the reset, a failed 3.3 core attempt would
    // leave its profile set for the 2.1 attempt.
    SDL_GL_ResetAttributes();
    if (kind == GlKind::gl3) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.maximized) flags |= SDL_WINDOW_MAXIMIZED;
    if (o.own_frame) flags |= SDL_WINDOW_BORDERLESS;
    Window w;
    w.kind = kind;
    w.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                o.height, flags);
    if (!w.window) return tl::unexpected(std::string(SDL_GetError()));
    SDL_SetWindowMinimumSize(w.window, o.min_width, o.min_height);
    if (o.icon && !o.icon->rgba.empty()) {
        // SDL copies the pixels: the surface only borrows them for the call.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(o.icon->rgba.data()), static_cast<int>(o.icon->width),
            static_cast<int>(o.icon->height), 32, static_cast<int>(o.icon->width * 4),
            SDL_PIXELFORMAT_RGBA32);
        // A failed icon is passed over; the window opens without it.
        if (icon) {
            SDL_SetWindowIcon(w.window, icon);
            SDL_FreeSurface(icon);
        }
    }
    w.gl = SDL_GL_CreateContext(w.window);
    if (!w.gl) {
        // The message is copied before the window is destroyed, because later SDL calls may
        // overwrite SDL's error text.
        std::string error = SDL_GetError();
        SDL_DestroyWindow(w.window);
        return tl::unexpected(std::move(error));
    }
    SDL_GL_MakeCurrent(w.window, w.gl);
    // Swaps wait for the display's refresh, which paces the main window's frames.
    SDL_GL_SetSwapInterval(1);
    return w;
}

SDL_HitTestResult frame_hit_result(FrameHit hit) {
    switch (hit) {
        case FrameHit::drag:
            return SDL_HITTEST_DRAGGABLE;
        case FrameHit::north:
            return SDL_HITTEST_RESIZE_TOP;
        case FrameHit::south:
            return SDL_HITTEST_RESIZE_BOTTOM;
        case FrameHit::west:
            return SDL_HITTEST_RESIZE_LEFT;
        case FrameHit::east:
            return SDL_HITTEST_RESIZE_RIGHT;
        case FrameHit::north_west:
            return SDL_HITTEST_RESIZE_TOPLEFT;
        case FrameHit::north_east:
            return SDL_HITTEST_RESIZE_TOPRIGHT;
        case FrameHit::south_west:
            return SDL_HITTEST_RESIZE_BOTTOMLEFT;
        case FrameHit::south_east:
            return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    }
    // Reached when the value matches no case; the point then counts as ordinary window content.
    return SDL_HITTEST_NORMAL;
}

// One window's side of the WindowControl interface. The hooks call it during a frame; most
// requests act on SDL at once, while repaints, closing, screenshots and synthesised input are
// stored here until the loop collects them.
class Control final : public WindowControl {
  public:
    Control(SDL_Window* w, bool own_frame, bool extra = false)
        : window_(w), own_frame_(own_frame), extra_(extra) {
        // SDL asks on the thread that pumps the events, the same one that sets the areas.
        if (own_frame_) SDL_SetWindowHitTest(window_, &Control::hit_test, this);
    }
    ~Control() override {
        if (own_frame_) SDL_SetWindowHitTest(window_, nullptr, nullptr);
    }
    // SDL's hit test keeps this object's address, so a copy would not be the one called, and its
    // destructor would remove the original's callback.
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    bool own_frame() const override { return own_frame_; }
    // Both a maximised and a full-screen window count as filling the screen.
    std::optional<bool> fills_screen() const override {
        return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0;
    }
    void set_frame_areas(std::vector<FrameArea> areas) override { areas_ = std::move(areas); }
    void minimise() override { SDL_MinimizeWindow(window_); }
    void toggle_maximised() override {
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)
            SDL_RestoreWindow(window_);
        else
            SDL_MaximizeWindow(window_);
    }
    // The request goes through the event queue, so the loop treats it like a close from the window
    // system and the application's close hooks can still answer it.
    void ask_to_close() override {
        SDL_Event quit{};
        if (extra_) {
            // Quitting is the main window's: an extra one is asked to close as the window system would.
            quit.type = SDL_WINDOWEVENT;
            quit.window.event = SDL_WINDOWEVENT_CLOSE;
            quit.window.windowID = SDL_GetWindowID(window_);
        } else {
            quit.type = SDL_QUIT;
        }
        SDL_PushEvent(&quit);
    }
    void focus() override {
        SDL_RaiseWindow(window_);
        request_repaint_after(0);
    }
    bool has_keyboard_focus() const override {
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }
    // Always holds a value here; the optional belongs to the interface.
    std::optional<std::pair<int, int>> outer_position() const override {
        int x = 0, y = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        return std::pair{x, y};
    }
    std::optional<std::pair<int, int>> inner_size() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (w <= 0 || h <= 0) return std::nullopt;
        return std::pair{w, h};
    }
    void set_outer_position(int x, int y) override {
        SDL_SetWindowPosition(window_, x, y);
        request_repaint_after(0);
    }
    void set_inner_size(int width, int height) override {
        // A maximised window keeps the screen: the size is the one it restores to.
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window_);
        SDL_SetWindowSize(window_, width, height);
        request_repaint_after(0);
    }
    bool full_screen() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }
    void set_full_screen(bool on) override {
        // The desktop kind of full screen covers the screen without changing the display mode; 0
        // returns to a window.
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        request_repaint_after(0);
    }
    void set_title(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }
    // Keeps the earliest of the requests made since the loop last took them: asking for 2 s and
    // then 0.5 s leaves 0.5. Negative times count as now.
    void request_repaint_after(double seconds) override {
        double s = std::max(0.0, seconds);
        wait_ = wait_ ? std::min(*wait_, s) : s;
    }
    // Seen at the end of the window's next frame: one is asked for, as a close asked between frames (by
    // `app.quit`) would else wait for the next input, for ever in a window nobody touches.
    void request_close() override {
        close_ = true;
        request_repaint_after(0);
    }
    // Only raises a flag; the picture is taken by capture_if_wanted when this window next presents
    // a frame.
    void request_screenshot() override { screenshot_wanted_ = true; }
    // Hands the picture over once; a second call gets none until another is taken.
    std::optional<CapturedFrame> take_screenshot() override { return std::exchange(captured_, std::nullopt); }
    const FrameInput& input() const override { return input_; }
    bool files_hovering() const override { return hovering_; }
    // The drag-and-drop protocol's client messages, seen beside SDL's own handling of them: an enter or
    // a position starts the hover, a leave or a drop ends it.
    void watch_drag(const SDL_Event& e) {
        // SDL's own drop events end the hover too, and the repaint lets the interface remove its
        // hover marking.
        if (e.type == SDL_DROPBEGIN || e.type == SDL_DROPCOMPLETE || e.type == SDL_DROPFILE) {
            if (hovering_) request_repaint_after(0);
            hovering_ = false;
            return;
        }
        // SDL passes on raw messages from several window systems; the union below may be read as
        // an X11 event only after this check.
        if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return;
        const XEvent& x = e.syswm.msg->msg.x11.event;
        if (x.type != ClientMessage) return;
        // The atoms are looked up once, from the first client message, whose event carries the
        // display they belong to, and kept for later ones.
        if (!atoms_) {
            Display* d = x.xclient.display;
            atoms_ =
                std::array<Atom, 4>{XInternAtom(d, "XdndEnter", False), XInternAtom(d, "XdndPosition", False),
                                    XInternAtom(d, "XdndLeave", False), XInternAtom(d, "XdndDrop", False)};
        }
        const Atom type = x.xclient.message_type;
        const bool was = hovering_;
        if (type == (*atoms_)[0] || type == (*atoms_)[1]) hovering_ = true;
        if (type == (*atoms_)[2] || type == (*atoms_)[3]) hovering_ = false;
        // Position messages arrive in a stream while a file is dragged, so a frame is asked for
        // only when the hover starts or ends.
        if (was != hovering_) request_repaint_after(0);
    }
    // Stores the events until the window's next frame, where flush_synthesised queues them, and
    // asks for that frame straight away.
    void queue_input(std::vector<InputEvent> events) override {
        for (InputEvent& e : events)
            synthesised_.push_back(std::move(e));
        if (!synthesised_.empty()) request_repaint_after(0);
    }
    // Moves the synthesised events behind the OS's in the window's queue.
    void flush_synthesised(InputQueue& q) {
        for (InputEvent& e : synthesised_)
            q.push(std::move(e));
        // Cleared after the move, or the next frame would queue the emptied events again.
        synthesised_.clear();
    }
    void set_pointer_capture(bool capture, bool relative,
                             std::optional<std::pair<float, float>> warp_to) override {
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
        // Relative mode is switched only when it differs from the mode SDL is in, so this can be
        // called every frame with the same arguments.
        if (static_cast<bool>(SDL_GetRelativeMouseMode()) != relative)
            SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
        // The target is in interface points, SDL wants window points: at zoom 1.5, x = 100 warps
        // to 150.
        if (warp_to && window_)
            SDL_WarpMouseInWindow(window_, static_cast<int>(std::lround(warp_to->first * zoom_)),
                                  static_cast<int>(std::lround(warp_to->second * zoom_)));
    }
    void set_text_input_rect(float x, float y, float width, float height) override {
        // Interface points become window points, as for the pointer warp. A caret of no width
        // still gives a rectangle of at least 1 × 1 after rounding.
        x *= zoom_, y *= zoom_, width *= zoom_, height *= zoom_;
        SDL_Rect r{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                   std::max(1, static_cast<int>(std::lround(width))),
                   std::max(1, static_cast<int>(std::lround(height)))};
        SDL_SetTextInputRect(&r);
    }
    // The drawable size in pixels and the pixels per window point, taken from the widths: 2560
    // pixels over 1280 points gives 2. The interface zoom is not in it.
    std::optional<PixelSize> pixel_size() const override {
        int lw = 0, lh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &lw, &lh);
        SDL_GL_GetDrawableSize(window_, &pw, &ph);
        // A window without a size has no scale, and the division below would be by zero.
        if (lw <= 0 || lh <= 0) return std::nullopt;
        return PixelSize{static_cast<double>(pw), static_cast<double>(ph), static_cast<double>(pw) / lw};
    }
    void set_interface_zoom(double zoom) override {
        // Pointer positions and display sizes are divided by the zoom, so zero, negative and
        // non-finite values are ignored and the old zoom stays.
        if (std::isfinite(zoom) && zoom > 0) zoom_ = static_cast<float>(zoom);
    }
    float zoom() const { return zoom_; }
    void set_cursor(Cursor cursor) override {
        // The system cursors are created on first use and shared by all windows, since the table
        // is static.
        static SDL_Cursor* cursors[kCursorCount] = {};
        const int i = static_cast<int>(cursor);
        const bool hide = cursor == Cursor::hidden;
        // SDL is told to show or hide the cursor only when its present state is the wrong one.
        if ((SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE) == hide)
            SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
        // A value outside the table has no shape to set; the showing or hiding above has already
        // been done.
        if (i < 0 || i >= kCursorCount) return;
        if (!cursors[i]) {
            // Indexed by the value of Cursor, so the order here must follow the enum's; a new
            // cursor needs its entry at the same place.
            const SDL_SystemCursor shape[kCursorCount] = {
                SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_HAND,      SDL_SYSTEM_CURSOR_SIZEALL,
                SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENS,    SDL_SYSTEM_CURSOR_SIZENWSE,
                SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_SIZEALL,
                SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_HAND,      SDL_SYSTEM_CURSOR_NO};
            cursors[i] = SDL_CreateSystemCursor(shape[i]);
        }
        // A shape that SDL could not create leaves the present cursor, and one already set is not
        // set again.
        if (cursors[i] && SDL_GetCursor() != cursors[i]) SDL_SetCursor(cursors[i]);
    }
    // The loop overwrites this with each frame's input before it calls the hooks, which read it
    // through input().
    FrameInput input_;
    // Interface zoom: window points per interface point.
    float zoom_ = 1;
    // Minimised counts as hidden as well.
    std::optional<bool> hidden() const override {
        const Uint32 flags = SDL_GetWindowFlags(window_);
        return (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    }
    // After the frame is drawn, before the swap: the back buffer read bottom-up, stored top-down.
    void capture_if_wanted(int width, int height) {
        // While the window has no size the request stays pending, and a later frame serves it.
        if (!screenshot_wanted_ || width <= 0 || height <= 0) return;
        screenshot_wanted_ = false;
        captured_ = read_back_buffer(width, height);
        // The application can collect the picture from its next frame on, so one is asked for.
        request_repaint_after(0);
    }
    // Seconds after which the next frame is wanted; none waits for input alone.
    std::optional<double> take_wait() { return std::exchange(wait_, std::nullopt); }
    // The main loop reads this after presenting, so the frame in which closing was asked for is
    // still shown.
    bool close_ = false;

  private:
    // Static because SDL takes a plain function; the object comes back through the data pointer.
    // The point is in window points and is compared with the areas as it stands, without the zoom.
    static SDL_HitTestResult hit_test(SDL_Window*, const SDL_Point* p, void* data) {
        const auto* self = static_cast<const Control*>(data);
        const auto hit = frame_hit_at(self->areas_, static_cast<float>(p->x), static_cast<float>(p->y));
        return hit ? frame_hit_result(*hit) : SDL_HITTEST_NORMAL;
    }
    // Not owned: the code that made the window destroys it.
    SDL_Window* window_;
    bool own_frame_ = false;
    bool extra_ = false;
    std::vector<FrameArea> areas_;
    // Waits here until the window's next frame moves it into the queue.
    std::vector<InputEvent> synthesised_;
    bool hovering_ = false;
    std::optional<std::array<Atom, 4>> atoms_;
    // Seconds from the time of asking, not a time on the clock; unset when no frame was asked for.
    // The loop turns it into a due time.
    std::optional<double> wait_;
    bool screenshot_wanted_ = false;
    std::optional<CapturedFrame> captured_;
};

// Called by key_name for whatever its own cases don't cover; an empty name marks a key without
// one.
std::string punctuation_name(SDL_Keycode k) {
    switch (k) {
        case SDLK_COMMA:
            return "Comma";
        case SDLK_BACKSLASH:
            return "Backslash";
        case SDLK_SLASH:
            return "Slash";
        case SDLK_LEFTBRACKET:
            return "OpenBracket";
        case SDLK_RIGHTBRACKET:
            return "CloseBracket";
        case SDLK_BACKQUOTE:
            return "Backtick";
        case SDLK_MINUS:
            return "Minus";
        case SDLK_PERIOD:
            return "Period";
        case SDLK_EQUALS:
            return "Equals";
        case SDLK_SEMICOLON:
            return "Semicolon";
        case SDLK_QUOTE:
            return "Quote";
        default:
            return {};
    }
}

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
// The key's name as the key bindings spell it; empty for keys they never name.
std::string key_name(SDL_Keycode k) {
    // Letters, digits and F1 to F12 have consecutive SDL key codes, so the offset gives the name:
    // SDLK_c is 2 after SDLK_a and becomes "C".
    if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('A' + (k - SDLK_a)));
    if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
    if (k >= SDLK_F1 && k <= SDLK_F12) return "F" + std::to_string(1 + (k - SDLK_F1));
    switch (k) {
        case SDLK_UP:
            return "Up";
        case SDLK_DOWN:
            return "Down";
        case SDLK_LEFT:
            return "Left";
        case SDLK_RIGHT:
            return "Right";
        case SDLK_ESCAPE:
            return "Escape";
        case SDLK_TAB:
            return "Tab";
        case SDLK_BACKSPACE:
            return "Backspace";
        // Both Enter keys get one name, so a binding can't tell them apart.
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "Enter";
        case SDLK_SPACE:
            return "Space";
        case SDLK_INSERT:
            return "Insert";
        case SDLK_DELETE:
            return "Delete";
        case SDLK_HOME:
            return "Home";
        case SDLK_END:
            return "End";
        case SDLK_PAGEUP:
            return "PageUp";
        case SDLK_PAGEDOWN:
            return "PageDown";
        default:
            return punctuation_name(k);
    }
}
PELTO_GCC12_END

// A finger is the primary button at the finger's place. The first finger down is the pointer until it
// lifts; the others are ignored. SDL's mouse events made from touches come as well, and are dropped.
bool queue_finger_event(InputQueue& q, const SDL_Event& e, float zoom, std::optional<SDL_FingerID>& finger) {
    const SDL_TouchFingerEvent& t = e.tfinger;
    // SDL can report the mouse as a touch device too; those events would double the real mouse
    // events.
    if (t.touchId == SDL_MOUSE_TOUCHID) return false;  // made from the mouse
    if (e.type == SDL_FINGERDOWN) {
        // A second finger is refused while one is tracked.
        if (finger) return false;
        finger = t.fingerId;
    } else if (finger != t.fingerId) {
        return false;
    }
    // The event may name no window that exists; the one under the mouse stands in for its size.
    SDL_Window* window = SDL_GetWindowFromID(t.windowID);
    if (!window) window = SDL_GetMouseFocus();
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    InputEvent pos;
    pos.kind = InputEvent::Kind::pointer_move;
    // Touch positions are fractions of the window: 0.5 across a window 800 points wide at zoom
    // 1.25 is 0.5 × 800 / 1.25 = 320 interface points.
    pos.x = t.x * static_cast<float>(w) / zoom;
    pos.y = t.y * static_cast<float>(h) / zoom;
    pos.dx = t.dx * static_cast<float>(w) / zoom;
    pos.dy = t.dy * static_cast<float>(h) / zoom;
    pos.touch = true;
    // The position goes in ahead of the button, so the press is applied with the pointer already
    // at the finger.
    q.push(pos);
    if (e.type == SDL_FINGERMOTION) return true;
    InputEvent in;
    in.kind = InputEvent::Kind::button;
    in.index = 0;
    in.down = e.type == SDL_FINGERDOWN;
    in.touch = true;
    q.push(in);
    // Lifting frees the place: the next finger to come down becomes the pointer.
    if (!in.down) finger.reset();
    return true;
}

// The OS events that are input, in the order they came.
// Pointer positions come in window points and go on in interface points (`zoom` of them per point).
void queue_sdl_event(InputQueue& q, const SDL_Event& e, float zoom, std::optional<SDL_FingerID>& finger) {
    // Filled in by one of the cases and queued after the switch. Cases that return instead queue
    // nothing more.
    InputEvent in;
    switch (e.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            queue_finger_event(q, e, zoom, finger);
            return;
        case SDL_MOUSEMOTION:
            // SDL made this from a touch, which the finger events already report.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            in.kind = InputEvent::Kind::pointer_move;
            in.x = static_cast<float>(e.motion.x) / zoom;
            in.y = static_cast<float>(e.motion.y) / zoom;
            // The relative motion is divided by the zoom like the position.
            in.dx = static_cast<float>(e.motion.xrel) / zoom;
            in.dy = static_cast<float>(e.motion.yrel) / zoom;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            const int map[] = {-1, 0, 2, 1, 3, 4};  // SDL: left, middle, right, x1, x2
            // The range test must come first, as it guards the read of map; entry 0 is no button
            // and is refused.
            if (e.button.button > 5 || map[e.button.button] < 0) return;
            // The press carries its own position, which is queued first so that the click lands
            // there even if no motion event came before it.
            InputEvent pos;
            pos.kind = InputEvent::Kind::pointer_move;
            pos.x = static_cast<float>(e.button.x) / zoom;
            pos.y = static_cast<float>(e.button.y) / zoom;
            q.push(pos);
            in.kind = InputEvent::Kind::button;
            in.index = static_cast<std::size_t>(map[e.button.button]);
            in.down = e.type == SDL_MOUSEBUTTONDOWN;
            // SDL's own count for a real click, so ClickCounter is not needed here.
            in.clicks = e.button.clicks;
            break;
        }
        case SDL_MOUSEWHEEL: {
            in.kind = InputEvent::Kind::wheel;
            // With a flipped, or natural, scroll direction SDL reports the opposite sign; this
            // turns it back.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            in.x = flip * static_cast<float>(e.wheel.x);
            in.y = flip * static_cast<float>(e.wheel.y);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            InputEvent mods;
            mods.kind = InputEvent::Kind::modifiers;
            // The modifiers come with every key event and are queued ahead of it, so the frame's
            // shift, ctrl, alt and super are up to date when the key is applied. The key event is
            // then made from the same values and carries them too.
            const Uint16 m = e.key.keysym.mod;
            mods.shift = (m & KMOD_SHIFT) != 0;
            mods.ctrl = (m & KMOD_CTRL) != 0;
            mods.alt = (m & KMOD_ALT) != 0;
            mods.super = (m & KMOD_GUI) != 0;
            q.push(mods);
            in = mods;
            in.kind = InputEvent::Kind::key;
            // The slot is the key's place on the keyboard, not its letter, so a key held over a
            // layout change is released in the slot it was pressed in.
            in.index = static_cast<std::size_t>(e.key.keysym.scancode);
            in.down = e.type == SDL_KEYDOWN;
            in.repeat = e.key.repeat != 0;
            if (in.repeat && !in.down) return;
            // The name follows the active layout and physical the key's place. On a French layout
            // the key at the US Q has the name "A" and the physical name "Q". Only places with a
            // one-character name get a physical one; others leave it empty.
            in.name = key_name(e.key.keysym.sym);
            // Where the key sits on a US layout, which the bindings' punctuation is written for.
            if (const char* us = SDL_GetScancodeName(e.key.keysym.scancode); us && us[0] && !us[1])
                in.physical =
                    key_name(static_cast<SDL_Keycode>(SDL_tolower(static_cast<unsigned char>(us[0]))));
            break;
        }
        case SDL_TEXTINPUT:
            in.kind = InputEvent::Kind::text;
            in.text = e.text.text;
            break;
        case SDL_TEXTEDITING:
            in.kind = InputEvent::Kind::preedit;
            in.text = e.edit.text;
            // A negative start becomes 0 before the cast, which would otherwise make it a huge
            // index.
            in.index = e.edit.start > 0 ? static_cast<std::size_t>(e.edit.start) : 0;
            break;
        case SDL_DROPFILE:
            if (!e.drop.file) return;
            in.kind = InputEvent::Kind::drop;
            in.text = e.drop.file;
            // The receiver of a drop event owns the string; it is freed once its text has been
            // copied.
            SDL_free(e.drop.file);
            break;
        case SDL_DROPTEXT:
            // Dropped text is not taken as input, but its string has to be freed all the same.
            SDL_free(e.drop.file);
            return;
        case SDL_WINDOWEVENT:
            // Of the window events only the pointer's leaving is input; closing is handled by the
            // loop.
            if (e.window.event != SDL_WINDOWEVENT_LEAVE) return;
            in.kind = InputEvent::Kind::pointer_left;
            break;
        default:
            return;
    }
    q.push(std::move(in));
}

// ImGui 1.86 reads the input as state: the frame's held buttons and keys, the wheel and the text.
void feed_imgui(ImGuiIO& io, const FrameInput& f) {
    // ImGui reads -FLT_MAX as a mouse that is nowhere, so nothing is hovered after the pointer has
    // left.
    io.MousePos =
        f.pointer_x && f.pointer_y ? ImVec2(*f.pointer_x, *f.pointer_y) : ImVec2(-FLT_MAX, -FLT_MAX);
    for (std::size_t i = 0; i < kPointerButtons; ++i)
        io.MouseDown[i] = f.buttons[i];
    io.MouseWheel = f.wheel_y;
    io.MouseWheelH = f.wheel_x;
    io.KeyShift = f.shift;
    io.KeyCtrl = f.ctrl;
    io.KeyAlt = f.alt;
    io.KeySuper = f.super;
    // Bounded by both arrays, whichever is shorter.
    for (std::size_t i = 0; i < kKeyCount && i < IM_ARRAYSIZE(io.KeysDown); ++i)
        io.KeysDown[i] = f.keys[i];
    if (!f.text.empty()) io.AddInputCharactersUTF8(f.text.c_str());
}

}  // namespace

std::optional<std::string> clipboard_text() {
    // Without a running video system there is no clipboard to ask; this and an empty clipboard
    // both give none.
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string out(text);
    // SDL allocated the string, so it is given back with SDL_free after the copy.
    SDL_free(text);
    return out;
}

void set_clipboard_text(std::string_view text) {
    // Does nothing without video. The copy into a std::string below adds the terminating zero that
    // SDL needs and a string_view need not have.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    (void)SDL_SetClipboardText(std::string(text).c_str());
}

// Gives the bit of ControllerState::buttons for an SDL button; buttons without a bit get none and
// are left out of the state.
std::optional<int> controller_button_bit(int toolkit_button) {
    // 6 and 7 are the triggers, read from their axes.
    switch (toolkit_button) {
        case SDL_CONTROLLER_BUTTON_A:
            return 0;
        case SDL_CONTROLLER_BUTTON_B:
            return 1;
        case SDL_CONTROLLER_BUTTON_X:
            return 2;
        case SDL_CONTROLLER_BUTTON_Y:
            return 3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return 4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return 5;
        case SDL_CONTROLLER_BUTTON_BACK:
            return 8;
        case SDL_CONTROLLER_BUTTON_START:
            return 9;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return 10;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return 11;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return 12;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return 13;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return 14;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return 15;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return 16;
        default:
            return std::nullopt;
    }
}

// Reads the first controller that opens, polling it rather than waiting for events. None means
// that the subsystem could not start or that no controller is there.
std::optional<ControllerState> first_controller_state() {
    // The controller subsystem starts at the first read, not with the window.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return std::nullopt;
    // Kept open between reads: a controller opened afresh reports its buttons only after its next update.
    static SDL_GameController* pad = nullptr;
    // An unplugged controller is closed and forgotten, so the search below can take another one in
    // the same call.
    if (pad && !SDL_GameControllerGetAttached(pad)) {
        SDL_GameControllerClose(pad);
        pad = nullptr;
    }
    // The search is skipped while a controller is open and stops at the first that opens;
    // joysticks without a controller mapping are passed over.
    for (int i = 0; !pad && i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) pad = SDL_GameControllerOpen(i);
    if (!pad) return std::nullopt;
    // Refreshes the state by hand, so the reading doesn't depend on when events were last pumped.
    SDL_GameControllerUpdate();
    ControllerState st;
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        const std::optional<int> bit = controller_button_bit(button);
        if (bit && SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(button)))
            st.buttons |= 1u << *bit;
    }
    // A trigger's axis runs from 0 to 32767, so this gives 0 to 1.
    st.left_trigger = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) / 32767.0f;
    st.right_trigger = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) / 32767.0f;
    return st;
}

// Makes the press event for a key from its binding name. It pairs key codes with slots and
// compares through key_name, so both directions share one spelling; names that key_name never
// gives yield none.
std::optional<InputEvent> named_key_event(std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::vector<std::pair<SDL_Keycode, SDL_Scancode>> keys;
    for (int i = 0; i < 26; ++i)
        keys.emplace_back(SDLK_a + i, static_cast<SDL_Scancode>(SDL_SCANCODE_A + i));
    // Zero stands apart because the two orders differ: its key code comes before 1, but its
    // scancode comes after 9.
    keys.emplace_back(SDLK_0, SDL_SCANCODE_0);
    for (int i = 1; i <= 9; ++i)
        keys.emplace_back(SDLK_1 + (i - 1), static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (i - 1)));
    for (int i = 0; i < 12; ++i)
        keys.emplace_back(SDLK_F1 + i, static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i));
    // Only the main Return key is listed for "Enter", so a synthesised Enter uses its slot and not
    // the keypad's.
    const std::pair<SDL_Keycode, SDL_Scancode> others[] = {
        {SDLK_UP, SDL_SCANCODE_UP},
        {SDLK_DOWN, SDL_SCANCODE_DOWN},
        {SDLK_LEFT, SDL_SCANCODE_LEFT},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},
        {SDLK_TAB, SDL_SCANCODE_TAB},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE},
        {SDLK_RETURN, SDL_SCANCODE_RETURN},
        {SDLK_SPACE, SDL_SCANCODE_SPACE},
        {SDLK_INSERT, SDL_SCANCODE_INSERT},
        {SDLK_DELETE, SDL_SCANCODE_DELETE},
        {SDLK_HOME, SDL_SCANCODE_HOME},
        {SDLK_END, SDL_SCANCODE_END},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN},
        {SDLK_COMMA, SDL_SCANCODE_COMMA},
        {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH},
        {SDLK_SLASH, SDL_SCANCODE_SLASH},
        {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET},
        {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE},
        {SDLK_MINUS, SDL_SCANCODE_MINUS},
        {SDLK_PERIOD, SDL_SCANCODE_PERIOD},
        {SDLK_EQUALS, SDL_SCANCODE_EQUALS},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE},
    };
    keys.insert(keys.end(), std::begin(others), std::end(others));
    for (const auto& [code, slot] : keys) {
        if (key_name(code) != name) continue;
        InputEvent e;
        e.kind = InputEvent::Kind::key;
        e.index = static_cast<std::size_t>(slot);
        // Always a press; a release has to be made by the caller from the same slot.
        e.down = true;
        e.name = std::string(name);
        // A synthesised key counts as pressed on a US layout, where name and place agree.
        e.physical = e.name;
        return e;
    }
    return std::nullopt;
}

std::size_t key_slot_space() {
    return SDL_SCANCODE_SPACE;
}

// Covers lower-case letters, digits, '=' and '-'. Anything else, capitals included, gets the slot
// of SDL's unknown key, which is 0.
std::size_t key_slot(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<std::size_t>(SDL_SCANCODE_A + (c - 'a'));
    // Zero is tested by itself because its scancode follows 9 instead of preceding 1.
    if (c == '0') return SDL_SCANCODE_0;
    if (c >= '1' && c <= '9') return static_cast<std::size_t>(SDL_SCANCODE_1 + (c - '1'));
    if (c == '=') return SDL_SCANCODE_EQUALS;
    if (c == '-') return SDL_SCANCODE_MINUS;
    return SDL_SCANCODE_UNKNOWN;
}

namespace {

// Carried in the wake event's code: the first asks for a frame of every window, the second lets
// the between-frames hook serve the wake-up without a frame.
constexpr Sint32 kFrameWake = 0, kRequestWake = 1;

// Puts a wake-up into SDL's queue, which ends the loop's wait. SDL_PushEvent may be called from
// any thread.
void push_wake(Sint32 code) {
    Uint32 type = g_wake_event.load();
    // No loop is running, or it has begun to shut down, so there is nothing to wake.
    if (type == 0) return;
    SDL_Event e{};
    e.type = type;
    e.user.code = code;
    SDL_PushEvent(&e);
}

}  // namespace

// Use this when something visible has changed: the extra windows draw as well as the main one.
void wake_event_loop() {
    push_wake(kFrameWake);
}

// Use this when requests wait but may need no redraw; the loop draws only if the hook says so or
// other work is due.
void wake_for_requests() {
    push_wake(kRequestWake);
}

void show_error_box(const std::string& title, const std::string& text) {
    // Has no parent window, so it can be shown when none could be opened.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

// Reads the current context's back buffer as RGBA, four bytes a pixel, rows top-down. It must run
// before the swap, after which the buffer's content is undefined.
CapturedFrame read_back_buffer(int width, int height) {
    CapturedFrame frame;
    // An empty frame, width and height 0, stands for nothing to read.
    if (width <= 0 || height <= 0) return frame;
    frame.width = static_cast<std::uint32_t>(width);
    frame.height = static_cast<std::uint32_t>(height);
    const std::size_t row = std::size_t{frame.width} * 4;
    std::vector<std::uint8_t> raw(row * frame.height);
    // Rows are read without padding, as raw is sized for. With an alignment of 8, an odd width
    // would add 4 bytes to each row and overrun it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    frame.pixels.resize(raw.size());
    // OpenGL's first row is the bottom one. At height 3, output row 0 comes from raw row 2, row 1
    // from row 1 and row 2 from row 0.
    for (std::uint32_t y = 0; y < frame.height; ++y)
        std::copy_n(raw.data() + (frame.height - 1 - y) * row, row, frame.pixels.data() + y * row);
    // The window is opaque on screen, whatever alpha the blending left in the buffer.
    for (std::size_t i = 3; i < frame.pixels.size(); i += 4)
        frame.pixels[i] = 255;
    return frame;
}

namespace {

// The window an event is for; 0 for events of no window.
Uint32 event_window_id(const SDL_Event& e) {
    // Each kind of event keeps its window id in its own member of the union, so the type has to
    // choose which one to read.
    switch (e.type) {
        case SDL_WINDOWEVENT:
            return e.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return e.key.windowID;
        case SDL_TEXTINPUT:
            return e.text.windowID;
        case SDL_TEXTEDITING:
            return e.edit.windowID;
        case SDL_MOUSEMOTION:
            return e.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return e.button.windowID;
        case SDL_MOUSEWHEEL:
            return e.wheel.windowID;
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
        case SDL_DROPBEGIN:
        case SDL_DROPCOMPLETE:
            return e.drop.windowID;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return e.tfinger.windowID;
        // Quit, wake-up and raw system events end here, and the loop then handles them as the main
        // window's.
        default:
            return 0;
    }
}

// One extra window: its own SDL window, a GL context in the main one's share group (textures are
// shared, vertex arrays are not), its own ImGui context over the main font atlas, and its own input.
// Ends the toolkit's frame of the current context and shows it in `window`: drawn over the clear colour,
// captured when a screenshot was asked for, swapped.
void present_frame(GlKind kind, SDL_Window* window, Control& control, int pw, int ph) {
    // Both window kinds end their frames through here. The window's GL and ImGui contexts must
    // already be current, and pw and ph are in pixels.
    ImGui::Render();
    // The draw data exists only after Render, and the commands must be joined before the back end
    // draws them.
    join_unclipped_commands(*ImGui::GetDrawData());
    glViewport(0, 0, pw, ph);
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (kind == GlKind::gl3)
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    else
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    // Between drawing and swapping, the back buffer holds the finished picture.
    control.capture_if_wanted(pw, ph);
    SDL_GL_SwapWindow(window);
}

// Kept behind a unique_ptr, so its address stays put when the list of extras grows or shrinks.
struct ExtraWindow {
    // The application's own number for the window, by which sync_extras and window_control find
    // it.
    std::uint64_t serial = 0;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    ImGuiContext* imgui = nullptr;
    std::unique_ptr<Control> control;
    InputQueue input;
    // The finger that acts as this window's pointer; each window tracks its own.
    std::optional<SDL_FingerID> finger;
    // When its next timed frame is wanted, on the loop's clock; unset when it waits for events
    // alone.
    std::optional<double> due;
    bool wanted = true;  // a frame is drawn in this pass
    // The time of its last frame. It draws less often than the main window, so it needs its own
    // time step.
    double last = 0;
    std::string title;
};

// What the helpers need to move between windows. The main window's members are borrowed; the
// extras are owned here and closed through close_extra, which frees their GL and ImGui parts.
struct LoopWindows {
    SDL_Window* main_window = nullptr;
    SDL_GLContext main_gl = nullptr;
    ImGuiContext* main_imgui = nullptr;
    Control* main_control = nullptr;
    GlKind kind = GlKind::gl3;
    std::vector<std::unique_ptr<ExtraWindow>> extras;
};

// Points at a local of run_native_window while its loop runs and is null otherwise.
LoopWindows* g_loop = nullptr;

// The GL context and the ImGui context have to change together: ImGui's back end would otherwise
// use one window's objects in another window's context.
void make_main_current(const LoopWindows& loop) {
    SDL_GL_MakeCurrent(loop.main_window, loop.main_gl);
    ImGui::SetCurrentContext(loop.main_imgui);
}

// Works on whichever ImGui and GL contexts are current, so the caller switches to the right window
// first.
void backend_shutdown(GlKind kind) {
    if (kind == GlKind::gl3)
        ImGui_ImplOpenGL3_Shutdown();
    else
        ImGui_ImplOpenGL2_Shutdown();
}

// The back end's shutdown drops the shared atlas's texture id: the main window's texture is put back.
void close_extra(LoopWindows& loop, ExtraWindow& x) {
    // Entered with the main ImGui context current; the atlas read here is the one all windows
    // share.
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const ImTextureID kept = atlas->TexID;
    // The back end frees its GL objects in the current context, so the window's own one is
    // selected before the shutdown.
    SDL_GL_MakeCurrent(x.window, x.gl);
    ImGui::SetCurrentContext(x.imgui);
    backend_shutdown(loop.kind);
    ImGui::DestroyContext(x.imgui);
    // The control holds a bare pointer to the window, so it goes while that window still exists.
    x.control.reset();
    // Moves off the GL context before it is deleted, and replaces the ImGui context that was just
    // destroyed.
    make_main_current(loop);
    SDL_GL_DeleteContext(x.gl);
    SDL_DestroyWindow(x.window);
    atlas->SetTexID(kept);
}

// Opens a window with its own GL and ImGui contexts. It returns null after undoing its steps if
// one fails; by then the main window's contexts are current again.
std::unique_ptr<ExtraWindow> open_extra(LoopWindows& loop, const ExtraWindowSpec& spec) {
    // Sharing works with whichever GL context is current when the new one is made, so the main one
    // must be.
    make_main_current(loop);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI |
                         (spec.resizable ? SDL_WINDOW_RESIZABLE : 0) | (spec.tool ? SDL_WINDOW_UTILITY : 0);
    const int x = spec.position ? spec.position->first : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = spec.position ? spec.position->second : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    auto out = std::make_unique<ExtraWindow>();
    out->serial = spec.serial;
    out->title = spec.title;
    // A requested size below the minimum is raised to it: width 200 with a minimum of 320 opens at
    // 320.
    out->window = SDL_CreateWindow(spec.title.c_str(), x, y, std::max(spec.width, spec.min_width),
                                   std::max(spec.height, spec.min_height), flags);
    if (!out->window) return nullptr;
    SDL_SetWindowMinimumSize(out->window, spec.min_width, spec.min_height);
    out->gl = SDL_GL_CreateContext(out->window);
    if (!out->gl) {
        SDL_DestroyWindow(out->window);
        // The failed creation may have left another context current; the main one is selected
        // again.
        make_main_current(loop);
        return nullptr;
    }
    SDL_GL_MakeCurrent(out->window, out->gl);
    // Extra windows don't wait for the display in turn after the main one.
    SDL_GL_SetSwapInterval(0);
    // Only the GL context has changed so far, so GetIO still gives the main window's atlas.
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // An ImGui context made over a given atlas doesn't own it, so destroying this context leaves
    // the fonts alive.
    out->imgui = ImGui::CreateContext(atlas);
    // Creating a context doesn't select it while another is current, so it is selected here before
    // its settings and back end are touched.
    ImGui::SetCurrentContext(out->imgui);
    ImGuiIO& io = ImGui::GetIO();
    // Extra windows write no ImGui settings or log file.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    const bool ok =
        loop.kind == GlKind::gl3 ? ImGui_ImplOpenGL3_Init("#version 330 core") : ImGui_ImplOpenGL2_Init();
    // Undone in reverse: the ImGui context first, then the GL context once it is no longer
    // current, then the window.
    if (!ok) {
        ImGui::DestroyContext(out->imgui);
        make_main_current(loop);
        SDL_GL_DeleteContext(out->gl);
        SDL_DestroyWindow(out->window);
        return nullptr;
    }
    // An extra window has the system's frame, so no hit test; the second flag makes ask_to_close
    // send this window's close event and not a quit.
    out->control = std::make_unique<Control>(out->window, false, true);
    make_main_current(loop);
    return out;
}

// Opens the windows newly listed and closes those no longer listed; the titles follow.
void sync_extras(LoopWindows& loop, const std::vector<ExtraWindowSpec>& wanted) {
    // Compares the open windows with the list by serial. Closing comes first, then opening; size
    // and position are not compared, so they count only when a window is opened.
    for (auto it = loop.extras.begin(); it != loop.extras.end();) {
        const auto spec = std::find_if(wanted.begin(), wanted.end(),
                                       [&](const ExtraWindowSpec& s) { return s.serial == (*it)->serial; });
        if (spec != wanted.end()) {
            // SDL is called only for a title that changed, as this runs in every pass that reaches
            // the extras.
            if (spec->title != (*it)->title) {
                (*it)->title = spec->title;
                SDL_SetWindowTitle((*it)->window, spec->title.c_str());
            }
            ++it;
            continue;
        }
        close_extra(loop, **it);
        // erase returns the next element, so the loop doesn't step forward itself.
        it = loop.extras.erase(it);
    }
    for (const ExtraWindowSpec& spec : wanted) {
        // Serial 0 means the main window in window_control, so no extra may use it.
        if (spec.serial == 0) continue;
        const bool open = std::any_of(loop.extras.begin(), loop.extras.end(),
                                      [&](const auto& x) { return x->serial == spec.serial; });
        if (open) continue;
        // A window that failed to open is not recorded, so the next sync tries it again while it
        // is still listed.
        if (auto x = open_extra(loop, spec)) loop.extras.push_back(std::move(x));
    }
}

// Null for events of the main window and for events of none; the loop gives both to the main
// window.
ExtraWindow* extra_for(LoopWindows& loop, Uint32 id) {
    if (id == 0) return nullptr;
    for (auto& x : loop.extras)
        if (SDL_GetWindowID(x->window) == id) return x.get();
    return nullptr;
}

// One frame of an extra window, in the same order as the main window's: input, logic, layout,
// interface pass, present. It leaves the main contexts current.
void extra_frame(LoopWindows& loop, ExtraWindow& x, AppHooks& hooks, double now, ImTextureID font_texture) {
    SDL_GL_MakeCurrent(x.window, x.gl);
    ImGui::SetCurrentContext(x.imgui);
    ImGuiIO& io = ImGui::GetIO();
    Control& control = *x.control;
    int lw = 0, lh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(x.window, &lw, &lh);
    SDL_GL_GetDrawableSize(x.window, &pw, &ph);
    // ImGui needs a time step above zero, so two frames at the same instant are given 0.0001 s.
    io.DeltaTime = static_cast<float>(std::max(now - x.last, 1e-4));
    x.last = now;
    // Synthesised events must be in the queue before take_frame, or they would wait for a later
    // frame.
    control.flush_synthesised(x.input);
    control.input_ = x.input.take_frame();
    // Events that didn't fit, such as the release of a press just taken, get another frame at
    // once.
    if (control.input_.more) control.request_repaint_after(0);
    feed_imgui(io, control.input_);
    if (hooks.extra_logic) hooks.extra_logic(x.serial, control, now);
    // Read after the logic hook, which may have changed it, so this frame is already laid out at
    // the new zoom.
    const float z = control.zoom();
    io.DisplaySize = ImVec2(static_cast<float>(lw) / z, static_cast<float>(lh) / z);
    // A window without a size would divide by zero; the old scale stays.
    if (lw > 0 && lh > 0)
        io.DisplayFramebufferScale = ImVec2(static_cast<float>(pw) / lw * z, static_cast<float>(ph) / lh * z);
    if (loop.kind == GlKind::gl3)
        ImGui_ImplOpenGL3_NewFrame();
    else
        ImGui_ImplOpenGL2_NewFrame();
    // The back end made a font texture of its own on its first frame; the main window's serves all.
    if (font_texture) io.Fonts->SetTexID(font_texture);
    ImGui::NewFrame();
    const std::optional<bool> maximized = (SDL_GetWindowFlags(x.window) & SDL_WINDOW_MAXIMIZED) != 0;
    if (hooks.extra_ui_pass) hooks.extra_ui_pass(x.serial, control, maximized);
    // Tells the application when drawing and swapping begin and end; the swap may block.
    if (hooks.presenting) hooks.presenting(true);
    present_frame(loop.kind, x.window, control, pw, ph);
    if (hooks.presenting) hooks.presenting(false);
    make_main_current(loop);
}

}  // namespace

// Serial 0 is the main window. The pointer is good while that window is open, and there is none
// outside run_native_window's loop.
WindowControl* window_control(std::uint64_t serial) {
    if (!g_loop) return nullptr;
    if (serial == 0) return g_loop->main_control;
    for (auto& x : g_loop->extras)
        if (x->serial == serial) return x->control.get();
    return nullptr;
}

// g++ 12: members of an engaged optional taken for unset where it is inlined.
PELTO_GCC12_QUIET_UNSET
tl::expected<void, std::string> run_native_window(const WindowOptions& options, AppHooks hooks) {
    // Set before SDL_Init, which would otherwise install handlers that turn an interrupt or
    // terminate signal into a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return tl::unexpected(std::string(SDL_GetError()));
    // After the video start-up, whose own handler would end the process on any X error.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string_view(driver) == "x11")
        install_x11_error_handler();
    // The window system's own messages too: the file-drag hover is read from them.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // Shuts SDL down on every return after this point, early failures included.
    struct Quit {
        ~Quit() { SDL_Quit(); }
    } quit;

    tl::expected<Window, std::string> window = tl::unexpected(std::string("no OpenGL back end was allowed"));
    // "gl3" or "gl2" allows just that back end; any other value tries 3.3 first and falls back to
    // 2.1.
    const bool only3 = options.forced_gl == "gl3", only2 = options.forced_gl == "gl2";
    if (!only2) window = open_window(options, GlKind::gl3);
    if (!window && !only3) window = open_window(options, GlKind::gl2);
    // With both tried, the message is that of the second attempt.
    if (!window) return tl::unexpected(window.error());
    Window w = *window;

    IMGUI_CHECKVERSION();
    // Kept because extra windows switch the current context, and make_main_current needs it to
    // come back.
    ImGuiContext* main_imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // placement lives in window.json
    io.LogFilename = nullptr;
    const bool backend_ok =
        w.kind == GlKind::gl3 ? ImGui_ImplOpenGL3_Init("#version 330 core") : ImGui_ImplOpenGL2_Init();
    if (!backend_ok) {
        ImGui::DestroyContext();
        SDL_GL_DeleteContext(w.gl);
        SDL_DestroyWindow(w.window);
        return tl::unexpected(std::string("the OpenGL back end could not start"));
    }
    // From here on wake-ups reach the loop; earlier ones return without an event.
    g_wake_event.store(SDL_RegisterEvents(1));

    Control control(w.window, options.own_frame);
    LoopWindows loop;
    loop.main_window = w.window;
    loop.main_gl = w.gl;
    loop.main_imgui = main_imgui;
    loop.main_control = &control;
    loop.kind = w.kind;
    g_loop = &loop;
    InputQueue input;
    std::optional<SDL_FingerID> finger;  // the finger that is the pointer
    std::optional<double> touch_since;   // when the held touch went down
    const Uint64 start = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // Seconds since the loop was set up, from a counter that doesn't follow changes of the
    // system's date.
    auto clock = [&] { return static_cast<double>(SDL_GetPerformanceCounter() - start) / freq; };
    double last = 0.0;
    std::optional<double> due;  // when the next frame is wanted, on the loop's clock
    bool running = true, first = true;
    while (running) {
        SDL_Event e;
        // The event that ended the wait is handled first, so the queue keeps the order they came in.
        bool have = false;
        // The first pass doesn't wait, so the window is drawn without needing any input.
        if (!first) {
            if (auto after = control.take_wait()) {
                // The wait becomes a fixed time, so a pass that draws only an extra window doesn't
                // push it back. Asked for 0.5 s at 10.0, it stays due at 10.5; an earlier request
                // replaces it, a later one doesn't.
                const double at = clock() + *after;
                due = due ? std::min(*due, at) : at;
            }
            // One sleep serves all windows, so it ends at the earliest of their due times.
            std::optional<double> wake = due;
            for (auto& x : loop.extras) {
                if (auto after = x->control->take_wait()) {
                    const double at = clock() + *after;
                    x->due = x->due ? std::min(*x->due, at) : at;
                }
                if (x->due) wake = wake ? std::min(*wake, *x->due) : *x->due;
            }
            // Brackets the blocking wait, so the application knows when this thread is idle.
            if (hooks.waiting) hooks.waiting(true);
            // Nothing is due in any window, so only an event can end the wait.
            if (!wake) {
                have = SDL_WaitEvent(&e);
            } else {
                // A time already past gives 0, which just polls. Milliseconds are rounded up, so
                // the loop doesn't wake just short of the due time and spin: 0.0162 s becomes 17
                // ms. The limit of an hour keeps the number within int.
                const double left = std::max(0.0, *wake - clock());
                have =
                    SDL_WaitEventTimeout(&e, static_cast<int>(std::min(std::ceil(left * 1000.0), 3600000.0)));
            }
            if (hooks.waiting) hooks.waiting(false);
        }
        // Only wake-ups for requests since the last frame: the between-frames hook may serve them alone.
        bool requests_only = have && input.empty();
        // Whether anything but an extra window's own events woke the loop.
        bool main_wanted = first || loop.extras.empty() || (due && clock() >= *due);
        first = false;
        while (have || SDL_PollEvent(&e)) {
            // The waited-for event is handled once; after it the rest of SDL's queue is drained.
            have = false;
            ExtraWindow* x = extra_for(loop, event_window_id(e));
            if (x) {
                // An event draws its own extra window, not the others.
                x->wanted = true;
                if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    // The window isn't closed here: the application drops it from its list, and
                    // sync_extras then closes it.
                    if (hooks.extra_close_requested) hooks.extra_close_requested(x->serial);
                    main_wanted = true;  // the close runs in the application's frames
                }
                requests_only = false;
                x->control->watch_drag(e);
                queue_sdl_event(x->input, e, x->control->zoom(), x->finger);
                continue;
            }
            main_wanted = true;
            // A hook may refuse by returning false; without one the loop ends. Events already in
            // SDL's queue are still drained first.
            if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
                if (!hooks.close_requested || hooks.close_requested()) running = false;
            // A frame wake-up isn't for one window, so every extra is marked too.
            if (e.type == g_wake_event.load() && e.user.code == kFrameWake)
                for (auto& extra : loop.extras)
                    extra->wanted = true;
            if (e.type != g_wake_event.load() || e.user.code != kRequestWake) requests_only = false;
            control.watch_drag(e);
            queue_sdl_event(input, e, control.zoom(), finger);
        }
        // After an accepted close no further frame is drawn.
        if (!running) break;
        for (auto& x : loop.extras)
            if (x->due && clock() >= *x->due) x->wanted = true;
        const bool extras_wanted =
            std::any_of(loop.extras.begin(), loop.extras.end(), [](const auto& x) { return x->wanted; });
        // The hook gets the pass to itself only if nothing else asks for a frame. When it returns
        // false nothing needs drawing and the loop goes back to waiting; true goes on to a normal
        // frame.
        if (requests_only && !extras_wanted && hooks.between_frames && !(due && clock() >= *due) &&
            !hooks.between_frames(control))
            continue;
        // One time for all windows drawn in this pass.
        const double now = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
        if (main_wanted) {
            // This frame answers the request; an animation has to ask again from within it.
            due.reset();
            int lw = 0, lh = 0, pw = 0, ph = 0;
            SDL_GetWindowSize(w.window, &lw, &lh);
            SDL_GL_GetDrawableSize(w.window, &pw, &ph);
            // Kept above zero for ImGui, as in the extra windows.
            io.DeltaTime = static_cast<float>(std::max(now - last, 1e-4));
            last = now;

            // Synthesised input goes behind the system events already drained, and ahead of
            // take_frame so that this frame can use it.
            control.flush_synthesised(input);
            control.input_ = input.take_frame();
            // What waits goes into the next frame at once.
            if (control.input_.more) control.request_repaint_after(0);
            // A touch held still becomes a long touch with time alone: a frame is wanted when it does.
            if (control.input_.pressed[0]) touch_since.reset();
            // A press above has reset the start, so each touch is timed from its own first frame.
            // For a touch from 3.0 seen again at 3.2, 0.3 s are left and a frame is asked for 0.31
            // s later; at 3.51 the time has passed and no more are asked for. The extra 0.01 s
            // puts that frame just past the limit.
            if (control.input_.touch && control.input_.buttons[0]) {
                if (!touch_since) touch_since = now;
                const double left = *touch_since + kLongTouchSeconds - now;
                if (left >= 0) control.request_repaint_after(left + 0.01);
            }
            feed_imgui(io, control.input_);
            if (hooks.logic) hooks.logic(control, now);
            // The zoom the logic chose lays this frame out: fewer, larger points over the same pixels.
            const float z = control.zoom();
            // At zoom 1.25 a window of 1280 points is laid out as 1024 and the framebuffer scale
            // grows by 1.25, so the product is still the drawable's pixel width.
            io.DisplaySize = ImVec2(static_cast<float>(lw) / z, static_cast<float>(lh) / z);
            if (lw > 0 && lh > 0)
                io.DisplayFramebufferScale =
                    ImVec2(static_cast<float>(pw) / lw * z, static_cast<float>(ph) / lh * z);
            if (w.kind == GlKind::gl3)
                ImGui_ImplOpenGL3_NewFrame();
            else
                ImGui_ImplOpenGL2_NewFrame();
            ImGui::NewFrame();
            // Read afresh, since the logic hook or the user may have changed the window's state.
            const std::optional<bool> maximized = (SDL_GetWindowFlags(w.window) & SDL_WINDOW_MAXIMIZED) != 0;
            if (hooks.ui_pass) hooks.ui_pass(control, maximized);
            if (hooks.presenting) hooks.presenting(true);
            present_frame(w.kind, w.window, control, pw, ph);
            if (hooks.presenting) hooks.presenting(false);
            // Tested after presenting, so the last frame is shown and the extra windows are
            // skipped.
            if (control.close_) running = false;
        }
        // The extra windows, one after the other, after the main one.
        if (running && hooks.extra_windows) {
            // Run before drawing, so a window the main frame has just listed gets its first frame
            // in this same pass.
            sync_extras(loop, hooks.extra_windows());
            // The main window's font texture, handed to each extra frame because a back end
            // starting up replaces the id in the shared atlas.
            const ImTextureID font_texture = io.Fonts->TexID;
            for (std::size_t i = 0; i < loop.extras.size(); ++i) {
                ExtraWindow& x = *loop.extras[i];
                if (!x.wanted) continue;
                // Cleared before the frame; a repaint asked for during it is kept in the control
                // and picked up before the next wait.
                x.wanted = false;
                x.due.reset();
                extra_frame(loop, x, hooks, now, font_texture);
            }
            // A window the frames closed goes before the next wait.
            sync_extras(loop, hooks.extra_windows());
        }
    }
    // Runs while the windows and GL contexts still exist, so the application can free its GL
    // objects.
    if (hooks.on_exit) hooks.on_exit();
    // Stops wake-ups from other threads before the windows and SDL go.
    g_wake_event.store(0);
    // Each close leaves the main contexts current, which the next one relies on to find the shared
    // atlas.
    for (auto& x : loop.extras)
        close_extra(loop, *x);
    loop.extras.clear();
    // window_control gives null from here on, before the local it points to goes out of scope.
    g_loop = nullptr;
    make_main_current(loop);
    // Taken down in reverse of the start: the back end needs both contexts, and the GL context
    // needs its window.
    if (w.kind == GlKind::gl3)
        ImGui_ImplOpenGL3_Shutdown();
    else
        ImGui_ImplOpenGL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(w.gl);
    SDL_DestroyWindow(w.window);
    return {};
}
PELTO_GCC12_END

}  // namespace brendosta::ui_support
