#pragma once
// The native formats as the console program writes them: the .pelto archive and the bare document JSON
// (the archive's document.json envelope). Files are read by the engine's open path.

#include <string>
#include <string_view>

#include "apps/brendosta-cli/files.h"
#include "engine/errors.h"

namespace brendosta::cli {}  // namespace brendosta::cli
