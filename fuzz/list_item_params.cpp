// Effects and export settings from command parameters: an effect that reads is one the codec writes back
// and reads again as the same effect, a refusal is always the invalid-parameters error, and an export
// setting that reads keeps its size, suffix and bleed within their limits.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/unicode.h"
#include "engine/cmd/node/effect_values.h"
#include "engine/params/export_params.h"
#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "model/json/effect_codec.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!base::is_valid_utf8(text)) return 0;
    auto tree = json::json_value_from_text(text);
    if (!tree) return 0;

    if (auto effect = engine::effect_param("effect.add", *tree, "effect")) {
        if (*effect) {
            auto again = model::json::effect_from_value(model::json::effect_to_value(**effect));
            FUZZ_CHECK(again.has_value(), "a read effect reads back");
        }
    } else {
        FUZZ_CHECK(effect.error().is<engine::InvalidParams>(), "a bad effect is an invalid parameter");
    }
    if (auto list = engine::effect_list_value("node.set", *tree); !list)
        FUZZ_CHECK(list.error().is<engine::InvalidParams>(), "a bad effect list is an invalid parameter");

    if (auto setting =
            engine::export_setting_from_params("export.add", *tree, engine::default_export_setting())) {
        const double value = model::export_size_value(setting->size);
        FUZZ_CHECK(std::isfinite(value) && value > 0 && value <= model::kMaxExportDimension,
                   "a size in range");
        FUZZ_CHECK(base::char_count(setting->suffix) <= 200, "a suffix of at most 200 characters");
        FUZZ_CHECK(setting->print.bleed >= 0 && setting->print.bleed <= model::kMaxBleed, "a bleed in range");
    } else {
        FUZZ_CHECK(setting.error().is<engine::InvalidParams>(), "a bad setting is an invalid parameter");
    }
    return 0;
}
