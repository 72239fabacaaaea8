/*
 * Works out, for each enabled library that lives on a server, what to ask about it. The usage
 * count runs once per such link and walks all nodes of the document, and the cache adds the
 * version fetched last.
 */
#include "engine/support/library_checks.h"

#include <map>

#include "model/tree.h"

namespace brendosta::engine {

LibraryUsage library_usage_summary(const model::Document& doc, std::string_view library) {
    // Instances refer to the local root of an imported component, so this maps that root back to
    // the key the library knows.
    std::map<model::NodeId, std::uint64_t> key_of_root;
    for (const model::ImportedComponent& c : doc.libraries->components)
        if (c.library == library) key_of_root.emplace(c.root, c.key);
    LibraryUsage usage;
    if (key_of_root.empty()) return usage;
    // An ordered map gives the ascending keys of the result.
    std::map<std::uint64_t, std::uint64_t> counts;
    const std::optional<model::NodeId> store = doc.libraries->store;
    for (auto node = doc.nodes.begin(); node != doc.nodes.end(); ++node) {
        const model::NodeId id = node.key();
        const auto* instance = std::get_if<model::Instance>(&node.value().kind);
        if (instance == nullptr) continue;
        auto it = key_of_root.find(instance->component);
        if (it == key_of_root.end()) continue;
        // Looked up last, so the page is sought only for instances of this library.
        if (store && model::page_of_node(doc, id) == *store) continue;
        ++counts[it->second];
    }
    for (const auto& [key, count] : counts)
        usage.components.emplace_back(key, count);
    return usage;
}

std::vector<LibraryCheckRequest> server_library_checks(const model::Document& doc,
                                                       const LibraryCache& cache) {
    std::vector<LibraryCheckRequest> out;
    for (const model::LibraryLink& link : doc.libraries->enabled) {
        if (!is_server_link(link.path)) continue;
        LibraryCheckRequest request{link.path, std::nullopt, library_usage_summary(doc, link.id)};
        // The cached result may hold something other than a library, or a null one; in both cases
        // the version stays empty.
        if (auto it = cache.entries.find(link.path); it != cache.entries.end())
            if (const SharedLibrary* fetched = std::get_if<SharedLibrary>(&it->second.result);
                fetched && *fetched)
                request.version = (*fetched)->manifest.version;
        out.push_back(std::move(request));
    }
    return out;
}

}  // namespace brendosta::engine
