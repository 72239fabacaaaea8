#pragma once
// Small documents for the archive tests: a page of rectangles, some filled with stored images.

#include <memory>
#include <string>

#include "format/image_intake.h"
#include "format/tests/images_fixture.h"
#include "model/document.h"
#include "model/tree.h"

namespace brendosta::format::testing {

inline model::Document document_with(std::string name, std::size_t rectangles) {
    model::Document doc = model::new_document(std::move(name));
    const model::NodeId page = model::add_page(doc, "Page 1");
    doc.current_page = page;
    for (std::size_t i = 0; i < rectangles; ++i) {
        const model::NodeId id = model::take_new_id(doc);
        model::Node n = model::new_node(id, model::Rectangle{}, "Rect " + std::to_string(i), 10, 20);
        (void)model::insert_node(doc, std::move(n), page);
    }
    return doc;
}

// Stores a PNG of the given size and fills a new rectangle with it; the image's hash.
inline std::string add_image_layer(model::Document& doc, std::uint32_t w, std::uint32_t h) {
    const std::string png = testing_images::png(w, h);
    auto stored = store_image_bytes(doc, model::ImageBytes(png.begin(), png.end()));
    const model::NodeId id = model::take_new_id(doc);
    model::Node n = model::new_node(id, model::Rectangle{}, "Picture", w, h);
    model::Paint p;
    model::ImagePaint img;
    img.image = stored->hash;
    p.kind = img;
    n.fills.push_back(p);
    (void)model::insert_node(doc, std::move(n), doc.pages.front());
    return stored->hash;
}

inline std::shared_ptr<const model::Document> shared(model::Document doc) {
    return std::make_shared<const model::Document>(std::move(doc));
}

}  // namespace brendosta::format::testing
