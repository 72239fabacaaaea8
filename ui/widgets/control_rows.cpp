/*
 * Places controls and captions by moving the layout cursor, and builds pop-ups, segmented controls
 * and faded scopes on top of that. dropdown_popup opens and places a pop-up, then leaves the
 * painting to painted_popup, which swaps the painter's draw list around the body. A pop-up's size
 * is known only once its body has run, so size and side wait in the widget memory for the next
 * frame. disabled_scope runs its body on a second Ui built from the same parts with a fading
 * painter. The open flags sit in that memory by index, so a list must renumber them when its items
 * move.
 */
#include "ui/widgets/control_rows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui-support/draw_list_painter.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/popover_anchors.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::Point;
using ui_support::Rect;

// Forwards every shape with its colours at the toolkit's disabled opacity.
class FadedPainter final : public ui_support::Painter {
  public:
    // Keeps only a reference: the inner painter must outlive this one, as it does in
    // disabled_scope, where both last for one call.
    explicit FadedPainter(ui_support::Painter& inner) : inner_(inner) {}
    void fill_rect(Rect r, Colour c, float radius) override { inner_.fill_rect(r, fade(c), radius); }
    void stroke_rect(Rect r, Colour c, float radius, float width) override {
        inner_.stroke_rect(r, fade(c), radius, width);
    }
    void line(Point a, Point b, Colour c, float width) override { inner_.line(a, b, fade(c), width); }
    void polyline(std::span<const Point> points, Colour c, float width, bool closed) override {
        inner_.polyline(points, fade(c), width, closed);
    }
    void fill_convex(std::span<const Point> points, Colour c) override {
        inner_.fill_convex(points, fade(c));
    }
    void circle(Point centre, float radius, Colour c, float stroke_width) override {
        inner_.circle(centre, radius, fade(c), stroke_width);
    }
    void galley(const ui_support::SharedGalley& g, Point at, Colour c) override {
        inner_.galley(g, at, fade(c));
    }
    void push_clip(Rect r) override { inner_.push_clip(r); }
    void pop_clip() override { inner_.pop_clip(); }
    void prepare_rounded_rect(Rect r, float radius, float stroke) override {
        inner_.prepare_rounded_rect(r, radius, stroke);
    }
    // Faded, the colour is no longer opaque: the inner painter fills it.
    void cover_rect(Rect r, Colour c) override { inner_.cover_rect(r, fade(c)); }
    std::size_t shape_mark() const override { return inner_.shape_mark(); }
    void rotate_since(std::size_t mark, Point pivot, float angle) override {
        inner_.rotate_since(mark, pivot, angle);
    }

  private:
    // Scales alpha alone and rounds to the nearest step: an opaque 255 becomes 153, and 0 stays 0.
    static Colour fade(Colour c) {
        c.a = static_cast<std::uint8_t>(std::lround(c.a * kDisabledAlpha));
        return c;
    }
    static constexpr float kDisabledAlpha = 0.6f;  // ImGui's own disabled alpha
    ui_support::Painter& inner_;
};

}  // namespace

// The 72 is what the row spends outside its two fields: 272 available gives two fields of 100.
// Under 152 the floor of 40 takes over, so the pair no longer shrinks with the panel.
float two_column_width(float available) {
    return std::max((available - 72) / 2, 40.0f);
}

// The whole row is allocated at once, before any control is placed, so its height does not depend
// on what next() puts in it.
ControlRow::ControlRow(ui_support::Ui& ui, float height) {
    rect_ = ui.allocate(ui.available_width(), height);
    x_ = rect_.x0 + kRowInset;
}

// next() leaves the layout cursor inside the row, so it has to be set to the row's lower left
// corner here; otherwise the following row would start beside the last control.
ControlRow::~ControlRow() {
    ImGui::SetCursorScreenPos(ImVec2(rect_.x0, rect_.y1));
}

