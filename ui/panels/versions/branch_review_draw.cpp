#include "ui/panels/versions/branch_review_draw.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>

#include <imgui.h>

#include "ui-support/texture.h"
#include "ui/app_state.h"
#include "ui/dialogs/host.h"
#include "ui/icons/icons.h"
#include "ui/panels/export/export_section.h"
#include "ui/panels/versions/banner_draw.h"
#include "ui/panels/versions/child_painting_draw.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::Point;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

namespace {

constexpr float kListWidth = 330;
constexpr float kHeaderHeight = 56;
constexpr float kFooterHeight = 49;
constexpr float kChangeRowHeight = 28;
constexpr Colour kAdded{0x14, 0xAE, 0x5C, 255};
constexpr Colour kRemoved{0xF2, 0x48, 0x22, 255};
constexpr Colour kChanged{0x0D, 0x99, 0xFF, 255};

void text_at(Ui& ui, std::string_view text, float x, float cy, Colour c, float size = 11,
             FontFamily family = FontFamily::proportional) {
    const auto g = ui.text(text, size, family);
    ui.painter().galley(g, {x, cy - g->height / 2}, c);
}

void move_to(float x, float y) {
    ImGui::SetCursorScreenPos(ImVec2(x, y));
}

Colour change_colour(ReviewChange c) {
    return c == ReviewChange::added ? kAdded : c == ReviewChange::removed ? kRemoved : kChanged;
}

std::string_view change_letter(ReviewChange c) {
    return c == ReviewChange::added ? "A" : c == ReviewChange::removed ? "D" : "M";
}

// A frame's picture drawn from one document, kept while the document and frame stay the same.
struct ComparePicture {
    engine::Snapshot doc;
    engine::NodeId frame = 0;
    float side = 0;
    std::unique_ptr<ui_support::Texture> texture;
};
struct ComparePictures {
    std::array<ComparePicture, 2> pictures;
};

const ui_support::Texture* picture(ComparePicture& p, const engine::Snapshot& doc, engine::NodeId frame,
                                   float side) {
    if (p.doc != doc || p.frame != frame || std::abs(p.side - side) > 1) {
        p.doc = doc;
        p.frame = frame;
        p.side = side;
        p.texture.reset();
        if (doc && doc->nodes.find(frame))
            if (auto px = export_preview_pixels(*doc, frame, side)) {
                auto t = std::make_unique<ui_support::Texture>();
                t->upload(px->width, px->height, px->rgba.data());
                if (t->valid()) p.texture = std::move(t);
            }
    }
    return p.texture.get();
}

// The texture fitted into `r` (centred, aspect kept, never above its own size).
Rect fitted(const ui_support::Texture& t, Rect r, float ppp) {
    const float w = static_cast<float>(t.width()) / ppp, h = static_cast<float>(t.height()) / ppp;
    const float s = std::min({r.width() / std::max(w, 1.0f), r.height() / std::max(h, 1.0f), 1.0f});
    const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
    return {cx - w * s / 2, cy - h * s / 2, cx + w * s / 2, cy + h * s / 2};
}

// Two segments in `r`, the current one raised.
void mode_control(Ui& ui, Rect r, std::span<const std::string_view> labels, CompareMode& mode) {
    const auto& t = ui.tokens();
    ui.painter().fill_rect(r, t[12], kFieldRadius);
    const float seg = r.width() / static_cast<float>(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const Rect s{r.x0 + seg * static_cast<float>(i), r.y0, r.x0 + seg * static_cast<float>(i + 1), r.y1};
        const Response resp = ui.interact(ui_support::keyed_pair("compare_mode", labels[i]), s, Sense::click);
        const bool on = (i == 1) == (mode == CompareMode::overlay);
        const Rect inner{s.x0 + 2, s.y0 + 2, s.x1 - 2, s.y1 - 2};
        if (on) {
            ui.painter().fill_rect(inner, t[1], 4);
            ui.painter().stroke_rect(inner, t[3], 4, 1);
        } else if (resp.hovered) {
            ui.painter().fill_rect(inner, t[10], 4);
        }
        const auto g = ui.text(elide_text_to_width(ui, labels[i], 11, seg - 12), 11,
                               on ? FontFamily::semibold : FontFamily::proportional);
        ui.painter().galley(g, {(s.x0 + s.x1 - g->width) / 2, (s.y0 + s.y1 - g->height) / 2},
                            on ? t[5] : t[6]);
        if (resp.clicked) mode = i == 1 ? CompareMode::overlay : CompareMode::side_by_side;
    }
}

}  // namespace

