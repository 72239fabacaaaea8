#pragma once
// The local variables JSON (collections and variables by id, values by mode id) and the CSS custom
// properties a document's variables are written as, and the merge of a read variables JSON into a
// document: collections meet by name, modes by name, variables by name within their collection.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dev/code_names.h"  // css_custom_property_name, css_variable_reference
#include "json/value.h"
#include "model/document.h"
#include "model/variables.h"

namespace brendosta::engine {

// The local variables JSON of the collections (ids, in the order given) and their variables.
json::Json local_variables_json(const model::Variables& vars, std::span<const std::string> collection_ids);
// One block per mode of each collection: the default mode on :root, the others on
// [data-<collection>="<mode>"].
std::string variables_css(const model::Variables& vars, std::span<const std::string> collection_ids);

// What a variables JSON holds, with its imported ids, and the notes on what could not be read.
struct ScratchVariables {
    model::Variables vars;
    std::vector<std::string> notes;
};
// None when the value holds no object of collections.
std::optional<ScratchVariables> import_variables_json(const json::Json& value);

struct ImportCounts {
    std::uint64_t collections = 0;  // added
    std::uint64_t variables = 0;    // added
    std::uint64_t updated = 0;      // existing variables that received values
    std::vector<std::string> warnings;
};
ImportCounts merge_imported_variables(model::Document& doc, const ScratchVariables& scratch);

// The base name when no collection has it, else "<base> N" for the first free N of 2..999, else the base.
std::string unique_collection_name(const model::Variables& vars, std::string_view base);

}  // namespace brendosta::engine
