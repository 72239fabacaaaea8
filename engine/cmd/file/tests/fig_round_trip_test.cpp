// A document written as a `.fig` file and opened again keeps what the user made: its layers, their
// geometry, fills and pictures (compared pixel by pixel), and its instances' property values.

#include <functional>

#include "engine/cmd/file/tests/file_fixture.h"
#include "engine/components/instance_links.h"
#include "engine/document_open.h"
#include "format/fig/export/fig_export.h"
#include "format/image_intake.h"
#include "render/codecs/image_decode.h"
#include "render/codecs/image_encoders.h"

namespace brendosta::engine::testing {
namespace {

using model::Document;
using model::Node;

// The seed shifts the whole byte pattern, so two pictures made with different seeds differ in
// content and are stored as separate images.
std::string png_of(std::uint32_t w, std::uint32_t h, std::uint8_t seed) {
    std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<std::uint8_t>(seed + i * 37);
    // Each fourth byte is alpha, and 255 makes every pixel opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    auto bytes = render::encode_png_rgba(rgba, w, h, std::nullopt);
    return std::string(bytes->begin(), bytes->end());
}

// JPEG is lossy, so decoding doesn't return these exact values. The test therefore compares two
// decoded pictures with each other, not with this pattern.
std::string jpeg_of(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> rgb(std::size_t{w} * h * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<std::uint8_t>(i * 11);
    auto bytes = render::encode_jpeg_rgb(rgb, w, h, 90, std::nullopt);
    return std::string(bytes->begin(), bytes->end());
}

// Returns the hash under which the document holds the image, which is the key an image paint
// refers to.
std::string store(Document& doc, const std::string& bytes) {
    return format::store_image_bytes(doc, model::ImageBytes(bytes.begin(), bytes.end()))->hash;
}

model::Paint image_paint(const std::string& key) {
    model::ImagePaint image;
    image.image = key;
    return model::Paint{image, 1.0f, true};
}

// Every layer gets the same 40 x 30 size. The parent must exist in the document, since the result
// is dereferenced unchecked.
NodeId add(Document& doc, NodeId parent, model::NodeKind kind, std::string name, double x = 0, double y = 0) {
    return *model::add_new_node(doc, parent, std::move(kind), std::move(name), x, y, 40, 30);
}

// Layers in tree order below the document's pages (the hidden library page left out).
std::vector<const Node*> layers_of(const Document& doc) {
    std::vector<const Node*> out;
    // Each parent comes before its children, so equal trees give equal positions. The test relies
    // on that to pair layers of the two documents, whose ids may differ. A std::function is used
    // because the lambda calls itself.
    std::function<void(NodeId)> walk = [&](NodeId id) {
        for (NodeId c : doc.nodes.find(id)->children) {
            out.push_back(doc.nodes.find(c));
            walk(c);
        }
    };
    for (NodeId page : doc.pages)
        walk(page);
    return out;
}

// The paint must be an image paint. A missing image, missing bytes and a failed decode all give an
// empty vector, so a caller has to check for that before taking two equal results as a match.
std::vector<std::uint8_t> pixels(const Document& doc, const model::Paint& paint) {
    const auto& image = model::paint_get<model::ImagePaint>(paint.kind);
    const model::StoredImage* stored = doc.images.find(image.image);
    if (!stored || !stored->bytes) return {};
    auto decoded = render::decode_full_image(*stored->bytes.shared(), false);
    return decoded ? decoded->pixmap.data : std::vector<std::uint8_t>{};
}

// The ids are valid in this document; after a round trip the matching layers have to be found by
// position.
struct Made {
    Document doc = model::new_document("Round trip");
    NodeId page = 0, card = 0, star = 0, dot = 0, instance = 0, text = 0;
};

// Builds one document that covers the cases the test checks: shared and separate pictures, a
// component with a swap property, an instance that overrides it, variable bindings, and text with
// a style run after an emoji.
Made design() {
    Made m;
    Document& doc = m.doc;
    m.page = model::add_page(doc, "Page");
    doc.current_page = m.page;
    // Three images are stored. The JPEG fills two layers, so five steps of drawing on them still
    // have to leave three images after reopening.
    const std::string png = store(doc, png_of(5, 4, 1)), jpeg = store(doc, jpeg_of(8, 8)),
                      photo = store(doc, png_of(3, 3, 90));
    model::node_mut(doc, add(doc, m.page, model::Rectangle{}, "Png", 0, 0))->fills = {image_paint(png)};
    model::node_mut(doc, add(doc, m.page, model::Rectangle{}, "Jpeg", 50, 0))->fills = {image_paint(jpeg)};
    model::node_mut(doc, add(doc, m.page, model::Rectangle{}, "Jpeg again", 100, 0))->fills = {
        image_paint(jpeg)};
    m.star = add(doc, m.page, model::Component{}, "Star", 0, 100);
    add(doc, m.star, model::Ellipse{}, "Star shape");
    m.dot = add(doc, m.page, model::Component{}, "Dot", 50, 100);
    add(doc, m.dot, model::Rectangle{}, "Dot shape");
    model::Component card;
    // The default for `Icon` is the star, while the instance made further down picks the dot. With
    // two different targets, a lost override can't pass as the default.
    card.props["Icon"] = model::PropInstanceSwap{m.star, {}};
    m.card = add(doc, m.page, card, "Card", 0, 200);
    model::node_mut(doc, add(doc, m.card, model::Rectangle{}, "Photo"))->fills = {image_paint(photo)};
    model::Collection sizes;
    sizes.id = "VariableCollectionId:1";
    sizes.name = "Sizes";
    // The mode id has to match the key used in the variable's values below.
    sizes.modes = {{"VariableCollectionId:1/mode1", "One"}};
    doc.variables.collections.push_back(sizes);
    model::Variable space;
    space.id = "VariableID:1";
    space.name = "Space";
    space.collection = sizes.id;
    space.resolved_type = model::VariableType::number;
    space.values["VariableCollectionId:1/mode1"] = model::NumberValue{6};
    doc.variables.variables.push_back(space);
    const NodeId panel = add(doc, m.page, model::Frame{}, "Panel", 300, 0);
    model::Node& p = *model::node_mut(doc, panel);
    p.effects = {model::Effect{model::DropShadow{}, true}};
    p.extras->grids = {model::LayoutGrid{}};
    p.extras->grids[0].kind = model::GridKind::columns;
    // A binding's key is a path of list, index and property. Both lists hold a single entry, hence
    // index 0.
    p.bound->emplace("effects/0/radius", space.id);
    p.bound->emplace("layoutGrids/0/gutter", space.id);
    model::Text text(model::TextData{});
    text->characters = "a\U0001F600bc";
    model::TextStyle big = text->style;
    big.font_size = 30;
    // Positions count whole characters: `a` is 0, the emoji 1, `b` 2 and `c` 3, so the run covers
    // just `b`. Counted in UTF-16 units, where the emoji takes two, the same letter would sit at 3
    // to 4.
    text->runs = {{2, 3, big}};
    m.text = add(doc, m.page, text, "Emoji", 300, 100);
    m.instance = *create_instance(doc, m.card, m.page, 200, 200);
    // The chosen component is stored as an unsigned number holding its node id, so writing the
    // file has to carry it over as a reference to a node.
    std::get<model::Instance>(model::node_mut(doc, m.instance)->kind).props["Icon"] =
        model::PropValue(json::Json(static_cast<std::uint64_t>(m.dot)));
    doc.touched.clear();
    return m;
}

TEST(FigRoundTrip, KeepsLayersPicturesAndPropertyValues) {
    Made m = design();
    auto exported = format::fig::export_fig_file(m.doc, std::nullopt);
    ASSERT_TRUE(exported) << format::load_error_text(exported.error());
    auto opened = open_bytes(exported->bytes, "Round trip.fig");
    ASSERT_TRUE(opened) << opened.error().text();
    const Document& got = opened->document;

    const auto before = layers_of(m.doc);
    const auto after = layers_of(got);
    // Stops here on a mismatch, since the loop reads both lists with one index.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Node& a = *before[i];
        const Node& b = *after[i];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(b.name, a.name);
        // This compares which kind of layer it is, not the data inside the kind.
        EXPECT_EQ(b.kind.index(), a.kind.index());
        EXPECT_NEAR(b.width, a.width, 1e-3);
        EXPECT_NEAR(b.height, a.height, 1e-3);
        EXPECT_NEAR(b.transform.e, a.transform.e, 1e-3);
        EXPECT_NEAR(b.transform.f, a.transform.f, 1e-3);
        ASSERT_EQ(b.fills.size(), a.fills.size());
        for (std::size_t f = 0; f < a.fills.size(); ++f) {
            // Other paints must match as a whole. An image paint is compared by its decoded
            // pixels, so its key and stored encoding are free to change.
            if (!model::paint_is<model::ImagePaint>(a.fills[f].kind)) {
                EXPECT_EQ(b.fills[f], a.fills[f]);
                continue;
            }
            ASSERT_TRUE(model::paint_is<model::ImagePaint>(b.fills[f].kind));
            const auto want = pixels(m.doc, a.fills[f]);
            // Without this, two pictures that both fail to decode would count as equal.
            ASSERT_FALSE(want.empty());
            EXPECT_EQ(pixels(got, b.fills[f]), want);
        }
    }
    // The same picture twice stays one image.
    EXPECT_EQ(got.images.size(), 3u);

    // The layer's position in the original list picks its partner in the reopened one. The search
    // compares node addresses, so the original document must stay unchanged after its list was
    // taken.
    const Node* instance = after[static_cast<std::size_t>(
        std::find(before.begin(), before.end(), m.doc.nodes.find(m.instance)) - before.begin())];
    ASSERT_TRUE(model::is_kind<model::Instance>(instance->kind));
    const auto& props = std::get<model::Instance>(instance->kind).props;
    ASSERT_TRUE(props.contains("Icon"));
    const json::Json& icon = props.at("Icon").get();
    ASSERT_TRUE(icon.is_number_unsigned()) << icon.dump();
    // The number is an id in the reopened document, so it is resolved there and compared by name
    // instead of with the original id.
    EXPECT_EQ(got.nodes.find(icon.get<std::uint64_t>())->name, "Dot");
    // The id has to belong to a layer on a page of the original document; otherwise the search
    // ends past the last layer and so does the index.
    auto counterpart = [&](NodeId id) {
        return after[std::find(before.begin(), before.end(), m.doc.nodes.find(id)) - before.begin()];
    };
    const Node* card = counterpart(m.card);
    const auto& defs = std::get<model::Component>(card->kind).props;
    ASSERT_TRUE(defs.contains("Icon"));
    // The definition keeps its own default, apart from the instance's choice checked above.
    EXPECT_EQ(got.nodes.find(std::get<model::PropInstanceSwap>(defs.at("Icon")).default_)->name, "Star");

    // Bindings on the effect and the grid, to the same variable.
    const Node* panel = nullptr;
    for (const Node* n : after)
        if (n->name == "Panel") panel = n;
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(got.variables.variables.size(), 1u);
    // Read from the reopened document, as the variable may have been given another id there.
    const std::string space = got.variables.variables.begin()->id;
    // Comparing the whole map also shows that no further binding was added.
    EXPECT_EQ(*panel->bound, (std::map<std::string, std::string>{{"effects/0/radius", space},
                                                                 {"layoutGrids/0/gutter", space}}));
    // The run after the emoji stays on the character it was on.
    const auto& text = *std::get<model::Text>(counterpart(m.text)->kind);
    EXPECT_EQ(text.characters, "a\U0001F600bc");
    ASSERT_EQ(text.runs.size(), 1u);
    EXPECT_EQ(text.runs[0].start, 2u);
    EXPECT_EQ(text.runs[0].end, 3u);
    EXPECT_EQ(text.runs[0].style.font_size, 30);
}

}  // namespace
}  // namespace brendosta::engine::testing
