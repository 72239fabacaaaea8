// What other people send the canvas marks, from any bytes: names and colour texts, chat messages wrapped
// into bubbles at 220 points and 12 points, and edited ranges against texts of any length. Colours are
// the text's or the accent, initials and bubble texts stay valid UTF-8, a bubble holds its text, and
// the clamped range lies within the text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/unicode.h"
#include "fuzz/byte_source.h"
#include "fuzz/fuzz_check.h"
#include "ui-support/galley.h"
#include "ui-support/glyph_atlas.h"
#include "ui/panels/live/peer_cursors.h"
#include "ui/panels/live/peer_text_marks.h"
#include "ui/panels/live/person_marks.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 20 || size > 2048) return 0;
    static ui_support::GlyphHooks none;
    static ui_support::GlyphAtlas atlas(none);
    static ui_support::GalleyCache galleys(atlas, 256, none);
    fuzz::ByteSource src(data, 18);
    const std::string text(reinterpret_cast<const char*>(data + 18), size - 18);
    const std::size_t cut = std::min(text.size(), src.below(text.size() + 1));
    const std::string name = text.substr(0, cut), message = text.substr(cut);

    // A colour text reads as itself only when it is "#" and six hex digits.
    const std::string colour_text = text.substr(0, std::min<std::size_t>(7, text.size()));
    const ui_support::Colour c = ui::person_color(colour_text);
    FUZZ_CHECK(c.a == 255, "person colours are opaque");
    if (colour_text.size() != 7 || colour_text[0] != '#')
        FUZZ_CHECK(c == ui::kPersonAccent, "anything else is the accent");
    const ui_support::Colour ink = ui::contrast_text_colour(c);
    FUZZ_CHECK(ink == ui::kPersonDarkText || ink == (ui_support::Colour{255, 255, 255, 255}),
               "two text colours");

    const std::string initials = ui::avatar_initials(name);
    FUZZ_CHECK(base::is_valid_utf8(initials) && !initials.empty(), "initials are text");

    const double opacity = src.number();
    const float x = static_cast<float>(src.number()), y = static_cast<float>(src.number());
    const ui::ChatBubbleLayout l =
        ui::chat_bubble_layout(&galleys, 1, x, y, std::string_view(name), message, c, opacity);
    if (l.message) {
        FUZZ_CHECK(l.message->key.text == message, "the bubble shows the whole message");
        FUZZ_CHECK(
            l.message->key.wrap_width == ui::kChatWrapWidth && l.message->key.size == ui::kChatFontSize,
            "wrapped at 220 points in 12 points");
        FUZZ_CHECK(std::isfinite(l.message->width) && std::isfinite(l.message->height),
                   "a measurable bubble");
    }
    if (std::isfinite(x) && std::isfinite(y) && std::abs(x) < 1e6 && std::abs(y) < 1e6) {
        FUZZ_CHECK(l.rect.x1 >= l.rect.x0 + 20 && l.rect.y1 >= l.rect.y0 + 12,
                   "the bubble holds its margins");
        if (l.message)
            FUZZ_CHECK(l.rect.width() + 0.01f >= l.message->width + 20, "the bubble holds its text");
    }

    // Ranges against the text: within it, the selection never reversed or empty.
    const std::size_t length = base::char_count(text);
    std::uint64_t start = 0, end = 0;
    for (int i = 0; i < 4; ++i) {
        start = start << 8 | src.byte();
        end = end << 8 | src.byte();
    }
    if (src.byte() & 1) end = ~end;
    const ui::PeerTextRange r = ui::clamp_peer_text_range(start, end, src.byte() & 1, length);
    FUZZ_CHECK(r.caret <= length, "the caret is within the text");
    if (r.selection)
        FUZZ_CHECK(r.selection->first < r.selection->second && r.selection->second <= length,
                   "the selection is within the text");
    return 0;
}
