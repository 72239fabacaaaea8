#pragma once
// The frame a widget is drawn into: where it goes (the ImGui window's layout cursor), how it answers the
// pointer (ImGui's item and button behaviour under a 32-bit id folded from ours), what it draws with
// (a painter, the galley cache, the theme tokens) and what it remembers (the widget memory). A widget is
// a function of (Ui&, id, value) that returns a Response. UI thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "ui-support/galley.h"
#include "ui-support/input_queue.h"
#include "ui-support/painter.h"
#include "ui-support/theme.h"
#include "ui-support/widget_memory.h"

namespace brendosta::ui_support {

enum class Sense { hover, click, drag, click_and_drag };

// The key that activated the focused widget in place of the pointer.
enum class KeyActivation : std::uint8_t { none, enter, space };
// The widget `id` was activated from the keyboard this frame: the next `interact` of that widget reports
// a click (unless it is disabled or senses only the hover). The keyboard navigation sets it before the
// widgets are laid out; `clear_key_activation` drops one no widget took.
void activate_from_keyboard(WidgetMemory& memory, WidgetId id, KeyActivation key);
void clear_key_activation(WidgetMemory& memory);

// The widgets a frame laid out that take the keyboard focus (enabled, sensing more than the hover, of
// positive size), in layout order: keyboard navigation steps through last frame's. `now` and `last` hold
// those outside pop-ups (tooltips hold none), `layered_now` and `layered_last` those of pop-ups. Collected
// only once `focus_targets` made the record; whoever made it rotates it every frame.
struct FocusTarget {
    WidgetId id = 0;
    Rect rect;
};
// A focusable widget of a pop-up layer: an open toolkit pop-up (`layer` is its 32-bit toolkit id) or a
// panel's own pop-up drawn in a layer scope (`layer` is `imgui_id` of the scope's id).
struct LayerTarget {
    unsigned layer = 0;
    WidgetId id = 0;
    Rect rect;
};
struct FocusTargets {
    std::vector<FocusTarget> now, last;
    std::vector<LayerTarget> layered_now, layered_last;
    // The text editors among them: Enter and Space are theirs, not a keyboard activation.
    std::vector<WidgetId> text_now, text_last;
    // The `last` records become this frame's and the `now` ones start empty, keeping their storage.
    void rotate() {
        now.swap(last);
        now.clear();
        layered_now.swap(layered_last);
        layered_now.clear();
        text_now.swap(text_last);
        text_now.clear();
    }
};
FocusTargets& focus_targets(WidgetMemory& memory);
// The record when one was made; none leaves it unmade (nothing collects then).
FocusTargets* find_focus_targets(WidgetMemory& memory);

struct Response {
    WidgetId id = 0;
    Rect rect;
    bool enabled = true;
    bool hovered = false;
    bool held = false;
    bool clicked = false;
    bool secondary_clicked = false;
    // A touch held still on the widget for `kLongTouchSeconds`: reported once, and it ends the press (the
    // drag stops, no click follows when the finger lifts).
    bool long_touched = false;
    bool double_clicked = false;
    bool drag_started = false;
    bool dragged = false;
    bool drag_stopped = false;
    bool has_focus = false;
    bool gained_focus = false;
    bool lost_focus = false;
    // Set when the click came from Enter or Space on the focused widget.
    KeyActivation activated_by = KeyActivation::none;
    std::optional<Point> pointer;  // this frame's pointer when the widget is interacted with
    Point press_origin;            // where the drag began

    // A right click or a long touch: what opens a widget's menu.
    bool wants_menu() const { return secondary_clicked || long_touched; }
};

// The pointer cursor a widget asks for this frame; the window shows it (drawn or native).
enum class CursorKind {
    arrow,
    text,
    vertical_text,
    crosshair,
    pointing_hand,
    grab,
    grabbing,
    resize_horizontal,
    resize_vertical,
    not_allowed
};

struct PendingActivation;

class Ui {
  public:
    Ui(Painter& painter, GalleyCache& galleys, WidgetMemory& memory, const ThemeTokens& tokens,
       const FrameInput& input, float ppp, double now);

