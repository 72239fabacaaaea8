#pragma once
// The one reader behind opening a file, for the engine's file commands and the console program alike:
// it chooses the format from the name's extension and from the content, names a native document
// after its file when it has no name of its own, and keeps the reader's repairs as notes.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "format/branches.h"
#include "format/rest/import_core.h"
#include "format/version_history.h"
#include "json/value.h"
#include "model/document.h"
#include "platform/file_identity.h"

namespace brendosta::engine {

struct OpenResult {
    model::Document document;
    // What the native reader repaired or left out, or an importer's notes.
    std::vector<std::string> notes;
    std::vector<format::VersionEntry> versions;
    std::vector<format::BranchEntry> branches;
    // How many images the document's image index names.
    std::size_t indexed_images = 0;
    // The content came through a foreign importer (REST API file JSON, .fig).
    bool imported = false;
    // The native reader's tree check found the tree sound and nothing has changed the tree since, so
    // a tab need not check it again.
    bool tree_checked = false;
    // The file read, taken from its open descriptor before its first byte was read (none for bytes given
    // without a file).
    std::optional<platform::FileIdentity> read_stamp;
};

// The ASCII-lower-cased text after the last "." of the name's last component; empty when the name has
// no ".", starts with its only ".", ends with "." or is "..".
std::string name_extension(std::string_view name);

// What a REST API file JSON is opened with besides its text.
struct OpenInputs {
    // The local variables JSON given by the caller; when none, `default_variables` is asked (once, and
    // only for REST API file JSON).
    const json::Json* variables = nullptr;
    std::function<std::optional<json::Json>()> default_variables;
    // The downloaded images by reference; none without.
    format::rest::ImageSource images;
};

// Reads the bytes as the format the name's extension and the content say. The name supplies only the
// extension and the document's name; nothing is read from it.
EngineResult<OpenResult> open_bytes(std::string_view bytes, std::string_view name);
EngineResult<OpenResult> open_bytes(std::string_view bytes, std::string_view name, const OpenInputs& inputs);
// A new document of one page holding the image as a rectangle of its pixel size at the origin.
EngineResult<OpenResult> open_image_bytes(std::string_view bytes, std::string_view name);
// Foreign `.fig` bytes read into a new document of the given name, with the reader's notes; none when
// the bytes do not look like a `.fig` file.
EngineResult<std::optional<OpenResult>> import_fig_data(std::string_view bytes, std::string_view name);
// The whole file through the automation access guard, then `open_bytes` with the path as the name.
EngineResult<OpenResult> open_path(std::string_view path);
// As open_path, a REST API file JSON with the given variables JSON (else the one saved beside it) and
// the images of the `images` folder beside it.
EngineResult<OpenResult> open_path(std::string_view path, const json::Json* variables);
inline EngineResult<OpenResult> load_document_file(std::string_view path) {
    return open_path(path);
}

// The key `file.open` answers the notes under: "warnings" for imports and SVG, else "repairs".
std::string_view open_notes_key(const OpenResult& result, std::string_view name);

}  // namespace brendosta::engine
