#pragma once
// The assets view of the left panel: the search row, the document's components and each linked
// library's as tile grids under their section titles, and what a click, a drag and a drop do.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui-support/ui.h"
#include "ui/panels/assets/asset_model.h"
#include "ui/panels/assets/asset_thumbnails.h"

namespace brendosta::ui {

struct AppState;

// What a tile reported this frame.
struct AssetTileAction {
    enum class Kind : std::uint8_t { place, start_drag, toggle, hide };
    Kind kind = Kind::place;
    AssetRef ref;
    bool is_set = false;  // for hide: the new hide-when-publishing flag
    std::string key;      // of a folder toggled
    bool operator==(const AssetTileAction&) const = default;
};

// One list of folders as two-column tiles; only the rows within the clip are painted, their keys and
// those of one row above and below go to `requests`. A tile shows its thumbnail from `thumbnails` when
// one was made, else its placeholder icon.
void asset_component_grid(ui_support::Ui& ui, ui_support::Rect clip, float W,
                          const std::optional<std::string>& library, const std::vector<AssetFolder>& folders,
                          bool filter_active, const std::set<std::string, std::less<>>& collapsed,
                          std::vector<ThumbnailKey>& requests, std::optional<AssetTileAction>& action,
                          ThumbnailPass* thumbnails = nullptr);
// The thumbnail of a `w`-point tile: centred, 14 points of margin, never above a pixel a texture pixel.
ui_support::Rect tile_thumbnail_rect(ui_support::Rect square, float tex_w, float tex_h, float ppp);
// The pass and its sources for a frame of the assets view: the active document and each loaded
// library's package, then the thumbnail pass over the requests, with the repaints it asks for.
void run_thumbnail_pass(AppState& app, ui_support::Ui& ui, ThumbnailPass& pass, const engine::Snapshot& doc,
                        const std::vector<AssetLibrarySection>& sections,
                        const std::vector<ThumbnailKey>& requests, float W);
// A 32-point row with the title in the semibold face; the text's rectangle.
ui_support::Rect asset_section_label(ui_support::Ui& ui, float width, std::string_view text);
void asset_note_text(ui_support::Ui& ui, std::string_view text);
// A 44-point row with the "Library updates available" banner, its tooltip counting `count`, and its
// "Update" button; whether that was clicked.
bool library_updates_banner(ui_support::Ui& ui, float W, std::size_t count);

// A list the wheel scrolls while the pointer is over it: begun, the layout cursor stands at its top less
// the scroll and drawing is clipped to it; ended, the scroll is kept within what was laid out and the
// clip is taken off.
struct WheelList {
    ui_support::Rect list;
    ui_support::WidgetId id = 0;
    float scroll = 0;
};
WheelList begin_wheel_list(ui_support::Ui& ui, ui_support::Rect list, ui_support::WidgetId id);
void end_wheel_list(ui_support::Ui& ui, const WheelList& w);

// The whole view, below the left panel's header.
void assets_panel(AppState& app, ui_support::Ui& ui, ui_support::Rect area);

}  // namespace brendosta::ui
