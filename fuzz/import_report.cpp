// A command's parameters and result as the import report reads them (two JSON texts split at the first
// NUL): whatever they hold, the report keeps at most 500 notes of at most 2000 characters, each a prefix
// of its note cut between characters, a name of at most 512 characters, and counts only from numbers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "fuzz/fuzz_check.h"
#include "json/value.h"
#include "ui/state/import_report.h"

using namespace brendosta;

namespace {

bool cut_between_characters(std::string_view whole, std::string_view kept) {
    if (kept.size() > whole.size() || whole.substr(0, kept.size()) != kept) return false;
    if (kept.size() == whole.size()) return true;
    const auto next = static_cast<unsigned char>(whole[kept.size()]);
    return (next & 0xC0) != 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = text.find('\0');
    const std::string_view first = text.substr(0, cut),
                           second = cut == text.npos ? "{}" : text.substr(cut + 1);
    const json::Json params = json::Json::parse(first.begin(), first.end(), nullptr, false);
    const json::Json result = json::Json::parse(second.begin(), second.end(), nullptr, false);
    for (std::string_view id : {"file.open", "file.import", "file.openRecent"}) {
        const auto report = ui::build_import_report(id, params, result);
        if (!report) continue;
        FUZZ_CHECK(report->warnings.size() <= ui::kMaxReportNotes, "at most 500 notes");
        FUZZ_CHECK(report->warning_count >= report->warnings.size(), "the count covers the kept notes");
        FUZZ_CHECK(base::char_count(report->name) <= ui::kMaxReportNameChars,
                   "a name of at most 512 characters");
        std::size_t i = 0;
        for (const json::Json& w :
             result.is_object() && result.contains("warnings") && result["warnings"].is_array()
                 ? result["warnings"]
                 : json::Json::array()) {
            if (!w.is_string()) continue;
            if (i >= report->warnings.size()) break;
            const std::string& kept = report->warnings[i++];
            FUZZ_CHECK(base::char_count(kept) <= ui::kMaxReportNoteChars,
                       "a note of at most 2000 characters");
            FUZZ_CHECK(cut_between_characters(w.get_ref<const std::string&>(), kept),
                       "a note is cut between characters");
        }
        (void)ui::import_report_to_json(*report);
    }
    return 0;
}