// ---- Shared pieces

bool compare_header(Ui& ui, float width, std::string_view title, std::string_view subtitle,
                    CompareMode& mode) {
    const auto& t = ui.tokens();
    const Rect r = ui.allocate(width, kHeaderHeight);
    const float cy = (r.y0 + r.y1) / 2;
    const auto tg = ui.text(title, 13, FontFamily::semibold);
    ui.painter().galley(tg, {r.x0 + 16, subtitle.empty() ? cy - tg->height / 2 : cy - tg->height}, t[5]);
    if (!subtitle.empty()) {
        const float room = std::max(r.width() - 16 - 320, 40.0f);
        text_at(ui, elide_text_to_width(ui, subtitle, 11, room), r.x0 + 16, cy + 8, t[6]);
    }
    const float close_w = text_button_width(ui, tr("Close"));
    const Rect close{r.x1 - 16 - close_w, cy - kControlHeight / 2, r.x1 - 16, cy + kControlHeight / 2};
    const bool closed =
        text_button_at(ui, ui_support::key_id("compare_header_close"), close, tr("Close"), false, true)
            .clicked;
    const std::array<std::string_view, 2> labels = {tr("Side by side"), tr("Overlay")};
    const float seg_w = 180;
    mode_control(ui, {close.x0 - 12 - seg_w, close.y0, close.x0 - 12, close.y1}, labels, mode);
    ui.painter().line({r.x0, r.y1 - 0.5f}, {r.x1, r.y1 - 0.5f}, t[3], 1);
    move_to(r.x0, r.y1);
    return closed;
}

Response change_row(Ui& ui, WidgetId id, ReviewChange change, std::string_view kind, std::string_view name,
                    std::uint32_t depth, bool selected, std::string_view hover_text) {
    const auto& t = ui.tokens();
    const Rect r = ui.allocate(ui.available_width(), kChangeRowHeight);
    const Response resp = ui.interact(id, r, Sense::click);
    if (selected)
        ui.painter().fill_rect(r, t[18], 0);
    else if (resp.hovered)
        ui.painter().fill_rect(r, t[10], 0);
    if (resp.hovered && !hover_text.empty()) ui.set_tooltip(id, hover_text);
    const float cy = (r.y0 + r.y1) / 2;
    const float x = r.x0 + review_property_indent(depth);  // in line with its property lines
    const Rect badge{x, cy - 7, x + 14, cy + 7};
    ui.painter().fill_rect(badge, change_colour(change), 3);
    const auto bg = ui.text(change_letter(change), 9, FontFamily::semibold);
    ui.painter().galley(bg, {(badge.x0 + badge.x1 - bg->width) / 2, cy - bg->height / 2},
                        {255, 255, 255, 255});
    float tx = badge.x1 + 8;
    if (!kind.empty()) {
        const auto kg = ui.text(kind, 10);
        ui.painter().galley(kg, {tx, cy - kg->height / 2}, t[6]);
        tx += kg->width + 6;
    }
    const float room = std::max(r.x1 - 12 - tx, 10.0f);
    text_at(ui, elide_text_to_width(ui, name, 11, room), tx, cy, t[5]);
    return resp;
}

void change_property_lines(Ui& ui, const ReviewLayerChange& layer) {
    const auto& t = ui.tokens();
    const float indent = review_property_indent(layer.depth);
    for (const std::string& line : layer.properties) {
        const float wrap = review_property_wrap(ui.available_width(), indent);
        const auto g = ui.text(line, 10, FontFamily::proportional, wrap);
        const Rect r = ui.allocate(ui.available_width(), g->height + 4);
        ui.painter().galley(g, {r.x0 + indent, (r.y0 + r.y1 - g->height) / 2}, t[6]);
    }
    ui.allocate(ui.available_width(), 4);
}

void pane_message(Ui& ui, Rect pane, std::string_view text) {
    const float wrap = std::max(pane.width() - 48, 40.0f);
    const auto g = ui.text(text, 11, FontFamily::proportional, wrap);
    ui.painter().galley(g, {(pane.x0 + pane.x1 - g->width) / 2, (pane.y0 + pane.y1 - g->height) / 2},
                        ui.tokens()[6]);
}

