/*
 * Builds a one-page document in memory and exports chosen layers of it to SVG text. Layers go
 * under the page unless a parent is given, and tests adjust them through their ids before
 * exporting. An export failure is recorded as a test failure and yields an empty string, so the
 * caller runs on.
 */
#pragma once
// Small documents for the SVG export tests: a page, layers added by kind, and the export of some of them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/document.h"
#include "model/node.h"
#include "model/tree.h"
#include "svg/export_svg.h"

namespace brendosta::svg::testing {

inline std::size_t count_of(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    // Moving on by one character, not by the length of the match, counts overlapping hits too:
    // "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct ExportDoc {
    model::Document doc = model::new_document("Export");
    // Must stay declared after the document, because members are initialised in declaration order
    // and this one adds to it.
    model::NodeId page = model::add_page(doc, "Page 1");

    model::NodeId add(model::NodeKind kind, double x, double y, double w, double h,
                      std::optional<model::NodeId> parent = std::nullopt, std::string name = "layer") {
        return *model::add_new_node(doc, parent.value_or(page), std::move(kind), std::move(name), x, y, w, h);
    }
    model::Node& at(model::NodeId id) { return *model::node_mut(doc, id); }
    model::NodeId red_rect(double x, double y, double w, double h,
                           std::optional<model::NodeId> parent = std::nullopt) {
        const model::NodeId id = add(model::Rectangle{}, x, y, w, h, parent);
        at(id).fills = {model::paint_solid({1, 0, 0, 1})};
        return id;
    }
    std::string svg(std::vector<model::NodeId> ids, SvgExportOptions options = {}) {
        auto text = export_svg(doc, ids, options);
        EXPECT_TRUE(text) << (text ? "" : svg_export_error_text(text.error()));
        return text ? *text : std::string();
    }
};

}  // namespace brendosta::svg::testing
