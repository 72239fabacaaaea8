// The editor's state.json reader over any bytes: it never fails, a record it reads writes back to text
// that reads again to the same record, and the recent files stay within their cap.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "apps/brendosta/prefs_file.h"
#include "apps/brendosta/services.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const json::Json state = app::state_value_from_text(bytes);
    auto prefs = app::prefs_from_state(state);
    if (!prefs) return 0;
    FUZZ_CHECK(prefs->recent_files.size() <= app::kMaxRecentFiles, "at most 20 recent files");
    FUZZ_CHECK(prefs->online_files.size() <= app::kMaxStoredOnlineFiles, "at most 200 online files");
    FUZZ_CHECK(prefs->ui_scale >= 0.75 && prefs->ui_scale <= 3.0, "the scale is clamped");
    const std::string text = app::state_file_text(*prefs);
    auto again = app::prefs_from_state(app::state_value_from_text(text));
    FUZZ_CHECK(again.has_value(), "what was written reads back");
    FUZZ_CHECK(app::state_file_text(*again) == text, "the written text is stable");
    return 0;
}
