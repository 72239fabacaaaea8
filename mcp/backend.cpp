/*
 * Gives the back ends what they share on top of `call`: capturing a window by id, results as
 * compact text, and file export. Files arrive as Base64 in a reply's `data` member;
 * `reply_data_bytes` decodes it, while `take_reply_data` only checks it and hands the text on.
 */
#include "mcp/backend.h"

#include "base/base64.h"
#include "base/unicode.h"
#include "json/print.h"

namespace brendosta::mcp {

Outcome<std::string> ControlBackend::capture_window(std::uint64_t id) {
    auto reply = call("ui.screenshot", Json{{"window", json::json_uint(id)}});
    if (!reply) return failure(std::move(reply.error()));
    return reply_data_bytes(*reply);
}

Outcome<std::string> ControlBackend::call_text(std::string_view method, const Json& params) {
    auto result = call(method, params);
    if (!result) return failure(std::move(result.error()));
    return json::json_to_compact_text(*result);
}

Outcome<ExportedFile> ControlBackend::export_file(const Json& params) {
    auto result = call("engine.execute", Json{{"command", "file.export"}, {"params", params}});
    if (!result) return failure(std::move(result.error()));
    return take_reply_data(std::move(*result));
}

namespace {

// The Base64 part of a `data` text: after a data URL's comma, without blanks around it.
std::string_view data_base64(std::string_view text) {
    // A comma is not in the Base64 alphabet, so plain Base64 is never cut here.
    if (auto comma = text.find(','); comma != std::string_view::npos) text.remove_prefix(comma + 1);
    return base::trim_white_space(text);
}

constexpr std::string_view kNoData = "the export returned no data";
constexpr std::string_view kBadBase64 = "bad base64 from the app: not standard padded Base64";

}  // namespace

Outcome<std::string> reply_data_bytes(const Json& result) {
    // Looked up on objects only; the test below checks the kind again before it uses the iterator.
    auto data = result.is_object() ? result.find("data") : result.end();
    if (!result.is_object() || data == result.end() || !data->is_string())
        return failure(std::string(kNoData));
    auto bytes = base::base64_decode(data_base64(data->get_ref<const std::string&>()));
    if (!bytes) return failure(std::string(kBadBase64));
    return std::move(*bytes);
}

Outcome<ExportedFile> take_reply_data(Json result) {
    auto data = result.is_object() ? result.find("data") : result.end();
    if (!result.is_object() || data == result.end() || !data->is_string())
        return failure(std::string(kNoData));
    std::string& text = data->get_ref<std::string&>();
    // A view into `text`, so its offset and length must be taken before the text is moved out
    // below.
    const std::string_view base64 = data_base64(text);
    const auto size = base::base64_decoded_size(base64);
    if (!size) return failure(std::string(kBadBase64));
    // A prefix or blanks cost one move of the text; an editor's plain Base64 is taken as it is.
    const auto from = static_cast<std::size_t>(base64.data() - text.data());
    const std::size_t length = base64.size();
    ExportedFile file;
    file.data = std::move(text);
    // With the prefix "data:image/png;base64," `from` is 22: the erase drops those characters and
    // the resize drops blanks at the end.
    file.data.erase(0, from);
    file.data.resize(length);
    file.base64 = true;
    file.size = *size;
    // Last use of the iterator, after the text has left; the reply's other members stay as the
    // export's result.
    result.erase(data);
    file.result = std::move(result);
    return file;
}

}  // namespace brendosta::mcp
