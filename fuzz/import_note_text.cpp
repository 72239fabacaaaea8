// Whatever an importer's note holds (layer names are the file's own text), the import report shows it in
// a bounded time, reads it the same each time it is asked, and in English shows it exactly as written.
// The first byte picks the language.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_check.h"
#include "ui/i18n/interface_language.h"
#include "ui/state/import_report.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view code = ui::kLanguageCodes[data[0] % ui::kLanguageCodes.size()];
    ui::set_language(code, std::nullopt);
    // The report keeps no longer notes.
    const std::string note(reinterpret_cast<const char*>(data) + 1,
                           std::min<std::size_t>(size - 1, 4 * ui::kMaxReportNoteChars));
    const std::string shown = ui::import_note_text(note);
    if (code == "en") FUZZ_CHECK(shown == note, "English shows the note as the importer wrote it");
    FUZZ_CHECK(ui::import_note_text(note) == shown, "a note reads the same each time");
    return 0;
}
