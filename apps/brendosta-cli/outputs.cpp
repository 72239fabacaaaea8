#include "apps/brendosta-cli/outputs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "apps/brendosta-cli/file_ops.h"
#include "apps/brendosta-cli/files.h"
#include "base/ascii.h"
#include "base/unicode.h"
#include "engine/cmd/file/png_strips.h"
#include "engine/file_access.h"
#include "format/document_json.h"
#include "model/tree.h"
#include "platform/files.h"
#include "platform/termination_cleanup.h"
#include "render/codecs/raster_export.h"
#include "render/image_notes.h"

namespace brendosta::cli {
namespace {

using model::NodeId;

constexpr std::size_t kMaxFileNameChars = 100;

bool kept_in_file_name(char32_t c) {
    return c == ' ' || c == '-' || c == '.' || c == '_' || base::is_alphabetic(c) || base::is_numeric(c);
}

bool exported_in_folder(const model::NodeKind& k) {
    return model::is_kind<model::Frame>(k) || model::is_kind<model::Component>(k) ||
           model::is_kind<model::ComponentSet>(k) || model::is_kind<model::Instance>(k);
}

std::string layer_name_of(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    return n ? n->name : std::string();
}

// "Card", then "card 2", "card 3": names compared after full lower-casing.
std::string unique_base_name(std::set<std::string>& used, const std::string& base) {
    if (used.insert(base::to_lower(base)).second) return base;
    for (std::size_t n = 2;; ++n) {
        std::string candidate = fmt::format("{} {}", base, n);
        if (used.insert(base::to_lower(candidate)).second) return candidate;
    }
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

std::string export_file_name(std::string_view layer_name) {
    std::string replaced;
    std::size_t pos = 0;
    while (auto c = base::next_char(layer_name, pos)) {
        if (kept_in_file_name(*c)) {
            base::append_utf8(replaced, *c);
        } else {
            replaced.push_back('_');
        }
    }
    std::string_view t = base::trim_white_space(replaced);
    while (!t.empty() && t.front() == '.')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == '.')
        t.remove_suffix(1);
    std::string out(base::char_substr(t, 0, kMaxFileNameChars));
    return out.empty() ? std::string("layer") : out;
}

TextResult<NodeId> find_export_node(const model::Document& doc, NodeId page, const std::string& text) {
    if (auto id = model::parse_node_id(text); id && doc.nodes.find(*id)) return *id;
    auto on_page = model::nodes_matching_name(doc, text, page);
    for (NodeId id : on_page)
        if (layer_name_of(doc, id) == text) return id;
    for (NodeId id : model::nodes_matching_name(doc, text, std::nullopt))
        if (layer_name_of(doc, id) == text) return id;
    if (!on_page.empty()) return on_page.front();
    return text_error(fmt::format("no layer with id or name `{}`", text));
}

namespace {

// The folders an export made above its own until it is done: a signal or a failure removes them again
// (each only while empty), a finished export keeps them.
class MadeFolders {
  public:
    // Records the missing folders of `path` (the deepest last) before they are made.
    explicit MadeFolders(const std::string& path) {
        std::string at = path;
        // Asked of the system itself: a folder that exists (a write root, say) is never one to remove.
        while (!at.empty() && at != "/" && !platform::lstat_path(at)) {
            missing_.insert(missing_.begin(), at);
            const std::size_t slash = at.find_last_of('/');
            if (slash == std::string::npos) break;
            at = at.substr(0, slash == 0 ? 1 : slash);
        }
    }
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders() {
        if (kept_) return;
        cleanups_.clear();
        for (std::size_t i = parents_.size(); i-- > 0;)
            (void)::unlinkat(parents_[i].get(), names_[i].c_str(), AT_REMOVEDIR);
    }
    // Each made folder is registered for removal by a signal, through its parent held open.
    void arm() {
        for (const std::string& folder : missing_) {
            const std::size_t slash = folder.find_last_of('/');
            const std::string parent =
                slash == std::string::npos ? "." : folder.substr(0, slash == 0 ? 1 : slash);
            const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
            auto fd = platform::open_folder(parent);
            if (!fd || name.empty() || name == "." || name == "..") continue;
            parents_.push_back(std::move(*fd));
            names_.push_back(name);
            cleanups_.push_back(std::make_unique<platform::TerminationCleanup>(
                parents_.back().get(), name, platform::TerminationCleanup::Kind::empty_folder));
        }
    }
    void keep() { kept_ = true; }

