#pragma once
// Other people on the canvas: the own pointer written into the live session each frame, the chat bubble
// beside a pointer, and the overlay that outlines what the others selected, glides their pointers to
// each new position with a name tag or a fresh chat message, and frames the canvas while following.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui-support/galley.h"
#include "ui-support/painter.h"
#include "ui/canvas/canvas_points.h"
#include "ui/panels/live/person_marks.h"

namespace brendosta::ui {

struct AppState;

inline constexpr float kChatWrapWidth = 220;
inline constexpr float kChatFontSize = 12;
inline constexpr double kChatShownSeconds = 5;
inline constexpr double kChatGoneSeconds = 6;
inline constexpr std::size_t kMaxOutlinedPerPerson = 500;

// The own pointer over the canvas into the active tab's live entry (only when it changed), and the
// per-session memory dropped when the tab's session changes. `pointer` is the window's pointer.
void report_live_cursor(AppState& app, std::optional<ScreenPoint> pointer);

// A chat bubble with its top-left corner at (x + 12, y + 16): its rectangle and the laid-out texts.
struct ChatBubbleLayout {
    ui_support::Rect rect;
    ui_support::SharedGalley name;
    ui_support::SharedGalley message;
    ui_support::Point name_at, message_at;
    ui_support::Colour fill, ink, name_ink;
};
ChatBubbleLayout chat_bubble_layout(ui_support::GalleyCache* galleys, float ppp, float x, float y,
                                    std::optional<std::string_view> name, std::string_view message,
                                    ui_support::Colour colour, double opacity);
void paint_chat_bubble(const PersonPaint& p, float x, float y, std::optional<std::string_view> name,
                       std::string_view message, ui_support::Colour colour, double opacity);

// The opacity of a chat message `age` seconds after it showed, and when the frame should be painted
// again (0: at once; none: no need).
struct ChatFade {
    std::optional<float> opacity;  // none: no bubble
    std::optional<double> repaint_after;
};
ChatFade chat_fade(double age, bool animations);

// "Following {name} · {key} to stop" with the key that stops it.
std::string following_text(std::string_view name);

// The people overlay of the canvas: selection outlines, the following frame and banner, then each
// pointer with its bubble or name tag. Keeps the pointers shown and the chats seen in the app state and
// asks the toolkit for repaints while something moves or a bubble is due to change.
void following_banner(AppState& app, const PersonPaint& p, ScreenRect canvas, double now);

}  // namespace brendosta::ui
