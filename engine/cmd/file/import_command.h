#pragma once
// Importing a file into the open document: other documents have their pages appended, images are
// placed as layers.

#include <memory>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/registry.h"
#include "model/document.h"

namespace brendosta::engine {

// The pages of `other` appended to `doc` under new ids, with the images, styles and variables `doc`
// lacks; references between the copied layers point to the copies. Answers the new pages in order.
EngineResult<std::vector<model::NodeId>> append_document_pages(model::Document& doc,
                                                               const model::Document& other);

std::vector<CommandRecord> import_commands();

// Bytes a host in this process hands the imports it runs on this thread while the scope lives (a
// dropped file read off the UI thread): a `file.import` with neither `path` nor `data` reads them as
// they are, never turned into Base64 text and back. Any import run in the scope takes them; scopes
// nest, and leaving one drops what its import did not take.
class HandedImportBytes {
  public:
    explicit HandedImportBytes(std::shared_ptr<const std::string> bytes);
    ~HandedImportBytes();
    HandedImportBytes(const HandedImportBytes&) = delete;
    HandedImportBytes& operator=(const HandedImportBytes&) = delete;

  private:
    std::shared_ptr<const std::string> outer_;
};
// Whether bytes are handed over on this thread now.
bool import_bytes_handed();

}  // namespace brendosta::engine
