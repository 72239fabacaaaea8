/*
 * Builds the ToolResult values the tools answer with, reads their arguments and passes commands on
 * to the engine. File contents stay outside the JSON: image_result and encoded_file_result leave
 * an empty string and record where the encoding belongs. Later inline_encoded splices it in, or
 * tool_result_to_json hands it over separately. The argument readers treat null as absent and put
 * the key's name into the failure text.
 */
#include "mcp/tool_helpers.h"

#include <cmath>

#include <fmt/format.h>

#include "base/base64.h"
#include "base/unicode.h"
#include "engine/params/paint_params.h"
#include "engine/params/params.h"
#include "json/indent.h"
#include "json/print.h"
#include "json/text_reader.h"

namespace brendosta::mcp {

ToolResult text_result(std::string text) {
    // Assigned, not listed: a brace list would copy the text, which can be a whole encoded file.
    Json item = Json::object();
    item["type"] = "text";
    item["text"] = std::move(text);
    ToolResult r;
    r.content.push_back(std::move(item));
    return r;
}

ToolResult error_result(std::string text) {
    ToolResult r = text_result(std::move(text));
    r.is_error = true;
    return r;
}

ToolResult json_result(const Json& value) {
    return text_result(json::json_to_pretty_text(value, "  "));
}

std::string pretty_json_text(std::string_view compact) {
    std::optional<std::string> pretty = json::indent_json_text(compact, "  ");
    // Text that cannot be indented is passed on as it is, so the caller gets the backend's answer
    // either way.
    return pretty ? std::move(*pretty) : std::string(compact);
}

// The picture has to be the first item and the caption the second. `data` stays empty until
// inline_encoded fills it. With `base64` false the bytes are raw and are encoded on the way out.
ToolResult image_result(std::string data, std::string_view mime_type, const Json& caption, bool base64) {
    ToolResult r;
    Json image{{"type", "image"}, {"mimeType", std::string(mime_type)}};
    image["data"] = "";
    r.content.push_back(std::move(image));
    r.content.push_back(Json{{"type", "text"}, {"text", json::json_to_compact_text(caption)}});
    r.encoded = EncodedFile{std::make_shared<const std::string>(std::move(data)), base64};
    r.encoded_key = "data";
    return r;
}

ToolResult encoded_file_result(std::shared_ptr<const std::string> bytes, std::string_view format,
                               const Json* warnings) {
    // Read before the call because `bytes` is moved from in the same argument list, where the
    // order of evaluation is not fixed.
    const std::size_t size = bytes->size();
    return encoded_file_result(EncodedFile{std::move(bytes), false}, size, format, warnings);
}

// `size` is what the answer reports as `bytes`; the overload above passes the raw length, not that
// of the encoding.
ToolResult encoded_file_result(EncodedFile file, std::size_t size, std::string_view format,
                               const Json* warnings) {
    // The pretty text of the answer with an empty "data"; the encoding goes into its quotes. Base64 needs
    // no escapes, so the bytes are those of printing the whole value.
    Json out{{"bytes", json::json_uint(size)}, {"format", std::string(format)}};
    out["data"] = "";
    if (warnings) out["warnings"] = *warnings;
    std::string shell = json::json_to_pretty_text(out, "  ");
    // "bytes" comes before "data" and holds a number, so the first match is the key itself.
    constexpr std::string_view kKey = "\n  \"data\": \"";
    // Points just behind the opening quote of the empty value. For a PDF of 4 bytes the key text
    // starts at 15 and is 12 long, so the offset is 27. The search depends on the two-space indent
    // used for printing; changing one without the other loses the match.
    const std::size_t at = shell.find(kKey) + kKey.size();
    ToolResult r = text_result(std::move(shell));
    r.encoded = std::move(file);
    r.encoded_offset = at;
    return r;
}

void inline_encoded(ToolResult& result) {
    if (!result.encoded) return;
    std::string& text =
        result.content[result.encoded_item][std::string(result.encoded_key)].get_ref<std::string&>();
    std::string whole;
    // The final length is known, so the text is put together in one allocation: the part up to the
    // offset, the encoding, then the rest.
    whole.reserve(text.size() + result.encoded.text_size());
    whole.append(text, 0, result.encoded_offset);
    result.encoded.append_text(whole);
    whole.append(text, result.encoded_offset);
    text = std::move(whole);
    // Marks the encoding as placed, so a second call returns early instead of inserting it twice.
    result.encoded.reset();
}

// Warnings are merged into the answer when it is a single JSON object, as create_node's is.
// Otherwise they follow as a text item of their own.
void add_tool_warnings(ToolResult& result, std::vector<std::string> warnings) {
    if (warnings.empty()) return;
    Json list = Json::array();
    for (std::string& w : warnings)
        list.push_back(std::move(w));
    // An answer with a pending file must keep its text, because printing it again would shift the
    // place encoded_offset points to. Error texts stay as they are too.
    if (!result.encoded && !result.is_error && result.content.size() == 1) {
        Json& item = result.content.front();
        auto text = item.find("text");
        if (text != item.end() && text->is_string()) {
            auto value = json::json_value_from_text(text->get_ref<const std::string&>());
            if (value && value->is_object()) {
                // Creates the member if it is missing. Warnings already there are kept and the new
                // ones follow them; a value that is not an array is replaced.
                Json& told = (*value)["warnings"];
                if (!told.is_array()) told = Json::array();
                for (Json& w : list)
                    told.push_back(std::move(w));
                *text = json::json_to_pretty_text(*value, "  ");
                return;
            }
        }
    }
    Json item = Json::object();
    item["type"] = "text";
    item["text"] = json::json_to_pretty_text(Json{{"warnings", std::move(list)}}, "  ");
    result.content.push_back(std::move(item));
}

// With `part`, the file is moved out and its place described by a JSON pointer, "/content/0/text"
// for a PDF, plus an offset into that string. Without it the encoding ends up inside the returned
// JSON.
Json tool_result_to_json(ToolResult result, EncodedPart* part) {
    if (result.encoded && part) {
        part->bytes = std::move(result.encoded);
        part->pointer = fmt::format("/content/{}/{}", result.encoded_item, result.encoded_key);
        part->offset = result.encoded_offset;
    }
    // After the move above there is no file left to splice, so the string stays empty for the
    // caller to fill.
    inline_encoded(result);
    Json content = Json::array();
    for (auto& item : result.content)
        content.push_back(std::move(item));
    Json out = Json::object();
    out["content"] = std::move(content);
    out["isError"] = result.is_error;
    return out;
}

// The pointer leads into `args` and is valid only as long as `args` is alive and unchanged.
// Arguments that are not an object count as having no keys.
const Json* present_arg(const Json& args, std::string_view key) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(key);
    return it == args.end() || it->is_null() ? nullptr : &*it;
}