void compare_view(Ui& ui, Rect pane, const engine::Snapshot& first, const engine::Snapshot& second,
                  engine::NodeId frame, CompareMode mode, float& split, std::string_view first_label,
                  std::string_view second_label) {
    const auto& t = ui.tokens();
    const auto pictures = ui.memory().shared<ComparePictures>(ui_support::key_id("compare_view_pictures"));
    ui.painter().fill_rect(pane, t[2], 0);
    const float label_h = 28;
    const Rect body{pane.x0 + 16, pane.y0 + label_h, pane.x1 - 16, pane.y1 - 16};
    if (body.width() < 20 || body.height() < 20) return;
    const float ppp = ui.ppp();
    if (mode == CompareMode::side_by_side) {
        const float half = (body.width() - 16) / 2;
        const Rect left{body.x0, body.y0, body.x0 + half, body.y1};
        const Rect right{body.x1 - half, body.y0, body.x1, body.y1};
        const float side = std::max(half, body.height()) * ppp;
        const Rect boxes[2] = {left, right};
        const engine::Snapshot* docs[2] = {&first, &second};
        const std::string_view labels[2] = {first_label, second_label};
        for (int i = 0; i < 2; ++i) {
            text_at(ui, labels[i], boxes[i].x0, pane.y0 + label_h / 2, t[6], 11, FontFamily::semibold);
            if (const ui_support::Texture* tex = picture(pictures->pictures[i], *docs[i], frame, side))
                ImGui::GetWindowDrawList()->AddImage(
                    tex->id(), ImVec2(fitted(*tex, boxes[i], ppp).x0, fitted(*tex, boxes[i], ppp).y0),
                    ImVec2(fitted(*tex, boxes[i], ppp).x1, fitted(*tex, boxes[i], ppp).y1));
            else
                pane_message(ui, boxes[i], tr("No layer changes to show."));
        }
        return;
    }
    // Overlay: the first picture left of the divider, the second right of it.
    const float side = std::max(body.width(), body.height()) * ppp;
    const ui_support::Texture* a = picture(pictures->pictures[0], first, frame, side);
    const ui_support::Texture* b = picture(pictures->pictures[1], second, frame, side);
    text_at(ui, first_label, body.x0, pane.y0 + label_h / 2, t[6], 11, FontFamily::semibold);
    const auto sg = ui.text(second_label, 11, FontFamily::semibold);
    ui.painter().galley(sg, {body.x1 - sg->width, pane.y0 + label_h / 2 - sg->height / 2}, t[6]);
    const Rect fit = a ? fitted(*a, body, ppp) : b ? fitted(*b, body, ppp) : body;
    split = std::clamp(split, 0.0f, 1.0f);
    const float sx = fit.x0 + fit.width() * split;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (a) {
        dl->PushClipRect(ImVec2(fit.x0, fit.y0), ImVec2(sx, fit.y1), true);
        dl->AddImage(a->id(), ImVec2(fit.x0, fit.y0), ImVec2(fit.x1, fit.y1));
        dl->PopClipRect();
    }
    if (b) {
        dl->PushClipRect(ImVec2(sx, fit.y0), ImVec2(fit.x1, fit.y1), true);
        dl->AddImage(b->id(), ImVec2(fit.x0, fit.y0), ImVec2(fit.x1, fit.y1));
        dl->PopClipRect();
    }
    const WidgetId handle = ui_support::key_id("compare_split_handle");
    const Response drag = ui.interact(handle, {sx - 6, fit.y0, sx + 6, fit.y1}, Sense::drag);
    if (drag.hovered || drag.dragged) ui.set_cursor(ui_support::CursorKind::resize_horizontal);
    if (drag.dragged && ui.input().pointer_x && fit.width() > 0)
        split = std::clamp((*ui.input().pointer_x - fit.x0) / fit.width(), 0.0f, 1.0f);
    ui.painter().line({sx, fit.y0}, {sx, fit.y1}, kFocusColour, 2);
    ui.painter().circle({sx, (fit.y0 + fit.y1) / 2}, 6, kFocusColour, 0);
}

// ---- The review's lists

void review_section_header(Ui& ui, std::string_view title, std::size_t count) {
    const Rect r = ui.allocate(ui.available_width(), 32);
    text_at(ui, review_section_title(title, count), r.x0 + 16, (r.y0 + r.y1) / 2, ui.tokens()[5], 11,
            FontFamily::semibold);
}

