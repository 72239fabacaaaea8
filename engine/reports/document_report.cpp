/*
 * Gathers the state of the current tab into one JSON object. inspect_report reads the tab and its
 * document in turn, leaves the page trees to node_report and takes the history from undo_labels
 * and history_depth, so a tab joined in a live session shows its shared history. Absent things
 * such as a path or a text edit are written as null, which keeps the object's set of keys the same
 * for every open tab.
 */
#include "engine/reports/document_report.h"

#include "engine/reports/history_depth.h"
#include "engine/reports/layer_report.h"

namespace brendosta::engine {

namespace {

constexpr std::size_t kUndoLabels = 20;

json::Json text_edit_value(const TextEditState& edit) {
    json::Json out{{"id", json::json_uint(edit.node)},
                   {"caret", json::json_uint(edit.caret)},
                   {"anchor", json::json_uint(edit.anchor)},
                   {"created", edit.created}};
    // The member appears only while there is a composition text; otherwise the key is left out
    // rather than set to null.
    if (edit.preedit)
        out["preedit"] =
            json::Json{{"text", edit.preedit->text}, {"cursor", json::json_uint(edit.preedit->cursor)}};
    return out;
}

}  // namespace

json::Json inspect_report(const Session& s, std::uint32_t depth, bool all_pages) {
    auto tab = current_tab(s);
    if (!tab) return json::Json{{"documents", json::json_uint(0)}};
    const DocumentTab& t = **tab;
    const model::Document& doc = *t.document;

    json::Json out = json::Json::object();
    out["name"] = doc.name;
    out["path"] = t.path ? json::Json(*t.path) : json::Json(nullptr);
    out["dirty"] = has_unsaved_changes(t);
    out["currentPage"] = json::json_uint(t.page);
    json::Json selection = json::Json::array();
    for (NodeId id : t.selection)
        selection.push_back(json::json_uint(id));
    out["selection"] = std::move(selection);

    json::Json pages = json::Json::array();
    // At depth 0 node_report still gives the page's own keys, with a childCount in place of its
    // children, so the other pages stay cheap to list.
    for (NodeId page : doc.pages)
        pages.push_back(node_report(doc, page, all_pages || page == t.page ? depth : 0));
    out["pages"] = std::move(pages);

    json::Json styles = json::Json::array();
    for (const model::Style& style : doc.styles)
        styles.push_back(json::Json{{"id", style.id},
                                    {"name", style.name},
                                    {"type", std::string(model::kStyleKindNames[style.kind.index()])}});
    out["styles"] = std::move(styles);
    out["variables"] = json::json_uint(doc.variables.variables.size());
    out["images"] = json::json_uint(doc.images.size());
    out["colorProfile"] = doc.color_profile == model::ColorProfile::displayP3 ? "displayP3" : "srgb";
    out["textEdit"] = t.text_edit ? text_edit_value(*t.text_edit) : json::Json(nullptr);

    json::Json undo = json::Json::array();
    // At most 20 labels are listed, newest first, whereas redo is given as a bare count of steps.
    for (std::string& label : undo_labels(s, kUndoLabels))
        undo.push_back(std::move(label));
    out["history"] =
        json::Json{{"undo", std::move(undo)}, {"redo", json::json_uint(history_depth(s).second)}};
    return out;
}

}  // namespace brendosta::engine
