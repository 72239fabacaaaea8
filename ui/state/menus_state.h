#pragma once
// What the menus, the palette and the keyboard keep in the interface state between frames.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brendosta::ui {

// Straight-alpha RGBA, rows top to bottom.
struct ClipboardImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool operator==(const ClipboardImage&) const = default;
};

// What the system clipboard held when a paste read it.
struct ClipboardContents {
    std::optional<std::string> html, text;
    std::optional<ClipboardImage> image;
    std::optional<std::string> layers;  // layers copied in another of this program's windows
};
// A read of the system clipboard that may wait for another program: polled each frame until it gives the
// contents; never polled again after that.
class PendingClipboard {
  public:
    virtual ~PendingClipboard() = default;
    virtual std::optional<ClipboardContents> poll() = 0;
};

// A paste waiting for the clipboard's contents; it goes to the tab it was made in, or nowhere.
struct ClipboardWait {
    std::shared_ptr<PendingClipboard> read;
    std::optional<std::string> given_text;
    std::optional<std::pair<double, double>> position;
    std::uint64_t tab = 0;
};

// A paste the host decided on before the frame (a paste chord it recognised, or "paste special").
struct PendingPaste {
    std::optional<std::string> command;
    bool special_paste = false;
};

inline constexpr std::size_t kPaletteRecents = 5;

struct PaletteState {
    std::string query;
    std::uint8_t tab = 0;  // 0 "All", 1 "Assets", 2 "Plugins & widgets"
    std::size_t highlight = 0;
    bool just_opened = false;
    bool was_open = false;             // open in the previous frame: an opening elsewhere is noticed
    std::vector<std::string> recents;  // keys, newest first
    // The palette's toggle button (left, top, right, bottom) while it is shown: a press on it is the
    // button's, not a press outside that closes the palette.
    std::optional<std::array<float, 4>> toggle_button;
};

// What the keyboard asks of panels built elsewhere; an empty hook answers false (nothing done).
struct KeyboardHooks {
    // Closes the prototype interaction editor when it is open, no trigger key is being captured and
    // the variable picker is closed.
    std::function<bool()> close_interaction_editor;
    // Cancels a spacing drag on the canvas.
    std::function<bool()> cancel_spacing_drag;
    // Removes the gradient stop selected on the canvas.
    std::function<bool()> remove_gradient_stop;
    // Removes the prototype interaction being edited.
    std::function<bool()> remove_interaction;
};

struct MenusState {
    bool main_menu_open = false;
    // This frame's press outside the menu closed it: the button that opens it then leaves it closed.
    bool main_menu_closed_by_press = false;
    // A menu path the control server asked to show open ("File", "File/Export" ...).
    std::optional<std::string> main_menu_request;
    // A pending request to show the context menu with "Select layer" open (true) or closed (false).
    std::optional<bool> select_layer_ask;
    PaletteState palette;
    // The text this program last put on (or took from) the system clipboard.
    std::optional<std::string> last_clipboard_text;
    PendingPaste pending_paste;
    std::optional<ClipboardWait> clipboard_wait;
    KeyboardHooks keyboard;
    // A widget held the keyboard focus at the end of the last frame: the next frame runs no shortcut.
    bool keyboard_focus_at_frame_end = false;
    // Whether additional windows open as native windows of their own ("New window" is offered then).
    bool native_windows = true;
};

}  // namespace brendosta::ui
