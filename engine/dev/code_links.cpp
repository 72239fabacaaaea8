/*
 * Finds the node that holds a layer's code links, then looks up or stores links there by language.
 * Lookup resolves the layer through is_code_connected, while storing takes the owner as given, so
 * a caller that has only a layer must resolve it first.
 */
#include "engine/dev/code_links.h"
#include "model/tree.h"

#include "model/tree.h"

#include "model/tree.h"

namespace brendosta::engine {

namespace {

bool is_variant(const model::Document& doc, const model::Node& component) {
    // A component counts as a variant only when its direct parent is a component set; one at the
    // top level or in another container owns its links.
    if (!component.parent) return false;
    const model::Node* parent = doc.nodes.find(*component.parent);
    return parent != nullptr && model::is_kind<model::ComponentSet>(parent->kind);
}

}  // namespace

std::optional<CodeLanguage> code_connect_language(CodeLanguage language) {
    switch (language) {
        case CodeLanguage::React:
        case CodeLanguage::Leptos:
        case CodeLanguage::SwiftUI:
        case CodeLanguage::Compose:
            return language;
        default:
            return std::nullopt;
    }
}

std::optional<model::NodeId> is_code_connected(const model::Document& doc, model::NodeId layer) {
    const model::Node* n = doc.nodes.find(layer);
    if (n == nullptr) return std::nullopt;
    model::NodeId component = layer;
    if (model::is_kind<model::ComponentSet>(n->kind)) return layer;
    if (const auto* inst = std::get_if<model::Instance>(&n->kind))
        component = inst->component;
    else if (!model::is_kind<model::Component>(n->kind))
        return std::nullopt;
    const model::Node* c = doc.nodes.find(component);
    // The main component of an instance may be gone from the document or be of another kind; the
    // instance then has no owner.
    if (c == nullptr || !model::is_kind<model::Component>(c->kind)) return std::nullopt;
    return is_variant(doc, *c) ? *c->parent : component;
}

const model::CodeLink* code_link_for(const model::Document& doc, model::NodeId layer, CodeLanguage language) {
    if (!code_connect_language(language)) return nullptr;
    const auto owner = is_code_connected(doc, layer);
    if (!owner) return nullptr;
    // No null test is needed: is_code_connected has already found the owner in this same document.
    const model::Node* n = doc.nodes.find(*owner);
    const std::string_view id = code_language_id(language);
    for (const model::CodeLink& link : n->code_links())
        if (link.language == id) return &link;
    return nullptr;
}

EngineResult<void> set_code_link(model::Document& doc, model::NodeId owner, model::CodeLink link) {
    model::Node* n = model::node_mut(doc, owner);
    if (n == nullptr) return fail(NoSuchNode{owner});
    // Matching the language first keeps one link per language and the position of the old one.
    // With links for react and swiftui, a new react link takes the first place and nothing is
    // appended.
    for (model::CodeLink& existing : n->extras->code_links) {
        if (existing.language == link.language) {
            existing = std::move(link);
            return {};
        }
    }
    n->extras->code_links.push_back(std::move(link));
    return {};
}

std::vector<model::NodeId> code_link_owners(const model::Document& doc) {
    std::vector<model::NodeId> out;
    for (const auto& [id, node] : doc.nodes) {
        // Variants are left out because their set is listed in their place; a set with three
        // variants adds one id.
        if (model::is_kind<model::ComponentSet>(node.kind) ||
            (model::is_kind<model::Component>(node.kind) && !is_variant(doc, node)))
            out.push_back(id);
    }
    return out;
}

}  // namespace brendosta::engine
