/*
 * Turns the document and the cached libraries into the sorted folders the assets view lists, and
 * turns clicks and drops into commands. A listing starts in asset_listing, which reuses the
 * caller's memo or runs local_component_folders and library_sections; both filter by name, split
 * names into folder and display name, and hand the pairs to group_asset_components. The filter has
 * to come from asset_filter, because names are lower-cased before they are searched for it. The
 * functions at the end are plain arithmetic for the tile grid and the thumbnail sizes. State
 * between calls is held in the memos the caller passes in.
 */
#include "ui/panels/assets/asset_model.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "engine/canvas/drop_placement.h"
#include "engine/components/component_properties.h"
#include "engine/layers/layer_queries.h"
#include "engine/library/updates.h"
#include "model/tree.h"
#include "ui/i18n/lookup.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

using json::Json;

namespace {

// Strips spaces, tabs and line breaks at both ends; a text of nothing else gives an empty string.
std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// JSON has no NaN or infinity, so a coordinate that is not finite is sent as null.
Json coordinate(double v) {
    return std::isfinite(v) ? Json(v) : Json(nullptr);
}

Json with_library(const AssetRef& ref, double x, double y) {
    Json params{
        {"component", static_cast<std::uint64_t>(ref.id)}, {"x", coordinate(x)}, {"y", coordinate(y)}};
    // The key is left out for an asset of the document itself, whose commands go by other names.
    if (ref.library) params["library"] = *ref.library;
    return params;
}

}  // namespace

// Spaces inside the text stay, so "icon  a" with two spaces does not match a name with one.
std::string asset_filter(std::string_view typed) {
    return base::to_lower(trim(typed));
}

// Splits at each slash and trims the pieces: "Forms/ Input //Text" gives the parts Forms, Input
// and Text, so the folder is "Forms / Input" and the display name "Text". A name without a slash
// has an empty folder.
std::pair<std::string, std::string> component_folder_and_name(std::string_view name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto slash = name.find('/', start);
        std::string part =
            trim(name.substr(start, slash == std::string_view::npos ? name.npos : slash - start));
        // Dropping empty pieces makes leading, trailing and doubled slashes harmless to the folder
        // path.
        if (!part.empty()) parts.push_back(std::move(part));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // A name of slashes and blanks alone has no parts, so it is shown as it stands rather than as
    // an empty label.
    if (parts.empty()) return {std::string(), std::string(name)};
    std::string folder;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (!folder.empty()) folder += " / ";
        folder += parts[i];
    }
    return {folder, parts.back()};
}

AssetComponent asset_component(const model::Node& node) {
    AssetComponent c;
    c.full_name = node.name;
    c.display_name = component_folder_and_name(node.name).second;
    c.id = node.id;
    c.is_set = model::is_kind<model::ComponentSet>(node.kind);
    // Tests the first character of the whole name, not of the display name: "_Icons/Arrow" is
    // hidden, "Icons/_Arrow" is not.
    c.hidden = !node.name.empty() && (node.name[0] == '.' || node.name[0] == '_');
    return c;
}

std::vector<AssetFolder> group_asset_components(std::string_view section_key,
                                                std::vector<std::pair<AssetComponent, std::string>> entries) {
    // The lower-cased texts are made once per entry instead of in each comparison; `at` leads back
    // to the entry.
    struct Keyed {
        std::string folder, name;
        std::size_t at;
    };
    std::vector<Keyed> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        keys.push_back({base::to_lower(entries[i].second), base::to_lower(entries[i].first.display_name), i});
    // Only the keys are reordered. The entries must stay in place and intact until the sort is
    // over, since the comparison reads ids from them by index.
    std::stable_sort(keys.begin(), keys.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.folder != b.folder) return a.folder < b.folder;
        if (a.name != b.name) return a.name < b.name;
        return entries[a.at].first.id < entries[b.at].first.id;
    });
    std::vector<AssetFolder> folders;
    for (const Keyed& k : keys) {
        // Each index occurs once among the keys, so moving the component out below never takes the
        // same one twice.
        auto& [component, path] = entries[k.at];
        if (folders.empty() || folders.back().path != path)
            folders.push_back({std::string(section_key) + "/" + path, path, {}});
        folders.back().components.push_back(std::move(component));
    }
    return folders;
}

