/*
 * Turns an EngineError into its text by visiting the kind it holds and filling in the command id,
 * reason, message or node id stored with that kind.
 */
#include "engine/errors.h"

#include <fmt/format.h>

#include "base/overloaded.h"
#include "engine/values/node_id_text.h"

namespace brendosta::engine {

// The visit compiles only while each alternative of the variant has a lambda here and they all
// return the same type. A new kind therefore needs its own line, and the fixed texts are wrapped
// in std::string to match what fmt::format returns.
std::string EngineError::text() const {
    return std::visit(base::Overloaded{
                          [](const UnknownCommand& e) { return fmt::format("unknown command `{}`", e.id); },
                          [](const Unavailable& e) {
                              return fmt::format("command `{}` is not available right now: {}", e.id,
                                                 e.reason);
                          },
                          [](const InvalidParams& e) {
                              return fmt::format("invalid parameters for `{}`: {}", e.id, e.message);
                          },
                          [](const NoOpenDocument&) { return std::string("no open document"); },
                          [](const NoSuchNode& e) { return "no such node " + node_id_display(e.id); },
                          [](const Message& e) { return e.text; },
                          [](const WaitingForServer&) { return std::string("waiting for the server"); },
                          [](const Internal& e) {
                              // The text promises an unchanged document, so return Internal only
                              // once any partial change is undone.
                              return fmt::format(
                                  "internal error in `{}`: {} (the document was left as it was before; "
                                  "please report this bug)",
                                  e.id, e.message);
                          },
                      },
                      kind);
}

}  // namespace brendosta::engine
