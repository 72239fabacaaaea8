#pragma once
// The MCP server's one way to a document: a back end answering the control methods of the editor's
// control server, either an in-process headless session or a running editor reached over its port.
// Every failure is a plain text meant for the agent; callers pass it on unchanged.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "json/value.h"

namespace brendosta::mcp {

using json::Json;
template <class T>
using Outcome = tl::expected<T, std::string>;
inline tl::unexpected<std::string> failure(std::string text) {
    return tl::unexpected(std::move(text));
}

// The answer of the engine command `file.export` without `path`, and the file it carries: its bytes, or
// (`base64`) their Base64 text as the answer carried it, checked to be exactly the encoding of the bytes,
// so a reply can hold it as it is.
struct ExportedFile {
    Json result;
    std::string data;
    bool base64 = false;
    std::size_t size = 0;  // of the file
};

class ControlBackend {
  public:
    virtual ~ControlBackend() = default;
    // One control method with its parameters: the result, or an error text.
    virtual Outcome<Json> call(std::string_view method, const Json& params) = 0;
    // The same result as compact JSON text: what `call` answers, printed, unless the back end has the
    // text itself (a layer report written without building it, a reply line as the editor sent it).
    virtual Outcome<std::string> call_text(std::string_view method, const Json& params);
    // Whether app windows can be captured.
    virtual bool can_capture_window() const = 0;
    // One line naming the back end.
    virtual std::string describe() const = 0;
    // PNG bytes of the layers (none: the current page) at the scale.
    virtual Outcome<std::string> render_layers(std::span<const std::uint64_t> ids, double scale) = 0;
    virtual Outcome<std::string> capture_front_window() = 0;
    // The same in every back end: "ui.screenshot" with {"window": id}, then its data.
    Outcome<std::string> capture_window(std::uint64_t id);
    // `engine.execute` of `file.export` with the parameters, the file taken from the answer's `data`
    // (`take_reply_data`) as Base64. The headless back end takes the bytes from the engine without
    // Base64 between.
    virtual Outcome<ExportedFile> export_file(const Json& params);
};

// The bytes carried in a control reply's `data` text (a data URL's prefix allowed).
Outcome<std::string> reply_data_bytes(const Json& result);
// The same file as the Base64 text itself, checked as reply_data_bytes decodes it and with the same
// errors, moved out of the answer (its `data` erased) without decoding.
Outcome<ExportedFile> take_reply_data(Json result);

}  // namespace brendosta::mcp
