// Small documents of layers read by the node codec, drawn at assorted scales and view origins through the
// renderer's entry points: whatever the layers hold, drawing neither crashes nor makes a pixmap of the
// wrong size.
//
// Input: byte 0 picks the scale, byte 1 how the layers nest, bytes 2..3 the view origin; the rest is up to
// eight layers as JSON texts, one per line.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/unicode.h"
#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "model/document.h"
#include "model/json/node_codec.h"
#include "model/tree.h"
#include "render/render.h"

namespace {

using namespace brendosta;

constexpr double kScales[] = {1, 0.01, 0.1, 0.5, 2, 7.3, 64, 1e-9, -1, NAN, INFINITY, 300};
constexpr std::size_t kMaxLayers = 8;
constexpr std::uint32_t kSide = 48;

// Keeps one input's drawing bounded: layer sizes and stroke settings far beyond any design.
void tame(model::Node& n) {
    auto cap = [](double& v, double limit) {
        if (std::isfinite(v) && std::fabs(v) > limit) v = std::copysign(limit, v);
    };
    cap(n.width, 1e5);
    cap(n.height, 1e5);
    cap(n.stroke->weight, 1e3);
    if (n.stroke->dashes.size() > 16) n.stroke->dashes.resize(16);
    for (double& d : n.stroke->dashes)
        if (!(d >= 0.5)) d = 0.5;
    if (auto* t = std::get_if<model::Text>(&n.kind)) {
        auto& data = **t;
        if (data.characters.size() > 256) data.characters.resize(256);
        cap(data.style.font_size, 500);
        for (auto& r : data.runs)
            cap(r.style.font_size, 500);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const double scale = kScales[data[0] % std::size(kScales)];
    const std::uint8_t nesting = data[1];
    const double ox = double(std::int8_t(data[2])) * 4, oy = double(std::int8_t(data[3])) * 4;
    const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);
    if (!base::is_valid_utf8(text)) return 0;

    model::Document doc = model::new_document("fuzz");
    const model::NodeId page = model::add_page(doc, "Page");
    std::vector<model::NodeId> placed;
    std::size_t start = 0;
    for (std::size_t i = 0; i < kMaxLayers && start < text.size(); ++i) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        brendosta::json::TextReader reader(text.substr(start, end - start));
        start = end + 1;
        auto node = model::json::NodeCodec::from_text(reader);
        if (!node || model::is_kind<model::Page>(node->kind)) continue;
        node->id = model::take_new_id(doc);
        node->children.clear();
        node->parent.reset();
        tame(*node);
        // Bit i set: the layer goes inside the previous one when that one can hold layers.
        model::NodeId parent = page;
        if (!placed.empty() && (nesting >> (i % 8) & 1)) parent = placed.back();
        // A parent that cannot hold layers refuses; the layer then goes on the page.
        auto id = model::insert_node(doc, *node, parent);
        if (!id && parent != page) id = model::insert_node(doc, std::move(*node), page);
        if (id) placed.push_back(*id);
    }
    if (placed.empty()) return 0;

    const render::RenderView view{ox, oy, scale, kSide, kSide};
    const render::Pixmap p = render::render_page(doc, page, view, {});
    FUZZ_CHECK(p.width == kSide && p.height == kSide && p.valid(), "a page renders at the view's size");
    render::RenderOptions outlines;
    outlines.outlines = true;
    outlines.outline_bounds = true;
    (void)render::render_page(doc, page, view, outlines);
    // The region shrinks as the scale grows, so that no input draws more than about 256 × 192 pixels:
    // every scale is still reached, and a run stays fast enough to fuzz.
    const double region_side = std::isfinite(scale) && scale > 6.4 ? 256 / scale : 40;
    if (auto r =
            render::render_region(doc, placed, {ox, oy, ox + region_side, oy + region_side * 0.75}, scale))
        FUZZ_CHECK(r->valid() && r->width <= render::kMaxPixmapSide, "a region is a valid pixmap");
    for (model::NodeId id : placed) {
        (void)render::node_canvas_bounds(doc, id);
        (void)render::node_bounds_with_effects(doc, id);
        if (auto r = render::rasterize_node(doc, id, view, (nesting & 1) != 0))
            FUZZ_CHECK(r->width == kSide && r->height == kSide, "a layer alone renders at the view's size");
    }
    return 0;
}
