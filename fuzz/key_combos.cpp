// Key names and chord texts as the control channel and automation clients send them: parsing never fails
// loudly, a parsed chord formats to text, a chord that parses answers the same key alone, and the key
// lookup of the bindings takes any text on both platforms and in both contexts.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/keys/key_bindings.h"
#include "engine/keys/key_chords.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto key = engine::parse_key(text)) {
        FUZZ_CHECK(!key->key.empty(), "a key has a name");
        auto again = engine::parse_key(key->key);
        FUZZ_CHECK(again && again->key == key->key, "a canonical name is its own canonical name");
    }
    if (auto chord = engine::parse_chord(text)) {
        FUZZ_CHECK(!chord->key.empty(), "a chord has a key");
        FUZZ_CHECK(!engine::format_shortcut(text, true).empty(), "a chord shows as some text");
    }
    (void)engine::format_shortcut(text, false);
    for (bool non_mac : {true, false})
        for (std::uint8_t context : {0, 1})
            for (std::uint8_t flags = 0; flags < 16; ++flags) {
                const engine::KeyModifiers m{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0,
                                             (flags & 8) != 0};
                if (const engine::KeyBinding* b = engine::command_for_key_chord(non_mac, context, text, m))
                    FUZZ_CHECK(b->context == engine::BindingContext::any ||
                                   static_cast<std::uint8_t>(b->context) == context,
                               "a binding answers only in its context");
            }
    return 0;
}