std::vector<AssetFolder> local_component_folders(const model::Document& doc, std::string_view filter) {
    std::vector<std::pair<AssetComponent, std::string>> entries;
    for (NodeId page : doc.pages)
        for (NodeId id : model::node_and_descendants(doc, page)) {
            const model::Node* n = doc.nodes.find(id);
            if (n == nullptr) continue;
            const bool set = model::is_kind<model::ComponentSet>(n->kind);
            // A component directly inside a set is a variant. The set already stands for it in the
            // list, so it gets no tile of its own.
            bool component = model::is_kind<model::Component>(n->kind);
            if (component && n->parent)
                if (const model::Node* p = doc.nodes.find(*n->parent);
                    p && model::is_kind<model::ComponentSet>(p->kind))
                    component = false;
            if (!set && !component) continue;
            if (model::in_library_components_page(doc, id) || engine::enclosing_instance(doc, id)) continue;
            // The whole name is searched, folders included, so "forms" finds "Forms/Input"
            // although the tile reads "Input".
            if (!filter.empty() && base::to_lower(n->name).find(filter) == std::string::npos) continue;
            entries.emplace_back(asset_component(*n), component_folder_and_name(n->name).first);
        }
    // With an empty section key the folder keys start with the slash, as in "/Forms", while a
    // library's start with its link id.
    return group_asset_components("", std::move(entries));
}

// A section ends in one of three ways: with a state text when the cache holds an error or a
// library of another id, with folders when the right library is loaded, or with neither while the
// cache has nothing for the link's path.
std::vector<AssetLibrarySection> library_sections(const model::Document& doc,
                                                  const engine::LibraryCache& cache,
                                                  std::string_view filter) {
    std::vector<AssetLibrarySection> out;
    for (const model::LibraryLink& link : doc.libraries->enabled) {
        AssetLibrarySection s{link.id, link.name, link.path, std::nullopt, {}, nullptr};
        if (auto it = cache.entries.find(link.path); it != cache.entries.end()) {
            if (const auto* message = std::get_if<std::string>(&it->second.result)) {
                s.state = *message;
            } else if (const auto& lib = std::get<engine::SharedLibrary>(it->second.result); lib) {
                // The cache is looked up by path, so a file replaced by another library would be
                // found here; its components must not be listed under this link's id.
                if (lib->manifest.id != link.id) {
                    s.state = other_library_message(lib->manifest.name);
                } else {
                    std::vector<std::pair<AssetComponent, std::string>> entries;
                    for (const model::LibraryAsset& a : lib->manifest.components) {
                        if (!a.published) continue;
                        if (!filter.empty() && base::to_lower(a.name).find(filter) == std::string::npos)
                            continue;
                        // `hidden` keeps its default of false here, whatever the name begins with.
                        AssetComponent c;
                        c.full_name = a.name;
                        c.display_name = component_folder_and_name(a.name).second;
                        c.id = a.id;
                        c.is_set = a.set;
                        entries.emplace_back(std::move(c), component_folder_and_name(a.name).first);
                    }
                    s.folders = group_asset_components(link.id, std::move(entries));
                    s.library = lib;
                }
            }
        }
        // A section with a state text has no folders, so any filter takes it off the list too.
        if (!filter.empty() && s.folders.empty()) continue;
        out.push_back(std::move(s));
    }
    return out;
}

