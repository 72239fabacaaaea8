/*
 * Builds a new document and makes the page id returned by add_page current; the string_view
 * overload copies the name and forwards it.
 */
#include "engine/new_file.h"

#include "model/tree.h"

namespace brendosta::engine {

using model::NodeId;

model::Document new_file_document(std::string name) {
    model::Document doc = model::new_document(std::move(name));
    NodeId page = model::add_page(doc, "Page 1");
    doc.current_page = page;
    return doc;
}

model::Document new_file_document(std::string_view name) {
    return new_file_document(std::string(name));
}

}  // namespace brendosta::engine
