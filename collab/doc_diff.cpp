/*
 * Lists as operations what changed in a document outside its layer tree, appending to a batch the
 * caller passes in. Document properties are compared one by one and sent as whole values. Styles,
 * comments, collections and variables share one list comparison that also tracks order, while dev
 * snapshots are compared as a map and images by id, both without order. diff_document_entries runs
 * these steps in a fixed sequence and stops at the first failure. The two value functions hand the
 * lookup to the codec.
 */
#include "collab/doc_diff.h"

#include <map>
#include <set>

#include "json/value.h"
#include "model/json/comment_codec.h"
#include "model/json/dev_records_codec.h"
#include "model/json/entry_values.h"
#include "model/json/style_codec.h"
#include "model/json/variable_codec.h"

namespace brendosta::collab {

namespace mj = model::json;
using model::Document;

namespace {

// No libraries record reads as an empty one, as its value does.
bool libraries_equal(const Document& a, const Document& b) {
    if (a.libraries == b.libraries) return true;
    const model::Libraries none;
    return (a.libraries ? *a.libraries : none) == (b.libraries ? *b.libraries : none);
}

// The two document properties a list can fall back on: whole carries all entries as an array,
// order carries only their ids.
struct ListKinds {
    DocProp whole;
    DocProp order;
};

// Ends in one of three ways: nothing for equal lists, one SetDoc with the whole list when ids
// repeat, or Puts and Removes followed by an order operation if one is needed. The key and value
// functions adapt it to each entry type.
template <class List, class Key, class MakeKey, class IdValue, class ToValue>
CollabResult<void> diff_list(const List& old_list, const List& new_list, ListKinds kinds, Key&& key_of,
                             MakeKey&& make_key, IdValue&& id_value, ToValue&& to_value, ChangeBatch& ops) {
    if (old_list.same_as(new_list) || old_list == new_list) return {};
    using Id = std::decay_t<decltype(key_of(*old_list.begin()))>;
    const auto whole = [&]() -> CollabResult<void> {
        Json all = Json::array();
        for (const auto& e : new_list) {
            auto v = to_value(e);
            if (!v) return tl::unexpected(std::move(v.error()));
            all.push_back(std::move(*v));
        }
        ops.push_back(SetDocOp{kinds.whole, std::move(all)});
        return {};
    };
    // Entry operations address an entry by its id alone, so a repeated id in either list would
    // make them ambiguous. In that case the whole new list is sent. The map points into old_list,
    // which must stay unchanged during the call.
    std::map<Id, const typename List::value_type*> old_by_id;
    for (const auto& e : old_list)
        if (!old_by_id.emplace(key_of(e), &e).second) return whole();
    std::set<Id> new_ids;
    for (const auto& e : new_list)
        if (!new_ids.insert(key_of(e)).second) return whole();

    // An entry is put if its id is new or its content differs; a mere change of place does not
    // count here and is left to the order check below.
    for (const auto& e : new_list) {
        auto it = old_by_id.find(key_of(e));
        if (it != old_by_id.end() && *it->second == e) continue;
        auto v = to_value(e);
        if (!v) return tl::unexpected(std::move(v.error()));
        ops.push_back(PutOp{make_key(key_of(e)), std::move(*v)});
    }
    for (const auto& e : old_list)
        if (!new_ids.contains(key_of(e))) ops.push_back(RemoveOp{make_key(key_of(e))});

    // The order a receiver reaches: surviving old entries in old order, then the new ones.
    std::vector<Id> predicted;
    // Old a, b, c and new c, a, d give a Put of d and a Remove of b, after which the receiver
    // holds a, c, d; that differs from the new list, so the order c, a, d is sent. Had d only been
    // added at the end of a, b, c, no order operation would follow.
    predicted.reserve(new_list.size());
    for (const auto& e : old_list)
        if (new_ids.contains(key_of(e))) predicted.push_back(key_of(e));
    for (const auto& e : new_list)
        if (!old_by_id.contains(key_of(e))) predicted.push_back(key_of(e));
    std::size_t i = 0;
    // Ids are unique in both lists by now, so predicted holds each new id once. The size test also
    // keeps predicted[i] in range.
    bool same = predicted.size() == new_list.size();
    for (auto it = new_list.begin(); same && it != new_list.end(); ++it, ++i)
        same = predicted[i] == key_of(*it);
    if (!same) {
        Json order = Json::array();
        for (const auto& e : new_list)
            order.push_back(id_value(key_of(e)));
        ops.push_back(SetDocOp{kinds.order, std::move(order)});
    }
    return {};
}

// Wraps a plain value in the result type, because diff_list and diff_map test what to_value
// returns for failure.
CollabResult<Json> encoded(Json v) {
    return v;
}

CollabResult<void> diff_props(const Document& a, const Document& b, ChangeBatch& ops) {
    const auto emit = [&](DocProp p) -> CollabResult<void> {
        auto v = doc_prop_value(b, p);
        if (!v) return tl::unexpected(std::move(v.error()));
        ops.push_back(SetDocOp{p, std::move(*v)});
        return {};
    };
    // The index of a row is cast to DocProp below, so the rows must stand in the order of the
    // property codes. A row out of place would send the value of another property.
    const bool differs[] = {
        a.name != b.name,
        a.current_page != b.current_page,
        !(a.document_colors == b.document_colors),
        a.color_profile != b.color_profile,
        !(a.image_presets == b.image_presets),
        !(a.annotation_categories == b.annotation_categories),
        !libraries_equal(a, b),
    };
    for (std::size_t i = 0; i < std::size(differs); ++i) {
        if (!differs[i]) continue;
        if (auto r = emit(static_cast<DocProp>(i)); !r) return r;
    }
    return {};
}

// Compares two maps through their own diff, where mine is the entry in new_map and theirs the one
// in old_map. A null mine means the key is gone, and a null theirs means it is new.
template <class Map, class ToValue, class MakeKey, class Same>
CollabResult<void> diff_map(const Map& old_map, const Map& new_map, MakeKey&& make_key, ToValue&& to_value,
                            Same&& same, ChangeBatch& ops) {
    // Shared subtrees, and so unchanged entries, are skipped whole.
    std::optional<CollabError> failure;
    // Removed keys are gathered during the walk and written afterwards, so that the Removes follow
    // all Puts.
    std::vector<NodeId> removed;
    new_map.diff(old_map, [&](std::uint64_t key, const auto* mine, const auto* theirs) {
        if (mine == nullptr) {
            removed.push_back(key);
            return true;
        }
        if (theirs != nullptr && same(*mine, *theirs)) return true;
        auto v = to_value(*mine);
        if (!v) {
            // The callback can only return whether to go on, so the error leaves through this
            // variable and false ends the walk.
            failure = std::move(v.error());
            return false;
        }
        ops.push_back(PutOp{make_key(key), std::move(*v)});
        return true;
    });
    if (failure) return tl::unexpected(std::move(*failure));
    for (NodeId key : removed)
        ops.push_back(RemoveOp{make_key(key)});
    return {};
}

// Matches images by id in sorted maps, so the operations come out in id order and a reordered
// store alone yields none. The map keys are views of the ids inside the stores and must not
// outlive them.
CollabResult<void> diff_images(const model::ImageStore& old_images, const model::ImageStore& new_images,
                               ChangeBatch& ops) {
    if (old_images.same_as(new_images)) return {};
    std::map<std::string_view, const model::StoredImage*> olds, news;
    for (const auto& i : old_images)
        olds.emplace(i.id, &i);
    for (const auto& i : new_images)
        news.emplace(i.id, &i);
    for (const auto& [hash, image] : news) {
        auto it = olds.find(hash);
        if (it != olds.end()) {
            const auto& a = it->second->bytes;
            const auto& b = image->bytes;
            const bool same_size = it->second->width == image->width && it->second->height == image->height;
            // The bytes are held by pointer: the same pointer, or two null ones, settles it
            // without reading the content. If just one side is null the image counts as changed
            // and is put again, as it is when only width or height differs.
            if (same_size && (a == b || (a && b && *a == *b))) continue;
        }
        ops.push_back(PutOp{ImageEntry{std::string(hash)}, mj::image_entry_value(*image)});
    }
    for (const auto& [hash, image] : olds)
        if (!news.contains(hash)) ops.push_back(RemoveOp{ImageEntry{std::string(hash)}});
    return {};
}

}  // namespace

CollabResult<Json> doc_prop_value(const Document& doc, DocProp prop) {
    // The code may come from a cast number, so one past the known names is refused before the
    // codec sees it.
    if (static_cast<std::size_t>(prop) >= kDocPropCount)
        return tl::unexpected(CollabError(EncodeError{"unknown document property"}));
    return mj::doc_prop_value_of(doc, prop);
}

CollabResult<std::optional<Json>> entry_value(const Document& doc, const EntryKey& key) {
    return mj::entry_value_of(doc, key);
}

CollabResult<void> diff_document_entries(const Document& a, const Document& b, ChangeBatch& ops) {
    if (auto r = diff_props(a, b, ops); !r) return r;
    const auto text_value = [](const std::string& id) { return Json(id); };
    // The explicit return type keeps this a reference; without it each lookup would copy the id
    // string. diff_list strips the reference for its own sets and maps, which therefore hold
    // copies.
    const auto by_id = [](const auto& e) -> const std::string& { return e.id; };
    if (auto r = diff_list(
            a.styles, b.styles, {DocProp::styles, DocProp::styleOrder}, by_id,
            [](const std::string& id) { return EntryKey(StyleEntry{id}); }, text_value,
            [](const model::Style& s) { return encoded(mj::style_to_value(s)); }, ops);
        !r)
        return r;
    // Comment ids are numbers, not texts, so this call brings its own key function and writes the
    // ids of an order operation as unsigned integers.
    if (auto r = diff_list(
            a.comments, b.comments, {DocProp::comments, DocProp::commentOrder},
            [](const model::Comment& c) { return c.id; },
            [](std::uint64_t id) { return EntryKey(CommentEntry{id}); },
            [](std::uint64_t id) { return json::json_uint(id); },
            [](const model::Comment& c) { return encoded(mj::comment_to_value(c)); }, ops);
        !r)
        return r;
    if (auto r = diff_list(
            a.variables.collections, b.variables.collections,
            {DocProp::collections, DocProp::collectionOrder}, by_id,
            [](const std::string& id) { return EntryKey(CollectionEntry{id}); }, text_value,
            [](const model::Collection& c) { return encoded(mj::collection_to_value(c)); }, ops);
        !r)
        return r;
    if (auto r = diff_list(
            a.variables.variables, b.variables.variables, {DocProp::variables, DocProp::variableOrder}, by_id,
            [](const std::string& id) { return EntryKey(VariableEntry{id}); }, text_value,
            [](const model::Variable& v) { return encoded(mj::variable_to_value(v)); }, ops);
        !r)
        return r;
    // Snapshots sit in a map keyed by NodeId, which has no order of its own to send, so no pair of
    // whole and order properties is passed.
    if (auto r = diff_map(
            a.dev_snapshots, b.dev_snapshots, [](NodeId id) { return EntryKey(DevSnapshotEntry{id}); },
            [](const model::DevSnapshot& s) { return encoded(mj::dev_snapshot_to_value(s)); },
            [](const model::DevSnapshot& x, const model::DevSnapshot& y) { return x == y; }, ops);
        !r)
        return r;
    return diff_images(a.images, b.images, ops);
}

}  // namespace brendosta::collab