bool conflict_choice_button(Ui& ui, WidgetId id, std::string_view label, std::string_view value,
                            bool chosen) {
    const auto& t = ui.tokens();
    const Rect row = ui.allocate(ui.available_width(), 24);
    const std::string text = elide_text_to_width(ui, std::string(label) + ": " + std::string(value), 11, 200);
    const auto g = ui.text(text, 11);
    const Rect r{row.x0 + 28, row.y0 + 2, row.x0 + 28 + g->width + 16, row.y1 - 2};
    const Response resp = ui.interact(id, r, Sense::click);
    if (chosen)
        ui.painter().fill_rect(r, t[18], 4);
    else if (resp.hovered)
        ui.painter().fill_rect(r, t[10], 4);
    if (chosen) ui.painter().stroke_rect(r, kFocusColour, 4, 1);
    ui.painter().galley(g, {r.x0 + 8, (r.y0 + r.y1 - g->height) / 2}, chosen ? t[17] : t[5]);
    return resp.clicked;
}

void review_change_lists(Ui& ui, const BranchReviewReport& report, const BranchReviewState& state,
                         std::optional<engine::NodeId>& hovered, std::optional<ReviewAction>& action) {
    const auto& t = ui.tokens();
    if (!report.conflicts.empty()) {
        review_section_header(ui, tr("Conflicts"), report.conflicts.size());
        for (const ReviewConflict& c : report.conflicts) {
            const WidgetId id = ui_support::keyed_pair("review_conflict", c.key);
            const bool selected = c.layer && state.selection && *c.layer == *state.selection;
            const Response resp = change_row(ui, id, ReviewChange::changed, {}, conflict_row_label(c), 0,
                                             selected, tr("Changed on both sides: keep one"));
            if (resp.hovered && c.layer) hovered = c.layer;
            if (resp.clicked && c.layer)
                action = ReviewAction{ReviewAction::Kind::select_layer, *c.layer, {}, {}};
            const auto it = state.resolutions.find(c.key);
            const std::optional<ConflictChoice> current =
                it == state.resolutions.end() ? std::nullopt : std::optional(it->second);
            if (conflict_choice_button(ui, ui_support::child_id(id, "branch"), tr("Branch"), c.branch_value,
                                       current == ConflictChoice::branch))
                action = ReviewAction{ReviewAction::Kind::set_resolution, 0, c.key, ConflictChoice::branch};
            if (conflict_choice_button(ui, ui_support::child_id(id, "main"), tr("Main"), c.main_value,
                                       current == ConflictChoice::main))
                action = ReviewAction{ReviewAction::Kind::set_resolution, 0, c.key, ConflictChoice::main};
            ui.allocate(ui.available_width(), 6);
        }
        section_divider(ui);
    }
    const std::pair<std::string_view, const ReviewSide*> sides[] = {
        {tr("Changes on the branch"), &report.branch}, {tr("Changes on main"), &report.main}};
    for (const auto& [title, side] : sides) {
        review_section_header(ui, title, side->layers.size() + side->document.size());
        if (side->layers.empty() && side->document.empty()) {
            const Rect r = ui.allocate(ui.available_width(), 22);
            text_at(ui, tr("None."), r.x0 + 16, (r.y0 + r.y1) / 2, t[6]);
        }
        const std::size_t n = review_listed_layers(*side);
        const Rect clip = ui.screen();
        for (std::size_t i = 0; i < n; ++i) {
            const ReviewLayerChange& l = side->layers[i];
            // Rows far outside the view only take their room.
            const Point at = ui.layout_cursor();
            if (at.y > clip.y1 + 200 || at.y < clip.y0 - 2000) {
                float h = kChangeRowHeight + 4 + 16 * static_cast<float>(l.properties.size());
                ui.allocate(ui.available_width(), h);
                continue;
            }
            const WidgetId id =
                ui_support::child_id(ui_support::keyed_pair("review_layer", title), std::to_string(l.id));
            const bool selected = state.selection && *state.selection == l.id;
            const Response resp =
                change_row(ui, id, l.change, l.kind, l.name, l.depth, selected, tr("Show this layer"));
            if (resp.hovered) hovered = l.id;
            if (resp.clicked) action = ReviewAction{ReviewAction::Kind::select_layer, l.id, {}, {}};
            change_property_lines(ui, l);
        }
        for (std::size_t i = 0; i < side->document.size(); ++i) {
            const ReviewDocumentChange& d = side->document[i];
            const WidgetId id =
                ui_support::child_id(ui_support::keyed_pair("review_doc", title), std::to_string(i));
            change_row(ui, id, d.change, {}, d.label, 0, false, d.label);
        }
        if (review_side_truncated(*side)) {
            const Rect r = ui.allocate(ui.available_width(), 22);
            text_at(ui, tr("Only the first changed layers are listed."), r.x0 + 16, (r.y0 + r.y1) / 2, t[6]);
        }
        ui.allocate(ui.available_width(), 8);
    }
}

