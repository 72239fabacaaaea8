/*
 * Turns one frame's input into answers for the widgets laid out in the current ImGui window. ImGui
 * supplies the layout cursor, clipping and hover test, while presses, focus, tooltip holds and
 * keyboard activations live in the widget memory, so they carry over from one frame's Ui to the
 * next. A widget allocates a rectangle and passes it to interact, which records it as a focus
 * target, takes a waiting activation, then follows the primary button from press to release. The
 * focus record must exist before a Ui is constructed, because the constructor looks it up once.
 */
#include "ui-support/ui.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

namespace brendosta::ui_support {
namespace {

const WidgetId kFocusKey = key_id("brendosta_focus");
const WidgetId kActiveKey = key_id("brendosta_active");  // the widget the primary button went down on
// The Point where the press began; interact measures movement from it and reports it as
// press_origin.
const WidgetId kPressKey = key_id("brendosta_press");
const WidgetId kPressTimeKey = key_id("brendosta_press_time");
const WidgetId kPressMovedKey = key_id("brendosta_press_moved");  // the press left its place once
const WidgetId kTargetsKey = key_id("brendosta_focus_targets");
const WidgetId kActivationKey = key_id("brendosta_key_activation");
const WidgetId kTooltipHoldKey = key_id("brendosta_tooltip_hold");

// The toolkit pop-up the current window lies in: its id, 0 outside pop-ups, none in a tooltip.
std::optional<unsigned> popup_layer() {
    // A child window inside a pop-up counts as the pop-up, because the flags are read from the
    // root window.
    const ImGuiContext* g = ImGui::GetCurrentContext();
    const ImGuiWindow* w = g ? ImGui::GetCurrentWindowRead() : nullptr;
    if (!w) return 0u;
    const ImGuiWindow* root = w->RootWindow;
    if (root->Flags & ImGuiWindowFlags_Tooltip) return std::nullopt;
    if (!(root->Flags & ImGuiWindowFlags_Popup)) return 0u;
    for (const ImGuiPopupData& p : g->OpenPopupStack)
        if (p.Window == root) return p.PopupId;
    // A pop-up window absent from the open stack still gets a layer of its own, under its window
    // id.
    return root->ID;
}

}  // namespace

// One record serves all widgets, so a newer activation replaces one that was not taken.
struct PendingActivation {
    WidgetId id = 0;  // 0: none
    KeyActivation key = KeyActivation::none;
};

// The widget last pressed while the pointer has not left it: its tooltip would cover what the press
// opened (an editor under its row, a menu).
struct TooltipHold {
    WidgetId id = 0;
    Rect rect;
};

FocusTargets& focus_targets(WidgetMemory& memory) {
    return *memory.shared<FocusTargets>(kTargetsKey);
}

// The lookup names the shared_ptr type because shared() stores the pointer, and entries are keyed
// by type as well as id.
FocusTargets* find_focus_targets(WidgetMemory& memory) {
    auto* held = memory.find<std::shared_ptr<FocusTargets>>(kTargetsKey);
    return held ? held->get() : nullptr;
}

void activate_from_keyboard(WidgetMemory& memory, WidgetId id, KeyActivation key) {
    *memory.shared<PendingActivation>(kActivationKey) = {id, key};
}

// Resets the record in place instead of removing it, so a Ui that already holds the shared pointer
// sees the change.
void clear_key_activation(WidgetMemory& memory) {
    *memory.shared<PendingActivation>(kActivationKey) = {};
}

unsigned imgui_id(WidgetId id) {
    // Both halves count: 0x0000000500000003 folds to 3 ^ 5 = 6, and an id with equal halves folds
    // to 0 and becomes 1. Different ids can fold to the same value, so focus and presses are
    // compared on the full 64 bits.
    const auto folded = static_cast<unsigned>(id ^ (id >> 32));
    return folded == 0 ? 1 : folded;
}

Ui::Ui(Painter& painter, GalleyCache& galleys, WidgetMemory& memory, const ThemeTokens& tokens,
       const FrameInput& input, float ppp, double now)
    : painter_(painter),
      galleys_(galleys),
      memory_(memory),
      tokens_(tokens),
      input_(input),
      ppp_(ppp > 0 ? ppp : 1),
      now_(now) {
    targets_ = find_focus_targets(memory_);
    // Looked up once: interactions compare against it without a look-up of their own.
    activation_ = memory_.shared<PendingActivation>(kActivationKey);
    if (const TooltipHold* hold = memory_.find<TooltipHold>(kTooltipHoldKey)) {
        const Rect& r = hold->rect;
        // The right and bottom edges are outside: for x from 10 to 30, 10 is in and 30 is out. A
        // missing pointer also ends the hold.
        const bool inside = input_.pointer_x && input_.pointer_y && *input_.pointer_x >= r.x0 &&
                            *input_.pointer_x < r.x1 && *input_.pointer_y >= r.y0 && *input_.pointer_y < r.y1;
        if (!inside) memory_.remove<TooltipHold>(kTooltipHoldKey);
    }
}

Rect Ui::allocate(float width, float height) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImRect bb(at, ImVec2(at.x + std::max(width, 0.0f), at.y + std::max(height, 0.0f)));
    // Advances ImGui's cursor past the box; the returned rectangle starts where the cursor stood
    // before. Negative sizes count as 0.
    ImGui::ItemSize(bb);
    return {bb.Min.x, bb.Min.y, bb.Max.x, bb.Max.y};
}

