#pragma once
// Variables in JSON: the document's Variables record, collections with their modes, variables with their
// per-mode values, the adjacently tagged VariableValue ({"type": "number", "value": 3}) and the scope
// list an imported variable brings.
//
// A value whose "value" comes before its "type" is held until the type is known, from every source; the
// tag may be a name or a one-key object naming it with null, and from buffered content also the index.
// `scopes` absent and `[]` stay apart (every scope against none).

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/json/frame.h"
#include "model/variables.h"

namespace brendosta::json {
class JsonWriter;
}

namespace brendosta::model::json {

// "adjacently tagged enum VariableValue": a colour in any colour form, any number as f64, a text, a
// boolean or an alias text.
struct VariableValueCodec {
    using Value = VariableValue;
    static CodecResult<VariableValue> from_value(const Json& v);
    static CodecResult<VariableValue> from_buffered(const BufferedValue& v);
    static CodecResult<VariableValue> from_text(TextReader& r);
};

// The resolved type: "color", "number", "string", "boolean", or a one-key object naming one with null.
struct VariableTypeCodec {
    using Value = VariableType;
    static CodecResult<VariableType> from_value(const Json& v);
    static CodecResult<VariableType> from_buffered(const BufferedValue& v);
    static CodecResult<VariableType> from_text(TextReader& r);
};

// {"id", "name"} or [id, name]; both required.
struct ModeCodec {
    using Value = Mode;
    static CodecResult<Mode> from_value(const Json& v);
    static CodecResult<Mode> from_buffered(const BufferedValue& v);
    static CodecResult<Mode> from_text(TextReader& r);
};

// id, name and modes required; extends null or absent is none.
struct CollectionCodec {
    using Value = Collection;
    static CodecResult<Collection> from_value(const Json& v);
    static CodecResult<Collection> from_buffered(const BufferedValue& v);
    static CodecResult<Collection> from_text(TextReader& r);
};

// id, name, collection, resolvedType and values required; the six others defaulted.
struct VariableCodec {
    using Value = Variable;
    static CodecResult<Variable> from_value(const Json& v);
    static CodecResult<Variable> from_buffered(const BufferedValue& v);
    static CodecResult<Variable> from_text(TextReader& r);
};

// {"collections": [...], "variables": [...]}, both defaulted to empty lists.
struct VariablesCodec {
    using Value = Variables;
    static CodecResult<Variables> from_value(const Json& v);
    static CodecResult<Variables> from_buffered(const BufferedValue& v);
    static CodecResult<Variables> from_text(TextReader& r);
};

// The document reader's names for the entry points from text.
inline CodecResult<Variables> deserialize_variables(TextReader& r) {
    return VariablesCodec::from_text(r);
}
inline CodecResult<Collection> deserialize_collection(TextReader& r) {
    return CollectionCodec::from_text(r);
}
inline CodecResult<Mode> deserialize_mode(TextReader& r) {
    return ModeCodec::from_text(r);
}
inline CodecResult<Variable> deserialize_variable(TextReader& r) {
    return VariableCodec::from_text(r);
}
inline CodecResult<VariableValue> deserialize_variable_value(TextReader& r) {
    return VariableValueCodec::from_text(r);
}
CodecResult<std::vector<Collection>> deserialize_collection_list(TextReader& r);
CodecResult<std::vector<Mode>> deserialize_mode_list(TextReader& r);
CodecResult<std::vector<Variable>> deserialize_variable_list(TextReader& r);
CodecResult<std::map<std::string, VariableValue>> deserialize_variable_values(TextReader& r);

// An object of texts ("a map", each value "a string"), the form of `bound` and `codeSyntax`.
CodecResult<std::map<std::string, std::string>> string_map_from_value(const Json& v);
// A variable's values by mode id; the first failing entry's error as it is.
CodecResult<std::map<std::string, VariableValue>> variable_values_from_value(const Json& v);

// The scopes of an imported variable: non-texts, unknown names and repeats dropped (first kept); none
// kept gives the empty list; "ALL_SCOPES", or every scope of the type (not for booleans), gives none
// (every scope).
std::optional<std::vector<std::string>> normalize_variable_scopes(VariableType type,
                                                                  std::span<const Json> items);

// Value trees ({"type", "value"}; a number that is not finite is null).
Json variable_value_to_value(const VariableValue& v);
Json variable_type_to_value(VariableType t);
Json mode_to_value(const Mode& m);
Json collection_to_value(const Collection& c);
Json variable_to_value(const Variable& v);
Json variables_to_value(const Variables& v);

// Compact text, keys in declaration order with each record's omissions.
void serialize_variable_value(JsonWriter& w, const VariableValue& v);
void serialize_variable_type(JsonWriter& w, VariableType t);
void serialize_mode(JsonWriter& w, const Mode& m);
void serialize_collection(JsonWriter& w, const Collection& c);
void serialize_variable(JsonWriter& w, const Variable& v);
void serialize_variables(JsonWriter& w, const Variables& v);

}  // namespace brendosta::model::json
