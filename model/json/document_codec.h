#pragma once
// The whole document in JSON: the Document record with its 14 keys, the node map and the dev-snapshot
// map keyed by quoted decimal ids, and the list of annotation categories.
//
// Reading from text goes straight from the pull reader into the records (no value tree in between);
// nodes are gathered in file order and the node map is built once when its object closes. A key of the
// document that is none of the 14 (the archive's envelope keys) is skipped. Only form is checked: the
// caller runs the document check and the normalising after a successful read.
//
// Writing: keys in declaration order; `current_page` null when unset, `libraries` only when it holds
// something, `color_profile` only when not sRGB, `image_presets` and `dev_snapshots` only when not empty,
// `annotation_categories` whenever present. Map keys in ascending numeric order ("2" before "10").

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_fwd.h"

#include "base/pmap.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/dev_records.h"
#include "model/document.h"
#include "model/json/frame.h"

namespace brendosta::json {
class JsonObject;
class JsonWriter;
struct IndentedForm;
}  // namespace brendosta::json

namespace brendosta::model::json {

// --- Entry points ------------------------------------------------------------------------------------

// A whole text holding one document value (object or 14-element array), followed only by white space.
// Errors carry line and column.
CodecResult<Document> read_document_text(std::string_view text);
// A document from a value tree (object or array form); errors have no position.
CodecResult<Document> read_document_value(const Json& value);
// Compact text of the document's object.
std::string write_document_text(const Document& doc);

// --- Text pieces -------------------------------------------------------------------------------------

// One document value at the reader ("struct Document"); the reader is left just after it.
CodecResult<Document> deserialize_document(TextReader& r);
// The value of `nodes`: an object ("a sequence" otherwise) of quoted ids; a repeated id keeps the last.
CodecResult<NodeMap> json_read_node_map(TextReader& r);
// The value of `dev_snapshots`: an object ("a map" otherwise) of quoted ids; a repeated id keeps the last.
CodecResult<base::PMap<DevSnapshot>> json_read_dev_snapshot_map(TextReader& r);
// Null is none; otherwise an array of categories ("a sequence").
CodecResult<std::optional<std::vector<AnnotationCategory>>> json_read_optional_annotation_category_list(
    TextReader& r);
CodecResult<std::vector<AnnotationCategory>> json_read_annotation_category_list(TextReader& r);

// The header pass over a whole document text: the top-level value must be an object ("a Pelto document
// object"); `entry` is called for each key with the reader before its value (the colon consumed) and
// must read or skip exactly that value. Returns after the closing brace (the rest is not checked).
using HeaderEntry = CodecResult<void> (*)(void* ctx, std::string_view key, TextReader& r);
CodecResult<void> read_header_object(TextReader& r, void* ctx, HeaderEntry entry);

// The document and the header in one pass over a whole text that was checked to be UTF-8: the top-level
// value must be the document's object, and each of its keys that is none of the 14 goes to `other` as in
// read_header_object (instead of being skipped), followed only by white space. Fails wherever reading the
// header and then the document would fail, and in some more cases (the array form, a repeated field):
// the caller then reads the text in those two passes for their errors.
CodecResult<Document> read_document_and_header(std::string_view checked_text, void* ctx, HeaderEntry other);

// How serialize_document writes the node map: whole, or as "{}" for a caller that writes it apart
// (write_node_map_indented).
enum class NodeMapText { written, left_empty };
// Writes the document's keys into the object under way (after any envelope keys the caller wrote).
void serialize_document(::brendosta::json::JsonObject& o, const Document& doc,
                        NodeMapText nodes = NodeMapText::written);
// The text of the node map as a member of the top-level object of a writer of the indented form `form`
// with members in key order writes it (from its opening brace to its closing one), handed to `put` a
// part at a time and in order, so that a caller can write each part out while the next is made. Large
// maps are written on the writer's pool, one round of parts at a time.
void write_node_map_indented(const NodeMap& nodes, const ::brendosta::json::IndentedForm& form,
                             const std::function<void(std::string&&)>& put);
// The document as one object.
void serialize_document(::brendosta::json::JsonWriter& w, const Document& doc);

// --- Value trees -------------------------------------------------------------------------------------

// The document's value tree (keys in byte order), with the same omissions as the text.
Json document_to_value(const Document& doc);

}  // namespace brendosta::model::json
