#pragma once
// A file a command answers as Base64 `data`, handed to an in-process host instead. A host that writes the
// file out itself (the MCP server's headless back end) catches the bytes on its thread while the command
// runs; the answer then has no `data`, so the bytes are encoded once, by the host, not here and again
// there.

#include <optional>
#include <string>
#include <utility>

#include "json/value.h"

namespace brendosta::engine {

// Catches the file of the commands run on this thread while it lives; an inner catcher takes precedence
// over an outer one until it ends.
class FileBytesCatch {
  public:
    FileBytesCatch();
    ~FileBytesCatch();
    FileBytesCatch(const FileBytesCatch&) = delete;
    FileBytesCatch& operator=(const FileBytesCatch&) = delete;

    // The bytes of the last file handed over, if any; taking leaves none.
    std::optional<std::string> take() { return std::exchange(bytes_, std::nullopt); }

  private:
    friend void answer_file_data(json::Json& out, std::string bytes);
    FileBytesCatch* previous_;
    std::optional<std::string> bytes_;
};

// The bytes as `out["data"]`, Base64; with a catcher on this thread, handed to it instead.
void answer_file_data(json::Json& out, std::string bytes);

}  // namespace brendosta::engine