// Centres the control on the row's middle line and moves x_ past it and one gap. In a row from y
// 100 to 132, a 24-high control spans 104 to 128; with a width of 100 the next one starts 108
// further right. Nothing stops a control at the row's right end, so the widths must add up.
Rect ControlRow::next(float width, float height) {
    const float cy = (rect_.y0 + rect_.y1) / 2;
    const Rect r{x_, cy - height / 2, x_ + width, cy + height / 2};
    ImGui::SetCursorScreenPos(ImVec2(r.x0, r.y0));
    x_ += width + kRowGap;
    return r;
}

void caption_row(ui_support::Ui& ui, std::string_view first, std::string_view second, float second_x) {
    const Rect r = ui.allocate(ui.available_width(), kCaptionRowHeight);
    const auto& t = ui.tokens();
    // Each caption is cut to its column, 16 short of the row's right end; a cut one shows itself whole
    // on hover.
    const auto draw = [&](std::string_view text, float x, float width, std::size_t index) {
        // An absent caption leaves its column blank and registers no hover area.
        if (text.empty()) return;
        // A longer word ("გაუმჭვირვალობა") is set a little smaller before it is cut.
        float size = kUiFontSize;
        // At most three steps of half a point are tried; a text still too wide at 1.5 below the
        // normal size is cut.
        while (size > kUiFontSize - 1.5f && ui.text(text, size)->width > width)
            size -= 0.5f;
        // In a very narrow panel the column's width can come out negative, so it is held at zero
        // for the cut.
        const auto g = elided_galley(ui, text, size, std::max(width, 0.0f));
        const float y = (r.y0 + r.y1) / 2 - g->height / 2;
        ui.painter().galley(g, {x, y}, t[6]);
        // The galley's key holds the text it was laid out from. When that equals the caption
        // nothing was cut, and no tooltip is needed.
        if (g->key.text == text) return;
        const ui_support::Response hover =
            ui.interact(ui_support::child_id(ui_support::keyed_number("sublabel", index), text),
                        {x, r.y0, x + g->width, r.y1}, ui_support::Sense::hover, false);
        name_by_tooltip(ui, hover.id, hover, text);
    };
    const float right = r.x1 - kRowInset;
    // A lone caption may use the row's full width, whatever second_x says.
    if (second.empty()) {
        draw(first, r.x0 + kRowInset, right - (r.x0 + kRowInset), 0);
        return;
    }
    // The first caption ends 8 before the second column: with second_x 108 it gets 100. It keeps
    // at least 40 even when second_x is smaller than 48.
    draw(first, r.x0 + kRowInset, std::max(second_x - 8, 40.0f), 0);
    draw(second, r.x0 + kRowInset + second_x, right - (r.x0 + kRowInset + second_x), 1);
}

// Zero or less adds nothing at all, so callers can pass a computed gap without testing it.
void add_space(ui_support::Ui& ui, float points) {
    if (points > 0) ui.allocate(ui.available_width(), points);
}

// The current window's height with all of its contents (as of the last frame), even when cut to its room.
float wanted_height() {
    // Size is what the window got after its constraints, while ContentSize is what its contents
    // asked for, padding excluded. The larger of the two is the height to plan the next placement
    // with.
    const ImGuiWindow* w = ImGui::GetCurrentWindow();
    return std::max(w->Size.y, w->ContentSize.y + 2 * w->WindowPadding.y);
}

