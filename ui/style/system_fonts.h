#pragma once
// The installed fonts as entries a GUI toolkit's font set takes: each face of the font database that the
// program does not carry itself, with its file's bytes (shared, not copied) and its index in the file.

#include <cstdint>
#include <string>
#include <vector>

#include "text/font_database.h"
#include "text/font_queries.h"

namespace brendosta::ui {

struct ToolkitFontEntry {
    // "system-{position in the database}-{face id}": unique for the life of the process.
    std::string key;
    text::FontBytes data;
    std::uint32_t index = 0;  // the face's index within its file (a collection holds several)
    // The toolkit's defaults: no scaling of the size, no shift of the glyphs.
    float size_scale = 1;
    float offset_x = 0;
    float offset_y = 0;
};

// One entry per installed face that the database has loaded, in database order; the built-in faces are
// left out. The caller holds the database's lock.
std::vector<ToolkitFontEntry> system_font_entries(const text::FontDatabase& db);

// The same from a font store, under its shared lock.
std::vector<ToolkitFontEntry> system_font_entries(text::FontStore& store = text::global_font_store());

}  // namespace brendosta::ui
