// Every reader of records in command parameters over one random value: none crashes, and each failure is
// an ordinary error with a text. The key conversion of the property applier is fed the same value.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/unicode.h"
#include "engine/params/param_readers.h"
#include "engine/params/property_keys.h"
#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!base::is_valid_utf8(text)) return 0;
    auto tree = json::json_value_from_text(text);
    if (!tree) return 0;
    for (const engine::ParamReader& reader : engine::param_readers()) {
        auto failure = reader.read(*tree);
        if (failure) FUZZ_CHECK(!failure->empty(), "a reading error has a text");
    }
    auto keys = engine::snake_case_property_keys(*tree);
    if (keys) FUZZ_CHECK(keys->type() == tree->type(), "the conversion keeps the kind of the value");
    return 0;
}
