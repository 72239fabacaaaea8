#pragma once
// A layer marked ready for dev against the snapshot taken when it was marked: the layers added, removed
// and changed since, each changed one with its property changes.

#include "engine/dev/compare_report.h"
#include "model/document.h"

namespace brendosta::engine {

// Compared only when the layer is ready for dev, changed since, and its snapshot is known.
CompareReport compare_with_dev_snapshot(const model::Document& doc, model::NodeId id);

}  // namespace brendosta::engine
