#pragma once
// The first steps of an SVG import: the bytes read to a resolved tree (inflated, nesting checked,
// parsed), then the root frame that receives the drawing, placed in its parent. The layers under it are
// the conversion's business.

#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "model/document.h"
#include "svg/tree.h"

namespace brendosta::svg {

struct SvgImportStart {
    model::NodeId root_frame = 0;
    SvgTree tree;
};

// Reads the bytes and appends a frame named `name` of the drawing's size at (x, y) to `parent`, without
// fills. On any error the document is unchanged and the error is the text the import reports.
tl::expected<SvgImportStart, std::string> start_svg_import(model::Document& doc, std::string_view bytes,
                                                           model::NodeId parent, double x, double y,
                                                           std::string name);

}  // namespace brendosta::svg
