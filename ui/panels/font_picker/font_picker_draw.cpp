/*
 * Draws a searchable list of font families, with each name shown in its own face where a preview
 * image can be had and in the interface font otherwise. Each frame font_picker reads the arrow
 * keys and the search text, builds the rows, and hands those in view to font_family_rows, which
 * may call a painter made by family_preview_painter. That painter and text_style_sample both go
 * through paint_font_preview, which gets an image and puts it on the ImGui draw list. What must
 * last between frames, such as the query, highlight, scroll figures and textures, is kept in the
 * widget memory.
 */
#include "ui/panels/font_picker/font_picker_draw.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "base/ascii.h"
#include "ui-support/texture.h"
#include "ui/i18n/bidi.h"
#include "ui/icons/icons.h"
#include "ui/panels/font_picker/font_previews.h"
#include "ui/widgets/list_containers.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::Rect;
using ui_support::Sense;
using ui_support::Ui;

constexpr std::string_view kQueryKey = "font_query";
// Also the parent of the "offset", "visible" and "scroll_to" child ids used in font_picker.
constexpr std::string_view kHighlightKey = "font_highlight";

using TextureMap = std::unordered_map<std::uint64_t, std::shared_ptr<ui_support::Texture>>;

}  // namespace

// An empty result means there is no image, so the caller should draw plain text instead. Zero
// means an image exists but its placement has no width, which callers still count as painted.
std::optional<float> paint_font_preview(Ui& ui, const model::TextStyle& style, std::string_view text, float x,
                                        float y, float max_width, float max_height, ui_support::Colour tint,
                                        int& budget, const std::function<void()>& repaint) {
    FontPreviewCache& cache = font_preview_cache(ui.memory());
    // This map owns the textures, while a preview image carries only the numeric handle that is
    // the key here.
    const std::shared_ptr<TextureMap> textures =
        ui.memory().shared<TextureMap>(key_id("font_preview_textures"));
    PreviewServices services;
    services.request_repaint = repaint;
    services.upload = [&](const PreviewPixels& px) -> std::optional<std::uint64_t> {
        // The textures go with the cache's entries: both are let go of together.
        if (textures->size() >= kMaxFontPreviews) {
            textures->clear();
            cache.clear();
        }
        // A coverage mask, so that the tint colours it.
        std::vector<std::uint8_t> mask = px.rgba;
        // Only alpha is kept, as the draw multiplies the texture by the tint: a pixel of 10, 20,
        // 30, 128 becomes 255, 255, 255, 128 and shows the tint at about half strength.
        for (std::size_t i = 0; i + 3 < mask.size(); i += 4)
            mask[i] = mask[i + 1] = mask[i + 2] = 255;
        auto texture = std::make_shared<ui_support::Texture>();
        texture->upload(px.width, px.height, mask.data());
        if (!texture->valid()) return std::nullopt;
        // The handle has to be read before the texture is moved into the map on the next line.
        const auto handle = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(texture->id()));
        (*textures)[handle] = std::move(texture);
        return handle;
    };
    const std::optional<PreviewImage> image =
        font_preview_image(cache, style, text, ui.ppp(), budget, services);
    if (!image) return std::nullopt;
    const PreviewPlacement p = preview_placement(*image, ui.ppp(), x, y, max_width, max_height);
    if (p.width <= 0) return 0.0f;
    ImGui::GetWindowDrawList()->AddImage(
        reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(image->texture)), ImVec2(p.x0, p.y0),
        ImVec2(p.x1, p.y1), ImVec2(p.u0, p.v0), ImVec2(p.u1, p.v1), IM_COL32(tint.r, tint.g, tint.b, tint.a));
    return p.width;
}

