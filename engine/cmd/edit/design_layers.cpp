/*
 * Turns design layers from the clipboard into an ordinary paste. The input is decoded to bytes,
 * imported as a document of its own, and its top-level layers become the session's clipboard, from
 * which edit_paste then works. The import's notes are joined with the paste's own warnings in the
 * result.
 */
#include "engine/cmd/edit/design_layers.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/cmd/edit/clipboard.h"
#include "engine/cmd/edit/design_clipboard.h"
#include "engine/document_open.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kId = "edit.pasteDesignLayers";

// The text of a parameter without copying a string, which may be hundreds of megabytes here.
struct TextParam {
    // When set, this points into the caller's JSON, which must outlive the struct; when null,
    // `converted` holds the text.
    const std::string* text = nullptr;
    std::string converted;
    std::string_view view() const { return text ? std::string_view(*text) : std::string_view(converted); }
};

std::optional<TextParam> read_text(const json::Json& params, std::string_view key) {
    const json::Json* v = param_value(params, key);
    if (v && v->is_string()) return TextParam{&v->get_ref<const std::string&>(), {}};
    auto t = text_param(params, key);
    if (!t) return std::nullopt;
    return TextParam{nullptr, std::move(*t)};
}

// The top-level layers of every listed page, in page order.
std::vector<NodeId> top_level_layers(const model::Document& doc) {
    std::vector<NodeId> out;
    // A page id without a node is skipped.
    for (NodeId page : doc.pages)
        if (auto p = model::node_by_id(doc, page))
            out.insert(out.end(), p->children.begin(), p->children.end());
    return out;
}

}  // namespace

CommandResult edit_paste_design_layers(Session& s, const json::Json& params) {
    const auto html = read_text(params, "html");
    const auto data = read_text(params, "data");
    std::optional<std::string> bytes;
    // `html` wins when both are given, and a failure there does not fall back to `data`.
    if (html) {
        bytes = design_data_from_html(html->view());
        if (!bytes) return invalid_params(kId, "the HTML holds no copied design layers");
    } else if (data) {
        bytes = decode_clipboard_base64(data->view());
        if (!bytes) return invalid_params(kId, "`data` is not base64 of at most 256 MB");
    } else {
        return invalid_params(kId, "pass `html` or `data`");
    }

    auto imported = import_fig_data(*bytes, "Pasted layers");
    // Frees the decoded bytes, which can be very large, before the paste builds more.
    bytes.reset();
    // Two outcomes are told apart: an error from the import, and an empty value when the data is
    // something else.
    if (!imported) return fail(imported.error());
    if (!*imported) return invalid_params(kId, "the data is not copied design layers");
    // The document is moved out of `read` next, but its notes are still needed after the paste, so
    // `imported` has to stay alive.
    OpenResult& read = **imported;
    auto pasted = std::make_shared<const model::Document>(std::move(read.document));
    const std::vector<NodeId> layers = top_level_layers(*pasted);
    if (layers.empty()) return unavailable(kId, "the copied layers came in empty");

    Clipboard clip = build_clipboard(*pasted, layers);
    // The clipboard is built from the document first and then shares its ownership, which keeps it
    // alive after this function returns.
    clip.source = std::move(pasted);
    s.clipboard = std::move(clip);

    auto result = edit_paste(s, params);
    if (!result) return result;
    // The reader's notes first, then whatever the paste itself had to say.
    if (!read.notes.empty()) {
        json::Json warnings = json::Json::array();
        for (std::string& note : read.notes)
            warnings.push_back(std::move(note));
        // The paste's own warnings are copied before the assignment below overwrites the array
        // `own` points to.
        if (const json::Json* own = param_value(*result, "warnings"); own && own->is_array())
            for (const json::Json& w : *own)
                warnings.push_back(w);
        (*result)["warnings"] = std::move(warnings);
    }
    return result;
}

}  // namespace brendosta::engine
