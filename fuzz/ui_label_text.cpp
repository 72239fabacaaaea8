// One-row interface labels from any UTF-8 and width: the label is the text whole, or a prefix of it
// ending between whole characters with "…" after it, or "…" alone; a cut label fits its width.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/unicode.h"
#include "fuzz/fuzz_check.h"
#include "ui-support/galley.h"
#include "ui-support/glyph_atlas.h"
#include "ui-support/widget_memory.h"
#include "ui/i18n/bidi.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 1024) return 0;
    static ui_support::GlyphHooks none;
    static ui_support::GlyphAtlas atlas(none);
    static ui_support::GalleyCache galleys(atlas, 512, none);
    static ui_support::WidgetMemory memory;
    const float width = static_cast<float>(data[0]) * 1.5f - 20;  // below 1 too
    const ui::LabelFont font{data[1] & 1 ? 13.0f : 11.0f, data[1] & 2 ? ui_support::FontFamily::semibold
                                                                      : ui_support::FontFamily::proportional};
    const float ppp = data[1] & 4 ? 2.0f : 1.0f;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    const std::string shown = ui::layout_ui_text_bidi(memory, galleys, text, font, {}, width, ppp)->key.text;
    if (shown == text) return 0;
    static const std::string kEllipsis = "\u2026";
    FUZZ_CHECK(shown.size() >= kEllipsis.size() && shown.ends_with(kEllipsis),
               "a cut label ends with the ellipsis");
    const std::string kept = shown.substr(0, shown.size() - kEllipsis.size());
    const std::u32string whole = base::decode_utf8(text);
    const std::u32string prefix = base::decode_utf8(kept);
    FUZZ_CHECK(base::encode_utf8(prefix) == kept, "the kept part is whole characters");
    FUZZ_CHECK(prefix.size() < whole.size() && std::u32string_view(whole).starts_with(prefix),
               "the kept part is a proper prefix of the text");
    if (!kept.empty()) {
        const float w = galleys.get(shown, font.size, {}, 0, ppp, font.family)->width;
        FUZZ_CHECK(std::isfinite(w) && w <= std::max(width, 1.0f), "a cut label fits");
    }
    // The same answer again (from the label cache for right-to-left texts).
    FUZZ_CHECK(ui::layout_ui_text_bidi(memory, galleys, text, font, {}, width, ppp)->key.text == shown,
               "the same label twice");
    return 0;
}