// Returns the width drawn, or 0 when there is no room or no text layout. In the plain text
// fallback, y is the vertical centre of the line, not its top.
float text_style_sample(Ui& ui, const model::TextStyle& style, std::string_view text, double max_size,
                        float x, float y, float max_width, float max_height, int& budget,
                        const std::function<void()>& repaint) {
    if (max_width <= 0) return 0;
    // Resized on a copy, so the caller's style keeps its real font size.
    model::TextStyle sample = style;
    sample.font_size = sample_font_size(style.font_size, max_size);
    const ui_support::Colour tint = ui.tokens()[30];
    if (const std::optional<float> w =
            paint_font_preview(ui, sample, text, x, y, max_width, max_height, tint, budget, repaint))
        return *w;
    const auto g = layout_ui_text_bidi(ui, text, LabelFont{11}, tint, max_width);
    if (!g) return 0;
    ui.painter().galley(g, {x, y - g->height / 2}, tint);
    return g->width;
}

// The painter holds the budget by reference, so the caller's counter must outlive it; all rows
// painted through it draw on that one counter.
FamilyNamePainter family_preview_painter(int& budget, std::function<void()> repaint) {
    return [&budget, repaint = std::move(repaint)](Ui& ui, std::string_view family, float x, float y,
                                                   float max_width, ui_support::Colour tint) {
        const std::optional<model::TextStyle> style = family_name_preview_style(family, 13);
        if (!style) return false;
        return paint_font_preview(ui, *style, family, x, y, max_width, kFontRowHeight, tint, budget, repaint)
            .has_value();
    };
}

// Draws rows from first up to but not including last. The two outputs are written only when a row
// is clicked or hovered, so the caller should pass them in empty.
void font_family_rows(Ui& ui, const FontRowsInput& in, std::optional<std::string>& chosen,
                      std::optional<std::string>& hovered) {
    const auto& t = ui.tokens();
    for (std::size_t i = in.first; i < in.last && i < in.rows.size(); ++i) {
        const FontRow& row = in.rows[i];
        const Rect r = ui.allocate(in.width, kFontRowHeight);
        const float cy = (r.y0 + r.y1) / 2;
        // Headings take the same height as families, which keeps a row's position a plain multiple
        // of its index. They skip the interaction below and so can't be clicked or hovered.
        if (row.heading) {
            const auto g = ui.text(row.text, 10.5f, ui_support::FontFamily::semibold);
            ui.painter().galley(g, {r.x0 + 8, cy - g->height / 2}, t[32]);
            continue;
        }
        // Keyed by the index in the whole list, not the place on screen, so a row keeps its id
        // while the list scrolls.
        const ui_support::Response resp = ui.interact(keyed_number("font_row", i), r, Sense::click);
        const bool lit = resp.hovered || in.highlighted == i;
        if (lit) ui.painter().fill_rect(r, t[31], 5);
        const ui_support::Colour colour = t[30];
        if (in.current && base::ascii_iequal(*in.current, row.text))
            paint_icon(ui.painter(), {r.x0 + 10 - 6, cy - 6, r.x0 + 10 + 6, cy + 6}, Icon::Check, colour,
                       ui.ppp());
        // Text starts 22 in, clear of the tick that spans 4 to 16, and stops 6 short of the right
        // edge: a width of 200 leaves 172.
        const float max_w = in.width - 28;
        ui.painter().push_clip({r.x0, r.y0, r.x0 + 22 + max_w, r.y1});
        // Both the pointer and the function it points to may be empty; either case, or a painter
        // returning false, leads to the plain name.
        const bool previewed =
            in.preview && *in.preview && (*in.preview)(ui, row.text, r.x0 + 22, cy, max_w, colour);
        if (!previewed) {
            const auto g = ui.text(row.text, 12);
            ui.painter().galley(g, {r.x0 + 22, cy - g->height / 2}, colour);
        }
        ui.painter().pop_clip();
        if (resp.clicked) chosen = row.text;
        if (resp.hovered) hovered = row.text;
    }
}

