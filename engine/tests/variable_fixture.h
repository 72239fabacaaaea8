/*
 * Four variables of different types each hold one value for Light and another for Dark, so a test
 * can tell which mode a result came from. A test constructs VarDoc, adds layers with add, ties
 * variable ids to property keys with bind, and reads the outcome through node. The helpers that go
 * through the model empty doc.touched afterwards, so their own work doesn't mix with what the
 * tested code records there.
 */
#pragma once
// A document with one collection of two modes (Light, Dark) and a few variables, for the tests of bound
// variables and styles.

#include <string>

#include "model/document.h"
#include "model/tree.h"
#include "model/variables.h"

namespace brendosta::engine::testing {

inline constexpr const char* kCollection = "VariableCollectionId:1";
inline constexpr const char* kLight = "VariableCollectionId:1/mode1";
inline constexpr const char* kDark = "VariableCollectionId:1/mode2";
inline constexpr model::Color kRed{1, 0, 0, 1};
inline constexpr model::Color kBlue{0, 0, 1, 0.5f};

// The name is the id with "v" in front, so "VariableID:1" is named "vVariableID:1". Values come in
// the order light, dark.
inline model::Variable variable(std::string id, model::VariableType type, model::VariableValue light,
                                model::VariableValue dark) {
    model::Variable v;
    v.id = id;
    v.name = "v" + id;
    v.collection = kCollection;
    v.resolved_type = type;
    v.values = {{kLight, std::move(light)}, {kDark, std::move(dark)}};
    return v;
}

struct VarDoc {
    model::Document doc = model::new_document("Doc");
    NodeId page = 0;

    VarDoc() {
        page = model::add_page(doc, "Page 1");
        model::Collection c;
        c.id = kCollection;
        c.name = "Theme";
        c.modes = {{kLight, "Light"}, {kDark, "Dark"}};
        doc.variables.collections.push_back(c);
        // 1: colour red / half-transparent blue; 2: number 50 / 150; 3: text; 4: boolean.
        doc.variables.variables.push_back(variable("VariableID:1", model::VariableType::color,
                                                   model::ColorValue{kRed}, model::ColorValue{kBlue}));
        doc.variables.variables.push_back(variable("VariableID:2", model::VariableType::number,
                                                   model::NumberValue{50}, model::NumberValue{150}));
        doc.variables.variables.push_back(variable("VariableID:3", model::VariableType::string,
                                                   model::StringValue{"Large"}, model::StringValue{"Small"}));
        doc.variables.variables.push_back(variable("VariableID:4", model::VariableType::boolean,
                                                   model::BooleanValue{true}, model::BooleanValue{false}));
        doc.touched.clear();
    }

    // Parent 0 stands for the page made by the constructor. Any other parent must be able to take
    // the child, since the result is dereferenced untested.
    NodeId add(model::NodeKind kind, NodeId parent = 0, std::string name = "layer") {
        auto id = model::add_new_node(doc, parent == 0 ? page : parent, std::move(kind), std::move(name), 0,
                                      0, 10, 10);
        doc.touched.clear();
        return *id;
    }
    // The id must exist. The touched record is emptied before the caller writes through the
    // reference, not after.
    model::Node& mut(NodeId id) {
        model::Node* n = model::node_mut(doc, id);
        doc.touched.clear();
        return *n;
    }
    // A second bind on the same key replaces the first variable.
    void bind(NodeId id, std::string key, std::string var) {
        mut(id).bound->insert_or_assign(std::move(key), std::move(var));
    }
    const model::Node& node(NodeId id) const { return *doc.nodes.find(id); }
};

// The paint's opacity is separate from the colour's alpha: solid(kBlue) has opacity 1 and alpha
// 0.5.
inline model::Paint solid(model::Color c, float opacity = 1) {
    model::Paint p;
    p.kind = model::SolidPaint{c};
    p.opacity = opacity;
    return p;
}

}  // namespace brendosta::engine::testing
