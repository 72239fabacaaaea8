/*
 * Lists the faces of a font database as toolkit font entries, passing over empty slots, faces
 * without bytes and faces whose bytes are the program's own. The store overload takes the shared
 * lock and hands the database to the other overload, which does no locking itself.
 */
#include "ui/style/system_fonts.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include <fmt/format.h>

#include "text/builtin_fonts.h"

namespace brendosta::ui {

namespace {

// The built-in faces borrow the program's own bytes; an installed face holds bytes read from its file.
bool built_in(const text::FontFace& face) {
    if (!face.data) return false;
    const std::uint8_t* bytes = face.data->bytes.data();
    const auto fonts = text::builtin_fonts();
    // Compares addresses, not contents: a copy of a built-in font's bytes counts as installed.
    return std::any_of(fonts.begin(), fonts.end(),
                       [&](const text::BuiltinFont& f) { return f.bytes.data() == bytes; });
}

}  // namespace

std::vector<ToolkitFontEntry> system_font_entries(const text::FontDatabase& db) {
    std::vector<ToolkitFontEntry> out;
    for (std::size_t i = 0; i < db.faces.size(); ++i) {
        const text::SharedFace& face = db.faces[i];
        if (!face || !face->data || built_in(*face)) continue;
        ToolkitFontEntry e;
        // Skipped faces keep their positions, so the numbers in the keys can have gaps.
        e.key = fmt::format("system-{}-{}", i, face->face_id);
        e.data = face->data;
        e.index = face->index;
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<ToolkitFontEntry> system_font_entries(text::FontStore& store) {
    const text::FontDatabase& db = store.database();
    std::shared_lock lock(store.mutex());
    return system_font_entries(db);
}

}  // namespace brendosta::ui