// Runs every frame, open or not: it handles the opening click, forgets old measurements while
// closed, and otherwise places the window from the last frame's size, draws it and measures it
// again.
void dropdown_popup(ui_support::Ui& ui, ui_support::WidgetId id, const ui_support::Response& opener,
                    float width, const std::function<void(ui_support::Ui&)>& body, float max_height,
                    bool above) {
    const ImGuiID iid = ui_support::imgui_id(id);
    // Read before the opening below, so that the click that opens the pop-up is not taken further
    // down for the second click that closes it.
    const bool open = ImGui::IsPopupOpen(iid, ImGuiPopupFlags_None);
    if (opener.clicked && !open) ImGui::OpenPopupEx(iid, ImGuiPopupFlags_None);
    const ui_support::WidgetId height_id = ui_support::child_id(id, "popup_height");
    const ui_support::WidgetId side_id = ui_support::child_id(id, "popup_above");
    const ui_support::WidgetId width_id = ui_support::child_id(id, "popup_width");
    // Asked again because the click may just have opened it. While it is closed its measurements
    // are dropped, so the next opening does not start from the size or side of an earlier one.
    if (!ImGui::IsPopupOpen(iid, ImGuiPopupFlags_None)) {
        ui.memory().remove<float>(height_id);
        ui.memory().remove<float>(width_id);
        ui.memory().remove<float>(ui_support::child_id(id, "popup_chosen_at"));
        ui.memory().remove<bool>(side_id);
        return;
    }
    // Below the opener (or above it when asked, or when the window has no room below), inside the window;
    // the side stays while it is open. The height is the last frame's, none on the first.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float height = ui.memory().get<float>(height_id).value_or(0);
    // As wide as its widest row (the last frame's) when that is wider than asked, within the window.
    width = std::max(width, std::min(ui.memory().get<float>(width_id).value_or(0), display.x - 8));
    // The side is chosen again while the contents grow (its first frames), then kept.
    const ui_support::WidgetId chosen_id = ui_support::child_id(id, "popup_chosen_at");
    // `above` settles the side outright. Otherwise the remembered side counts only while the
    // height is no more than it was when the side was chosen: chosen at 120, a growth to 200 makes
    // the choice run again.
    std::optional<bool> kept = above ? std::optional<bool>(true) : std::nullopt;
    if (!kept && height > 0 && height <= ui.memory().get<float>(chosen_id).value_or(0))
        kept = ui.memory().get<bool>(side_id);
    const PopoverPlace place =
        place_popover(opener.rect, opener.rect.x0, width, height, {0, 0, display.x, display.y}, 2, kept);
    // On the first frame the height is still 0, and a side chosen from it would say nothing about
    // the real contents, so it is not remembered.
    if (!kept && height > 0) {
        ui.memory().set(side_id, place.above);
        ui.memory().set(chosen_id, height);
    }
    // The pivot (0, 1) pins the window's bottom edge 2 above the opener, so it grows upwards and
    // stays in place even when the height from the last frame is out of date.
    if (place.above)
        ImGui::SetNextWindowPos(ImVec2(place.x, opener.rect.y0 - 2), ImGuiCond_Always, ImVec2(0, 1));
    else
        ImGui::SetNextWindowPos(ImVec2(place.x, place.y));
    // At least 40 is left however little room there is. The caller's limit counts the contents
    // only, so the padding of 4 above and below is added: 200 allows a window of 208.
    float tallest = std::max(place.max_height, 40.0f);
    if (max_height > 0) tallest = std::min(tallest, max_height + 8);
    // Equal least and greatest widths fix the width, which leaves the automatic sizing only the
    // height to choose.
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, tallest));
    // A second click on the opener closes the pop-up.
    painted_popup(
        ui, iid,
        [&](ui_support::Ui& pu) {
            // The body has to run before the measurements below, which read how far its rows
            // reached.
            body(pu);
            note_popover_anchor(ui.memory(), opener.rect);
            ui.memory().set(height_id, wanted_height());
            const ImGuiWindow* w = ImGui::GetCurrentWindow();
            ui.memory().set(width_id, std::ceil(w->DC.CursorMaxPos.x - w->Pos.x + w->WindowPadding.x));
        },
        [&] {
            // CloseCurrentPopup acts on the pop-up being built, so this has to run between its
            // begin and its end; that is why it is passed as before_end.
            if (opener.clicked && open) ImGui::CloseCurrentPopup();
            // Opened by the pointer, no row has the keyboard: Escape or Enter closes it, as a menu does
            // (a row the keyboard reached takes Enter itself).
            const std::optional<ui_support::WidgetId> focus =
                ui.memory().get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus"));
            const auto& rows = ui_support::focus_targets(ui.memory()).layered_last;
            // Only a focused row of this pop-up's own layer holds Enter back; focus left on a
            // control elsewhere does not.
            const bool row_focused = focus && std::any_of(rows.begin(), rows.end(), [&](const auto& t) {
                                         return t.layer == iid && t.id == *focus;
                                     });
            for (const ui_support::InputEvent& e : ui.input().keyboard)
                if (e.kind == ui_support::InputEvent::Kind::key && e.down && !e.ctrl && !e.alt && !e.super &&
                    (e.name == "Escape" || (e.name == "Enter" && !row_focused))) {
                    ImGui::CloseCurrentPopup();
                    break;
                }
        });
}

