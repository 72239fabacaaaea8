#pragma once
// The two documents of the component benchmark: "Design system" (the synthetic library alone) and
// "Design system in use" (the library plus screens of instances of it), and the small look-ups and
// edits their builders share.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/synthetic_ds/design_system.h"
#include "engine/synthetic_ds/sample_document.h"
#include "json/value.h"

namespace brendosta::synthetic_ds {

struct DesignSystemDocument {
    model::Document document;
    SyntheticDesignSystem ds;
};
struct DesignSystemInUse {
    model::Document document;
    SyntheticDesignSystem ds;
    std::vector<NodeId> instances;  // the top-level instances of the screens, in index order
};

// How the screens place their instances: each one built from its main, or (the default) copied from an
// instance the same steps already built where there is one. Both give the same document.
enum class InstancePlacement { copied, rebuilt };

BuildResult<DesignSystemDocument> build_design_system_document(const SyntheticOptions& options);
BuildResult<DesignSystemInUse> build_design_system_in_use_document(const SyntheticOptions& options,
                                                                   std::uint64_t instances);
// With the scope of its closing sync (`staged`, the default: only the layers edited after their
// instance's refresh; the same document as `whole`).
BuildResult<DesignSystemInUse> build_design_system_in_use_document(
    const SyntheticOptions& options, std::uint64_t instances, SyncScope scope,
    InstancePlacement placement = InstancePlacement::copied);

// From the layer, for each name in turn, the first child of exactly that name; the start for no names.
std::optional<NodeId> find_by_name_path(const model::Document& doc, NodeId start,
                                        std::span<const std::string_view> names);
// Property values on an instance; with `mark_override`, "props" is recorded on the layer in any case.
void set_instance_props(model::Document& doc, std::optional<NodeId> id,
                        std::span<const std::pair<std::string, json::Json>> values, bool mark_override);
// Removes the "fill" binding and hands it back.
std::optional<std::pair<std::string, std::string>> take_fill_binding(
    std::map<std::string, std::string>& bound);

// `n` instances of the design system laid out on screens of 25 and pages of 500, each with property
// values and nested overrides that vary with its index. With `edited`, the ids of the layers written after
// their instance's last refresh are appended to it.
BuildResult<std::vector<NodeId>> build_synthetic_screens(
    model::Document& doc, const SyntheticDesignSystem& ds, std::uint64_t n,
    std::vector<NodeId>* edited = nullptr, InstancePlacement placement = InstancePlacement::copied);

}  // namespace brendosta::synthetic_ds
