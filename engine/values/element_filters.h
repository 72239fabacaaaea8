#pragma once
// Per-element rules that commands apply while walking a list: keep or drop the element, or translate
// it. Elements are visited in list order and the results keep it.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/layers/layer_lists.h"
#include "engine/session.h"
#include "geom/geom.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

// The children a newly drawn or moved layer takes in: not the layer, visible, unlocked, a section only
// into a section, with page bounds from the layer's left and top edges to strictly before its right and
// bottom edges.
std::vector<model::NodeId> siblings_inside_bounds(const model::Document& doc,
                                                  std::span<const model::NodeId> children,
                                                  model::NodeId layer, const geom::Rect& bounds);

// The main component's property keys that an instance takes over: those it does not override, and with
// `skip_own` also not "name", "visible", "exports", "position" or "interactions".
std::vector<std::string> propagated_property_keys(std::span<const std::string> keys,
                                                  const std::set<std::string>& overrides, bool skip_own);

// The bindings of one override group ("fills", "strokes", "effects", or a property group), in key
// order; component-property and layout-grid keys belong to no group.
std::vector<std::pair<std::string, std::string>> bound_entries_of_group(
    const std::map<std::string, std::string>& bound, std::string_view group);

// "name=value" when the map has the property.
std::optional<std::string> variant_property_text(const std::map<std::string, std::string>& values,
                                                 std::string_view name);
// The parts before and after the first "=".
std::optional<std::pair<std::string_view, std::string_view>> split_key_value(std::string_view text);

// Which kind of library asset an import record stands for.
enum class AssetKind { styles, variables, collections };

// An import record of another document that still applies here: its local asset exists and this
// document has no record of the same library asset.
bool import_record_still_valid(const model::ImportedRecord& record, const model::Document& target,
                               AssetKind kind);
// A record of the library whose local asset exists and whose library asset has a higher version.
bool import_record_has_update(const model::ImportedRecord& record, std::string_view library,
                              const model::Document& doc, AssetKind kind,
                              const model::LibraryManifest& manifest);
// A library variable of one of the collections that no import record of the library brought in yet
// (or whose local copy is gone).
bool library_variable_not_imported(const model::LibraryVariable& variable,
                                   const std::set<std::string, std::less<>>& collections,
                                   std::string_view library, const model::Document& doc);

// The entries of `library.list` when it lists a library's assets in detail: {"id", "name", "selected"}.
// A component is dropped when its layer is gone; a style or collection unless a local one has the text as
// its id or its name. `marked` holds the assets the caller marks as selected.
std::optional<json::Json> library_component_entry(model::NodeId candidate, const model::Document& doc,
                                                  std::span<const model::NodeId> marked);
std::optional<json::Json> library_style_entry(std::string_view candidate, const model::Document& doc,
                                              std::span<const std::string> marked);
std::optional<json::Json> library_collection_entry(std::string_view candidate, const model::Document& doc,
                                                   std::span<const std::string> marked);

// Key translation of library assets: the new key of an old one, or none so that the element drops out.
using KeyTranslation = std::map<std::string, std::string, std::less<>>;
std::optional<std::string> translated_key(std::string_view key, const KeyTranslation& translation);
// Over (new, old) pairs, the first pair whose old key matches.
std::optional<std::string> translated_key(std::string_view key,
                                          std::span<const std::pair<std::string, std::string>> new_old);
// A collection swapped to another library: the mapped key must name a published collection there.
std::optional<std::string> translated_collection_key(std::string_view key, const KeyTranslation& translation,
                                                     const model::LibraryManifest& library);
// The element with its key member replaced by the translated key, or none.
template <class Element, class Translation>
std::optional<Element> with_translated_key(Element element, std::string Element::*key,
                                           const Translation& translation) {
    std::optional<std::string> mapped = translated_key(element.*key, translation);
    if (!mapped) return std::nullopt;
    element.*key = std::move(*mapped);
    return element;
}

// A style that no style of the earlier list equals.
bool style_changed(const model::Style& style, const model::StyleList& earlier);

// A hit candidate: a layer (or one of its parts) at a distance.
struct HitCandidate {
    model::NodeId id = 0;
    std::uint8_t kind = 0;  // 2 for "no candidate" when used as the excluded one
    double distance = 0;
};
// The candidate with the smallest distance in the IEEE total order, the earliest of equal ones; the
// excluded candidate (same id, kind and distance) is skipped.
HitCandidate nearest_other_hit(std::span<const HitCandidate> candidates, HitCandidate best,
                               const HitCandidate& excluded);

// The vertices a vector-edit selection entry touches: its vertices and both ends of its segments,
// ascending without repeats. None for a layer that is missing or no vector, or when nothing is touched.
struct AffectedVertices {
    model::NodeId layer = 0;
    std::vector<std::size_t> vertices;
    bool operator==(const AffectedVertices&) const = default;
};
std::optional<AffectedVertices> affected_vertices_of_layer(const LayerSelection& entry,
                                                           const model::Document& doc);

// The first layer that chooses a mode of the collection itself.
std::optional<model::NodeId> nearest_mode_owner(const model::Document& doc,
                                                std::span<const model::NodeId> ids,
                                                std::string_view collection);

// The top-level frame each thread is on, as comment_thread_frame finds it, with the boxes of a page's
// frames measured once for all the unpinned threads on it. Valid while the document is unchanged.
class CommentFrames {
  public:
    explicit CommentFrames(const model::Document& doc) : doc_(doc) {}
    std::optional<model::NodeId> frame_of(const model::Comment& thread);
    // Whether a top-level frame of any page has `search` (lower-cased) in its name: when none has, no
    // thread can match through its frame and the frame need not be found.
    bool some_frame_name_contains(std::string_view search);

  private:
    const model::Document& doc_;
    std::string named_search_;
    bool named_ = false;
    bool named_known_ = false;
    // Page -> its visible frame-like children with their page boxes, topmost first.
    std::unordered_map<model::NodeId, std::vector<std::pair<model::NodeId, geom::Rect>>> pages_;
};

// An empty search, or one found in the lower-cased message or author of the thread or a reply, or in the
// name of the top-level frame the thread is on. `search` is already lower-cased.
bool comment_matches_search(const model::Document& doc, const model::Comment& thread,
                            std::string_view search);
bool comment_matches_search(const model::Document& doc, const model::Comment& thread, std::string_view search,
                            CommentFrames& frames);

}  // namespace brendosta::engine
