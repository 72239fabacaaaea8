/*
 * Brings the `variables` parameter to one JSON value however it was given. An object is copied,
 * text opening with a brace is parsed directly, and other text is taken as a path whose contents
 * are parsed. The three ways meet in the same shape check before the value is returned.
 */
#include "engine/params/variables_param.h"

#include "engine/file_access.h"
#include "engine/params/param_errors.h"
#include "json/text_reader.h"

namespace brendosta::engine {

bool looks_like_local_variables(const json::Json& value) {
    if (!value.is_object()) return false;
    // A `meta` without the collections does not settle the answer; the top level is still tried.
    if (auto meta = value.find("meta");
        meta != value.end() && meta->is_object() && meta->contains("variableCollections"))
        return true;
    return value.contains("variableCollections");
}

EngineResult<std::optional<json::Json>> variables_param(std::string_view command, const json::Json& params) {
    if (!params.is_object()) return std::nullopt;
    auto it = params.find("variables");
    if (it == params.end() || it->is_null()) return std::nullopt;
    json::Json value;
    if (it->is_object()) {
        value = *it;
    } else if (it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        // Declared outside the branch because source may view its bytes until parsing is done.
        std::string file;
        std::string_view source = text;
        // An empty or blank text has no first character and also takes the path branch, where it
        // is passed on untrimmed.
        if (first == std::string::npos || text[first] != '{') {
            auto bytes = read_file_limited(text, kMaxVariablesFileBytes);
            if (!bytes) return fail(bytes.error());
            file = std::move(*bytes);
            source = file;
        }
        auto parsed = json::json_value_from_text(source);
        if (!parsed) return fail(variables_json_error(command, parsed.error()));
        value = std::move(*parsed);
    } else {
        return invalid_params(command,
                              "variables: the local variables JSON (an object, JSON text or a path)");
    }
    if (!looks_like_local_variables(value))
        return invalid_params(command,
                              "variables: expected the local variables JSON (`meta.variableCollections` and "
                              "`meta.variables`)");
    return value;
}

}  // namespace brendosta::engine