bool painted_popup(ui_support::Ui& ui, unsigned iid, const std::function<void(ui_support::Ui&)>& body,
                   const std::function<void()>& before_end) {
    // Pushed before the window begins, since ImGui takes the padding at that moment, and popped
    // whether or not the pop-up is open to keep the style stack balanced.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 4));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoMove;
    const bool shown = ImGui::BeginPopupEx(iid, flags);
    if (shown) {
        // The pop-up's shapes go to its own window's list, above the panels; its frame first.
        auto* window_painter = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
        // A painter of another kind, such as the fading one, has no list to swap and goes on
        // painting where it did.
        ImDrawList* panel_list =
            window_painter ? window_painter->swap_list(ImGui::GetWindowDrawList()) : nullptr;
        const ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
        const Rect frame{p.x, p.y, p.x + s.x, p.y + s.y};
        // The clip is pushed after the list is swapped and popped before it is swapped back, so
        // both land on the same list.
        ui.painter().push_clip(frame);
        ui.painter().fill_rect(frame, ui.tokens()[29], 8);
        body(ui);
        ui.painter().pop_clip();
        if (window_painter) window_painter->swap_list(panel_list);
        // Still inside the pop-up's window, but the painter already has the panel's list back:
        // this callback is for closing and input, not for drawing.
        if (before_end) before_end();
        ImGui::EndPopup();
    }
    ImGui::PopStyleVar();
    return shown;
}

// Chosen wins over hovered, so the raised segment does not change under the pointer.
void paint_segment(ui_support::Ui& ui, Rect inner, bool chosen, bool hovered) {
    const auto& t = ui.tokens();
    if (chosen) {
        ui.painter().fill_rect(inner, t.dark ? t[4] : t[1], 4);
        ui.painter().stroke_rect(inner, t.dark ? t[4] : t[3], 4, 1);
    } else if (hovered) {
        ui.painter().fill_rect(inner, t[11], 4);
    }
}

std::optional<std::size_t> icon_segments(ui_support::Ui& ui, ui_support::WidgetId id, float segment,
                                         std::span<const Icon> icons, std::span<const std::string_view> tips,
                                         bool enabled, std::optional<std::size_t> selected,
                                         std::span<const std::string_view> names,
                                         std::span<const std::string> shortcuts) {
    const auto& t = ui.tokens();
    // The field is exactly as wide as its segments: three of 30 take 90.
    const Rect r = ui.allocate(segment * static_cast<float>(icons.size()), kControlHeight);
    ui.painter().fill_rect(r, t[12], kFieldRadius);
    std::optional<std::size_t> clicked;
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const Rect s{r.x0 + segment * static_cast<float>(i), r.y0, r.x0 + segment * static_cast<float>(i + 1),
                     r.y1};
        // Mixing in the control's own id keeps the first segment of one control apart from the
        // first segment of another.
        const ui_support::WidgetId sid = ui_support::keyed_number("seg", i) ^ id;
        const ui_support::Response resp = ui.interact(sid, s, ui_support::Sense::click, false, enabled);
        const Rect inner{s.x0 + 2, s.y0 + 2, s.x1 - 2, s.y1 - 2};
        // An empty `selected` equals no index, so a control of plain actions shows no segment
        // raised.
        const bool on = selected == i;
        paint_segment(ui, inner, on, resp.hovered);
        const float cx = (s.x0 + s.x1) / 2, cy = (s.y0 + s.y1) / 2;
        paint_icon(ui.painter(), {cx - 8, cy - 8, cx + 8, cy + 8}, icons[i], on ? t[5] : t[8], ui.ppp());
        // `tips`, `names` and `shortcuts` may each be shorter than `icons`; the segments past
        // their end go without.
        if (resp.hovered && i < tips.size()) ui.set_tooltip(sid, tips[i]);
        // An icon says nothing to a screen reader.
        if (i < names.size()) {
            AccessNode node;
            node.name = std::string(names[i]);
            node.bounds = s;
            if (i < shortcuts.size()) node.shortcut = shortcuts[i];
            record_node(ui.memory(), sid, std::move(node));
        }
        if (resp.clicked) clicked = i;
    }
    return clicked;
}