  private:
    std::vector<std::string> missing_;
    std::vector<platform::Fd> parents_;
    std::vector<std::string> names_;
    std::vector<std::unique_ptr<platform::TerminationCleanup>> cleanups_;
    bool kept_ = false;
};

TextResult<void> write_export_folder(Console& io, const std::string& out,
                                     const std::vector<std::pair<std::string, std::string>>& files) {
    const auto info = engine::metadata_checked(out);
    if (info && info->is_folder) {
        std::vector<format::StagedFile> staged;
        for (const auto& [name, bytes] : files) {
            const std::string path = joined(out, name);
            auto checked = engine::check_path_with_root(path, engine::AccessMode::write);
            if (!checked) return text_error(checked.error().text());
            // Checked before anything is staged, so that no rename is refused after others were made.
            if (auto there = engine::metadata_checked(path); there && there->is_folder)
                return text_error(fmt::format("{}: {}", path, std::strerror(EISDIR)));
            auto file = engine::stage_below_root(checked->root, checked->resolved, bytes);
            if (!file) return text_error(fmt::format("{}: {}", path, file.error().message));
            staged.push_back(std::move(*file));
        }
        for (std::size_t i = 0; i < staged.size(); ++i) {
            const std::string path = joined(out, files[i].first);
            if (auto done = staged[i].commit(); !done)
                return text_error(fmt::format("{}: {}", path, done.error().message));
            io.out.write(path + "\n");
        }
        return {};
    }
    // The folders above a new one are made first; only the export's own folder waits for its files.
    const std::size_t slash = out.find_last_not_of('/') == std::string::npos
                                  ? std::string::npos
                                  : out.find_last_of('/', out.find_last_not_of('/'));
    std::optional<MadeFolders> made_folders;
    if (slash != std::string::npos && slash > 0) {
        const std::string parent = out.substr(0, slash);
        if (!engine::path_exists_checked(parent)) {
            made_folders.emplace(parent);
            if (auto made = create_folders(parent); !made) return made;
            made_folders->arm();
        }
    }
    auto folder = engine::stage_folder_checked(out);
    if (!folder) return text_error(folder.error().text());
    for (const auto& [name, bytes] : files)
        if (auto w = folder->write(name, bytes); !w)
            return text_error(fmt::format("{}: {}", joined(out, name), w.error().message));
    if (auto done = folder->commit(); !done)
        return text_error(fmt::format("{}: {}", out, done.error().message));
    if (made_folders) made_folders->keep();
    for (const auto& file : files)
        io.out.write(joined(out, file.first) + "\n");
    return {};
}

// Print options given to an export that is not a PDF would be dropped without a word: say so once.
void note_print_options_unused(OutStream& err, const model::PrintSettings& print) {
    std::vector<std::string_view> given;
    if (print.bleed != 0) given.push_back("--bleed");
    if (print.cropMarks) given.push_back("--crop-marks");
    if (print.bleedMarks) given.push_back("--bleed-marks");
    if (print.cmyk) given.push_back("--cmyk");
    if (given.empty()) return;
    err.write(fmt::format("note: {} {} to PDF exports only; ignored\n", fmt::join(given, ", "),
                          given.size() == 1 ? "applies" : "apply"));
}

}  // namespace

TextResult<void> run_export(Console& io, const std::string& file, const std::string& out,
                            const ExportOptions& options) {
    auto opened = open_input_document(file);
    if (!opened) return text_error(std::move(opened.error()));
    const model::Document& doc = opened->document;
    const std::string out_ext = output_extension(out);

    if (options.format ? base::ascii_iequal(*options.format, "fig") : out_ext == "fig") {
        note_print_options_unused(io.err, options.print);
        auto bytes = export_fig_bytes(io.err, doc);
        if (!bytes) return text_error(std::move(bytes.error()));
        auto written = write_output_file(out, *bytes);
        if (!written) return written;
        io.out.write(out + "\n");
        return {};
    }

    auto page = choose_page(doc, options.page);
    if (!page) return text_error(std::move(page.error()));
    std::optional<model::ExportFormat> option_format;
    if (options.format) {
        option_format = image_format_from_extension(base::ascii_lowered(*options.format));
        if (!option_format)
            return text_error(
                fmt::format("unknown --format `{}` (png|jpg|svg|webp|pdf|fig)", *options.format));
    }
    std::optional<NodeId> node;
    if (options.node) {
        auto found = find_export_node(doc, *page, *options.node);
        if (!found) return text_error(std::move(found.error()));
        node = *found;
    }
    const std::optional<model::ExportFormat> out_format = image_format_from_extension(out_ext);
    const model::ExportFormat format = option_format.value_or(out_format.value_or(model::ExportFormat::png));
    if (format != model::ExportFormat::pdf) note_print_options_unused(io.err, options.print);
    LayerExport request{format, options.print, &doc, options.scale};

    // Images and strokes too large to draw are said before the output that leaves them out.
    {
        const std::vector<NodeId> exported = node ? std::vector<NodeId>{*node} : top_level_ids(doc, *page);
        print_notes(io.err, render::left_out_notes(doc, exported));
    }
    if (out_format) {
        TextResult<void> written;
        if (!node && format == model::ExportFormat::pdf) {
            auto bytes = export_pdf_page(doc, *page, options.print);
            if (!bytes) return text_error(std::move(bytes.error()));
            written = write_output_file(out, *bytes);
        } else {
            written = export_layers_to_file(
                request, node ? std::vector<NodeId>{*node} : top_level_ids(doc, *page), out);
        }
        if (!written) return written;
        io.out.write(out + "\n");
        return {};
    }

    std::vector<NodeId> layers;
    if (node) {
        layers.push_back(*node);
    } else {
        const std::vector<NodeId> children = top_level_ids(doc, *page);
        for (NodeId id : children)
            if (const model::Node* n = doc.nodes.find(id); n && exported_in_folder(n->kind))
                layers.push_back(id);
        if (layers.empty()) layers = children;
        if (layers.empty()) return text_error("the page is empty: nothing to export");
    }
    // Every file is made before any reaches the disk, and they reach it together: a new folder is filled
    // under a staging name and renamed into place; into an existing one every file is staged first and
    // only then renamed over its name. An error leaves the folder as it was.
    std::set<std::string> used;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    for (NodeId id : layers) {
        std::string base = unique_base_name(used, export_file_name(layer_name_of(doc, id)));
        auto bytes = export_layers_to_bytes(request, {id});
        if (!bytes) return text_error(std::move(bytes.error()));
        files.emplace_back(fmt::format("{}.{}", base, format_extension(format)), std::move(*bytes));
    }
    return write_export_folder(io, out, files);
}

TextResult<void> run_render(Console& io, const std::string& file, const std::string& out, double scale,
                            const std::optional<std::string>& page_name) {
    auto opened = open_input_document(file);
    if (!opened) return text_error(std::move(opened.error()));
    const model::Document& doc = opened->document;
    auto page = choose_page(doc, page_name);
    if (!page) return text_error(std::move(page.error()));
    const std::string ext = output_extension(out);
    if (ext != "png" && ext != "jpg" && ext != "jpeg" && ext != "webp")
        return text_error(fmt::format("render writes .png, .jpg or .webp, not `{}`", out));
    const model::ExportFormat format = *model::export_format_from_name(ext);
    // A size the encoder refuses is refused before anything is drawn.
    if (auto size = render_size_for(doc, *page, scale))
        if (auto refused = render::export_size_error(format, size->width, size->height))
            return text_error(std::move(*refused));
    print_notes(io.err, render::left_out_notes(doc, top_level_ids(doc, *page)));
    TextResult<void> written;
    std::uint32_t width = 0, height = 0;
    if (format == model::ExportFormat::png) {
        // Drawn a strip at a time, and each strip's bytes go to the disk as they are encoded: neither
        // the image nor the file is held whole.
        auto view = render_view_for(doc, *page, scale);
        if (!view) return text_error(std::move(view.error()));
        engine::PngStrips strips = engine::PngStrips::page(doc, *page, *view);
        width = strips.width();
        height = strips.height();
        written = write_output_streamed(out, [&](const engine::FileSink& sink) -> TextResult<void> {
            auto done = strips.stream_to(sink);
            if (!done) return text_error(std::move(done.error()));
            return {};
        });
    } else {
        auto image = render_page_image(doc, *page, scale);
        if (!image) return text_error(std::move(image.error()));
        width = image->width;
        height = image->height;
        auto bytes = raster_bytes(*image, doc, format);
        if (!bytes) return text_error(std::move(bytes.error()));
        written = write_output_file(out, *bytes);
    }
    if (!written) return written;
    io.out.write(fmt::format("{} ({}×{})\n", out, width, height));
    return {};
}

TextResult<void> run_convert(Console& io, const std::string& input, const std::string& output) {
    auto opened = open_input_document(input);
    if (!opened) return text_error(std::move(opened.error()));
    // What the reader repaired goes into the output too: say so before it is written.
    print_notes(io.err, opened->notes);
    const model::Document& doc = opened->document;
    if (doc.pages.empty()) return text_error("the document has no pages");
    NodeId page = doc.pages.front();
    if (doc.current_page &&
        std::find(doc.pages.begin(), doc.pages.end(), *doc.current_page) != doc.pages.end())
        page = *doc.current_page;
    // The document is freed while the write waits on the disk: both take a while on large files. Its
    // layers, most of it, are let go in a few shares at once, each on a thread of its own.
    std::vector<std::thread> release;
    auto release_document = [&] {
        constexpr std::size_t kShares = 4;
        const model::NodeMap& nodes = opened->document.nodes;
        const std::size_t per_share = nodes.size() / kShares + 1;
        std::vector<std::vector<model::NodeMap::Record>> shares(kShares);
        std::size_t k = 0;
        for (auto it = nodes.begin(); it != nodes.end(); ++it, ++k) {
            auto& share = shares[k / per_share];
            if (share.empty()) share.reserve(per_share);
            share.push_back(it.record());
        }
        // The map lets go of its records first, so that each share holds the last of its own.
        opened->document.nodes = model::NodeMap();
        try {
            release.emplace_back([gone = std::move(opened->document)] {});
            for (auto& share : shares)
                release.emplace_back([records = std::move(share)] {});
        } catch (const std::system_error&) {
            // What no thread took is freed here or on return.
        }
    };
    TextResult<void> written;
    const std::string ext = output_extension(output);
    if (ext == "json") {
        // Written while it is made.
        written = write_output_pieces(output, [&](const PiecePut& put) {
            format::write_document_json_indented(doc, put);
            release_document();
        });
    } else {
        // A native output keeps the input's saved versions and branches, as a save does.
        auto bytes = ext == "pelto" ? native_document_bytes(doc, opened->versions, opened->branches)
                                    : document_bytes_as(io.err, doc, page, output);
        if (!bytes) return tl::unexpected(std::move(bytes.error()));
        release_document();
        written = write_output_file(output, *bytes);
    }
    for (std::thread& t : release)
        t.join();
    if (!written) return written;
    io.out.write(output + "\n");
    return {};
}

}  // namespace brendosta::cli
