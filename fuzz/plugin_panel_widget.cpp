// Panels and widget renders a plug-in hands over, from any bytes: validation ends in a cleaned record or one
// message, and an accepted record, written and validated again, comes back as itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "json/print.h"
#include "plugin/validation.h"
#include "plugin/widget_render.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto w = plugin::validate_widget_render(text)) {
        const std::string written = json::json_to_compact_text(plugin::widget_render_to_json(*w));
        auto again = plugin::validate_widget_render(written);
        FUZZ_CHECK(again.has_value(), "an accepted widget validates again");
        FUZZ_CHECK(json::json_to_compact_text(plugin::widget_render_to_json(*again)) == written,
                   "an accepted widget validates to itself");
    } else {
        FUZZ_CHECK(!w.error().empty(), "a refused widget says why");
    }
    if (auto p = plugin::validate_panel(text)) {
        const std::string written = json::json_to_compact_text(plugin::panel_to_json(*p));
        auto again = plugin::validate_panel(written);
        FUZZ_CHECK(again.has_value(), "an accepted panel validates again");
        FUZZ_CHECK(json::json_to_compact_text(plugin::panel_to_json(*again)) == written,
                   "an accepted panel validates to itself");
    } else {
        FUZZ_CHECK(!p.error().empty(), "a refused panel says why");
    }
    return 0;
}
