#pragma once
// The assets view's listing and its actions as data: the search filter, the document's components
// grouped by folder, the state note of a library section, what placing, dropping and applying send, the
// tile grid's geometry and the thumbnail cache with its production pass. Drawing lives in asset_draw.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/library/library_cache.h"
#include "engine/session.h"
#include "json/value.h"
#include "model/document.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

using model::NodeId;

// Trimmed and lower-cased: spaces alone match everything, capitals as lower case.
std::string asset_filter(std::string_view typed);

struct AssetComponent {
    std::string display_name;
    std::string full_name;
    NodeId id = 0;
    bool is_set = false;
    bool hidden = false;  // the name begins with "." or "_"
    bool operator==(const AssetComponent&) const = default;
};
struct AssetFolder {
    std::string key;  // the section key, "/" and the folder path
    std::string path;
    std::vector<AssetComponent> components;
    bool operator==(const AssetFolder&) const = default;
};
// The folder path (segments but the last, joined with " / ") and the display name of a layer name.
std::pair<std::string, std::string> component_folder_and_name(std::string_view name);
AssetComponent asset_component(const model::Node& node);
// Sorted by folder path and display name (both lower-cased), then id; a folder per run of one path.
std::vector<AssetFolder> group_asset_components(std::string_view section_key,
                                                std::vector<std::pair<AssetComponent, std::string>> entries);
// Component sets and the components outside sets, not on the hidden library page nor inside instances,
// whose lower-cased name holds the filter.
std::vector<AssetFolder> local_component_folders(const model::Document& doc, std::string_view filter);

// One section per library link, in link order, from the libraries the cache holds (nothing is read
// here). With a filter, sections without matching components are left out.
struct AssetLibrarySection {
    std::string id;
    std::string name;
    std::string source;
    std::optional<std::string> state;  // why it shows no assets
    std::vector<AssetFolder> folders;
    std::shared_ptr<const model::PublishedLibrary> library;
};
std::vector<AssetLibrarySection> library_sections(const model::Document& doc,
                                                  const engine::LibraryCache& cache, std::string_view filter);

// What the assets view lists for one filter: the document's components and the linked libraries'
// sections.
struct AssetListing {
    std::vector<AssetFolder> local;
    std::vector<AssetLibrarySection> sections;
};
// The listing walks every layer, so it is built again only when the document, the filter, the
// interface language or the cache's entry for a linked library is another one.
struct AssetListingMemo {
    engine::Snapshot doc;
    std::string filter;
    std::string_view language;
    std::vector<std::optional<std::variant<engine::SharedLibrary, std::string>>> libraries;
    std::shared_ptr<const AssetListing> listing;
};
std::shared_ptr<const AssetListing> asset_listing(AssetListingMemo& memo, const engine::Snapshot& doc,
                                                  const engine::LibraryCache& cache, std::string_view filter);

// The library items with newer versions (components, styles, collections and variables) over the
// libraries of the document's links that the cache holds, each of the link's own id.
std::size_t library_update_count(const model::Document& doc, const engine::LibraryCache& cache);
// The same, counted again only when the document or a link's library in the cache is another one.
struct UpdateCountMemo {
    engine::Snapshot doc;
    std::vector<std::pair<std::string, engine::SharedLibrary>> libraries;
    std::size_t count = 0;
};
std::size_t library_update_count(UpdateCountMemo& memo, const engine::Snapshot& doc,
                                 const engine::LibraryCache& cache);

// "Can't read this library: {e}" for a section's state text.
std::string library_state_note(std::string_view message);
// The state of a section whose file now holds another library.
std::string other_library_message(std::string_view name);

// ---- Actions

