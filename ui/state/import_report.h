#pragma once
// What an open or import brought in and what it left out: the counts of the result and the importer's
// notes, kept for the report window and the interface report.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace brendosta::ui {

inline constexpr std::size_t kMaxReportNotes = 500;
inline constexpr std::size_t kMaxReportNoteChars = 2000;
inline constexpr std::size_t kMaxReportNameChars = 512;

struct ImportReport {
    std::string name;
    std::optional<std::uint64_t> pages, layers, images;
    bool appended = false;  // the import added pages to the open document
    bool placed = false;    // the import placed its content on the current page
    std::vector<std::string> warnings;
    std::uint64_t warning_count = 0;
    bool operator==(const ImportReport&) const = default;
};

// None for other commands, for an SVG opened without notes, and for an import with neither pages nor
// notes.
std::optional<ImportReport> build_import_report(std::string_view id, const json::Json& params,
                                                const json::Json& result);
// The window's placement line: pages added, placed on the current page, or opened as a new document.
std::string_view import_report_placement(const ImportReport& report);
// "Pages: 2 · Layers: 5 · Images: 0" of the counts present; empty without any.
std::string import_report_counts(const ImportReport& report);
// "{n} more notes omitted from this report" when notes were left out.
std::optional<std::string> import_report_omitted(const ImportReport& report);
// A note of the importers in the current language: its text translated as the catalogues hold it, a
// repeat count ("… (×3)") kept after it; a note no catalogue holds stays as the importer wrote it.
std::string import_note_text(std::string_view note);
// Absent counts are null.
json::Json import_report_to_json(const ImportReport& report);

}  // namespace brendosta::ui
