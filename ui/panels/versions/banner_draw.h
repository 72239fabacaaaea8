#pragma once
// The one-line banners over the canvas: a row centred at the canvas top on a white card, its items
// 8 apart and centred on the row, and the contents of the version, branch and spotlight banners; the
// side panel of a branch review that cannot be prepared.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ui-support/ui.h"
#include "ui/icons/icons.h"
#include "ui/panels/versions/banners.h"
#include "ui/panels/versions/branch_review.h"

namespace brendosta::ui {

struct AppState;

// Where the next item of a banner goes.
class BannerRow {
  public:
    BannerRow(ui_support::Ui& ui, float x, float top) : ui_(ui), x_(x), top_(top) {}
    ui_support::Ui& ui() { return ui_; }
    float x() const { return x_; }
    float centre() const { return top_ + 12; }
    void space(float points) { x_ += points; }
    void icon(Icon icon, ui_support::Colour colour);
    void label(std::string_view text, float size, ui_support::FontFamily family, ui_support::Colour colour);
    bool button(ui_support::WidgetId id, std::string_view label, bool primary, bool enabled);
    bool icon_button(Icon icon, std::string_view tooltip);

  private:
    void advance(float width);
    ui_support::Ui& ui_;
    float x_, top_;
    bool first_ = true;
};

// Runs `content` in a row on a card centred at the top of `canvas` (the card as wide as the row was last
// frame) and hands its result back.
template <class F>
auto banner_row(ui_support::Ui& ui, ui_support::WidgetId id, ui_support::Rect canvas, F&& content,
                float top_offset = 12);

struct VersionBannerInputs {
    std::string name;
    std::uint64_t time = 0;  // Unix seconds
    std::int64_t now = 0;
};
VersionBannerResult version_banner_content(BannerRow& row, const VersionBannerInputs& in,
                                           ui_support::Colour text, ui_support::Colour secondary,
                                           ui_support::Colour icon);

struct BranchBannerInputs {
    std::string branch;
    std::string file;
    bool active = true;
};
bool branch_banner_content(BannerRow& row, const BranchBannerInputs& in, ui_support::Colour title,
                           ui_support::Colour detail);

bool spotlight_banner_content(BannerRow& row, std::string_view message, std::string_view button,
                              ui_support::Colour colour);

// The review's list pane: the error in the danger colour, or the change lists.
void branch_review_side(ui_support::Ui& ui, std::string_view error);
void branch_review_side(ui_support::Ui& ui, const BranchReviewReport& report, const BranchReviewState& state,
                        std::optional<engine::NodeId>& hovered, std::optional<ReviewAction>& action);

// The banner the active tab's canvas shows, with its commands. The focus bar belongs to the dev-mode
// views and is slotted in through `focus_bar`; an empty slot shows nothing.
void canvas_banners(AppState& app, ui_support::Ui& ui, ui_support::Rect canvas,
                    const std::function<void(AppState&, ui_support::Ui&, ui_support::Rect)>& focus_bar = {});

// ---- banner_row

// The banner's floating window with its card; closed by banner_card_done with the row's width.
struct BannerWindow {
    ui_support::Rect card;
    void* outer = nullptr;  // the draw list the painter drew into before
};
BannerWindow banner_card(ui_support::Ui& ui, ui_support::WidgetId id, ui_support::Rect canvas,
                         float top_offset);
void banner_card_done(ui_support::Ui& ui, ui_support::WidgetId id, float width, const BannerWindow& window);

template <class F>
auto banner_row(ui_support::Ui& ui, ui_support::WidgetId id, ui_support::Rect canvas, F&& content,
                float top_offset) {
    const BannerWindow window = banner_card(ui, id, canvas, top_offset);
    BannerRow row(ui, window.card.x0 + 12, window.card.y0 + 8);
    auto result = content(row);
    banner_card_done(ui, id, row.x() - window.card.x0 + 12, window);
    return result;
}

}  // namespace brendosta::ui
