/*
 * Answers whether two nodes, JSON trees or record lists hold equal content. The list relations
 * funnel into one private template that compares element by element with the record's own `==`,
 * while nodes and JSON trees go on to the model's and the JSON library's comparers. Snapshots take
 * a separate path through node_record_eq, because their nodes sit behind shared pointers. No state
 * is kept, so calls can come in any order.
 */
#include "model/json/equality.h"

#include "json/value.h"
#include "model/node_equality.h"

namespace brendosta::model::json {

namespace {

// Walks both lists by index and stops at the first unequal pair, so position counts: [A, B] and
// [B, A] differ, and two empty lists are equal. A type whose `==` compares addresses, such as a
// shared pointer, does not belong here.
template <class T>
bool lists_eq(const std::vector<T>& a, const std::vector<T>& b) {
    // The lengths must match before the loop, which indexes b by a's length.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

}  // namespace

bool node_eq(const Node& a, const Node& b) {
    // The leading `::` selects the comparer of the model namespace; a bare `node_eq` would find
    // this function again.
    return ::brendosta::model::node_eq(a, b);
}

bool node_record_eq(const std::shared_ptr<const Node>& a, const std::shared_ptr<const Node>& b) {
    // With at least one holder empty, the answer is whether both are, and nothing is dereferenced.
    if (!a || !b) return !a && !b;
    // A same-pointer shortcut here would make a node holding a NaN equal to itself.
    return ::brendosta::model::node_eq(*a, *b);
}

bool value_tree_eq(const brendosta::json::Json& a, const brendosta::json::Json& b) {
    return ::brendosta::json::json_value_eq(a, b);
}

bool paint_list_eq(const std::vector<Paint>& a, const std::vector<Paint>& b) {
    return lists_eq(a, b);
}
bool effect_list_eq(const std::vector<Effect>& a, const std::vector<Effect>& b) {
    return lists_eq(a, b);
}
bool layout_grid_list_eq(const std::vector<LayoutGrid>& a, const std::vector<LayoutGrid>& b) {
    return lists_eq(a, b);
}
bool guide_list_eq(const std::vector<Guide>& a, const std::vector<Guide>& b) {
    return lists_eq(a, b);
}
bool export_setting_list_eq(const std::vector<ExportSetting>& a, const std::vector<ExportSetting>& b) {
    return lists_eq(a, b);
}
bool interaction_list_eq(const std::vector<Interaction>& a, const std::vector<Interaction>& b) {
    return lists_eq(a, b);
}
bool action_list_eq(const std::vector<Action>& a, const std::vector<Action>& b) {
    return lists_eq(a, b);
}
bool expr_eq(const Expr& a, const Expr& b) {
    return a == b;
}
bool annotation_list_eq(const std::vector<Annotation>& a, const std::vector<Annotation>& b) {
    return lists_eq(a, b);
}
bool code_link_list_eq(const std::vector<CodeLink>& a, const std::vector<CodeLink>& b) {
    return lists_eq(a, b);
}
bool dev_resource_list_eq(const std::vector<DevResource>& a, const std::vector<DevResource>& b) {
    return lists_eq(a, b);
}
bool annotation_category_list_eq(const std::vector<AnnotationCategory>& a,
                                 const std::vector<AnnotationCategory>& b) {
    return lists_eq(a, b);
}
bool image_preset_list_eq(const std::vector<ImagePreset>& a, const std::vector<ImagePreset>& b) {
    return lists_eq(a, b);
}
bool flow_list_eq(const std::vector<Flow>& a, const std::vector<Flow>& b) {
    return lists_eq(a, b);
}
bool vertex_list_eq(const std::vector<Vertex>& a, const std::vector<Vertex>& b) {
    return lists_eq(a, b);
}
bool segment_list_eq(const std::vector<Segment>& a, const std::vector<Segment>& b) {
    return lists_eq(a, b);
}
bool region_list_eq(const std::vector<Region>& a, const std::vector<Region>& b) {
    return lists_eq(a, b);
}
bool width_point_list_eq(const std::vector<WidthPoint>& a, const std::vector<WidthPoint>& b) {
    return lists_eq(a, b);
}
bool library_link_list_eq(const std::vector<LibraryLink>& a, const std::vector<LibraryLink>& b) {
    return lists_eq(a, b);
}
bool imported_record_list_eq(const std::vector<ImportedRecord>& a, const std::vector<ImportedRecord>& b) {
    return lists_eq(a, b);
}
bool imported_component_list_eq(const std::vector<ImportedComponent>& a,
                                const std::vector<ImportedComponent>& b) {
    return lists_eq(a, b);
}
// lists_eq would compare the pointers here, so snapshots with equal but separately allocated nodes
// would differ; each pair goes through node_record_eq instead.
bool dev_snapshot_eq(const DevSnapshot& a, const DevSnapshot& b) {
    if (a.nodes.size() != b.nodes.size()) return false;
    for (std::size_t i = 0; i < a.nodes.size(); ++i)
        if (!node_record_eq(a.nodes[i], b.nodes[i])) return false;
    return true;
}

}  // namespace brendosta::model::json
