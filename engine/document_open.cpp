#include "engine/document_open.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "engine/components/component_cycles.h"
#include "engine/components/override_groups.h"
#include "engine/file_access.h"
#include "engine/rest_inputs.h"
#include "engine/save_jobs.h"
#include "format/fig/fig_file.h"
#include "format/fig/read_fig_file.h"
#include "format/image_intake.h"
#include "format/native_archive.h"
#include "format/rest/rest_file.h"
#include "model/tree.h"
#include "svg/import_layers.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kImageExtensions[] = {"png", "jpg", "jpeg", "gif", "webp", "bmp", "tif", "tiff"};

EngineError format_error(const format::LoadError& e) {
    return Message{format::load_error_text(e)};
}

bool is_zip(std::string_view bytes) {
    return bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06");
}

EngineResult<OpenResult> open_svg_bytes(std::string_view bytes, std::string_view name) {
    OpenResult out;
    model::Document& doc = out.document;
    doc = model::new_document(file_stem_or_untitled(name));
    const NodeId page = model::add_page(doc, "Page 1");
    doc.current_page = page;
    auto imported = svg::import_svg(doc, bytes, page, 0, 0, file_stem_or_untitled(name));
    if (!imported) return fail(Message{fmt::format("SVG import failed: {}", imported.error())});
    out.notes = std::move(imported->notes);
    doc.touched.clear();
    return out;
}

// Layers inside imported instances copy their main's layers; where the file had them differ (an
// overridden text, a swapped fill) the groups are marked, so that synchronisation keeps them.
void mark_instance_overrides(model::Document& doc) {
    std::vector<std::pair<model::NodeId, std::vector<std::string>>> marks;
    for (const auto& [id, node] : doc.nodes) {
        if (!node.source) continue;
        const auto main = model::node_by_id(doc, *node.source);
        if (!main) continue;
        auto groups = changed_override_groups(*main, node);
        if (!groups.empty()) marks.emplace_back(id, std::move(groups));
    }
    for (auto& [id, groups] : marks)
        if (model::Node* node = model::node_mut(doc, id))
            for (std::string& g : groups)
                node->overrides->insert(std::move(g));
}

// A .fig file says which of an instance's values are overrides and which follow from its properties and
// layout: its reader marks those, and a value that merely differs from the main's is no override.
OpenResult imported_result(format::rest::ImportResult imported, bool marked_by_file) {
    OpenResult out;
    out.document = std::move(imported.document);
    out.notes = std::move(imported.notes);
    if (!marked_by_file) mark_instance_overrides(out.document);
    for (std::string& note : cut_component_cycles(out.document))
        out.notes.push_back(std::move(note));
    out.document.touched.clear();
    out.imported = true;
    return out;
}

EngineResult<OpenResult> open_fig_bytes(std::string_view bytes, std::string_view name) {
    auto imported = format::fig::read_fig_file(bytes, file_stem_or_untitled(name));
    if (!imported) return fail(format_error(imported.error()));
    return imported_result(std::move(*imported), true);
}

}  // namespace

std::string name_extension(std::string_view name) {
    const std::size_t slash = name.find_last_of('/');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (last == "..") return {};
    const std::size_t dot = last.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == last.size()) return {};
    return base::ascii_lowered(last.substr(dot + 1));
}

EngineResult<OpenResult> open_image_bytes(std::string_view bytes, std::string_view name) {
    OpenResult out;
    model::Document& doc = out.document;
    doc = model::new_document(file_stem_or_untitled(name));
    const NodeId page = model::add_page(doc, "Page 1");
    doc.current_page = page;
    auto stored = format::store_image_bytes(doc, model::ImageBytes(bytes.begin(), bytes.end()));
    if (!stored) return fail(format_error(stored.error()));
    model::Node layer = model::new_node(model::take_new_id(doc), model::Rectangle{}, doc.name,
                                        double(stored->width), double(stored->height));
    model::ImagePaint image;
    image.image = stored->hash;
    layer.fills = {model::Paint{image, 1.0f, true}};
    if (auto inserted = model::insert_node(doc, std::move(layer), page); !inserted)
        return fail(Message{inserted.error().text()});
    doc.touched.clear();
    return out;
}

