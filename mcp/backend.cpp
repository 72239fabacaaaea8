#include "mcp/backend.h"

#include "base/base64.h"
#include "base/unicode.h"

namespace brendosta::mcp {

Outcome<std::string> ControlBackend::capture_window(std::uint64_t id) {
    auto reply = call("ui.screenshot", Json{{"window", json::json_uint(id)}});
    if (!reply) return failure(std::move(reply.error()));
    return reply_data_bytes(*reply);
}

Outcome<ExportedFile> ControlBackend::export_file(const Json& params) {
    auto result = call("engine.execute", Json{{"command", "file.export"}, {"params", params}});
    if (!result) return failure(std::move(result.error()));
    auto bytes = reply_data_bytes(*result);
    if (!bytes) return failure(std::move(bytes.error()));
    result->erase("data");
    return ExportedFile{std::move(*result), std::move(*bytes)};
}

Outcome<std::string> reply_data_bytes(const Json& result) {
    auto data = result.is_object() ? result.find("data") : result.end();
    if (!result.is_object() || data == result.end() || !data->is_string())
        return failure("the export returned no data");
    std::string_view text = data->get_ref<const std::string&>();
    if (auto comma = text.find(','); comma != std::string_view::npos) text.remove_prefix(comma + 1);
    auto bytes = base::base64_decode(base::trim_white_space(text));
    if (!bytes) return failure("bad base64 from the app: not standard padded Base64");
    return std::move(*bytes);
}

}  // namespace brendosta::mcp
