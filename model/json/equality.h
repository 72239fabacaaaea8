#pragma once
// Exact structural equality of nodes, the records they hold and JSON value trees, as the change model
// diffs documents with it: floats by IEEE equality (a NaN is never equal, +0 equals -0), texts by bytes,
// lists in order, maps and sets by their sorted entries, variants by alternative and then content.
// No tolerance and no identity shortcut: a node holding a NaN differs even from itself, so a property
// holding one always counts as changed. The relations are symmetric, pure and never fail.
//
// The records' own `operator==` follows these rules (JSON values inside records compare through
// json_value_eq); the functions here name the relations the change model asks for and, for shared
// records, compare the values rather than the holders.

#include <cstddef>
#include <memory>
#include <vector>

#include "json/json_fwd.h"

#include "model/dev_records.h"
#include "model/effect.h"
#include "model/export_settings.h"
#include "model/layout_records.h"
#include "model/library_records.h"
#include "model/node.h"
#include "model/paint.h"
#include "model/prototype.h"
#include "model/stroke.h"
#include "model/vector_network.h"

namespace brendosta::model::json {

bool node_eq(const Node& a, const Node& b);
// Two shared records by value: equal holders still compare their contents; two empty holders are equal.
bool node_record_eq(const std::shared_ptr<const Node>& a, const std::shared_ptr<const Node>& b);

// 1 and 1.0 differ, NaN never equal, objects by sorted keys; without recursion.
bool value_tree_eq(const brendosta::json::Json& a, const brendosta::json::Json& b);

bool paint_list_eq(const std::vector<Paint>& a, const std::vector<Paint>& b);
bool effect_list_eq(const std::vector<Effect>& a, const std::vector<Effect>& b);
bool layout_grid_list_eq(const std::vector<LayoutGrid>& a, const std::vector<LayoutGrid>& b);
bool guide_list_eq(const std::vector<Guide>& a, const std::vector<Guide>& b);
bool export_setting_list_eq(const std::vector<ExportSetting>& a, const std::vector<ExportSetting>& b);
bool interaction_list_eq(const std::vector<Interaction>& a, const std::vector<Interaction>& b);
bool action_list_eq(const std::vector<Action>& a, const std::vector<Action>& b);
bool expr_eq(const Expr& a, const Expr& b);
bool annotation_list_eq(const std::vector<Annotation>& a, const std::vector<Annotation>& b);
bool code_link_list_eq(const std::vector<CodeLink>& a, const std::vector<CodeLink>& b);
bool dev_resource_list_eq(const std::vector<DevResource>& a, const std::vector<DevResource>& b);
bool annotation_category_list_eq(const std::vector<AnnotationCategory>& a,
                                 const std::vector<AnnotationCategory>& b);
bool image_preset_list_eq(const std::vector<ImagePreset>& a, const std::vector<ImagePreset>& b);
bool flow_list_eq(const std::vector<Flow>& a, const std::vector<Flow>& b);
bool vertex_list_eq(const std::vector<Vertex>& a, const std::vector<Vertex>& b);
bool segment_list_eq(const std::vector<Segment>& a, const std::vector<Segment>& b);
bool region_list_eq(const std::vector<Region>& a, const std::vector<Region>& b);
bool width_point_list_eq(const std::vector<WidthPoint>& a, const std::vector<WidthPoint>& b);
bool library_link_list_eq(const std::vector<LibraryLink>& a, const std::vector<LibraryLink>& b);
bool imported_record_list_eq(const std::vector<ImportedRecord>& a, const std::vector<ImportedRecord>& b);
bool imported_component_list_eq(const std::vector<ImportedComponent>& a,
                                const std::vector<ImportedComponent>& b);
// Snapshots by the values of their layers.
bool dev_snapshot_eq(const DevSnapshot& a, const DevSnapshot& b);

}  // namespace brendosta::model::json
