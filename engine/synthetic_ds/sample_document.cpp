#include "engine/synthetic_ds/sample_document.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/support/doc_ops.h"
#include "engine/sync.h"
#include "model/tree.h"

namespace brendosta::synthetic_ds {
namespace {

constexpr std::uint64_t kShapesPerScreen = 31;
constexpr std::uint64_t kLayersPerScreen = 50;
constexpr std::uint64_t kInstancesPerScreen = 3;
constexpr double kInstanceX[kInstancesPerScreen] = {12, 120, 228};

model::Ellipse full_ellipse() {
    return model::Ellipse{0, 2 * std::numbers::pi, 0};
}

void set_characters(model::Document& doc, NodeId id, std::string characters) {
    if (model::Node* n = model::node_mut(doc, id))
        if (auto* t = std::get_if<model::Text>(&n->kind)) (*t)->characters = std::move(characters);
}

void set_radii(model::Document& doc, NodeId id, double r) {
    if (model::Node* n = model::node_mut(doc, id)) n->corners.radii = {r, r, r, r};
}

model::AutoLayout header_layout() {
    model::AutoLayout l;
    l.mode = model::LayoutMode::horizontal;
    l.gap = 8;
    l.cross_gap = 10;
    l.padding = {8, 8, 8, 8};
    l.main_align = model::MainAlign::min;
    l.cross_align = model::CrossAlign::min;
    l.content_align = model::ContentAlign::auto_;
    l.wrap = false;
    l.strokes_included = true;
    l.reverse_z = false;
    l.grid_columns = 2;
    l.grid_rows = 2;
    return l;
}

struct Builder {
    model::Document& doc;
    std::uint64_t n;
    std::uint64_t made = 0;

    std::uint64_t remaining() const { return n - made; }

