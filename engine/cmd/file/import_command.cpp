/*
 * Brings a file into the open document. `file_import` first gets the bytes from a path, base64
 * text or a file handed over by the session, then picks a route by the name's extension: documents
 * have their pages appended, SVG becomes a frame on the current page, and the rest is placed as an
 * image. Appending gives the copied layers new ids from one shared map, so references between them
 * can be redirected to the copies.
 */
#include "engine/cmd/file/import_command.h"

#include <fmt/format.h>

#include "base/base64.h"
#include "engine/cmd/create/image_place.h"
#include "engine/cmd/file/open_commands.h"
#include "engine/document_open.h"
#include "engine/file_access.h"
#include "engine/library/import.h"
#include "engine/params/params.h"
#include "engine/params/variables_param.h"
#include "engine/rest_inputs.h"
#include "engine/save_jobs.h"
#include "engine/session.h"
#include "format/image_intake.h"
#include "json/value.h"
#include "model/tree.h"
#include "svg/import_layers.h"

namespace brendosta::engine {
namespace {

// Returns copies of the nodes in the order the tree walk gives them. They still carry the ids of
// their own document; the translation happens on insertion.
std::vector<model::Node> subtree_nodes(const model::Document& doc, model::NodeId root) {
    std::vector<model::Node> out;
    for (model::NodeId id : model::node_and_descendants(doc, root))
        if (auto n = model::node_by_id(doc, id)) out.push_back(*n);
    return out;
}

// Inserts each child of `from` with its whole subtree under `to`, in the source's order. `ids`
// must already hold the new ids for these subtrees; the node `from` itself is not copied.
EngineResult<void> copy_children(model::Document& doc, const model::Document& other, model::NodeId from,
                                 model::NodeId to, const model::IdMap& ids) {
    auto source = model::node_by_id(other, from);
    if (!source) return fail(NoSuchNode{from});
    for (model::NodeId child : source->children) {
        auto inserted = model::insert_subtree(doc, subtree_nodes(other, child), ids, child, to);
        if (!inserted) return fail(Message{inserted.error().text()});
    }
    return {};
}

CommandResult file_import(Session& s, const json::Json& params) {
    const std::optional<std::string> path = text_param(params, "path");
    auto variables = variables_param("file.import", params);
    if (!variables) return fail(variables.error());
    // A file given beside the parameters (a dropped one, as read) is read where it is; the others are
    // owned here. The dispatcher gives one only when neither `path` nor `data` is passed.
    FileBytes given;
    std::string owned;
    std::string name;
    if (path) {
        auto read = read_file_checked(*path);
        if (!read) return fail(read.error());
        owned = std::move(*read);
        name = *path;
    } else if (auto data = text_param(params, "data")) {
        std::string_view text = *data;
        // Drops a data URL's prefix: "data:image/png;base64,iVBO" becomes "iVBO". Plain base64 has
        // no comma, so it passes through whole.
        if (const std::size_t comma = text.find(','); comma != std::string_view::npos)
            text.remove_prefix(comma + 1);
        auto decoded = base::base64_decode(text);
        if (!decoded) return invalid_params("file.import", "`data` is not valid base64");
        owned = std::move(*decoded);
        // The name's extension chooses the route below, so data sent without a name is treated as
        // an image.
        name = text_param(params, "name").value_or("import.png");
    } else if (s.given_file) {
        given = s.given_file;
        name = text_param(params, "name").value_or("import.png");
    } else {
        return invalid_params("file.import", "pass `path` or `data`");
    }
    // A view into `given` or `owned`, both of which live until the function returns; neither may
    // be changed while `bytes` is in use.
    const std::string_view bytes = given ? format::as_view(*given) : std::string_view(owned);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const ViewState& view = (*tab)->view;
    const json::Json* x_value = param_value(params, "x");
    const json::Json* y_value = param_value(params, "y");
    // A coordinate that is absent or not readable as a number falls back to the centre of the
    // tab's view, each axis on its own.
    const double x = (x_value ? value_as_number(*x_value) : std::nullopt).value_or(view.center_x);
    const double y = (y_value ? value_as_number(*y_value) : std::nullopt).value_or(view.center_y);

    const std::string ext = name_extension(name);
    if (ext == "pelto" || ext == "json" || ext == "fig") {
        OpenInputs inputs;
        // Points into `variables`, which has to stay alive until `open_bytes` is done.
        inputs.variables = *variables ? &**variables : nullptr;
        // Only a path has a folder to search, so variables and images lying beside the file are
        // offered for this case alone. The lambda keeps its own copy of the path.
        if (path) {
            inputs.default_variables = [p = *path] { return rest_variables_beside(p); };
            inputs.images = rest_images_beside(*path);
        }
        // Parsing comes before the open document is requested for writing, so an unreadable file
        // fails before any page is appended.
        auto read = open_bytes(bytes, name, inputs);
        if (!read) return fail(read.error());
        // Describes the file that was read, not the open document after the merge.
        json::Json summary = document_summary(read->document);
        auto doc = document_mut(s);
        if (!doc) return fail(doc.error());
        auto pages = append_document_pages(**doc, read->document);
        if (!pages) return fail(pages.error());
        json::Json ids = json::Json::array();
        for (model::NodeId p : *pages)
            ids.push_back(json::json_uint(p));
        json::Json out = json::Json::object();
        out["pages"] = std::move(ids);
        out["summary"] = std::move(summary);
        // The key is present for every imported format, even with an empty list, and absent for a
        // native file.
        if (read->imported) {
            json::Json warnings = json::Json::array();
            for (const std::string& n : read->notes)
                warnings.push_back(n);
            out["warnings"] = std::move(warnings);
        }
        return out;
    }
    if (ext == "svg") {
        const model::NodeId page = (*tab)->page;
        auto doc = document_mut(s);
        if (!doc) return fail(doc.error());
        auto imported = svg::import_svg(**doc, bytes, page, x, y, file_stem_or_untitled(name));
        if (!imported) return fail(Message{fmt::format("SVG import failed: {}", imported.error())});
        if (bool_param(params, "center").value_or(false)) {
            // Replaces the frame's transform so that its middle lies on x, y: with x 100 and a
            // width of 40 the left edge goes to 80.
            if (model::Node* frame = model::node_mut(**doc, imported->root_frame))
                frame->transform = geom::Affine::translate(x - frame->width / 2, y - frame->height / 2);
        }
        // The new frame becomes the whole selection, replacing what was selected before.
        set_selection(s, {imported->root_frame});
        json::Json out = json::Json::object();
        out["id"] = json::json_uint(imported->root_frame);
        if (!imported->notes.empty()) {
            json::Json warnings = json::Json::array();
            for (const std::string& n : imported->notes)
                warnings.push_back(n);
            out["warnings"] = std::move(warnings);
        }
        return out;
    }
    // Everything else is an image, placed as the image command places it. A given file becomes the
    // document's image itself, shared with whoever else holds it.
    json::Json place_params = json::Json::object();
    place_params["x"] = x;
    place_params["y"] = y;
    place_params["name"] = file_stem_or_untitled(name);
    // Bytes read from a path or decoded from base64 are copied into a new shared buffer here; only
    // a given file is passed on without copying.
    FileBytes image = given ? given : std::make_shared<const model::ImageBytes>(bytes.begin(), bytes.end());
    return image_place_bytes(s, place_params, std::move(image));
}

}  // namespace

// Works in three stages: add the shared resources, reserve new ids for all layers to be copied,
// then copy the pages and the library components. The ids must be complete before the first layer
// is inserted, because a layer may refer to one on a later page.
EngineResult<std::vector<model::NodeId>> append_document_pages(model::Document& doc,
                                                               const model::Document& other) {
    // Resources are matched by id alone. When both documents have the same id, the entry in `doc`
    // stays and the one from `other` is skipped, even if their contents differ; the same holds for
    // styles, collections and variables below.
    for (const model::StoredImage& image : other.images)
        if (!doc.images.contains(image.id)) doc.images.push_back(image);
    for (const model::Style& style : other.styles)
        if (!doc.styles.contains(style.id)) doc.styles.push_back(style);
    for (const auto& collection : other.variables.collections)
        if (!doc.variables.collections.contains(collection.id))
            doc.variables.collections.push_back(collection);
    for (const auto& variable : other.variables.variables)
        if (!doc.variables.variables.contains(variable.id)) doc.variables.variables.push_back(variable);

    // One map over everything copied, so that instances follow their copied main components.
    std::vector<model::NodeId> roots = other.pages;
    // The page holding library components may not be listed in `other.pages`. It is added to the
    // roots so that its components get new ids too, and the check keeps it from being walked
    // twice.
    const std::optional<model::NodeId> library = model::existing_library_components_page(other);
    if (library && std::find(roots.begin(), roots.end(), *library) == roots.end()) roots.push_back(*library);
    model::IdMap ids;
    // Roots get no entry, since their counterparts are made or found separately. For a page 1 with
    // layers 5 and 6, only 5 and 6 are given new ids, and their copies are attached to the new
    // page.
    for (model::NodeId root : roots)
        for (model::NodeId id : model::node_and_descendants(other, root))
            if (id != root) ids.emplace(id, model::take_new_id(doc));

    std::vector<model::NodeId> added;
    for (model::NodeId page : other.pages) {
        auto source = model::node_by_id(other, page);
        if (!source) return fail(NoSuchNode{page});
        const model::NodeId copy = model::add_page(doc, source->name);
        // The page's settings are carried over with the start of each flow redirected to the
        // copied layer. A start that is not among the copied layers keeps its old id.
        if (const auto* settings = std::get_if<model::Page>(&source->kind)) {
            model::Page translated = *settings;
            for (model::Flow& flow : translated.flows)
                if (auto it = ids.find(flow.start); it != ids.end()) flow.start = it->second;
            model::make_node_unique(doc, copy)->kind = std::move(translated);
        }
        if (auto ok = copy_children(doc, other, page, copy, ids); !ok) return tl::unexpected(ok.error());
        added.push_back(copy);
    }
    // Unlisted library components go under the library page of `doc` instead of a new page, and
    // that page is not part of the answer. When the library page is listed in `other.pages`, the
    // loop above has already copied it.
    if (library && std::find(other.pages.begin(), other.pages.end(), *library) == other.pages.end()) {
        if (auto source = model::node_by_id(other, *library); source && !source->children.empty()) {
            const model::NodeId store = model::library_components_page(doc);
            if (auto ok = copy_children(doc, other, *library, store, ids); !ok)
                return tl::unexpected(ok.error());
        }
    }
    // Receives the same id map as the layers, so it comes after the map is complete.
    merge_library_links(doc, other, ids);
    return added;
}

std::vector<CommandRecord> import_commands() {
    return {
        {"file.import", "Import",
         "{path | data (base64) + name, x?, y?, center? (SVG: centre it on x, y), variables? (REST: the "
         "local "
         "variables JSON as an object, JSON text or a path)}  SVG becomes an editable frame (shapes, text, "
         "gradients, masks, effects; with `warnings` for what it left out), images become image layers, "
         ".pelto, "
         "REST API file JSON and .fig pages are appended with their variables and flows (REST and .fig: with "
         "`warnings`; those return `summary` {name, pages, layers, images} of the file read)",
         file_import, true},
        {"file.placeImage", "Place image",
         "{path | data, x?, y?, width?, height?, parent?, mode? (fill|fit|crop|tile), name?}", image_place,
         true},
    };
}

}  // namespace brendosta::engine
