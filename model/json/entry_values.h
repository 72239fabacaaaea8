#pragma once
// Document-property and keyed-entry values as change operations carry them: each value is read from its
// value tree by its type's reader, and a failure is reported under the value's name, "{name}: {reader
// error}" ("current_page: invalid value: integer `-4`, expected u64"). Decoding changes nothing; the
// setters below store a value only once it has been read whole. Writers cannot fail.
//
// Names: "name", "current_page", "document_colors", "color_profile", "image_presets",
// "annotation_categories", "libraries"; "list" for the style, comment, collection and variable lists,
// "order" for their orders; "entry" for style, comment, collection and variable entries, "dev snapshot"
// and "image"; a node's "kind", "parent", "source", "position", "name", "dev_note", "fills", "strokes".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "json/json_fwd.h"
#include "model/document.h"
#include "model/json/change_keys.h"
#include "model/json/frame.h"
#include "model/json/library_codec.h"

namespace brendosta::model::json {

// A decoding failure's text, name first.
template <class T>
using EntryResult = tl::expected<T, std::string>;

// The name a document property's decoding failure is reported under.
std::string_view doc_prop_error_name(DocProp p);

// --- Decoding ----------------------------------------------------------------------------------------

// A string, else "invalid type: ..., expected a string" (name, position, dev_note).
EntryResult<std::string> decode_text_value(const Json& v, std::string_view name);
// Null is none; a non-negative integer an id (current_page, parent, source).
EntryResult<std::optional<NodeId>> decode_optional_id(const Json& v, std::string_view name);
EntryResult<std::vector<Color>> decode_document_colors(const Json& v);
// "srgb" or "displayP3", or a one-member object naming one with a null value.
EntryResult<ColorProfile> decode_color_profile(const Json& v);
EntryResult<std::vector<ImagePreset>> decode_image_presets(const Json& v);
// Null is none (no list), which differs from an empty list.
EntryResult<std::optional<std::vector<AnnotationCategory>>> decode_annotation_categories(const Json& v);
// Placed in a shared holder.
EntryResult<std::shared_ptr<const Libraries>> decode_libraries(const Json& v);
EntryResult<std::vector<Style>> decode_style_list(const Json& v);
EntryResult<std::vector<Comment>> decode_comment_list(const Json& v);
EntryResult<std::vector<Collection>> decode_collection_list(const Json& v);
EntryResult<std::vector<Variable>> decode_variable_list(const Json& v);
// The orders of styles, collections and variables (texts) and of comments (numbers).
EntryResult<std::vector<std::string>> decode_text_order(const Json& v);
EntryResult<std::vector<std::uint64_t>> decode_comment_order(const Json& v);

// Styles and comments only from an object; collections and variables also as the array of their fields.
EntryResult<Style> decode_style_entry(const Json& v);
EntryResult<Comment> decode_comment_entry(const Json& v);
EntryResult<Collection> decode_collection_entry(const Json& v);
EntryResult<Variable> decode_variable_entry(const Json& v);
EntryResult<DevSnapshot> decode_dev_snapshot_entry(const Json& v);
EntryResult<ImageValue> decode_image_entry(const Json& v);

// A layer's kind, internally tagged by `type`.
EntryResult<NodeKind> decode_node_kind(const Json& v);
// `name` is "fills" or "strokes".
EntryResult<std::vector<Paint>> decode_paint_list(const Json& v, std::string_view name);

// --- Storing -----------------------------------------------------------------------------------------

// Reads the property's value and stores it. An order puts the entries it names first, in its order
// (each id takes the first entry with it not taken yet; unknown ids and surplus repeats count for
// nothing), and the entries it does not name after them in their old order.
EntryResult<void> set_doc_prop_from_value(Document& doc, DocProp p, const Json& v);
// Reads the entry and stores it under its key, replacing an entry with the same key or appending. The
// entry's own id must be the key's ("entry: the id `{}` is not the entry's key `{}`"); an image's hash
// must be a hash text.
EntryResult<void> put_entry_from_value(Document& doc, const EntryKey& key, const Json& v);

// The same, telling a value that reads but names another entry apart, for callers that word that case
// themselves.
struct PutEntryError {
    bool wrong_key = false;
    std::string text;
};
tl::expected<void, PutEntryError> put_entry_checked(Document& doc, const EntryKey& key, const Json& v);

// --- Encoding ----------------------------------------------------------------------------------------

Json optional_id_to_value(std::optional<NodeId> id);
Json color_profile_to_value(ColorProfile p);
// The value a set of the property carries to reach this document.
Json doc_prop_value_of(const Document& doc, DocProp p);
// The value a put of the entry carries, or none when the document has no such entry.
std::optional<Json> entry_value_of(const Document& doc, const EntryKey& key);
// The value a put of this image carries.
Json image_entry_value(const StoredImage& image);

// The document a list of changes starts from: the name given, nothing else, `next_id` 1, sRGB.
Document empty_document(std::string name);

}  // namespace brendosta::model::json
