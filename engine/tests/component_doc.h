#pragma once
// A page with a component set of two variants (one holding a frame with a rectangle), a stray frame in
// the set, a lone component with a rectangle, and a plain rectangle: the layers the component tests ask
// about.

#include <string>

#include "engine/new_file.h"
#include "model/tree.h"

namespace brendosta::engine::testing {

struct ComponentDoc {
    model::Document doc = new_file_document(std::string("d"));
    model::NodeId page = doc.pages[0];
    model::NodeId set = 0, variant_a = 0, variant_b = 0, inside_variant = 0, lone = 0, inside_lone = 0,
                  rect = 0, stray = 0;
    ComponentDoc() {
        set = *model::add_new_node(doc, page, model::ComponentSet{}, "Button", 0, 0, 200, 100);
        variant_a = *model::add_new_node(doc, set, model::Component{}, "State=On", 0, 0, 50, 50);
        stray = *model::add_new_node(doc, set, model::Frame{}, "not a variant", 0, 0, 5, 5);
        variant_b = *model::add_new_node(doc, set, model::Component{}, "State=Off", 60, 0, 50, 50);
        model::NodeId frame = *model::add_new_node(doc, variant_a, model::Frame{}, "f", 0, 0, 10, 10);
        inside_variant = *model::add_new_node(doc, frame, model::Rectangle{}, "r", 0, 0, 5, 5);
        lone = *model::add_new_node(doc, page, model::Component{}, "Card", 300, 0, 50, 50);
        inside_lone = *model::add_new_node(doc, lone, model::Rectangle{}, "r", 0, 0, 5, 5);
        rect = *model::add_new_node(doc, page, model::Rectangle{}, "r", 500, 0, 5, 5);
    }
};

}  // namespace brendosta::engine::testing