void disabled_scope(ui_support::Ui& ui, bool disabled, std::string_view hover,
                    const std::function<void(ui_support::Ui&)>& body) {
    if (!disabled) {
        body(ui);
        return;
    }
    // Start and width are taken before the body moves the cursor; together with the cursor's end
    // they give the area that answers with the tooltip.
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = ui.available_width();
    FadedPainter faded(ui.painter());
    // The inner Ui and its painter end with this call, so the body must not keep a reference to
    // either.
    ui_support::Ui inner(faded, ui.galleys(), ui.memory(), ui.tokens(), ui.input(), ui.ppp(), ui.now());
    ImGui::BeginDisabled(true);
    body(inner);
    ImGui::EndDisabled();
    const ImVec2 end = ImGui::GetCursorScreenPos();
    const Rect area{start.x, start.y, start.x + width, end.y};
    const ui_support::FrameInput& in = ui.input();
    // The pointer is tested against the area by hand, as the disabled controls inside give no
    // hover of their own to use. The tooltip goes to the outer Ui.
    if (in.pointer_x && in.pointer_y && area.contains({*in.pointer_x, *in.pointer_y}) &&
        ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
        ui.set_tooltip(ui_support::key_id("disabled_scope"), hover);
}

bool open_flag(const ui_support::WidgetMemory& memory, std::string_view salt, std::size_t index) {
    return memory.get<bool>(ui_support::keyed_number(salt, index)).value_or(false);
}

// A closed row is stored as no entry, which open_flag reads as false, so only open rows take up
// memory.
void set_open_flag(ui_support::WidgetMemory& memory, std::string_view salt, std::size_t index, bool open) {
    if (open)
        memory.set(ui_support::keyed_number(salt, index), true);
    else
        memory.remove<bool>(ui_support::keyed_number(salt, index));
}

// All flags are read before one is written, because old and new indices overlap. With four items,
// from 0 and to 2, item 0 goes to 2, items 1 and 2 drop to 0 and 1, and item 3 stays.
void move_open_flags(ui_support::WidgetMemory& memory, std::string_view salt, std::size_t count,
                     std::size_t from, std::size_t to) {
    std::vector<bool> before(count);
    for (std::size_t i = 0; i < count; ++i)
        before[i] = open_flag(memory, salt, i);
    std::vector<bool> after(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t j = i;
        if (i == from) {
            j = to;
        } else {
            // First the gap left by the moved item closes, then room opens at its new place. The
            // order matters, since `to` counts positions with the item already taken out.
            if (from < j) --j;
            if (j >= to) ++j;
        }
        if (j < count) after[j] = before[i];
    }
    for (std::size_t i = 0; i < count; ++i)
        set_open_flag(memory, salt, i, after[i]);
}

void remove_open_flag(ui_support::WidgetMemory& memory, std::string_view salt, std::size_t count,
                      std::size_t removed) {
    // `count` is the number before the removal. Going upwards, each flag is read from its
    // neighbour before that one is overwritten: of four with 1 removed, 1 takes 2's, 2 takes 3's,
    // and 3 is cleared.
    for (std::size_t i = removed; i < count; ++i)
        set_open_flag(memory, salt, i, i + 1 < count && open_flag(memory, salt, i + 1));
}

}  // namespace brendosta::ui
