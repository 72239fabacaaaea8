/*
 * Derives 64-bit widget ids by hashing a form byte followed by the form's parts, so equal texts
 * used in different forms feed the hasher different input.
 */
#include "ui-support/widget_memory.h"

#include "base/hash.h"

namespace brendosta::ui_support {
namespace {

// Written first in each hash; two forms sharing a value could produce the same ids.
enum class Form : std::uint8_t { key = 1, child, pair, number, language };

// 0 is kept free because records such as PendingActivation use it for no widget.
WidgetId finish(const base::SipHasher13& h) {
    const std::uint64_t v = h.finish();
    return v == 0 ? 1 : v;
}

void write_text(base::SipHasher13& h, std::string_view text) {
    h.write_u64(text.size());  // lengths first, so ("ab", "c") and ("a", "bc") differ
    h.write(text);
}

}  // namespace

WidgetId key_id(std::string_view key) {
    base::SipHasher13 h;
    h.write_u8(static_cast<std::uint8_t>(Form::key));
    write_text(h, key);
    return finish(h);
}

WidgetId child_id(WidgetId parent, std::string_view text) {
    base::SipHasher13 h;
    h.write_u8(static_cast<std::uint8_t>(Form::child));
    // Fixed width, so it needs no length before it.
    h.write_u64(parent);
    write_text(h, text);
    return finish(h);
}

WidgetId keyed_pair(std::string_view key, std::string_view second) {
    base::SipHasher13 h;
    h.write_u8(static_cast<std::uint8_t>(Form::pair));
    write_text(h, key);
    write_text(h, second);
    return finish(h);
}

WidgetId keyed_number(std::string_view key, std::uint64_t number) {
    base::SipHasher13 h;
    h.write_u8(static_cast<std::uint8_t>(Form::number));
    write_text(h, key);
    h.write_u64(number);
    return finish(h);
}

WidgetId language_keyed(WidgetId id, std::optional<std::string_view> language) {
    base::SipHasher13 h;
    h.write_u8(static_cast<std::uint8_t>(Form::language));
    h.write_u64(id);
    // Tells no language (0) from an empty one (1, then length 0).
    h.write_u8(language ? 1 : 0);
    if (language) write_text(h, *language);
    return finish(h);
}

}  // namespace brendosta::ui_support