void Ui::move_to(Point at) {
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y));
}

Point Ui::layout_cursor() const {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    return {at.x, at.y};
}

float Ui::available_width() const {
    return ImGui::GetContentRegionAvail().x;
}

void Ui::indent(float points) {
    // Zero is skipped because ImGui reads an indent of 0 as its default spacing.
    if (points > 0)
        ImGui::Indent(points);
    else if (points < 0)
        ImGui::Unindent(-points);
}

Rect Ui::screen() const {
    const ImVec2 s = ImGui::GetIO().DisplaySize;
    return {0, 0, s.x, s.y};
}

Response Ui::interact(WidgetId id, Rect rect, Sense sense, bool focusable, bool enabled) {
    Response r;
    r.id = id;
    r.rect = rect;
    r.enabled = enabled;
    const ImGuiID iid = imgui_id(id);
    const ImRect bb(ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1));
    // Before clipping: a row scrolled out of view is still a place the focus can go.
    if (targets_ && focusable && enabled && sense != Sense::hover && rect.width() > 0 && rect.height() > 0 &&
        std::isfinite(rect.width()) && std::isfinite(rect.height())) {
        // An open layer scope overrides the window's own layer. Its folded id is never 0, so such
        // widgets go to layered_now.
        const std::optional<unsigned> layer = layers_.empty() ? popup_layer() : layers_.back();
        if (layer == 0u)
            targets_->now.push_back({id, rect});
        else if (layer)
            targets_->layered_now.push_back({*layer, id, rect});
    }
    // A keyboard activation is taken once, by the first interaction of its widget; a row scrolled out of
    // view still takes it.
    if (activation_->id == id && enabled && sense != Sense::hover) {
        // Set before the clipping test, and kept by the release branch below, which only adds to
        // it.
        r.clicked = true;
        r.activated_by = activation_->key;
        *activation_ = {};
    }
    // ImGui places and clips the item and says whether it is under the pointer (windows, popups and clip
    // rectangles included); presses, holds and drags are tracked here, on our own 64-bit ids and exact
    // pointer positions.
    if (!ImGui::ItemAdd(bb, iid) || !enabled) {
        // A clipped or disabled widget leaves the stored press untouched, but still reports
        // whether it holds the focus.
        r.has_focus = focused() == id;
        return r;
    }
    r.hovered = ImGui::ItemHoverable(bb, iid);
    const FrameInput& in = input_;
    const std::optional<Point> pointer =
        in.pointer_x && in.pointer_y ? std::optional(Point{*in.pointer_x, *in.pointer_y}) : std::nullopt;
    if (sense != Sense::hover) {
        auto active = memory_.get<WidgetId>(kActiveKey);
        if (in.pressed[0] && r.hovered) {  // a new press replaces whatever a vanished widget held
            memory_.set(kActiveKey, id);
            memory_.set(kPressKey, pointer.value_or(Point{}));
            memory_.set(kPressTimeKey, now_);
            memory_.remove<bool>(kPressMovedKey);
            memory_.set(kTooltipHoldKey, TooltipHold{id, rect});
            active = id;
            // A widget that senses drags starts one on the press itself, without waiting for
            // movement.
            r.drag_started = sense != Sense::click;
            r.double_clicked = in.clicks[0] >= 2;
        }
        if (in.pressed[1] && r.hovered) r.secondary_clicked = true;
        if (active == id) {
            r.press_origin = memory_.get<Point>(kPressKey).value_or(Point{});
            r.held = in.buttons[0];
            // The release frame still counts as dragged, so the last movement reaches the widget.
            if (sense != Sense::click) r.dragged = in.buttons[0] || in.released[0];
            // More than 3 points from the origin counts as moved: an offset of (2, 2) is about 2.8
            // and does not, (3, 1) is about 3.2 and does.
            const bool moved =
                pointer && std::hypot(pointer->x - r.press_origin.x, pointer->y - r.press_origin.y) > 3;
            // Remembered for the whole press, so a finger that wanders off and comes back cannot
            // become a long touch.
            if (moved) memory_.set(kPressMovedKey, true);
            const double since = memory_.get<double>(kPressTimeKey).value_or(now_);
            if (in.touch && in.buttons[0] && !in.released[0] && !in.pressed[0] && r.hovered &&
                !memory_.get<bool>(kPressMovedKey) && now_ - since >= kLongTouchSeconds) {
                r.long_touched = true;
                r.held = false;
                r.drag_stopped = sense != Sense::click;
                // With no active widget left, lifting the finger later finds no press to turn into
                // a click.
                memory_.remove<WidgetId>(kActiveKey);
            } else if (!in.buttons[0] || in.released[0]) {
                // A click-only widget accepts any release over it. One that also drags needs the
                // pointer within 3 points of the origin at the release.
                r.clicked = r.clicked || (r.hovered && (sense == Sense::click || !moved));
                r.drag_stopped = sense != Sense::click;
                r.held = false;
                memory_.remove<WidgetId>(kActiveKey);
            }
        }
    }
    if (r.hovered || r.held || r.dragged || r.drag_stopped) r.pointer = pointer;
    if (focusable && (r.clicked || r.drag_started)) {
        // Read before the request, so gained_focus is set only when the focus really changes
        // hands.
        const bool had = focused() == id;
        request_focus(id);
        r.gained_focus = !had;
    }
    r.has_focus = focused() == id;
    return r;
}

