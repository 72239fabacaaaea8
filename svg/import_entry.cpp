/*
 * Reads the SVG bytes into a tree, then adds an empty frame of the drawing's size to the document
 * and returns the frame's id with the tree. Reading comes first, so unreadable input fails before
 * the document is touched.
 */
#include "svg/import_entry.h"

#include "model/node.h"
#include "model/tree.h"

namespace brendosta::svg {

tl::expected<SvgImportStart, std::string> start_svg_import(model::Document& doc, std::string_view bytes,
                                                           model::NodeId parent, double x, double y,
                                                           std::string name) {
    auto tree = read_svg_for_import(bytes);
    if (!tree) return tl::unexpected(std::move(tree.error()));
    // The document is a persistent value: keeping the old one costs nothing and undoes the id taken.
    const model::Document before = doc;
    model::NodeId id = model::take_new_id(doc);
    model::Node frame = model::new_node(id, model::Frame{}, std::move(name), static_cast<float>(tree->width),
                                        static_cast<float>(tree->height));
    frame.transform = geom::Affine::translate(x, y);
    frame.fills.clear();
    // A refused parent is the one failure after the document has changed, hence the restore from
    // the copy.
    auto inserted = model::insert_node(doc, std::move(frame), parent);
    if (!inserted) {
        doc = before;
        return tl::unexpected(inserted.error().text());
    }
    return SvgImportStart{*inserted, std::move(*tree)};
}

}  // namespace brendosta::svg
