/*
 * Decides element by element what is kept, dropped or translated, reading the document without
 * changing it. A dropped element shows as false, an empty optional or a gap in the result list.
 * The import checks share lookups that switch on the asset kind, and the list entries share one
 * builder. Only the comment search has state: CommentFrames remembers measured page boxes and the
 * latest name search, so one object can serve many threads as long as the document stays
 * unchanged.
 */
#include "engine/values/element_filters.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/unicode.h"
#include "engine/values/binding_pruning.h"
#include "model/comment_anchors.h"
#include "model/node_equality.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"

namespace brendosta::engine {

std::vector<model::NodeId> siblings_inside_bounds(const model::Document& doc,
                                                  std::span<const model::NodeId> children,
                                                  model::NodeId layer, const geom::Rect& bounds) {
    const model::Node* self = doc.nodes.find(layer);
    // A layer that is not in the document counts as no section, so sections are then left out.
    const bool is_section = self != nullptr && model::is_kind<model::Section>(self->kind);
    std::vector<model::NodeId> out;
    for (model::NodeId id : children) {
        if (id == layer) continue;
        const model::Node* n = doc.nodes.find(id);
        if (n == nullptr || !n->visible || n->locked) continue;
        if (model::is_kind<model::Section>(n->kind) && !is_section) continue;
        auto b = model::node_page_bounds(doc, id);
        if (!b) continue;
        // The bounds are compared with page bounds, so they must be in page coordinates as well.
        // With bounds from 0 to 100, a child spanning 0 to 99 is taken, while one spanning 0 to
        // 100 is not.
        if (b->x0 >= bounds.x0 && b->y0 >= bounds.y0 && b->x1 < bounds.x1 && b->y1 < bounds.y1)
            out.push_back(id);
    }
    return out;
}

std::vector<std::string> propagated_property_keys(std::span<const std::string> keys,
                                                  const std::set<std::string>& overrides, bool skip_own) {
    std::vector<std::string> out;
    for (const std::string& key : keys) {
        if (overrides.contains(key)) continue;
        if (skip_own && (key == "name" || key == "visible" || key == "exports" || key == "position" ||
                         key == "interactions"))
            continue;
        out.push_back(key);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> bound_entries_of_group(
    const std::map<std::string, std::string>& bound, std::string_view group) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, value] : bound) {
        // Passed over before binding_override_group is asked, so these keys stay out of the result
        // whatever group it would name.
        if (key.starts_with("componentProperties/")) continue;
        auto g = binding_override_group(key);
        if (g && *g == group) out.emplace_back(key, value);
    }
    return out;
}

std::optional<std::string> variant_property_text(const std::map<std::string, std::string>& values,
                                                 std::string_view name) {
    // This map type has no transparent comparator, so the lookup needs an owned string.
    auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->first + "=" + it->second;
}

// Both views point into the caller's text and must not outlive it. "a=b=c" gives "a" and "b=c",
// and "a=" gives "a" and an empty value.
std::optional<std::pair<std::string_view, std::string_view>> split_key_value(std::string_view text) {
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return std::pair{text.substr(0, eq), text.substr(eq + 1)};
}

namespace {

// Returns a reference into libs, so it lasts no longer than that object. Collections are answered
// after the switch, which means that an AssetKind added without its own case would read the
// collections list too; the two lookups below are built the same way.
const std::vector<model::ImportedRecord>& records_of(const model::Libraries& libs, AssetKind kind) {
    switch (kind) {
        case AssetKind::styles:
            return libs.styles;
        case AssetKind::variables:
            return libs.variables;
        case AssetKind::collections:
            break;
    }
    return libs.collections;
}

bool local_asset_exists(const model::Document& doc, AssetKind kind, std::string_view id) {
    switch (kind) {
        case AssetKind::styles:
            return doc.styles.contains(std::string(id));
        case AssetKind::variables:
            return doc.variables.variables.contains(std::string(id));
        case AssetKind::collections:
            break;
    }
    return doc.variables.collections.contains(std::string(id));
}

std::optional<std::uint64_t> library_asset_version(const model::LibraryManifest& m, AssetKind kind,
                                                   std::string_view key) {
    // Generic because the three lists may hold different types; it needs only an id and a version
    // of each asset. A key that is not listed gives none, which callers must tell apart from a
    // version number.
    auto find = [&](const auto& list) -> std::optional<std::uint64_t> {
        for (const auto& asset : list)
            if (asset.id == key) return asset.version;
        return std::nullopt;
    };
    switch (kind) {
        case AssetKind::styles:
            return find(m.styles);
        case AssetKind::variables:
            return find(m.variables);
        case AssetKind::collections:
            break;
    }
    return find(m.collections);
}

}  // namespace