    Painter& painter() { return painter_; }
    GalleyCache& galleys() { return galleys_; }
    WidgetMemory& memory() { return memory_; }
    const ThemeTokens& tokens() const { return tokens_; }
    const FrameInput& input() const { return input_; }
    float ppp() const { return ppp_; }
    double now() const { return now_; }

    // The next rectangle of the layout, `width` × `height` points, and the width left on the row.
    Rect allocate(float width, float height);
    float available_width() const;
    // Moves the start of the rows that follow right by `points` (left again with a negative value).
    void indent(float points);
    // Places the layout cursor: the next rows start at `at` (windows drawn where they stand, not in flow).
    void move_to(Point at);
    // Where the next row starts.
    Point layout_cursor() const;
    // The window's area in points.
    Rect screen() const;
    // The pointer's answer to a widget at `rect`; a disabled widget senses nothing.
    Response interact(WidgetId id, Rect rect, Sense sense, bool focusable = true, bool enabled = true);
    // The widget just interacted with takes the wheel while hovered: the window under it keeps still.
    void claim_wheel();
    // The widget `id` edits text: the keys typed while it has the focus are its own.
    void mark_text_entry(WidgetId id);

    SharedGalley text(std::string_view text, float size, FontFamily family = FontFamily::proportional,
                      float wrap_width = 0);
    float text_width(std::string_view text, float size, FontFamily family = FontFamily::proportional);
    // The same through a widget's memo of its last galley.
    const SharedGalley& text(GalleyMemo& memo, std::string_view text, float size,
                             FontFamily family = FontFamily::proportional, float wrap_width = 0);

    // Widgets interacted with until the matching end_layer belong to the pop-up `layer` drawn inside this
    // window (a flyout), not to the window's own layer.
    void begin_layer(WidgetId layer);
    void end_layer();

    // Keyboard focus, kept in the widget memory so that it outlives the frame.
    std::optional<WidgetId> focused() const;
    void request_focus(WidgetId id);
    void surrender_focus(WidgetId id);  // only when `id` holds it

    // Key presses of this frame by name ("Escape", "Up"); a consumed press is no longer seen.
    bool key_pressed(std::string_view name, bool shift = false);
    bool any_key_pressed(std::string_view name) const;
    void consume_key(std::string_view name);

    void set_cursor(CursorKind c) { cursor_ = c; }
    CursorKind cursor() const { return cursor_; }
    // What a drag asks of the pointer this frame (see WindowControl::set_pointer_capture).
    struct PointerRequest {
        bool capture = false;
        bool relative = false;
        std::optional<Point> warp_to;
    };
    void request_pointer(const PointerRequest& r) { pointer_request_ = r; }
    const std::optional<PointerRequest>& pointer_request() const { return pointer_request_; }
    // The caret of the text being edited, for the input method's candidate window.
    void set_text_input_rect(Rect r) { text_input_rect_ = r; }
    const std::optional<Rect>& text_input_rect() const { return text_input_rect_; }
    void set_tooltip(WidgetId id, std::string_view text);
    const std::optional<std::pair<WidgetId, std::string>>& tooltip() const { return tooltip_; }

  private:
    Painter& painter_;
    GalleyCache& galleys_;
    WidgetMemory& memory_;
    const ThemeTokens& tokens_;
    const FrameInput& input_;
    float ppp_;
    double now_;
    CursorKind cursor_ = CursorKind::arrow;
    std::optional<std::pair<WidgetId, std::string>> tooltip_;
    std::optional<Rect> text_input_rect_;
    std::optional<PointerRequest> pointer_request_;
    std::vector<std::size_t> consumed_;  // indices into input_.keyboard
    FocusTargets* targets_ = nullptr;
    std::shared_ptr<PendingActivation> activation_;
    std::vector<unsigned> layers_;  // the open layer scopes, innermost last
};

// The box of a tooltip `width` by `height` for the pointer at `pointer`: right of it and below it, or
// above it when `above` (either side when the other has no room), then moved as far as it must to lie
// within `screen` (4 in from its edges; the left and top edges win when the box is larger).
Rect tooltip_box(Point pointer, float width, float height, Rect screen, bool above);

// The 32-bit id ImGui sees for one of ours (never 0).
unsigned imgui_id(WidgetId id);

}  // namespace brendosta::ui_support
