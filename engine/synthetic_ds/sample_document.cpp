/*
 * Builds a document with an exact number of layers by spending a budget: the button main takes the
 * first three, then screens are filled one after another until the count is reached. Builder
 * carries the shared state, namely the document, the running count, and the lists of layers and
 * text sizes that sync_made consumes. In the staged scope the order matters: the main is synced
 * before the first instance is made, and the first screen before the others, which reuse its text
 * measurements. In the whole scope those lists are filled but not used, and one sync runs at the
 * end.
 */
#include "engine/synthetic_ds/sample_document.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "engine/new_file.h"
#include "engine/sync.h"
#include "model/paint.h"
#include "model/tree.h"

namespace brendosta::synthetic_ds {
namespace {

// A full screen spends 50 layers: 1 for the screen, 4 for the header, 5 for the card, 9 for three
// instances of the three-layer button, and these 31 shapes. Changing what make_screen adds means
// changing the total too, since the number of screens is worked out from it.
constexpr std::uint64_t kShapesPerScreen = 31;
constexpr std::uint64_t kLayersPerScreen = 50;
constexpr std::uint64_t kInstancesPerScreen = 3;
// Steps of 108 leave 12 between buttons 96 wide; the last ends at 228 + 96 = 324, within the 360
// of the screen.
constexpr double kInstanceX[kInstancesPerScreen] = {12, 120, 228};

model::Ellipse full_ellipse() {
    return model::Ellipse{0, 2 * std::numbers::pi, 0};
}

// Does nothing when the node is not a text.
void set_characters(model::Node& n, std::string characters) {
    if (auto* t = std::get_if<model::Text>(&n.kind)) (*t)->characters = std::move(characters);
}

void set_radii(model::Node& n, double r) {
    n.corners.radii = {r, r, r, r};
}

void set_fill(model::Node& n, float r, float g, float b) {
    n.fills = {model::paint_solid(model::Color{r, g, b, 1})};
}

// The header's children are made at (0, 0) and get their places from this layout, so the header
// has to be among the layers that are synced.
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

// Each layer is made whole and then inserted, so it is written once.
struct Builder {
    Builder(model::Document& d, std::uint64_t count) : doc(d), n(count) {}
    model::Document& doc;
    std::uint64_t n;
    std::uint64_t made = 0;
    // The layers the closing sync can change: texts (measured) and auto-layout frames (laid out).
    std::vector<NodeId> to_sync;
    // Measured sizes of texts outside auto layout, by characters and the box they were made with: the
    // sync gives every copy the same, so once one is measured the others start measured.
    struct Measured {
        double width = 0, height = 0;
        model::Box<model::ChildLayout> child_layout;
    };
    using TextKey = std::tuple<std::string, double, double>;
    std::map<TextKey, Measured> measured;
    std::vector<std::pair<NodeId, TextKey>> to_measure;  // texts made before their size was known

    std::uint64_t remaining() const { return n - made; }

    // The next layer, translated to (x, y); its id is taken when it is inserted.
    static model::Node layer(model::NodeKind kind, std::string name, double x, double y, double w, double h) {
        model::Node node = model::new_node(0, std::move(kind), std::move(name), w, h);
        node.transform = geom::Affine{1, 0, 0, 1, x, y};
        return node;
    }