void Ui::claim_wheel() {
    // ImGui applies this to the last item added, so call it directly after that widget's interact.
    ImGui::SetItemUsingMouseWheel();
}

void Ui::mark_text_entry(WidgetId id) {
    if (targets_) targets_->text_now.push_back(id);
}

SharedGalley Ui::text(std::string_view text, float size, FontFamily family, float wrap_width) {
    // Token 5 is the text colour for both overloads.
    return galleys_.get(text, size, tokens_[5], wrap_width, ppp_, family);
}

const SharedGalley& Ui::text(GalleyMemo& memo, std::string_view text, float size, FontFamily family,
                             float wrap_width) {
    return galleys_.get(memo, text, size, tokens_[5], wrap_width, ppp_, family);
}

float Ui::text_width(std::string_view t, float size, FontFamily family) {
    return text(t, size, family)->width;
}

void Ui::begin_layer(WidgetId layer) {
    // Folded like the ids given to ImGui, so scopes and toolkit pop-ups share the 32-bit layer
    // field.
    layers_.push_back(imgui_id(layer));
}
void Ui::end_layer() {
    if (!layers_.empty()) layers_.pop_back();
}

std::optional<WidgetId> Ui::focused() const {
    return memory_.get<WidgetId>(kFocusKey);
}
void Ui::request_focus(WidgetId id) {
    // There is a single focus entry, so this takes the focus from whichever widget held it.
    memory_.set(kFocusKey, id);
}
void Ui::surrender_focus(WidgetId id) {
    if (focused() == id) memory_.remove<WidgetId>(kFocusKey);
}

bool Ui::any_key_pressed(std::string_view name) const {
    for (std::size_t i = 0; i < input_.keyboard.size(); ++i) {
        const InputEvent& e = input_.keyboard[i];
        // Ignores Shift, unlike key_pressed, which needs the event's Shift state to equal its
        // argument.
        if (e.kind == InputEvent::Kind::key && e.down && e.name == name &&
            std::find(consumed_.begin(), consumed_.end(), i) == consumed_.end())
            return true;
    }
    return false;
}

bool Ui::key_pressed(std::string_view name, bool shift) {
    for (std::size_t i = 0; i < input_.keyboard.size(); ++i) {
        const InputEvent& e = input_.keyboard[i];
        if (e.kind == InputEvent::Kind::key && e.down && e.name == name && e.shift == shift &&
            std::find(consumed_.begin(), consumed_.end(), i) == consumed_.end())
            return true;
    }
    return false;
}

void Ui::consume_key(std::string_view name) {
    // Marks every key event of that name, with or without Shift. The input itself is unchanged, so
    // the marks last only as long as this Ui.
    for (std::size_t i = 0; i < input_.keyboard.size(); ++i)
        if (input_.keyboard[i].kind == InputEvent::Kind::key && input_.keyboard[i].name == name)
            consumed_.push_back(i);
}

Rect tooltip_box(Point pointer, float width, float height, Rect screen, bool above) {
    constexpr float kMargin = 4, kBeside = 12, kBelow = 18;
    const float below_y = pointer.y + kBelow, above_y = pointer.y - kBelow - height;
    const bool fits_below = below_y + height <= screen.y1 - kMargin;
    const bool fits_above = above_y >= screen.y0 + kMargin;
    // The other side is used only when it fits and the preferred one does not. On a screen 500
    // high, with the pointer at y 480 and height 30, below would end at 528, past 496, so the box
    // goes above at 432.
    float y = above ? (fits_above || !fits_below ? above_y : below_y)
                    : (fits_below || !fits_above ? below_y : above_y);
    // The lower limit is applied last, so a box taller than the screen keeps its top visible.
    y = std::max(std::min(y, screen.y1 - kMargin - height), screen.y0 + kMargin);
    float x = std::min(pointer.x + kBeside, screen.x1 - kMargin - width);
    x = std::max(x, screen.x0 + kMargin);
    return {x, y, x + width, y + height};
}

void Ui::set_tooltip(WidgetId id, std::string_view text) {
    // A press on the widget put its tooltip away until the pointer leaves it.
    if (const TooltipHold* hold = memory_.find<TooltipHold>(kTooltipHoldKey); hold && hold->id == id) return;
    // One tooltip is kept per Ui; a later call replaces an earlier one.
    tooltip_ = std::pair{id, std::string(text)};
}

}  // namespace brendosta::ui_support