void frame_comparison_pane(Ui& ui, Rect pane, BranchReviewState& state) {
    if (auto message = frame_comparison_message(state.frame_comparison)) {
        pane_message(ui, pane, *message);
        return;
    }
    const FrameComparison& c = *state.frame_comparison;
    compare_view(ui, pane, c.main, c.branch, c.frame, state.compare_mode, state.compare_split, tr("Main"),
                 tr("Branch"));
}

void branch_review_window(AppState& app, Ui& ui) {
    if (!app.branch_review) return;
    BranchReviewState state = std::move(*app.branch_review);
    app.branch_review.reset();
    if (!refresh_branch_review(app.session, state)) return;
    const Rect screen = ui.screen();
    const ReviewWindowSize size = review_window_size(screen.width(), screen.height());
    const float inner_w = size.width - 2 * kDialogMargin;
    const float body_h = size.height - 2 * kDialogMargin - kDialogTitleHeight;
    const Point at{screen.x0 + (screen.width() - size.width) / 2,
                   screen.y0 + (screen.height() - size.height) / 2};
    std::optional<ReviewAction> action;
    std::optional<engine::NodeId> hovered;
    const bool open = styled_window(
        ui, ui_support::key_id("branch_review_window"), tr("Review and merge"), at, inner_w,
        [&](Ui& u, float w) {
            const auto& t = u.tokens();
            const Point origin = u.layout_cursor();
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
            if (!state.review) {
                u.allocate(w, body_h);
                ImGui::PopStyleVar();
                return;
            }
            const auto* report = std::get_if<BranchReviewReport>(&state.review->outcome);
            const auto* error = std::get_if<std::string>(&state.review->outcome);
            if (compare_header(u, w, tr("Review and merge"), report ? std::string_view(report->name) : "",
                               state.compare_mode))
                action = ReviewAction{ReviewAction::Kind::close, 0, {}, {}};
            const float content_h = std::max(body_h - 98, 40.0f);
            const float top = origin.y + kHeaderHeight;
            const Rect pane{origin.x, top, origin.x + std::max(w - kListWidth - 1, 40.0f), top + content_h};
            frame_comparison_pane(u, pane, state);
            u.painter().line({pane.x1 + 0.5f, top}, {pane.x1 + 0.5f, top + content_h}, t[3], 1);
            move_to(pane.x1 + 1, top);
            ImGui::BeginChild(
                static_cast<ImGuiID>(ui_support::imgui_id(ui_support::key_id("branch_review_list"))),
                ImVec2(kListWidth, content_h), false, ImGuiWindowFlags_NoBackground);
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
            {
                const ChildListPainting painting(u);
                if (error)
                    branch_review_side(u, *error);
                else
                    branch_review_side(u, *report, state, hovered, action);
            }
            ImGui::PopStyleVar();
            ImGui::EndChild();
            move_to(origin.x, top + content_h);
            const Rect footer = u.allocate(w, kFooterHeight);
            if (report) {
                u.painter().line({footer.x0, footer.y0 + 0.5f}, {footer.x1, footer.y0 + 0.5f}, t[3], 1);
                const ReviewFooter f = review_footer(*report, state.resolutions);
                text_at(u, f.status, footer.x0 + 16, (footer.y0 + footer.y1) / 2, f.warning ? t[22] : t[6]);
                const float cy = (footer.y0 + footer.y1) / 2;
                float x = footer.x1;
                const auto button = [&](std::string_view key, std::string_view label, bool primary,
                                        bool enabled, std::string_view hover) {
                    const float bw = text_button_width(u, label);
                    const Rect r{x - bw, cy - kControlHeight / 2, x, cy + kControlHeight / 2};
                    x -= bw + 8;
                    const WidgetId id = ui_support::key_id(key);
                    const Response resp = text_button_at(u, id, r, label, primary, enabled);
                    if (resp.hovered && !hover.empty()) u.set_tooltip(id, hover);
                    return resp.clicked && enabled;
                };
                if (button("review_merge", tr("Merge into main"), true, f.merge_enabled,
                           tr("Merge the branch into the main file (one undo step) and archive it")))
                    action = ReviewAction{ReviewAction::Kind::merge, 0, {}, {}};
                if (button("review_update", tr("Update from main"), false, f.update_enabled,
                           tr("Bring the main file's changes into the branch")))
                    action = ReviewAction{ReviewAction::Kind::update_from_main, 0, {}, {}};
                if (button("review_close", tr("Close"), false, true, {}))
                    action = ReviewAction{ReviewAction::Kind::close, 0, {}, {}};
            }
            ImGui::PopStyleVar();
        });
    state.hovered_layer = hovered;
    app.branch_review = std::move(state);
    if (!open) {
        app.branch_review.reset();
        return;
    }
    if (action) apply_review_action(app, *action);
}

