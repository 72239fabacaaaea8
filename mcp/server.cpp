#include "mcp/server.h"

#include <exception>

#include <fmt/format.h>

#include "base/log.h"
#include "base/unicode.h"
#include "json/print.h"
#include "json/text_reader.h"

namespace brendosta::mcp {
namespace {

constexpr std::string_view kLogTarget = "brendosta_mcp::server";

bool is_valid_id(const Json& id) {
    return id.is_string() || id.is_number();
}

bool is_quiet_notification(std::string_view method) {
    return method == "notifications/initialized" || method == "notifications/cancelled" ||
           method == "notifications/progress" || method == "notifications/roots/list_changed";
}

}  // namespace

Json result_reply(const Json& id, Json result) {
    return Json{{"id", id}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

Json error_reply(const Json& id, std::int64_t code, std::string_view message) {
    return Json{{"error", Json{{"code", json::json_int(code)}, {"message", std::string(message)}}},
                {"id", id},
                {"jsonrpc", "2.0"}};
}

std::optional<std::string> McpServer::serve_line(std::string_view line) {
    auto reply = serve_reply(line);
    if (!reply) return std::nullopt;
    if (!reply->encoded) return std::move(reply->text);
    return whole_line(*reply);
}

std::optional<ReplyLine> McpServer::serve_reply(std::string_view line) {
    if (line.size() > kMaxMessageBytes)
        return json::json_to_compact_text(error_reply(nullptr, -32600, "message too large"));
    const std::string_view trimmed = base::trim_white_space(line);
    if (trimmed.empty()) return std::nullopt;
    auto value = json::json_value_from_text(trimmed);
    if (!value)
        return json::json_to_compact_text(
            error_reply(nullptr, -32700, fmt::format("parse error: {}", value.error().to_string())));
    if (value->is_array()) {
        if (value->empty()) return json::json_to_compact_text(error_reply(nullptr, -32600, "empty batch"));
        Json replies = Json::array();
        std::size_t handled = 0;
        for (const auto& member : *value) {
            if (handled++ == kMaxBatch) break;
            if (auto reply = handle_message(member)) replies.push_back(std::move(*reply));
        }
        if (replies.empty()) return std::nullopt;
        return json::json_to_compact_text(replies);
    }
    EncodedPart part;
    auto reply = handle_message(*value, &part);
    if (!reply) return std::nullopt;
    return reply_line(*reply, part);
}

std::optional<Json> McpServer::handle_message(const Json& message, EncodedPart* part) {
    if (!message.is_object()) return error_reply(nullptr, -32600, "message must be a JSON object");
    auto id_it = message.find("id");
    auto method_it = message.find("method");
    if (method_it == message.end() || !method_it->is_string()) {
        if (message.contains("result") || message.contains("error")) return std::nullopt;
        const Json id = id_it != message.end() && is_valid_id(*id_it) ? *id_it : Json(nullptr);
        return error_reply(id, -32600, "missing `method` (a string)");
    }
    const std::string& method = method_it->get_ref<const std::string&>();
    auto params_it = message.find("params");
    if (id_it == message.end()) {
        if (!is_quiet_notification(method) && base::log_enabled(kLogTarget, base::LogLevel::Debug))
            base::log(kLogTarget, base::LogLevel::Debug, fmt::format("ignoring notification {}", method));
        return std::nullopt;
    }
    const Json& id = *id_it;
    if (!is_valid_id(id)) return error_reply(nullptr, -32600, "`id` must be a string or number");
    if (params_it != message.end() && !params_it->is_null() && !params_it->is_object())
        return error_reply(id, -32602, "`params` must be an object");
    const Json* params = params_it == message.end() ? nullptr : &*params_it;

    tl::expected<Json, RpcError> outcome;
    try {
        outcome = engine::with_access_guard(roots_, [&] { return handle_request(method, params, part); });
    } catch (const std::exception& e) {
        outcome = tl::unexpected(RpcError{
            -32603, fmt::format("internal error in `{}`: {} (please report this bug)", method, e.what())});
    } catch (...) {
        outcome = tl::unexpected(
            RpcError{-32603, fmt::format("internal error in `{}`: panic (please report this bug)", method)});
    }
    if (!outcome) {
        if (part) part->bytes.reset();
        return error_reply(id, outcome.error().code, outcome.error().message);
    }
    if (part && part->bytes) part->pointer.insert(0, "/result");
    return result_reply(id, std::move(*outcome));
}

}  // namespace brendosta::mcp
