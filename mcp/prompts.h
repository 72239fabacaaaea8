#pragma once
// The server's prompts (task texts that teach a client model a typical design and how to check it) and
// resources (the document, the command catalogue, single layers and single commands as JSON).

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "mcp/backend.h"

namespace brendosta::mcp {

// A filled prompt past this size is refused: replacement runs over the whole text per argument, so
// arguments holding other placeholders could otherwise multiply a long line many times over.
inline constexpr std::size_t kMaxFilledPrompt = std::size_t{1} << 20;

Json list_prompts();
// The prompt's description and one user message, or an error text.
Outcome<Json> build_prompt(std::string_view name, const Json& arguments);

Json list_resources();
Json list_resource_templates();

struct ResourceNotFound {
    std::string uri;
};
struct ResourceFailed {
    std::string text;
};
// A resource that is its pretty JSON text already.
struct ResourceText {
    std::string text;
};
using ResourceOutcome = std::variant<Json, ResourceText, ResourceNotFound, ResourceFailed>;
ResourceOutcome read_resource(ControlBackend& backend, std::string_view uri);

}  // namespace brendosta::mcp