void branch_banner(AppState& app, Ui& ui, Rect canvas) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->branch_of || tab->preview || app.branch_review) return;
    const engine::DocumentTab* main = engine::tab_by_id(app.session, tab->branch_of->tab);
    if (!main) return;
    const engine::BranchRecord* record = nullptr;
    for (const engine::BranchRecord& b : main->branches)
        if (b.id == tab->branch_of->branch) record = &b;
    if (!record) return;
    const BranchBannerInputs in{record->name, main->document ? main->document->name : std::string(),
                                record->state == engine::BranchState::active};
    if (banner_row(ui, ui_support::key_id("branch_banner"), canvas, [&](BannerRow& row) {
            return branch_banner_content(row, in, ui.tokens()[5], ui.tokens()[6]);
        }))
        app.branch_review = fresh_branch_review(record->id, main->id);
}

// ---- Compare changes

void compare_change_list(Ui& ui, std::span<const ReviewLayerChange> layers, bool truncated,
                         std::optional<engine::NodeId>& hovered, std::optional<engine::NodeId>& chosen) {
    const std::size_t n = std::min(layers.size(), kMaxReviewLayerRows);
    for (std::size_t i = 0; i < n; ++i) {
        const ReviewLayerChange& l = layers[i];
        const bool removed = l.change == ReviewChange::removed;
        const WidgetId id = ui_support::keyed_pair("compare_layer", std::to_string(l.id));
        const Response resp = change_row(ui, id, l.change, l.kind, l.name, l.depth, false,
                                         removed ? tr("Removed since it was marked") : tr("Select layer"));
        if (resp.hovered) hovered = l.id;
        if (resp.clicked && !removed) chosen = l.id;
        change_property_lines(ui, l);
    }
    if (truncated || layers.size() > kMaxReviewLayerRows) {
        const Rect r = ui.allocate(ui.available_width(), 22);
        text_at(ui,
                format_placeholders(tr("Only the first {n} changed layers are listed."),
                                    {{"n", std::to_string(kMaxReviewLayerRows)}}),
                r.x0 + 16, (r.y0 + r.y1) / 2, ui.tokens()[6]);
    }
}

bool compare_changes_body(Ui& ui, Point size, CompareMode& mode, float& split, const CompareChangesBody& body,
                          const std::function<void(Ui&)>& footer, std::optional<engine::NodeId>& hovered,
                          std::optional<engine::NodeId>& chosen) {
    const auto& t = ui.tokens();
    const Point origin = ui.layout_cursor();
    const bool closed = compare_header(ui, size.x, tr("Compare changes"), body.subtitle, mode);
    const float content_h = std::max(size.y - 98, 40.0f);
    const float top = origin.y + kHeaderHeight;
    const Rect pane{origin.x, top, origin.x + std::max(size.x - kListWidth - 1, 40.0f), top + content_h};
    if (body.before && body.after)
        compare_view(ui, pane, body.before, body.after, body.frame, mode, split, tr("Before"), tr("Now"));
    else
        pane_message(ui, pane, tr("No layer changes to show."));
    ui.painter().line({pane.x1 + 0.5f, top}, {pane.x1 + 0.5f, top + content_h}, t[3], 1);
    move_to(pane.x1 + 1, top);
    ImGui::BeginChild(static_cast<ImGuiID>(ui_support::imgui_id(ui_support::key_id("compare_list"))),
                      ImVec2(kListWidth, content_h), false, ImGuiWindowFlags_NoBackground);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    {
        const ChildListPainting painting(ui);
        compare_change_list(ui, body.layers, body.truncated, hovered, chosen);
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
    move_to(origin.x, top + content_h);
    const Rect f = ui.allocate(size.x, kFooterHeight);
    ui.painter().line({f.x0, f.y0 + 0.5f}, {f.x1, f.y0 + 0.5f}, t[3], 1);
    if (footer) {
        move_to(f.x0 + 16, f.y0 + (kFooterHeight - kControlHeight) / 2);
        footer(ui);
    }
    move_to(origin.x, f.y1);
    return closed;
}

}  // namespace brendosta::ui
