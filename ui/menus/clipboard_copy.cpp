/*
 * Turns a selection into the forms a copy can offer: plain text, SVG, a link, a self-contained
 * layers document, CSS and pixels. The document is read and never changed; the layers form works
 * on its own copy. Forms that can grow large have limits, checked as early as the size is known,
 * and a form that is over its limit or has no content is reported to the caller as such.
 * copy_clipboard_text tries text, then bounded SVG, then a marker, so it always has something to
 * return.
 */
#include "ui/menus/clipboard_copy.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/base64.h"
#include "base/number_text.h"
#include "base/unicode.h"
#include "engine/cmd/edit/clipboard.h"
#include "engine/dev/inspect_texts.h"
#include "engine/dev/layer_code.h"
#include "format/native_archive.h"
#include "json/print.h"
#include "model/tree.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"
#include "svg/export_svg.h"
#include "ui/panels/panel_lists.h"

namespace brendosta::ui {

namespace {

// The layers an export of the ids walks, counted up to `stop`.
std::size_t layer_count(const model::Document& doc, std::span<const model::NodeId> ids, std::size_t stop) {
    // An explicit stack keeps deep trees off the call stack. Ids that no longer exist are not
    // counted, and a layer selected along with its parent counts twice.
    std::size_t count = 0;
    std::vector<model::NodeId> todo(ids.begin(), ids.end());
    while (!todo.empty() && count < stop) {
        const model::NodeId id = todo.back();
        todo.pop_back();
        const model::Node* n = doc.nodes.find(id);
        if (!n) continue;
        ++count;
        for (model::NodeId child : n->children)
            todo.push_back(child);
    }
    return count;
}

}  // namespace

std::string clipboard_marker(std::size_t selected) {
    return fmt::format("pelto://clipboard/{}", selected);
}

// Only the first id is linked; an empty selection gives id 0.
std::string node_link(std::span<const model::NodeId> ids) {
    return fmt::format("pelto://node/{}", ids.empty() ? model::NodeId{0} : ids.front());
}

std::string text_layers_text(const model::Document& doc, std::span<const model::NodeId> ids) {
    std::string out;
    bool first = true;
    for (model::NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        const auto* text = n ? std::get_if<model::Text>(&n->kind) : nullptr;
        if (!text) continue;
        // The separator goes before each text layer but the first, so "a" and "b" give two lines
        // with no newline at the end, and an empty layer still keeps its line.
        if (!std::exchange(first, false)) out += '\n';
        out += (*text)->characters;
    }
    return out;
}

std::optional<std::string> svg_of_selection(const model::Document& doc, std::span<const model::NodeId> ids) {
    auto svg = svg::export_svg(doc, ids, svg::SvgExportOptions{});
    if (!svg || !base::is_valid_utf8(*svg)) return std::nullopt;
    return std::move(*svg);
}

std::optional<std::string> bounded_svg_of_selection(const model::Document& doc,
                                                    std::span<const model::NodeId> ids) {
    // Counting to one past the limit is enough to tell a full selection from an oversized one, and
    // spares the export of a huge one. The byte limit has to wait until the SVG exists.
    if (layer_count(doc, ids, kCopySvgMaxLayers + 1) > kCopySvgMaxLayers) return std::nullopt;
    auto svg = svg_of_selection(doc, ids);
    if (svg && svg->size() > kCopySvgMaxBytes) return std::nullopt;
    return svg;
}

std::string copy_clipboard_text(const model::Document* doc, std::span<const model::NodeId> ids) {
    if (doc) {
        // Only a selection of text layers alone copies as its characters, one layer a line.
        if (!ids.empty())
            if (auto texts = selected_text_contents(*doc, {ids.begin(), ids.end()})) {
                std::string text;
                for (std::size_t i = 0; i < texts->size(); ++i)
                    text += (i ? "\n" : "") + (*texts)[i];
                // Text layers without any characters fall through to the SVG form.
                if (!text.empty()) return text;
            }
        if (auto svg = bounded_svg_of_selection(*doc, ids)) return *svg;
    }
    return clipboard_marker(ids.size());
}

std::optional<std::string> pelto_layers_of_selection(const model::Document& doc,
                                                     std::span<const model::NodeId> ids,
                                                     const std::optional<std::string>& source_path) {
    using model::NodeId;
    const engine::Clipboard copied = engine::build_clipboard(doc, ids);
    std::vector<NodeId> roots;
    // `roots` keeps the clipboard's order and holds just the copied layers. Components and
    // ancestors added later are support and are not listed as roots.
    for (const engine::ClipboardItem& item : copied.items)
        if (!item.nodes.empty()) roots.push_back(item.root);
    if (roots.empty()) return std::nullopt;
    // The copied trees, then the trees of the main components their instances use (and theirs in turn).
    std::set<NodeId> kept;
    std::vector<NodeId> trees;
    // Reversed because the stack is taken from the back, so the first root is walked first.
    std::vector<NodeId> todo(roots.rbegin(), roots.rend());
    while (!todo.empty()) {
        const NodeId top = todo.back();
        todo.pop_back();
        // A root inside a tree already walked is skipped. The same test ends the walk when
        // components refer to each other in a circle.
        if (kept.contains(top) || !doc.nodes.find(top)) continue;
        trees.push_back(top);
        for (NodeId id : model::node_and_descendants(doc, top)) {
            // `kept` is shared by the trees, so a node met twice is counted once against the
            // limit.
            if (!kept.insert(id).second) continue;
            if (kept.size() > kCopyLayersMaxNodes) return std::nullopt;
            if (const model::Node* n = doc.nodes.find(id))
                if (const auto* inst = std::get_if<model::Instance>(&n->kind))
                    if (!kept.contains(inst->component)) todo.push_back(inst->component);
        }
    }
    // Their ancestors keep every tree where it stood, so that page transforms and pages come along.
    for (NodeId top : trees)
        for (NodeId a : model::ancestor_ids(doc, top))
            if (kept.insert(a).second && kept.size() > kCopyLayersMaxNodes) return std::nullopt;
    // The set is walked in ascending id order, which gives from_sorted the order it needs.
    std::vector<std::pair<std::uint64_t, model::NodeMap::Record>> nodes;
    nodes.reserve(kept.size());
    for (NodeId id : kept) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) continue;
        // The node is copied before its child list is trimmed, so the source document keeps its
        // own. A page with children 5, 6 and 7 of which 6 is kept ends up with 6 alone.
        auto copy = std::make_shared<model::Node>(*n);
        std::vector<NodeId> children;
        for (NodeId child : n->children)
            if (kept.contains(child)) children.push_back(child);
        copy->children.assign(children.begin(), children.end());
        nodes.emplace_back(id, std::move(copy));
    }
    // Starting from the full document brings its other settings along; nodes, pages, comments,
    // snapshots and images are then replaced or emptied.
    model::Document out = doc;
    out.nodes = model::NodeMap::from_sorted(std::move(nodes));
    out.pages.clear();
    for (NodeId page : doc.pages)
        if (kept.contains(page)) out.pages.push_back(page);
    // Has to come before front() below, which needs at least one page.
    if (out.pages.empty()) return std::nullopt;
    out.current_page = out.pages.front();
    out.comments = {};
    out.dev_snapshots = {};
    out.images = {};
    // Built from `trees` and not from the selection, so images used inside the added components
    // are gathered too.
    for (const model::StoredImage& image : engine::build_clipboard(doc, trees).images)
        out.images.push_back(image);
    auto written = format::write_native_document(out, std::nullopt);
    // Base64 writes 4 characters for 3 bytes, so a limit of 400 characters allows 300 bytes here.
    // Checking before encoding avoids building a string that would be thrown away.
    if (!written || written->size() > kCopyLayersMaxBytes / 4 * 3) return std::nullopt;
    json::Json listed = json::Json::array();
    for (NodeId root : roots)
        listed.push_back(json::json_uint(root));
    const json::Json envelope{{"pelto", "layers"},
                              {"version", 1u},
                              {"roots", std::move(listed)},
                              {"source", source_path ? json::Json(*source_path) : json::Json(nullptr)},
                              {"document", base::base64_encode(*written)}};
    return json::json_to_compact_text(envelope);
}

