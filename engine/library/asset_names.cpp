/*
 * Works out the names shown for assets: a component's folders and own name from its ancestors and
 * the slashes in its name, and a library's name from the enabled links. publishing_name relies on
 * hidden_by_name, so a name already in the wanted state comes back unchanged.
 */
#include "engine/library/asset_names.h"

#include "base/gcc_warnings.h"
#include "base/unicode.h"
#include "model/tree.h"

namespace brendosta::engine {

std::pair<std::vector<std::string>, std::string> component_asset_path(const model::Document& doc,
                                                                      model::NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return {};
    std::vector<std::string> path;
    std::vector<model::NodeId> up = model::ancestor_ids(doc, id);
    // Walked in reverse so that the page comes first and the nearest parent last.
    for (auto it = up.rbegin(); it != up.rend(); ++it)
        if (const model::Node* a = doc.nodes.find(*it)) path.emplace_back(base::trim_white_space(a->name));
    std::vector<std::string> parts;
    std::string_view rest = n->name;
    while (true) {
        const std::size_t slash = rest.find('/');
        std::string part(base::trim_white_space(rest.substr(0, slash)));
        // Empty parts are dropped: "Buttons / / Primary" gives the folder "Buttons" and the name
        // "Primary".
        if (!part.empty()) parts.push_back(std::move(part));
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
    }
    // An empty name, or one of only slashes and white space, has no parts and is returned as it
    // stands.
    if (parts.empty()) return {std::move(path), n->name};
    std::string name = std::move(parts.back());
    parts.pop_back();
    path.insert(path.end(), parts.begin(), parts.end());
    return {std::move(path), std::move(name)};
}

std::string library_display_name(const model::Document& doc, std::string_view library) {
    for (const model::LibraryLink& l : doc.libraries->enabled)
        if (l.id == library) return l.name;
    return std::string(library);
}

bool hidden_by_name(std::string_view name) {
    return !name.empty() && (name.front() == '.' || name.front() == '_');
}

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
std::string publishing_name(std::string_view name, bool hide) {
    if (hide) return hidden_by_name(name) ? std::string(name) : "." + std::string(name);
    if (!hidden_by_name(name)) return std::string(name);
    // npos means there is nothing but dots and underscores, where substr(npos) would throw; "._
    // Icon" gives "Icon".
    const std::size_t cut = name.find_first_not_of("._");
    const std::string_view rest =
        base::trim_white_space(cut == std::string_view::npos ? std::string_view() : name.substr(cut));
    return rest.empty() ? std::string("Component") : std::string(rest);
}
PELTO_GCC12_END

}  // namespace brendosta::engine