std::shared_ptr<const AssetListing> asset_listing(AssetListingMemo& memo, const engine::Snapshot& doc,
                                                  const engine::LibraryCache& cache,
                                                  std::string_view filter) {
    // Without a document the memo is left as it was, and the caller still gets a listing it can
    // dereference.
    if (!doc) return std::make_shared<const AssetListing>();
    // The language counts because a section's state may hold text translated when the listing was
    // built.
    const std::optional<i18n::LanguageInfo> language = i18n::current_language();
    const std::string_view code = language ? language->code : std::string_view();
    std::vector<std::optional<std::variant<engine::SharedLibrary, std::string>>> libraries;
    libraries.reserve(doc->libraries->enabled.size());
    for (const model::LibraryLink& link : doc->libraries->enabled) {
        const auto it = cache.entries.find(link.path);
        // An absent entry is stored as nullopt, so a library that finishes loading, fails or
        // leaves the cache makes the vectors differ and the listing is rebuilt.
        libraries.push_back(it == cache.entries.end() ? std::nullopt : std::optional(it->second.result));
    }
    if (!memo.listing || memo.doc != doc || memo.filter != filter || memo.language != code ||
        memo.libraries != libraries) {
        // A new object replaces the old one, so a caller still holding the earlier listing keeps
        // it unchanged.
        memo.listing = std::make_shared<const AssetListing>(
            AssetListing{local_component_folders(*doc, filter), library_sections(*doc, cache, filter)});
        memo.doc = doc;
        memo.filter = std::string(filter);
        memo.language = code;
        memo.libraries = std::move(libraries);
    }
    return memo.listing;
}

namespace {

// The library of the link's own id that the cache holds under its source, or none.
engine::SharedLibrary loaded_library(const model::LibraryLink& link, const engine::LibraryCache& cache) {
    auto it = cache.entries.find(link.path);
    if (it == cache.entries.end()) return nullptr;
    const auto* lib = std::get_if<engine::SharedLibrary>(&it->second.result);
    if (lib == nullptr || !*lib || (*lib)->manifest.id != link.id) return nullptr;
    return *lib;
}

}  // namespace

// Links whose library is not loaded, or is another one, add nothing to the sum.
std::size_t library_update_count(const model::Document& doc, const engine::LibraryCache& cache) {
    std::size_t n = 0;
    for (const model::LibraryLink& link : doc.libraries->enabled)
        if (const engine::SharedLibrary lib = loaded_library(link, cache))
            n += engine::library_updates(doc, *lib).count();
    return n;
}

std::size_t library_update_count(UpdateCountMemo& memo, const engine::Snapshot& doc,
                                 const engine::LibraryCache& cache) {
    if (!doc) return 0;
    std::vector<std::pair<std::string, engine::SharedLibrary>> libraries;
    // A failed link is recorded as a null library, so a change from one error text to another does
    // not cause a recount.
    for (const model::LibraryLink& link : doc->libraries->enabled)
        libraries.emplace_back(link.id, loaded_library(link, cache));
    if (memo.doc != doc || memo.libraries != libraries) {
        memo.count = library_update_count(*doc, cache);
        memo.doc = doc;
        memo.libraries = std::move(libraries);
    }
    return memo.count;
}

std::string library_state_note(std::string_view message) {
    // The template is translated before the message is put in, so the lookup text is the same for
    // each message.
    return format_placeholders(tr("Can't read this library: {e}"), {{"e", std::string(message)}});
}

std::string other_library_message(std::string_view name) {
    return format_placeholders(tr("The file now holds another library (\"{name}\")"),
                               {{"name", std::string(name)}});
}

Command place_asset_command(const AssetRef& ref, double x, double y) {
    return Command{ref.library ? "library.place" : "instance.place", with_library(ref, x, y)};
}

Command swap_asset_command(const AssetRef& ref, double x, double y) {
    return Command{ref.library ? "library.swapAt" : "instance.swapAt", with_library(ref, x, y)};
}

// Undoes the view transform: the middle of the canvas shows the view's centre, and distances from
// it shrink by the zoom. With canvas_x 300, width 800, zoom 2 and centre_x 100, screen x 900 is
// 200 points right of the middle and gives 100 + 200 / 2 = 200.
std::pair<double, double> canvas_page_point(const CanvasView& v, double sx, double sy) {
    // Keeps a zoom of zero or below from dividing by zero or mirroring the point.
    const double zoom = std::max(v.zoom, 1e-9);
    return {v.centre_x + ((sx - v.canvas_x) - v.width * 0.5) / zoom,
            v.centre_y + ((sy - v.canvas_y) - v.height * 0.5) / zoom};
}