FontPickerResult font_picker(Ui& ui, std::span<const std::string> families, float width,
                             const std::optional<std::string>& current, bool just_opened,
                             const FamilyNamePainter* preview, float list_height) {
    ui_support::WidgetMemory& memory = ui.memory();
    const auto query_id = key_id(kQueryKey), highlight_id = key_id(kHighlightKey);
    if (just_opened) {
        memory.remove<std::string>(query_id);
        memory.remove<FontHighlight>(highlight_id);
        ui.request_focus(query_id);
    }
    // Arrow presses of this frame, taken before the search box sees them.
    int d = 0;
    // Presses add up to a net step, so two Downs and an Up in one frame move by one.
    for (const auto& e : ui.input().keyboard) {
        if (e.kind != ui_support::InputEvent::Kind::key || !e.down) continue;
        if (e.name == "Down") ++d;
        if (e.name == "Up") --d;
    }
    if (d != 0) {
        ui.consume_key("Down");
        ui.consume_key("Up");
    }
    std::string search = memory.get<std::string>(query_id).value_or("");
    search_box(ui, query_id, search, width, tr("Search fonts"));
    memory.set(query_id, search);
    const std::string query = font_query(search);
    const std::vector<FontRow> rows = font_rows(families, query, recent_fonts(memory));
    FontPickerResult result;
    // Headings alone count as no match, as does an empty list.
    if (std::none_of(rows.begin(), rows.end(), [](const FontRow& r) { return !r.heading; })) {
        ui.allocate(0, 6);
        label_galley(ui, tr("No fonts match"), ui.tokens()[32]);
        return result;
    }
    std::optional<std::size_t> highlight;
    // An index means something only for the rows it was chosen from, so a highlight stored under
    // other search text is ignored.
    if (const auto h = memory.get<FontHighlight>(highlight_id); h && h->query == search) highlight = h->index;
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    // The distance from one row's top to the next, including the gap ImGui leaves between items.
    const float row_h = kFontRowHeight + spacing;
    const auto offset_id = ui_support::child_id(highlight_id, "offset");
    if (d != 0) {
        highlight = move_font_highlight(rows, highlight, current, d);
        if (highlight) {
            memory.set(highlight_id, FontHighlight{*highlight, search});
            const float visible =
                memory.get<float>(ui_support::child_id(highlight_id, "visible")).value_or(list_height);
            const float offset = memory.get<float>(offset_id).value_or(0);
            // Stored rather than applied here, because the scroll must be set inside the child
            // window opened further down.
            memory.set(ui_support::child_id(highlight_id, "scroll_to"),
                       font_list_offset(*highlight, row_h, offset, visible));
        }
    }
    if (ui.focused() != query_id && ui.key_pressed("Enter")) {
        result.picked = font_enter_pick(rows, highlight);
        return result;
    }
    const float total = row_h * static_cast<float>(rows.size());
    const float height = std::min(total, list_height);
    ImGui::BeginChild(static_cast<ImGuiID>(ui_support::imgui_id(key_id("font_list"))),
                      ImVec2(width, std::max(height, 64.0f)), false, ImGuiWindowFlags_NoBackground);
    // Taking the value removes it, so the list jumps once and can then be scrolled freely. ImGui
    // applies it at the window's next Begin, so the scroll read below is still the old one.
    if (const auto to = memory.take<float>(ui_support::child_id(highlight_id, "scroll_to")))
        ImGui::SetScrollY(*to);
    const float scroll = ImGui::GetScrollY();
    memory.set(offset_id, scroll);
    // Uses the same floor of 64 as the child window, so that the next arrow press works with the
    // height really shown.
    memory.set(ui_support::child_id(highlight_id, "visible"), std::max(height, 64.0f));
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const auto [first, last] = rows_in_view(rows.size(), row_h, scroll, std::max(height, 64.0f));
    // Skips the space of the rows above the view: with rows 30 apart and first at 10, drawing
    // starts 300 down.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + row_h * static_cast<float>(first)));
    std::optional<std::string> chosen, hovered;
    font_family_rows(ui, {rows, first, last, highlight, current, preview, width}, chosen, hovered);
    ImGui::SetCursorScreenPos(origin);
    // Spans the full list from its origin, so the scroll range covers the rows that were not
    // drawn.
    ImGui::Dummy(ImVec2(width, total));
    ImGui::EndChild();
    result.picked = chosen;
    // A highlight is reported only when it lies within the rows and is on a family, not a heading.
    if (highlight && *highlight < rows.size() && !rows[*highlight].heading)
        result.highlighted = rows[*highlight].text;
    result.hovered = hovered;
    return result;
}

}  // namespace brendosta::ui