struct AssetRef {
    std::optional<std::string> library;
    NodeId id = 0;
    bool operator==(const AssetRef&) const = default;
};
Command place_asset_command(const AssetRef& ref, double x, double y);
Command swap_asset_command(const AssetRef& ref, double x, double y);
// The page point under a screen point of the canvas.
struct CanvasView {
    double centre_x = 0, centre_y = 0;
    double zoom = 1;
    double canvas_x = 0, canvas_y = 0;  // the canvas rectangle's top-left on screen
    double width = 0, height = 0;       // its visible size
};
std::pair<double, double> canvas_page_point(const CanvasView& view, double screen_x, double screen_y);
bool on_canvas(const CanvasView& view, double screen_x, double screen_y);
Command hide_when_publishing_command(NodeId id, bool on);

// What a drop ends as: a swap (Alt over an instance), a place (over a container) or nothing.
enum class DropKind : std::uint8_t { nothing, swap, place };
std::optional<Command> drop_command(DropKind kind, const AssetRef& ref, std::pair<double, double> point);
// The instance an Alt-drop of the asset at the page point swaps: the nearest instance on the hit
// layer's path, one of the asset's own set first.
std::optional<NodeId> asset_swap_target(const model::Document& doc, NodeId page, const AssetRef& ref,
                                        std::pair<double, double> point);

// ---- Tile grid

float asset_tile_width(float W);
float asset_row_pitch(float W);
std::size_t asset_grid_rows(std::size_t n);
// Rows [first, end) that the clip shows of a block at `block_top`.
std::pair<std::size_t, std::size_t> asset_visible_rows(float clip_top, float clip_bottom, float block_top,
                                                       float pitch, std::size_t rows);
// The painted rows and one above and below.
std::pair<std::size_t, std::size_t> asset_request_rows(std::pair<std::size_t, std::size_t> visible,
                                                       std::size_t rows);

// ---- Thumbnails

struct ThumbnailKey {
    std::optional<std::string> library;
    NodeId id = 0;
    auto operator<=>(const ThumbnailKey&) const = default;
};
// The render scale of a layer whose larger side is `m` asked for at `size` pixels: at most 2; none
// when m is not a positive finite number.
std::optional<double> thumbnail_scale(double size, double m);
// Pixels of a thumbnail for a panel `W` points wide.
float thumbnail_pixel_size(float W, float ppp);

// Entries by key (a missing texture is kept too, so a layer that cannot be rendered is not tried
// again), at most 600, the least recently used going first.
template <class Texture>
class ThumbnailCache {
  public:
    static constexpr std::size_t kMaxEntries = 600;
    static constexpr std::size_t kPerFrame = 8;

    bool contains(const ThumbnailKey& key) const { return entries_.count(key) != 0; }
    // The texture, marking the entry used.
    const std::optional<Texture>* find(const ThumbnailKey& key) {
        auto it = entries_.find(key);
        if (it == entries_.end()) return nullptr;
        order_.splice(order_.end(), order_, it->second.second);
        return &it->second.first;
    }
    void put(const ThumbnailKey& key, std::optional<Texture> texture) {
        auto it = entries_.find(key);
        if (it != entries_.end()) {
            it->second.first = std::move(texture);
            order_.splice(order_.end(), order_, it->second.second);
        } else {
            order_.push_back(key);
            entries_.emplace(key, std::pair{std::move(texture), std::prev(order_.end())});
        }
        while (entries_.size() > kMaxEntries) {
            entries_.erase(order_.front());
            order_.pop_front();
        }
    }
    void erase_if(const std::function<bool(const ThumbnailKey&)>& drop) {
        for (auto it = order_.begin(); it != order_.end();) {
            if (drop(*it)) {
                entries_.erase(*it);
                it = order_.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::size_t size() const { return entries_.size(); }

  private:
    std::list<ThumbnailKey> order_;
    std::map<ThumbnailKey, std::pair<std::optional<Texture>, std::list<ThumbnailKey>::iterator>> entries_;
};

// The layer a component's thumbnail shows: a set's default variant, else the layer itself.
NodeId thumbnail_layer(const model::Document& doc, NodeId id);

}  // namespace brendosta::ui
