/*
 * Moves values between JSON value trees and the parts of a document that one change can set: a
 * whole property, picked by a DocProp, or a single entry, picked by an EntryKey variant. On the
 * way in, a codec reads the value, `named` turns a codec error into text, and `store`,
 * `store_list`, `store_order` or `put` touches the document only after a successful read. On the
 * way out, doc_prop_value_of and entry_value_of mirror the two setters case by case. The three
 * DocProp switches and the two EntryKey visitors therefore have to change together when a property
 * or entry type is added.
 */
#include "model/json/entry_values.h"

#include <map>
#include <utility>

#include <fmt/format.h>

#include "base/overloaded.h"
#include "json/json_type.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/value.h"
#include "model/json/colour_codec.h"
#include "model/json/comment_codec.h"
#include "model/json/dev_records_codec.h"
#include "model/json/node_kind_codec.h"
#include "model/json/paint_codec.h"
#include "model/json/style_codec.h"
#include "model/json/variable_codec.h"

namespace brendosta::model::json {

namespace {

// Takes the codec's result as an rvalue so that a large list is moved out, not copied. On failure
// the codec's structured error is flattened to one string here, so callers further up have only
// the text to go by.
template <class T>
EntryResult<T> named(CodecResult<T>&& r, std::string_view name) {
    if (!r) return tl::unexpected(fmt::format("{}: {}", name, r.error().to_string()));
    return std::move(*r);
}

// The codec cannot be deduced from the arguments, so each caller names it, and its `Value` type
// fixes the result type as well.
template <Codec C>
EntryResult<typename C::Value> decode(const Json& v, std::string_view name) {
    return named(C::from_value(v), name);
}

// Styles and comments are read from an object only: their kind or first message shares the object.
template <Codec C>
EntryResult<typename C::Value> decode_object(const Json& v, std::string_view name,
                                             std::string_view expected) {
    // This check has to come before the codec is called, so that an array ends here with a message
    // of the form "entry: invalid type: ..., expected struct Style". `.value()` takes the error
    // out of what de_invalid_type returns; it does not unwrap a decoded value.
    if (!v.is_object())
        return tl::unexpected(
            fmt::format("{}: {}", name, de_invalid_type(describe_json(v), expected).value().message));
    return decode<C>(v, name);
}

// Keeps the order of the list, and an empty list gives an empty array, not null. doc_prop_value_of
// relies on that to keep an empty category list apart from no list.
template <class T, class F>
Json list_value(const T& list, F&& one) {
    Json a = Json::array();
    for (const auto& e : list)
        a.push_back(one(e));
    return a;
}

// Builds the order value for lists whose ids are texts. Comment ids are numbers and go through
// json_uint in doc_prop_value_of instead.
template <class List>
Json text_ids(const List& list) {
    return list_value(list, [](const auto& e) { return Json(e.id); });
}

// The target is assigned only after the error check, so a failed read leaves the old property
// value in place.
template <class T>
EntryResult<void> store(EntryResult<T>&& r, T& into) {
    if (!r) return tl::unexpected(std::move(r.error()));
    into = std::move(*r);
    return {};
}

// Like `store`, but for the document's keyed lists, which take a decoded vector through their own
// `assign`. `List` and `T` are deduced separately because the list is not itself a vector.
template <class List, class T>
EntryResult<void> store_list(EntryResult<std::vector<T>>&& r, List& into) {
    if (!r) return tl::unexpected(std::move(r.error()));
    into.assign(std::move(*r));
    return {};
}

// The decoded ids are only instructions for `reorder` and are not stored themselves. By the rule
// given in the header, entries a, b, c under the order ["c", "x", "a"] end up as c, a, b: x is
// unknown and b, not named, follows.
template <class List, class Id>
EntryResult<void> store_order(EntryResult<std::vector<Id>>&& r, List& list) {
    if (!r) return tl::unexpected(std::move(r.error()));
    list.reorder(*r);
    return {};
}

using PutResult = tl::expected<void, PutEntryError>;

// `wrong_key` stays false for values that could not be read and for image hashes that were
// refused; only the id comparison in `put` passes true.
tl::unexpected<PutEntryError> put_fail(std::string text, bool wrong_key = false) {
    return tl::unexpected(PutEntryError{wrong_key, std::move(text)});
}

// The list receives just the entry, not the key, so the entry's own id has to be compared with the
// key first. Without that check, a value with id `s2` put under key `s1` would be stored as `s2`.
// With it, the list is left alone and the caller gets `wrong_key` and a text naming both ids.
template <class List, class T, class Key>
PutResult put(EntryResult<T>&& r, List& list, const Key& key) {
    if (!r) return put_fail(std::move(r.error()));
    if (!(r->id == key))
        return put_fail(fmt::format("entry: the id `{}` is not the entry's key `{}`", r->id, key), true);
    list.replace_or_append(std::move(*r));
    return {};
}

}  // namespace

// These names must stay equal to the ones the decode functions below pass on, or the same failure
// would be reported under two names. The four lists share one name and the four orders another, so
// the name alone does not tell which list failed.
std::string_view doc_prop_error_name(DocProp p) {
    switch (p) {
        case DocProp::name:
            return "name";
        case DocProp::currentPage:
            return "current_page";
        case DocProp::documentColors:
            return "document_colors";
        case DocProp::colorProfile:
            return "color_profile";
        case DocProp::imagePresets:
            return "image_presets";
        case DocProp::annotationCategories:
            return "annotation_categories";
        case DocProp::libraries:
            return "libraries";
        case DocProp::styles:
        case DocProp::comments:
        case DocProp::collections:
        case DocProp::variables:
            return "list";
        case DocProp::styleOrder:
        case DocProp::commentOrder:
        case DocProp::collectionOrder:
        case DocProp::variableOrder:
            return "order";
    }
    // Reached for a `p` that matches none of the cases, such as a number cast to DocProp.
    return "value";
}

EntryResult<std::string> decode_text_value(const Json& v, std::string_view name) {
    return decode<TextCodec>(v, name);
}
EntryResult<std::optional<NodeId>> decode_optional_id(const Json& v, std::string_view name) {
    return decode<OptCodec<U64Codec>>(v, name);
}
EntryResult<std::vector<Color>> decode_document_colors(const Json& v) {
    return decode<ListCodec<ColorCodec>>(v, "document_colors");
}
EntryResult<ColorProfile> decode_color_profile(const Json& v) {
    return decode<ColorProfileCodec>(v, "color_profile");
}
EntryResult<std::vector<ImagePreset>> decode_image_presets(const Json& v) {
    return decode<ListCodec<ImagePresetCodec>>(v, "image_presets");
}
// OptCodec wraps the whole list, so null in place of the array means no list, while a null inside
// the array is handed to AnnotationCategoryCodec as an element.
EntryResult<std::optional<std::vector<AnnotationCategory>>> decode_annotation_categories(const Json& v) {
    return decode<OptCodec<ListCodec<AnnotationCategoryCodec>>>(v, "annotation_categories");
}
EntryResult<std::shared_ptr<const Libraries>> decode_libraries(const Json& v) {
    auto l = decode<LibrariesCodec>(v, "libraries");
    if (!l) return tl::unexpected(std::move(l.error()));
    // The holder is const from here on. Setting the property swaps the pointer, so anyone still
    // holding the previous libraries keeps them unchanged.
    return std::shared_ptr<const Libraries>(std::make_shared<Libraries>(std::move(*l)));
}
EntryResult<std::vector<Style>> decode_style_list(const Json& v) {
    return decode<ListCodec<StyleCodec>>(v, "list");
}
EntryResult<std::vector<Comment>> decode_comment_list(const Json& v) {
    return decode<ListCodec<CommentCodec>>(v, "list");
}
EntryResult<std::vector<Collection>> decode_collection_list(const Json& v) {
    return decode<ListCodec<CollectionCodec>>(v, "list");
}
EntryResult<std::vector<Variable>> decode_variable_list(const Json& v) {
    return decode<ListCodec<VariableCodec>>(v, "list");
}
EntryResult<std::vector<std::string>> decode_text_order(const Json& v) {
    return decode<ListCodec<TextCodec>>(v, "order");
}
EntryResult<std::vector<std::uint64_t>> decode_comment_order(const Json& v) {
    return decode<ListCodec<U64Codec>>(v, "order");
}

EntryResult<Style> decode_style_entry(const Json& v) {
    return decode_object<StyleCodec>(v, "entry", "struct Style");
}
EntryResult<Comment> decode_comment_entry(const Json& v) {
    return decode_object<CommentCodec>(v, "entry", "struct Comment");
}
EntryResult<Collection> decode_collection_entry(const Json& v) {
    return decode<CollectionCodec>(v, "entry");
}
EntryResult<Variable> decode_variable_entry(const Json& v) {
    return decode<VariableCodec>(v, "entry");
}
EntryResult<DevSnapshot> decode_dev_snapshot_entry(const Json& v) {
    return decode<DevSnapshotCodec>(v, "dev snapshot");
}
EntryResult<ImageValue> decode_image_entry(const Json& v) {
    return decode<ImageValueCodec>(v, "image");
}
EntryResult<NodeKind> decode_node_kind(const Json& v) {
    return decode<NodeKindCodec>(v, "kind");
}
EntryResult<std::vector<Paint>> decode_paint_list(const Json& v, std::string_view name) {
    return decode<ListCodec<PaintCodec>>(v, name);
}

// Each case decodes in the argument of its store call, so the document member is reached only with
// a finished result. The list cases replace the content of a list, the order cases only rearrange
// what the document already holds.
EntryResult<void> set_doc_prop_from_value(Document& doc, DocProp p, const Json& v) {
    switch (p) {
        case DocProp::name:
            return store(decode_text_value(v, "name"), doc.name);
        case DocProp::currentPage:
            return store(decode_optional_id(v, "current_page"), doc.current_page);
        case DocProp::documentColors:
            return store(decode_document_colors(v), doc.document_colors);
        case DocProp::colorProfile:
            return store(decode_color_profile(v), doc.color_profile);
        case DocProp::imagePresets:
            return store(decode_image_presets(v), doc.image_presets);
        case DocProp::annotationCategories:
            return store(decode_annotation_categories(v), doc.annotation_categories);
        case DocProp::libraries:
            return store(decode_libraries(v), doc.libraries);
        case DocProp::styles:
            return store_list(decode_style_list(v), doc.styles);
        case DocProp::styleOrder:
            return store_order(decode_text_order(v), doc.styles);
        case DocProp::comments:
            return store_list(decode_comment_list(v), doc.comments);
        case DocProp::commentOrder:
            return store_order(decode_comment_order(v), doc.comments);
        case DocProp::collections:
            return store_list(decode_collection_list(v), doc.variables.collections);
        case DocProp::collectionOrder:
            return store_order(decode_text_order(v), doc.variables.collections);
        case DocProp::variables:
            return store_list(decode_variable_list(v), doc.variables.variables);
        case DocProp::variableOrder:
            return store_order(decode_text_order(v), doc.variables.variables);
    }
    // An unlisted property is an error, not a silent no-op: a `p` of 99 gives "unknown document
    // property 99" and leaves the document unchanged.
    return tl::unexpected(fmt::format("unknown document property {}", static_cast<unsigned>(p)));
}

// Drops the `wrong_key` flag and keeps the text, for callers that treat every failure alike.
EntryResult<void> put_entry_from_value(Document& doc, const EntryKey& key, const Json& v) {
    auto r = put_entry_checked(doc, key, v);
    if (!r) return tl::unexpected(std::move(r.error().text));
    return {};
}

// std::visit needs the same return type from every lambda. The first four get PutResult from
// `put`; the last two return both put_fail's result and `{}`, which cannot be deduced to one type,
// so they state it.
tl::expected<void, PutEntryError> put_entry_checked(Document& doc, const EntryKey& key, const Json& v) {
    return std::visit(
        base::Overloaded{
            [&](const StyleEntry& e) { return put(decode_style_entry(v), doc.styles, e.id); },
            [&](const CommentEntry& e) { return put(decode_comment_entry(v), doc.comments, e.number); },
            [&](const CollectionEntry& e) {
                return put(decode_collection_entry(v), doc.variables.collections, e.id);
            },
            [&](const VariableEntry& e) {
                return put(decode_variable_entry(v), doc.variables.variables, e.id);
            },
            [&](const DevSnapshotEntry& e) -> PutResult {
                auto s = decode_dev_snapshot_entry(v);
                if (!s) return put_fail(std::move(s.error()));
                // The layer comes from the key alone. Nothing in the snapshot is compared with it,
                // so this case never reports `wrong_key`.
                doc.dev_snapshots.insert_or_assign(e.layer,
                                                   std::make_shared<const DevSnapshot>(std::move(*s)));
                return {};
            },
            // The hash names the image in archives later, so it must be a hash text. Its error texts
            // already start with "image: ".
            [&](const ImageEntry& e) -> PutResult {
                auto i = decode_image_entry(v);
                if (!i) return put_fail(std::move(i.error()));
                // The hash is taken from the key and joined with the decoded value here, so there
                // is no second id to compare. The document is changed only after both the decoding
                // and this step have succeeded.
                auto stored = stored_image_from(e.hash, *i);
                if (!stored) return put_fail(stored.error().to_string());
                doc.images.replace_or_append(std::move(*stored));
                return {};
            },
        },
        key);
}

// The inverse of decode_optional_id: no id becomes null, and an id such as 7 becomes the unsigned
// integer 7.
Json optional_id_to_value(std::optional<NodeId> id) {
    return id ? json_uint(*id) : Json();
}

// Writes the bare name, although the reader also accepts the object form.
Json color_profile_to_value(ColorProfile p) {
    return Json(std::string(base::name_of(p)));
}

// The counterpart of set_doc_prop_from_value: each case must write the form that the same case
// there reads. An order case lists the ids as they stand now, so setting that value on a document
// with the same entries restores this order.
Json doc_prop_value_of(const Document& doc, DocProp p) {
    switch (p) {
        case DocProp::name:
            return Json(doc.name);
        case DocProp::currentPage:
            return optional_id_to_value(doc.current_page);
        case DocProp::documentColors:
            return list_value(doc.document_colors, color_to_value);
        case DocProp::colorProfile:
            return color_profile_to_value(doc.color_profile);
        case DocProp::imagePresets:
            return list_value(doc.image_presets, image_preset_to_value);
        case DocProp::annotationCategories:
            return doc.annotation_categories
                       ? list_value(*doc.annotation_categories, annotation_category_to_value)
                       : Json();
        case DocProp::libraries:
            // A null holder is written as default Libraries. Reading that back gives a holder with
            // default content, not a null pointer.
            return libraries_to_value(doc.libraries ? *doc.libraries : Libraries{});
        case DocProp::styles:
            return list_value(doc.styles, style_to_value);
        case DocProp::styleOrder:
            return text_ids(doc.styles);
        case DocProp::comments:
            return list_value(doc.comments, comment_to_value);
        case DocProp::commentOrder:
            return list_value(doc.comments, [](const Comment& c) { return json_uint(c.id); });
        case DocProp::collections:
            return list_value(doc.variables.collections, collection_to_value);
        case DocProp::collectionOrder:
            return text_ids(doc.variables.collections);
        case DocProp::variables:
            return list_value(doc.variables.variables, variable_to_value);
        case DocProp::variableOrder:
            return text_ids(doc.variables.variables);
    }
    return Json();
}

// The outer optional tells a missing entry apart from a value: a key that finds nothing gives an
// empty optional, not a JSON null, so callers must test it before use.
std::optional<Json> entry_value_of(const Document& doc, const EntryKey& key) {
    using Out = std::optional<Json>;
    return std::visit(base::Overloaded{
                          [&](const StyleEntry& e) -> Out {
                              const Style* s = doc.styles.find(e.id);
                              return s ? Out(style_to_value(*s)) : Out();
                          },
                          [&](const CommentEntry& e) -> Out {
                              const Comment* c = doc.comments.find(e.number);
                              return c ? Out(comment_to_value(*c)) : Out();
                          },
                          [&](const CollectionEntry& e) -> Out {
                              const Collection* c = doc.variables.collections.find(e.id);
                              return c ? Out(collection_to_value(*c)) : Out();
                          },
                          [&](const VariableEntry& e) -> Out {
                              const Variable* x = doc.variables.variables.find(e.id);
                              return x ? Out(variable_to_value(*x)) : Out();
                          },
                          [&](const DevSnapshotEntry& e) -> Out {
                              const DevSnapshot* s = doc.dev_snapshots.find(e.layer);
                              return s ? Out(dev_snapshot_to_value(*s)) : Out();
                          },
                          [&](const ImageEntry& e) -> Out {
                              const StoredImage* i = doc.images.find(e.hash);
                              return i ? Out(image_entry_value(*i)) : Out();
                          },
                      },
                      key);
}

// Converts back to ImageValue first, because that is the type decode_image_entry reads and a
// StoredImage is built from it together with the hash.
Json image_entry_value(const StoredImage& image) {
    return image_value_to_value(image_value_of(image));
}

// Only the name is set here. The starting `next_id` and colour profile come from Document's own
// member defaults, so changing those defaults changes what a replayed list of changes begins with.
Document empty_document(std::string name) {
    Document doc;
    doc.name = std::move(name);
    return doc;
}

}  // namespace brendosta::model::json
