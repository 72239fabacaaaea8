#pragma once
// The native formats as the console program reads and writes them: the .pelto archive and the bare
// document JSON (the archive's document.json envelope).

#include <string>
#include <string_view>

#include "apps/brendosta-cli/files.h"
#include "engine/errors.h"

namespace brendosta::cli {

engine::EngineResult<OpenedFile> read_native_file(std::string_view bytes);
engine::EngineResult<OpenedFile> read_json_file(std::string_view bytes);

}  // namespace brendosta::cli
