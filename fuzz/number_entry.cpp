// Number field entries as typed: whatever the text, the reader answers without crashing, never with a
// non-finite number, and nesting past its depth limit is unreadable.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_check.h"
#include "ui/widgets/number_entry.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    ui::NumberEntryField field;
    field.accepts_auto = (flags & 1) != 0;
    field.unit = (flags & 2) ? "%" : "px";
    if (flags & 4) field.current = static_cast<double>(static_cast<std::int8_t>(flags)) * 1.5;
    const ui::NumberEntry entry = ui::parse_number_entry(text, field);
    if (const auto* set = std::get_if<ui::EntrySet>(&entry))
        FUZZ_CHECK(std::isfinite(set->value), "a set value is finite");
    if (const auto* rel = std::get_if<ui::EntryRelative>(&entry)) {
        FUZZ_CHECK(std::isfinite(rel->operand), "an operand is finite");
        FUZZ_CHECK(!field.current, "relative changes only on a mixed field");
    }
    // The same text wrapped past the depth limit never reads.
    if (text.size() <= 100) {
        const std::string deep = std::string(33, '(') + std::string(text) + std::string(33, ')');
        FUZZ_CHECK(!ui::evaluate_entry_expression(deep, false), "nesting past 32 is unreadable");
    }
    return 0;
}