    // Counts the layer only once it is inserted, so a failed insert does not use up the budget.
    // Pass `sync` for a layer whose size or content the sync works out; in the staged scope one
    // left out of to_sync keeps the values it was made with.
    BuildResult<NodeId> add(NodeId parent, model::Node node, bool sync = false) {
        node.id = model::take_new_id(doc);
        auto id = model::insert_node(doc, std::move(node), parent);
        if (!id) return tl::unexpected(id.error().text());
        ++made;
        if (sync) to_sync.push_back(*id);
        return *id;
    }
    BuildResult<NodeId> add(NodeId parent, model::NodeKind kind, std::string name, double x, double y,
                            double w, double h) {
        return add(parent, layer(std::move(kind), std::move(name), x, y, w, h));
    }
};

// Declares `var` as the whole result, so the value is read as *var, and returns the error from the
// enclosing function. It expands to several statements, so it needs a braced scope of its own and
// a name not yet used there.
#define SYN_TRY(var, expr) \
    auto var = (expr);     \
    if (!var) return tl::unexpected(std::move(var.error()))

// Sits above the grid of screens, from y -120 to -88, while the first row of screens starts at 0.
// Its three layers are the 3 subtracted when the screens are counted.
BuildResult<NodeId> make_button(Builder& b, NodeId page) {
    SYN_TRY(button, b.add(page, model::Component{}, "Button", 0, -120, 96, 32));
    model::Node bg = Builder::layer(model::Rectangle{}, "Background", 0, 0, 96, 32);
    set_fill(bg, 0x0D / 255.0f, 0x99 / 255.0f, 0xFF / 255.0f);
    set_radii(bg, 6);
    SYN_TRY(bg_id, b.add(*button, std::move(bg)));
    model::Node label = Builder::layer(model::Text{}, "Label", 12, 8, 72, 16);
    set_characters(label, "Button");
    SYN_TRY(label_id, b.add(*button, std::move(label), true));
    return *button;
}

// A text in a parent without auto layout (`laid_out` false) takes a size measured before when there is
// one; otherwise the sync measures it.
BuildResult<NodeId> add_text(Builder& b, NodeId parent, std::string name, std::string characters, double x,
                             double y, double w, double h, bool laid_out = false) {
    model::Node text = Builder::layer(model::Text{}, std::move(name), x, y, w, h);
    // Copied before the characters are moved into the node below; the requested box is part of the
    // key because the measured size may depend on it.
    Builder::TextKey key{characters, w, h};
    set_characters(text, std::move(characters));
    if (!laid_out)
        if (auto it = b.measured.find(key); it != b.measured.end()) {
            text.width = it->second.width;
            text.height = it->second.height;
            text.child_layout = it->second.child_layout;
            return b.add(parent, std::move(text));
        }
    // The key is kept only for a text outside auto layout: inside one, the size can also come from
    // the layout, so it must not be handed to other texts.
    auto id = b.add(parent, std::move(text), true);
    if (id && !laid_out) b.to_measure.emplace_back(*id, std::move(key));
    return id;
}

// Brings the layers made so far up to date and keeps the measured sizes of their texts.
void sync_made(Builder& b) {
    // from_sorted needs ascending ids. Assigning the set, rather than adding to it, drops the
    // marks left by the other inserts, which is what limits the sync to the listed layers.
    std::sort(b.to_sync.begin(), b.to_sync.end());
    b.doc.touched = model::IdSet::from_sorted(b.to_sync);
    engine::sync_document_after_edit(b.doc, model::new_document(""));
    b.to_sync.clear();
    // Several waiting texts may share a key; try_emplace keeps the first size and ignores the
    // rest.
    for (auto& [id, key] : b.to_measure)
        if (const model::Node* n = b.doc.nodes.find(id))
            b.measured.try_emplace(std::move(key), Builder::Measured{n->width, n->height, n->child_layout});
    b.to_measure.clear();
}

// Adds one screen, cut short when the budget runs low. Each optional part first checks that its
// layers fit, so the count is never passed; the shapes, one layer each, use up what is left.
BuildResult<void> make_screen(Builder& b, NodeId page, NodeId button, std::uint64_t i, std::uint64_t cols) {
    const double col = static_cast<double>(i % cols);
    const double row = static_cast<double>(i / cols);
    SYN_TRY(screen,
            b.add(page, model::Frame{}, fmt::format("Screen {}", i + 1), 440 * col, 320 * row, 360, 240));
    // The header needs exactly four layers: the frame, the title and two icons. With the smallest
    // count of 10, the button and screen take 4, the header 4, and the last 2 become shapes.
    if (b.remaining() >= 4) {
        model::Node header_node = Builder::layer(model::Frame{}, "Header", 0, 0, 360, 40);
        set_fill(header_node, 0xF5 / 255.0f, 0xF5 / 255.0f, 0xF5 / 255.0f);
        header_node.layout = header_layout();
        SYN_TRY(header, b.add(*screen, std::move(header_node), true));
        SYN_TRY(title, add_text(b, *header, "Title", fmt::format("Screen {}", i + 1), 0, 0, 120, 16, true));
        for (int k = 1; k <= 2; ++k) {
            model::Node icon = Builder::layer(full_ellipse(), fmt::format("Icon {}", k), 0, 0, 20, 20);
            set_fill(icon, 0x99 / 255.0f, 0x99 / 255.0f, 0x99 / 255.0f);
            SYN_TRY(icon_id, b.add(*header, std::move(icon)));
        }
        if (b.remaining() >= 6) {
            SYN_TRY(card, b.add(*screen, model::Group{}, "Card", 12, 52, 160, 64));
            model::Node cbg = Builder::layer(model::Rectangle{}, "Card background", 0, 0, 160, 64);
            set_fill(cbg, 0xEE / 255.0f, 0xF4 / 255.0f, 0xFF / 255.0f);
            SYN_TRY(cbg_id, b.add(*card, std::move(cbg)));
            SYN_TRY(avatar, b.add(*card, full_ellipse(), "Avatar", 8, 8, 32, 32));
            SYN_TRY(name, add_text(b, *card, "Name", "Mira Holmqvi", 48, 8, 100, 16));
            SYN_TRY(role, add_text(b, *card, "Role", "Analyst", 48, 28, 100, 16));
        }
        // The layers an instance brings are counted by the growth of the document, because
        // add_instance does not go through Builder::add.
        for (std::uint64_t k = 0; k < kInstancesPerScreen && b.remaining() >= 4; ++k) {
            const std::size_t before = b.doc.nodes.size();
            SYN_TRY(inst, add_instance(b.doc, *screen, button, kInstanceX[k], 196));
            b.made += b.doc.nodes.size() - before;
        }
    }
    // Eight shapes to a row: the last, j = 30, lands at x = 184 + 21 * 6 = 310 and y = 52 + 34 * 3
    // = 154, so the field ends above the buttons at 196.
    const std::uint64_t k = std::min(b.remaining(), kShapesPerScreen);
    for (std::uint64_t j = 0; j < k; ++j) {
        const double x = 184 + 21 * static_cast<double>(j % 8);
        const double y = 52 + 34 * static_cast<double>(j / 8);
        // Runs rectangle, ellipse, rectangle, text, ellipse and repeats, so a full screen has
        // texts at j = 3, 8, 13, 18, 23 and 28. Their characters depend on j alone, which lets
        // later screens reuse the sizes measured on the first.
        const std::uint64_t kind = (j + 2) % 5;
        if (kind == 0) {
            SYN_TRY(text, add_text(b, *screen, "Text", fmt::format("Item {}", j), x, y, 20, 14));
            continue;
        }
        const bool ellipse = kind == 1 || kind == 3;
        model::Node shape = ellipse ? Builder::layer(full_ellipse(), "Ellipse", x, y, 18, 18)
                                    : Builder::layer(model::Rectangle{}, "Rectangle", x, y, 18, 18);
        const float h = static_cast<float>((50 * i + j) % 360) / 360.0f;
        set_fill(shape, std::clamp(h, 0.0f, 1.0f), 0.5f, std::clamp(1 - h, 0.0f, 1.0f));
        set_radii(shape, 3);
        SYN_TRY(shape_id, b.add(*screen, std::move(shape)));
    }
    return {};
}

#undef SYN_TRY

}  // namespace

BuildResult<SampleDocument> build_synthetic_document(std::uint64_t requested, SyncScope scope) {
    const std::uint64_t n = std::clamp(requested, kMinSampleLayers, kMaxSampleLayers);
    SampleDocument out{engine::new_file_document(std::string("Synthetic")), 0};
    if (out.document.pages.empty()) return tl::unexpected(std::string("new document has no page"));
    out.page = out.document.pages.front();
    Builder b(out.document, n);
    auto button = make_button(b, out.page);
    if (!button) return tl::unexpected(std::move(button.error()));
    // The main is brought up to date before it is copied, so its instances start as the sync leaves
    // them; so is the first screen, whose measured texts the others repeat. The closing sync then has
    // only the other screens' titles and headers to do.
    const bool staged = scope == SyncScope::staged;
    if (staged) sync_made(b);
    // Rounds up: 53 layers give (50 + 49) / 50 = 1 screen, while 54 give 2, the second being a
    // bare frame.
    const std::uint64_t screens =
        std::max<std::uint64_t>(1, (n - 3 + kLayersPerScreen - 1) / kLayersPerScreen);
    // The smallest square grid that holds the screens: 5 screens give 3 columns.
    const auto cols = std::max<std::uint64_t>(
        1, static_cast<std::uint64_t>(std::ceil(std::sqrt(static_cast<double>(screens)))));
    for (std::uint64_t i = 0; i < screens && b.made < n; ++i) {
        if (auto r = make_screen(b, out.page, *button, i, cols); !r)
            return tl::unexpected(std::move(r.error()));
        if (staged && i == 0) sync_made(b);
    }
    if (staged) {
        // With a single screen both lists are already empty here, and the call just leaves an
        // empty touched set.
        sync_made(b);
    } else {
        engine::sync_document_after_edit(out.document, model::new_document(""));
    }
    return out;
}

BuildResult<SampleDocument> build_synthetic_document(std::uint64_t requested) {
    return build_synthetic_document(requested, SyncScope::staged);
}

}  // namespace brendosta::synthetic_ds