bool import_record_still_valid(const model::ImportedRecord& record, const model::Document& target,
                               AssetKind kind) {
    if (!local_asset_exists(target, kind, record.local)) return false;
    // A record with the same library and key is enough to reject, whatever local asset it points
    // to.
    for (const model::ImportedRecord& own : records_of(*target.libraries, kind))
        if (own.library == record.library && own.key == record.key) return false;
    return true;
}

bool import_record_has_update(const model::ImportedRecord& record, std::string_view library,
                              const model::Document& doc, AssetKind kind,
                              const model::LibraryManifest& manifest) {
    if (record.library != library || !local_asset_exists(doc, kind, record.local)) return false;
    auto version = library_asset_version(manifest, kind, record.key);
    // A key that the manifest does not list has no version and therefore no update. Equal versions
    // are no update either: 3 against 3 gives false, 3 against 4 gives true.
    return version && record.version < *version;
}

bool library_variable_not_imported(const model::LibraryVariable& variable,
                                   const std::set<std::string, std::less<>>& collections,
                                   std::string_view library, const model::Document& doc) {
    if (!collections.contains(variable.collection)) return false;
    for (const model::ImportedRecord& r : doc.libraries->variables) {
        if (r.library != library || r.key != variable.id) continue;
        // A record counts only while its local variable can be found, so removing the local copy
        // makes the library variable importable again. The loop goes on after such a record, as a
        // later one for the same key may still resolve.
        if (model::variable_by_id_or_name(doc.variables, r.local) != nullptr) return false;
    }
    return true;
}

namespace {

bool marked_text(std::span<const std::string> marked, std::string_view id) {
    return std::find(marked.begin(), marked.end(), id) != marked.end();
}

// Takes the id as ready Json because components have numeric ids, while styles and collections
// have text ids.
json::Json list_entry(json::Json id, std::string_view name, bool selected) {
    json::Json out = json::Json::object();
    out["id"] = std::move(id);
    out["name"] = std::string(name);
    out["selected"] = selected;
    return out;
}

}  // namespace

std::optional<json::Json> library_component_entry(model::NodeId candidate, const model::Document& doc,
                                                  std::span<const model::NodeId> marked) {
    const model::Node* n = doc.nodes.find(candidate);
    if (n == nullptr) return std::nullopt;
    const bool selected = std::find(marked.begin(), marked.end(), candidate) != marked.end();
    return list_entry(json::json_uint(candidate), n->name, selected);
}

std::optional<json::Json> library_style_entry(std::string_view candidate, const model::Document& doc,
                                              std::span<const std::string> marked) {
    const model::Style* style = model::style_by_id_or_name(doc, candidate);
    if (style == nullptr) return std::nullopt;
    // The candidate may have matched by name, so the entry carries the id of the style found and
    // the mark is tested against that id. A name in `marked` selects nothing unless it equals the
    // id.
    return list_entry(json::Json(style->id), style->name, marked_text(marked, style->id));
}

std::optional<json::Json> library_collection_entry(std::string_view candidate, const model::Document& doc,
                                                   std::span<const std::string> marked) {
    const model::Collection* c = model::collection_by_id_or_name(doc.variables, candidate);
    if (c == nullptr) return std::nullopt;
    // As for styles, `marked` is compared with the resolved id, not with the candidate text.
    return list_entry(json::Json(c->id), c->name, marked_text(marked, c->id));
}