    BuildResult<NodeId> add(NodeId parent, model::NodeKind kind, std::string name, double x, double y,
                            double w, double h) {
        auto id = add_layer(doc, parent, std::move(kind), std::move(name), x, y, w, h);
        if (id) ++made;
        return id;
    }
};

#define SYN_TRY(var, expr) \
    auto var = (expr);     \
    if (!var) return tl::unexpected(std::move(var.error()))

BuildResult<NodeId> make_button(Builder& b, NodeId page) {
    SYN_TRY(button, b.add(page, model::Component{}, "Button", 0, -120, 96, 32));
    SYN_TRY(bg, b.add(*button, model::Rectangle{}, "Background", 0, 0, 96, 32));
    set_solid_fill(b.doc, *bg, 0x0D / 255.0f, 0x99 / 255.0f, 0xFF / 255.0f, 1);
    set_radii(b.doc, *bg, 6);
    SYN_TRY(label, b.add(*button, model::Text{}, "Label", 12, 8, 72, 16));
    set_characters(b.doc, *label, "Button");
    return *button;
}

BuildResult<void> make_screen(Builder& b, NodeId page, NodeId button, std::uint64_t i, std::uint64_t cols) {
    const double col = static_cast<double>(i % cols);
    const double row = static_cast<double>(i / cols);
    SYN_TRY(screen,
            b.add(page, model::Frame{}, fmt::format("Screen {}", i + 1), 440 * col, 320 * row, 360, 240));
    if (b.remaining() >= 4) {
        SYN_TRY(header, b.add(*screen, model::Frame{}, "Header", 0, 0, 360, 40));
        set_solid_fill(b.doc, *header, 0xF5 / 255.0f, 0xF5 / 255.0f, 0xF5 / 255.0f, 1);
        if (model::Node* h = model::node_mut(b.doc, *header)) h->layout = header_layout();
        SYN_TRY(title, b.add(*header, model::Text{}, "Title", 0, 0, 120, 16));
        set_characters(b.doc, *title, fmt::format("Screen {}", i + 1));
        for (int k = 1; k <= 2; ++k) {
            SYN_TRY(icon, b.add(*header, full_ellipse(), fmt::format("Icon {}", k), 0, 0, 20, 20));
            set_solid_fill(b.doc, *icon, 0x99 / 255.0f, 0x99 / 255.0f, 0x99 / 255.0f, 1);
        }
        if (b.remaining() >= 6) {
            SYN_TRY(card, b.add(*screen, model::Group{}, "Card", 12, 52, 160, 64));
            SYN_TRY(cbg, b.add(*card, model::Rectangle{}, "Card background", 0, 0, 160, 64));
            set_solid_fill(b.doc, *cbg, 0xEE / 255.0f, 0xF4 / 255.0f, 0xFF / 255.0f, 1);
            SYN_TRY(avatar, b.add(*card, full_ellipse(), "Avatar", 8, 8, 32, 32));
            SYN_TRY(name, b.add(*card, model::Text{}, "Name", 48, 8, 100, 16));
            set_characters(b.doc, *name, "Mira Holmqvi");
            SYN_TRY(role, b.add(*card, model::Text{}, "Role", 48, 28, 100, 16));
            set_characters(b.doc, *role, "Analyst");
        }
        for (std::uint64_t k = 0; k < kInstancesPerScreen && b.remaining() >= 4; ++k) {
            const std::size_t before = b.doc.nodes.size();
            SYN_TRY(inst, add_instance(b.doc, *screen, button, kInstanceX[k], 196));
            b.made += b.doc.nodes.size() - before;
        }
    }
    const std::uint64_t k = std::min(b.remaining(), kShapesPerScreen);
    for (std::uint64_t j = 0; j < k; ++j) {
        const double x = 184 + 21 * static_cast<double>(j % 8);
        const double y = 52 + 34 * static_cast<double>(j / 8);
        const std::uint64_t kind = (j + 2) % 5;
        if (kind == 0) {
            SYN_TRY(text, b.add(*screen, model::Text{}, "Text", x, y, 20, 14));
            set_characters(b.doc, *text, fmt::format("Item {}", j));
            continue;
        }
        const bool ellipse = kind == 1 || kind == 3;
        SYN_TRY(shape, ellipse ? b.add(*screen, full_ellipse(), "Ellipse", x, y, 18, 18)
                               : b.add(*screen, model::Rectangle{}, "Rectangle", x, y, 18, 18));
        const float h = static_cast<float>((50 * i + j) % 360) / 360.0f;
        set_solid_fill(b.doc, *shape, std::clamp(h, 0.0f, 1.0f), 0.5f, std::clamp(1 - h, 0.0f, 1.0f), 1);
        set_radii(b.doc, *shape, 3);
    }
    return {};
}

#undef SYN_TRY

}  // namespace

BuildResult<SampleDocument> build_synthetic_document(std::uint64_t requested) {
    const std::uint64_t n = std::clamp(requested, kMinSampleLayers, kMaxSampleLayers);
    SampleDocument out{engine::new_file_document(std::string("Synthetic")), 0};
    if (out.document.pages.empty()) return tl::unexpected(std::string("new document has no page"));
    out.page = out.document.pages.front();
    Builder b{out.document, n};
    auto button = make_button(b, out.page);
    if (!button) return tl::unexpected(std::move(button.error()));
    const std::uint64_t screens =
        std::max<std::uint64_t>(1, (n - 3 + kLayersPerScreen - 1) / kLayersPerScreen);
    const auto cols = std::max<std::uint64_t>(
        1, static_cast<std::uint64_t>(std::ceil(std::sqrt(static_cast<double>(screens)))));
    for (std::uint64_t i = 0; i < screens && b.made < n; ++i)
        if (auto r = make_screen(b, out.page, *button, i, cols); !r)
            return tl::unexpected(std::move(r.error()));
    engine::sync_document_after_edit(out.document, model::new_document(""));
    return out;
}

}  // namespace brendosta::synthetic_ds
