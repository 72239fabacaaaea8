#pragma once
// One dropped file waiting to be opened or imported, as the interface state keeps it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "json/value.h"
#include "model/document.h"

namespace brendosta::ui {

struct PendingOpenDestination {
    std::string document_name;  // for the notice
    std::uint64_t tab_id = 0;
    model::NodeId page_id = 0;  // the page current in that tab at the drop
};

// The bytes of a file read off the UI thread: none while reading, then the bytes as read or the text
// of what went wrong.
struct LoadOutcome {
    std::shared_ptr<const model::ImageBytes> bytes;  // set on success
    std::string error;                               // set on failure
};
class PendingLoad {
  public:
    virtual ~PendingLoad() = default;
    virtual std::optional<LoadOutcome> poll() = 0;
};

struct PendingOpen {
    std::string name;  // the file's display name
    std::optional<PendingOpenDestination> destination;
    json::Json params = json::Json::object();
    std::string command;                  // "file.open" or "file.import"
    std::shared_ptr<PendingLoad> loader;  // while the bytes are still being read
    // The bytes once read, given to the import beside `params` as they are (never as Base64 text).
    std::shared_ptr<const model::ImageBytes> bytes;
    double queued_at = 0;  // input clock when it was dropped
};

}  // namespace brendosta::ui
