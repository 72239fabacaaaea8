#pragma once
// What the annotation views keep in the application state: which annotations the canvas shows, and the
// annotated layers of the current page with the document and page they were found for.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/session.h"

namespace brendosta::ui {

// Which annotations the canvas shows: every category, those without one, or one category by id.
struct AnnotationFilter {
    enum class Kind : std::uint8_t { all, none, category };
    Kind kind = Kind::all;
    std::string category;  // the id, for Kind::category
    bool operator==(const AnnotationFilter&) const = default;
};

struct AnnotatedLayersCache {
    engine::Snapshot document;
    engine::NodeId page = 0;
    std::vector<engine::NodeId> layers;
    bool valid = false;
};

}  // namespace brendosta::ui