std::optional<std::string> css_of_layer(const model::Document& doc, model::NodeId id) {
    std::string css = engine::layer_code(doc, id, engine::CodeLanguage::Css);
    if (css.empty()) return std::nullopt;
    return css;
}

PngCopy png_copy_of_selection(const model::Document& doc, std::span<const model::NodeId> ids) {
    const std::optional<render::PaintedLayers> painted = render::painted_layers(doc, ids);
    if (!painted) return NothingToCopy{};
    const geom::Rect& a = painted->area;
    // Rounded up so that a partly covered edge still gets a pixel: 10.2 units at a scale of 2 need
    // 21.
    const double w = std::ceil((a.x1 - a.x0) * kCopyPngScale), h = std::ceil((a.y1 - a.y0) * kCopyPngScale);
    // This must come before the casts below, since converting a value that is not finite to an
    // integer is undefined.
    if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1) return NothingToCopy{};
    // The product is taken in floating point, where large sides cannot wrap around and slip under
    // the limit.
    if (w * h > static_cast<double>(kCopyPngMaxPixels))
        return PngTooLarge{static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h)};
    std::optional<render::Pixmap> pixmap = render::render_region(doc, painted->ids, a, kCopyPngScale);
    if (!pixmap) return NothingToCopy{};
    // Colours are converted while still premultiplied; the clipboard image then gets straight
    // alpha.
    render::convert_pixmap_to_srgb(*pixmap, doc.color_profile);
    ClipboardImage image;
    image.width = pixmap->width;
    image.height = pixmap->height;
    image.rgba = render::unpremultiply_pixels(*pixmap);
    return image;
}

}  // namespace brendosta::ui