// All four edges count as inside.
bool on_canvas(const CanvasView& v, double sx, double sy) {
    return sx >= v.canvas_x && sx <= v.canvas_x + v.width && sy >= v.canvas_y && sy <= v.canvas_y + v.height;
}

Command hide_when_publishing_command(NodeId id, bool on) {
    return Command{"component.hideWhenPublishing",
                   Json{{"ids", Json::array({static_cast<std::uint64_t>(id)})}, {"on", on}}};
}

std::optional<NodeId> asset_swap_target(const model::Document& doc, NodeId page, const AssetRef& ref,
                                        std::pair<double, double> point) {
    std::optional<std::string> set_name;
    // A library asset's id is not an id of this document, so looking it up here could name an
    // unrelated set.
    if (!ref.library) set_name = engine::placement::component_set_name(doc, ref.id);
    return engine::placement::placement_parent_at(doc, page, point.first, point.second, set_name,
                                                  std::nullopt);
}

std::optional<Command> drop_command(DropKind kind, const AssetRef& ref, std::pair<double, double> point) {
    switch (kind) {
        case DropKind::swap:
            return swap_asset_command(ref, point.first, point.second);
        case DropKind::place:
            return place_asset_command(ref, point.first, point.second);
        case DropKind::nothing:
            break;
    }
    return std::nullopt;
}

// Half of what is left after the fixed spacing, for two columns: W 240 gives 100. Below W 120 the
// width stays at 40.
float asset_tile_width(float W) {
    return std::max((W - 32 - 8) * 0.5f, 40.0f);
}
float asset_row_pitch(float W) {
    return asset_tile_width(W) + 22 + 8;
}
std::size_t asset_grid_rows(std::size_t n) {
    // Half of n rounded up without adding to n first: 5 tiles take 5 - 2 = 3 rows, none take 0.
    return n - n / 2;
}

// Rounds outwards, so rows cut by the clip's edge are included. For a clip from 300 to 700, a
// block at 100 and a pitch of 130, 200 / 130 rounds down to 1 and 600 / 130 up to 5, giving rows 1
// to 4. A block wholly outside the clip gives an empty range.
std::pair<std::size_t, std::size_t> asset_visible_rows(float clip_top, float clip_bottom, float block_top,
                                                       float pitch, std::size_t rows) {
    const auto clamp_row = [&](double v) {
        // Written as a negation so that NaN goes to row 0 along with negative values.
        if (!(v > 0)) return std::size_t{0};
        // The cap comes before the cast, because converting a float too large for the integer type
        // is undefined.
        return std::min(rows, static_cast<std::size_t>(std::min(v, 1e15)));
    };
    if (!(pitch > 0)) return {0, 0};
    return {clamp_row(std::floor((clip_top - block_top) / pitch)),
            clamp_row(std::ceil((clip_bottom - block_top) / pitch))};
}

std::pair<std::size_t, std::size_t> asset_request_rows(std::pair<std::size_t, std::size_t> visible,
                                                       std::size_t rows) {
    // The test for zero keeps the unsigned subtraction from wrapping; {1, 5} of 10 rows becomes
    // {0, 6}.
    return {visible.first > 0 ? visible.first - 1 : 0, std::min(visible.second + 1, rows)};
}

std::optional<double> thumbnail_scale(double size, double m) {
    if (!(m > 0) || !std::isfinite(m)) return std::nullopt;
    // At 200 pixels, a layer 800 wide is scaled by 0.25, while one 50 wide would need 4 and gets
    // 2.
    return std::min(size / m, 2.0);
}

float thumbnail_pixel_size(float W, float ppp) {
    // Follows the tile width but has its own lower bound of 32, applied before the conversion to
    // pixels; W 240 at ppp 2 gives 200.
    return std::max((W - 32 - 8) * 0.5f, 32.0f) * ppp;
}

// An unknown id, or a set without a default variant, comes back as it is, so the caller must still
// handle a layer that does not exist.
NodeId thumbnail_layer(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    if (n != nullptr && model::is_kind<model::ComponentSet>(n->kind))
        if (auto v = engine::default_variant(doc, id)) return *v;
    return id;
}

}  // namespace brendosta::ui