std::optional<std::string> translated_key(std::string_view key, const KeyTranslation& translation) {
    auto it = translation.find(key);
    if (it == translation.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> translated_key(std::string_view key,
                                          std::span<const std::pair<std::string, std::string>> new_old) {
    // The pairs hold the new key first, the reverse of KeyTranslation, which maps old to new. If
    // an old key occurs twice, the earlier pair wins.
    for (const auto& [new_key, old_key] : new_old)
        if (old_key == key) return new_key;
    return std::nullopt;
}

std::optional<std::string> translated_collection_key(std::string_view key, const KeyTranslation& translation,
                                                     const model::LibraryManifest& library) {
    std::optional<std::string> mapped = translated_key(key, translation);
    if (!mapped) return std::nullopt;
    // The first collection with the mapped id decides. If it is unpublished the result is none at
    // once, the same as when the library has no such collection.
    for (const model::LibraryCollection& c : library.collections)
        if (c.id == *mapped) return c.published ? mapped : std::nullopt;
    return std::nullopt;
}

std::optional<AffectedVertices> affected_vertices_of_layer(const LayerSelection& entry,
                                                           const model::Document& doc) {
    const model::Node* n = doc.nodes.find(entry.layer);
    if (n == nullptr) return std::nullopt;
    const auto* vector = std::get_if<model::Vector>(&n->kind);
    if (vector == nullptr) return std::nullopt;
    std::vector<std::size_t> out = entry.selected_vertices;
    const auto& segments = vector->network.segments;
    for (std::size_t s : entry.selected_segments) {
        // A segment index beyond the network is skipped, as reading it would go past the end of
        // the vector.
        if (s >= segments.size()) continue;
        out.push_back(static_cast<std::size_t>(segments[s].a));
        out.push_back(static_cast<std::size_t>(segments[s].b));
    }
    // std::unique removes only neighbouring repeats, so the sort has to come first. Vertex 4
    // selected together with a segment from 1 to 4 collects 4, 1, 4, which becomes 1, 4.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (out.empty()) return std::nullopt;
    return AffectedVertices{entry.layer, std::move(out)};
}

// Searches the whole earlier list instead of comparing by position, so a style that only moved
// within the list is not reported.
bool style_changed(const model::Style& style, const model::StyleList& earlier) {
    return std::none_of(earlier.begin(), earlier.end(),
                        [&](const model::Style& old) { return old == style; });
}

namespace {

// The IEEE 754 total order as integers: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
std::int64_t total_order_key(double d) {
    const auto bits = std::bit_cast<std::int64_t>(d);
    // Negative doubles have the sign bit set and grow in magnitude with their bits, so the other
    // 63 bits are flipped to make larger magnitudes sort lower. -0 has only the sign bit set and
    // becomes -1, just below the 0 of +0.
    return bits < 0 ? bits ^ INT64_MAX : bits;
}

// Distances are compared with plain ==, unlike the total order used for ranking: -0 matches +0
// here, and a NaN distance matches nothing.
bool same_candidate(const HitCandidate& a, const HitCandidate& b) {
    return a.id == b.id && a.kind == b.kind && a.distance == b.distance;
}

}  // namespace

HitCandidate nearest_other_hit(std::span<const HitCandidate> candidates, HitCandidate best,
                               const HitCandidate& excluded) {
    const bool has_excluded = excluded.kind != 2;
    for (const HitCandidate& c : candidates) {
        if (has_excluded && same_candidate(c, excluded)) continue;
        // The strict comparison keeps the earlier of two equal candidates. The `best` passed in
        // takes part as well: it comes back unchanged unless some candidate is strictly nearer, so
        // its distance acts as an upper limit.
        if (total_order_key(c.distance) < total_order_key(best.distance)) best = c;
    }
    return best;
}

// Nothing here measures nearness: the first match in `ids` wins, so the caller must list the
// nearest layer first.
std::optional<model::NodeId> nearest_mode_owner(const model::Document& doc,
                                                std::span<const model::NodeId> ids,
                                                std::string_view collection) {
    for (model::NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        if (n != nullptr && n->var_modes->contains(std::string(collection))) return id;
    }
    return std::nullopt;
}

std::optional<model::NodeId> CommentFrames::frame_of(const model::Comment& thread) {
    // Only a thread whose anchor layer still exists is handed to the model. One whose anchor is
    // gone is placed by its position on the page, like an unpinned thread.
    if (thread.anchor && doc_.nodes.contains(*thread.anchor))
        return model::comment_thread_frame(doc_, thread);
    const model::Node* page = doc_.nodes.find(thread.page);
    if (page == nullptr) return std::nullopt;
    // `fresh` is true only on the first visit to a page. A page without usable frames keeps its
    // empty list, so it is not measured again for the next thread.
    auto [at, fresh] = pages_.try_emplace(thread.page);
    if (fresh) {
        // The children are walked from last to first so that the stored list starts with the
        // topmost frame, and the first box that holds the point is the one on top.
        for (auto it = page->children.rbegin(); it != page->children.rend(); ++it) {
            const model::Node* c = doc_.nodes.find(*it);
            if (c == nullptr || !c->visible || !model::is_frame_like_or_section(c->kind)) continue;
            if (auto b = model::node_page_bounds(doc_, *it)) at->second.emplace_back(*it, *b);
        }
    }
    const geom::Point p = model::comment_page_position(doc_, thread);
    for (const auto& [id, b] : at->second)
        if (b.x0 <= p.x && p.x < b.x1 && b.y0 <= p.y && p.y < b.y1) return id;
    return std::nullopt;
}

bool CommentFrames::some_frame_name_contains(std::string_view search) {
    // Only the latest search is remembered; another text is worked out afresh and replaces it.
    // named_known_ keeps the initial members from being taken for an answer before the first call.
    if (named_known_ && named_search_ == search) return named_;
    named_known_ = true;
    named_search_ = search;
    named_ = false;
    for (model::NodeId page_id : doc_.pages) {
        const model::Node* page = doc_.nodes.find(page_id);
        if (page == nullptr) continue;
        for (model::NodeId id : page->children) {
            const model::Node* c = doc_.nodes.find(id);
            // Hidden frames count here, although frame_of passes them over when it places a thread
            // by position. True therefore means only that a match is possible, and the caller
            // still has to find the thread's own frame.
            if (c != nullptr && model::is_frame_like_or_section(c->kind) &&
                base::lowered_contains(c->name, search))
                return named_ = true;
        }
    }
    return false;
}

bool comment_matches_search(const model::Document& doc, const model::Comment& thread,
                            std::string_view search) {
    // This object lives for one call, so nothing measured is reused. To test many threads, share
    // one CommentFrames through the other overload.
    CommentFrames frames(doc);
    return comment_matches_search(doc, thread, search, frames);
}

// `frames` must be built on the same document as `doc`, because the id it returns is looked up
// there.
bool comment_matches_search(const model::Document& doc, const model::Comment& thread, std::string_view search,
                            CommentFrames& frames) {
    if (search.empty()) return true;
    auto found = [&](std::string_view text) { return base::lowered_contains(text, search); };
    if (found(thread.message.text) || found(thread.message.author)) return true;
    for (const model::Message& reply : thread.replies)
        if (found(reply.text) || found(reply.author)) return true;
    // Comes after the message texts and before frame_of. The answer is remembered per search, so
    // when no frame name matches, the remaining threads skip the work of finding their frame.
    if (!frames.some_frame_name_contains(search)) return false;
    if (auto frame = frames.frame_of(thread)) {
        if (const model::Node* n = doc.nodes.find(*frame)) return found(n->name);
    }
    return false;
}

}  // namespace brendosta::engine
