// Any text as the kept tool-window places: reading never fails, every place read lies in its bounds,
// and writing what was read reads back the same.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "ui/dialogs/tool_windows.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    const auto value =
        json::json_value_from_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value) return 0;
    const auto places = ui::tool_window_places_from_json(*value);
    for (const auto& [kind, place] : places) {
        FUZZ_CHECK(place.size.first >= 120 && place.size.second >= 120, "a kept window has a usable size");
        if (place.position)
            FUZZ_CHECK(place.position->first >= -100000 && place.position->first <= 100000,
                       "a kept place lies near a screen");
    }
    FUZZ_CHECK(ui::tool_window_places_from_json(ui::tool_window_places_json(places)) == places,
               "what was read reads back the same");
    return 0;
}