namespace {

OpenResult native_result(format::LoadedDocument&& loaded, std::string_view name) {
    OpenResult out;
    out.document = std::move(loaded.document);
    out.notes = std::move(loaded.notes);
    std::vector<std::string> cut = cut_component_cycles(out.document);
    out.tree_checked = loaded.tree_checked && cut.empty();
    for (std::string& note : cut)
        out.notes.push_back(std::move(note));
    out.document.touched.clear();
    out.versions = std::move(loaded.versions);
    out.branches = std::move(loaded.branches);
    out.indexed_images = loaded.indexed_images;
    if (out.document.name.empty() || out.document.name == "Untitled")
        out.document.name = file_stem_or_untitled(name);
    return out;
}

// A large native document.json read from its file in pieces, so its whole text is never held beside
// the document. Nothing for a smaller file, a REST API file JSON or anything short of a clean read: the
// whole file is then read as before, for the same document or the same error.
std::optional<OpenResult> open_large_bare_json(std::string_view path) {
    auto info = metadata_checked(path);
    if (!info || !info->is_file || info->size < format::kStreamedEntryBytes || info->size > kMaxReadFileBytes)
        return std::nullopt;
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    // The stamp of the first read: a file that changed between reads is one the tab must not write over.
    std::optional<platform::FileIdentity> first;
    const auto pieces = [&](const std::function<bool(std::string_view)>& sink) {
        platform::FileIdentity stamp;
        auto read = read_file_pieces(path, kMaxReadFileBytes, kPiece, sink, &stamp);
        if (read && !first) first = stamp;
        return read && *read;
    };
    const auto not_rest = [](std::string_view outside) {
        return !format::rest::read_rest_json_tree(outside).has_value();
    };
    auto loaded = format::read_bare_document_json_pieces(pieces, kMaxReadFileBytes, not_rest);
    if (!loaded) return std::nullopt;
    OpenResult out = native_result(std::move(*loaded), path);
    out.read_stamp = first;
    return out;
}

}  // namespace

EngineResult<OpenResult> open_bytes(std::string_view bytes, std::string_view name) {
    return open_bytes(bytes, name, OpenInputs{});
}

EngineResult<OpenResult> open_bytes(std::string_view bytes, std::string_view name, const OpenInputs& inputs) {
    const std::string ext = name_extension(name);
    for (std::string_view image : kImageExtensions)
        if (ext == image) return open_image_bytes(bytes, name);
    // Their readers come with their own formats.
    if (ext == "svg") return open_svg_bytes(bytes, name);
    if (ext == "fig" || format::fig::looks_like_fig_file(bytes)) return open_fig_bytes(bytes, name);

    // The archive only for what is a zip archive (or is named .pelto); everything else, a .json file
    // holding an array, a number or bytes that are no JSON included, gets the JSON reader's own error.
    const bool archive = ext != "json" && (ext == "pelto" || is_zip(bytes));
    if (!archive) {
        if (auto tree = format::rest::read_rest_json_tree(bytes)) {
            if (!*tree) return fail(format_error(tree->error()));
            std::optional<json::Json> beside;
            const json::Json* variables = inputs.variables;
            if (!variables && inputs.default_variables) {
                beside = inputs.default_variables();
                if (beside) variables = &*beside;
            }
            auto imported = format::rest::import_rest_api_json(**tree, variables, inputs.images);
            if (!imported) return fail(format_error(imported.error()));
            return imported_result(std::move(*imported), false);
        }
    }
    auto loaded = archive ? format::read_native_document(bytes) : format::read_bare_document_json(bytes);
    if (!loaded) {
        return fail(format_error(loaded.error()));
    }
    return native_result(std::move(*loaded), name);
}

EngineResult<std::optional<OpenResult>> import_fig_data(std::string_view bytes, std::string_view name) {
    if (!format::fig::looks_like_fig_file(bytes)) return std::optional<OpenResult>();
    auto opened = open_fig_bytes(bytes, name);
    if (!opened) return tl::unexpected(opened.error());
    // The file's own name, when it carries one, gives way to the caller's.
    opened->document.name = std::string(name);
    return std::optional<OpenResult>(std::move(*opened));
}

EngineResult<OpenResult> open_path(std::string_view path) {
    return open_path(path, nullptr);
}

EngineResult<OpenResult> open_path(std::string_view path, const json::Json* variables) {
    if (name_extension(path) == "json")
        if (auto streamed = open_large_bare_json(path)) return std::move(*streamed);
    platform::FileIdentity stamp;
    auto bytes = read_file_limited(path, kMaxReadFileBytes, &stamp);
    if (!bytes) return tl::unexpected(bytes.error());
    OpenInputs inputs;
    inputs.variables = variables;
    inputs.default_variables = [p = std::string(path)] { return rest_variables_beside(p); };
    inputs.images = rest_images_beside(path);
    auto opened = open_bytes(*bytes, path, inputs);
    if (opened) opened->read_stamp = stamp;
    return opened;
}

std::string_view open_notes_key(const OpenResult& result, std::string_view name) {
    return result.imported || name_extension(name) == "svg" ? "warnings" : "repairs";
}

}  // namespace brendosta::engine
