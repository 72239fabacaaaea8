/*
 * Picks one page out of an inspect report and collects the ids of its direct children, giving an
 * empty list instead of an error when the report has another shape.
 */
#include "mcp/page_layers.h"

namespace brendosta::mcp {

std::vector<std::uint64_t> current_page_children(const json::Json& report) {
    std::vector<std::uint64_t> out;
    if (!report.is_object()) return out;
    auto pages = report.find("pages");
    if (pages == report.end() || !pages->is_array() || pages->empty()) return out;
    auto current_it = report.find("currentPage");
    // A missing `currentPage` becomes null, which equals no numeric page id, so the first page
    // chosen below stands.
    const json::Json current = current_it == report.end() ? json::Json(nullptr) : *current_it;
    const json::Json* page = &pages->front();
    for (const auto& p : *pages) {
        auto id = p.is_object() ? p.find("id") : p.end();
        if (p.is_object() && id != p.end() && json::json_value_eq(*id, current)) {
            page = &p;
            break;
        }
    }
    if (!page->is_object()) return out;
    auto children = page->find("children");
    if (children == page->end() || !children->is_array()) return out;
    for (const auto& c : *children) {
        if (!c.is_object()) continue;
        auto id = c.find("id");
        if (id == c.end()) continue;
        // Non-negative ids may be stored as unsigned or signed integers, depending on how the JSON
        // was built, so both are taken. An id of -3 or 2.5 is skipped.
        if (id->is_number_unsigned()) {
            out.push_back(id->get<std::uint64_t>());
        } else if (id->is_number_integer() && id->get<std::int64_t>() >= 0) {
            out.push_back(static_cast<std::uint64_t>(id->get<std::int64_t>()));
        }
    }
    return out;
}

}  // namespace brendosta::mcp
