/*
 * Gathers the links shown for a layer, writes them as JSON, and checks or names a single link.
 * Gathering runs outward: a layer's own links come first, then for an instance those of its main
 * component, then those of the set around that component. Each entry carries either an index or a
 * source layer, and the JSON writer leaves out whichever is absent. Nothing here changes the
 * document or keeps state between calls.
 */
#include "engine/dev/dev_resources.h"

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/layers/layer_queries.h"

namespace brendosta::engine {

namespace {

// Only `text` is folded to lower case, so `prefix` must already be lower case: a capital in it
// could not match.
bool starts_with_ascii_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::vector<DevResourceEntry> dev_resources_of(const model::Document& doc, model::NodeId id) {
    std::vector<DevResourceEntry> out;
    const model::Node* node = doc.nodes.find(id);
    if (node == nullptr) return out;
    // Copies get no index, and `from` falls back to the layer's own id when it has no source.
    // Returning here also keeps a nested instance from adding its main component's links.
    if (enclosing_instance(doc, id)) {
        for (const model::DevResource& r : node->dev_resources())
            out.push_back({std::nullopt, node->source.value_or(id), r.url, r.name});
        return out;
    }
    for (std::size_t i = 0; i < node->dev_resources().size(); ++i)
        out.push_back({i, std::nullopt, node->dev_resources()[i].url, node->dev_resources()[i].name});
    const auto* instance = std::get_if<model::Instance>(&node->kind);
    if (instance == nullptr) return out;
    const model::Node* main = doc.nodes.find(instance->component);
    if (main == nullptr) return out;
    for (const model::DevResource& r : main->dev_resources())
        out.push_back({std::nullopt, main->id, r.url, r.name});
    // The parent may be a page or a frame as well, so its kind is checked before its links are
    // taken.
    if (!main->parent) return out;
    const model::Node* set = doc.nodes.find(*main->parent);
    if (set == nullptr || !model::is_kind<model::ComponentSet>(set->kind)) return out;
    for (const model::DevResource& r : set->dev_resources())
        out.push_back({std::nullopt, set->id, r.url, r.name});
    return out;
}

json::Json dev_resource_entry_to_value(const DevResourceEntry& entry) {
    json::Json out{{"name", entry.name}, {"url", entry.url}};
    if (entry.from) out["from"] = json::json_uint(*entry.from);
    if (entry.index) out["index"] = json::json_uint(*entry.index);
    return out;
}

json::Json dev_resources_json(const model::Document& doc, model::NodeId id) {
    json::Json out = json::Json::array();
    for (const DevResourceEntry& e : dev_resources_of(doc, id))
        out.push_back(dev_resource_entry_to_value(e));
    return out;
}

tl::expected<std::string, std::string> validate_dev_resource_url(std::string_view text) {
    const std::string_view link = base::trim_white_space(text);
    std::size_t count = 0;
    bool spaces = false;
    std::size_t pos = 0;
    // The loop runs to the end even after a space, so a link that is both too long and spaced is
    // refused for its length. Control characters count as spaces.
    while (auto c = base::next_char(link, pos)) {
        ++count;
        if (base::is_white_space(*c) || *c <= 0x1F || (*c >= 0x7F && *c <= 0x9F)) spaces = true;
    }
    if (count > kMaxDevResourceUrlChars)
        return tl::unexpected(fmt::format("a link is at most {} characters", kMaxDevResourceUrlChars));
    if (spaces) return tl::unexpected(std::string("a link has no spaces"));
    std::size_t scheme = 0;
    if (starts_with_ascii_case(link, "https://"))
        scheme = 8;
    else if (starts_with_ascii_case(link, "http://"))
        scheme = 7;
    else
        return tl::unexpected(std::string("a link starts with https:// or http://"));
    std::string_view site = link.substr(scheme);
    // The path is cut off before the search for "@", so an "@" in the path cannot be taken for the
    // end of a user name. With "u@:80" the host is ":80", which is refused because it starts with
    // the port.
    site = site.substr(0, site.find_first_of("/?#"));
    const std::size_t at = site.rfind('@');
    const std::string_view host = at == std::string_view::npos ? site : site.substr(at + 1);
    if (host.empty() || host.front() == ':')
        return tl::unexpected(std::string("a link needs a site after https://"));
    return std::string(link);
}

std::string default_dev_resource_name(std::string_view link) {
    std::string_view rest = link;
    if (const std::size_t scheme = rest.find("://"); scheme != std::string_view::npos)
        rest.remove_prefix(scheme + 3);
    if (rest.size() > 3 && rest.starts_with("www.")) rest.remove_prefix(4);
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    return std::string(base::char_substr(rest, 0, kMaxDevResourceNameChars));
}

}  // namespace brendosta::engine
