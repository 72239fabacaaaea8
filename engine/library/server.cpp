/*
 * Reports how a document uses its libraries and packs a published library into archive bytes.
 * `server_library_checks` goes through the enabled server links, takes the known version from the
 * cache and calls `library_usage` for the counts; neither changes the document.
 * `pack_library_for_upload` stands apart from both.
 */
#include "engine/library/server.h"

#include <limits>
#include <map>

#include <fmt/format.h>

#include "engine/layers/layer_queries.h"
#include "format/native_archive.h"

namespace brendosta::engine {

using model::NodeId;

LibraryUsage library_usage(const model::Document& doc, std::string_view library) {
    LibraryUsage out;
    out.file = doc.name;
    std::optional<NodeId> hidden;
    if (auto store = doc.libraries->store) {
        // The store counts as hidden only if it is a page without a parent that the page list
        // leaves out; otherwise its instances are counted like any others.
        const model::Node* n = doc.nodes.find(*store);
        if (n && std::holds_alternative<model::Page>(n->kind) && !n->parent &&
            std::find(doc.pages.begin(), doc.pages.end(), *store) == doc.pages.end())
            hidden = *store;
    }
    // Maps the root layer of each imported component to its key in the library. Roots that share a
    // key are counted together.
    std::map<NodeId, std::uint64_t> keys;
    for (const model::ImportedComponent& c : doc.libraries->components)
        if (c.library == library) keys[c.root] = c.key;
    std::map<std::uint64_t, std::uint64_t> counts;
    if (!keys.empty())
        for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
            const auto* inst = std::get_if<model::Instance>(&it.value().kind);
            if (!inst) continue;
            if (hidden) {
                bool on_hidden = false;
                std::optional<NodeId> up = it.value().parent;
                // The step limit ends the climb even if the parents form a loop; an instance for
                // which no page is found is still counted.
                for (std::size_t steps = 0; up && steps < kMaxPageWalk; ++steps) {
                    const model::Node* p = doc.nodes.find(*up);
                    if (!p) break;
                    if (std::holds_alternative<model::Page>(p->kind)) {
                        on_hidden = *up == *hidden;
                        break;
                    }
                    up = p->parent;
                }
                if (on_hidden) continue;
            }
            auto outer = outermost_component(doc, inst->component);
            if (!outer) continue;
            auto key = keys.find(*outer);
            if (key == keys.end()) continue;
            auto& n = counts[key->second];
            // Stops at the 32-bit maximum, so the cast below loses nothing.
            if (n < std::numeric_limits<std::uint32_t>::max()) ++n;
        }
    for (const auto& [key, n] : counts) {
        // The map is ordered by key, so the cut keeps the smallest keys, not the most used
        // components.
        if (out.components.size() >= kMaxUsageComponents) break;
        out.components.emplace_back(key, static_cast<std::uint32_t>(n));
    }
    return out;
}

std::vector<ServerLibraryCheck> server_library_checks(const model::Document& doc, const LibraryCache& cache) {
    std::vector<ServerLibraryCheck> out;
    for (const model::LibraryLink& l : doc.libraries->enabled) {
        if (!is_server_link(l.path)) continue;
        ServerLibraryCheck check{l.path, std::nullopt, library_usage(doc, l.id)};
        // The version stays empty if the cache has no entry for the link or its entry holds no
        // loaded library.
        if (auto it = cache.entries.find(l.path); it != cache.entries.end())
            if (const auto* lib = std::get_if<SharedLibrary>(&it->second.result); lib && *lib)
                check.version = (*lib)->manifest.version;
        out.push_back(std::move(check));
    }
    return out;
}

EngineResult<std::string> pack_library_for_upload(const model::PublishedLibrary& library) {
    // The archive format writes documents, so the library travels attached to a new one that
    // carries its name.
    model::Document doc = model::new_document(library.manifest.name);
    doc.published_library = std::make_shared<const model::PublishedLibrary>(library);
    auto bytes = format::write_native_document(doc, std::nullopt);
    if (!bytes)
        return fail(
            Message{fmt::format("couldn't pack the library: {}", format::load_error_text(bytes.error()))});
    return std::move(*bytes);
}

}  // namespace brendosta::engine