Outcome<std::string> required_string_arg(const Json& args, std::string_view key) {
    const Json* v = present_arg(args, key);
    if (!v) return failure(fmt::format("`{}` is required", key));
    if (!v->is_string()) return failure(fmt::format("`{}` must be a string", key));
    return v->get<std::string>();
}

// An absent key is a success holding an empty optional; only a wrong type is a failure. Callers
// have to check both levels.
Outcome<std::optional<std::string>> optional_string_arg(const Json& args, std::string_view key) {
    const Json* v = present_arg(args, key);
    if (!v) return std::optional<std::string>();
    if (!v->is_string()) return failure(fmt::format("`{}` must be a string", key));
    return std::optional<std::string>(v->get<std::string>());
}

Outcome<std::optional<double>> optional_number_arg(const Json& args, std::string_view key) {
    const Json* v = present_arg(args, key);
    if (!v) return std::optional<double>();
    // Strings with a unit count as numbers, so "12px" reads as 12. Infinity and NaN are refused.
    auto n = engine::value_as_number(*v);
    if (!n || !std::isfinite(*n)) return failure(fmt::format("`{}` must be a finite number", key));
    return std::optional<double>(*n);
}

// Absent modifiers are left out of `target`, not set to false. Those copied before a bad one
// remain there when it fails.
Outcome<void> copy_modifiers(const Json& args, Json& target) {
    for (std::string_view key : {"shift", "alt", "cmd", "ctrl"}) {
        const Json* v = present_arg(args, key);
        if (!v) continue;
        if (!v->is_boolean()) return failure(fmt::format("`{}` must be a boolean", key));
        target[std::string(key)] = *v;
    }
    return {};
}

// Rewrites paints and effects in place, both under `props` and directly in the params, since
// commands carry them in either spot.
void normalize_paint_props(Json& params) {
    if (!params.is_object()) return;
    if (auto props = params.find("props"); props != params.end() && props->is_object())
        for (const char* key : {"fills", "strokes", "effects"})
            if (auto it = props->find(key); it != props->end()) engine::normalize_paint_json(*it, 0);
    for (const char* key : {"fills", "strokes", "effects", "paint", "effect"})
        if (auto it = params.find(key); it != params.end()) engine::normalize_paint_json(*it, 0);
}

std::string lossy_utf8(std::string_view bytes) {
    if (base::is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    // next_char moves `pos` forward, and the loop ends when it yields nothing. Valid text has
    // returned above without this rebuilding.
    std::size_t pos = 0;
    while (auto c = base::next_char(bytes, pos))
        base::append_utf8(out, *c);
    return out;
}

// The backend's answer or failure is handed back unchanged, so each tool decides what a null or a
// warning means.
Outcome<Json> engine_execute(ControlBackend& backend, std::string_view command, Json params) {
    // Moved in, not listed in braces: a list would copy a batch's steps once more.
    Json request = Json::object();
    request["command"] = std::string(command);
    request["params"] = std::move(params);
    return backend.call("engine.execute", request);
}

}  // namespace brendosta::mcp
