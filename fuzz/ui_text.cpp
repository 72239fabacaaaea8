// Interface labels from any UTF-8 and wrap width: the galley lays them out, and the right-to-left run
// geometry maps every cursor position to an x and back to a position inside the text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/unicode.h"
#include "fuzz/fuzz_check.h"
#include "ui-support/galley.h"
#include "ui-support/glyph_atlas.h"
#include "ui/i18n/bidi.h"
#include "ui/widgets/text_editor.h"

using namespace brendosta;

// Uses two bytes for wrap width, scale and the shift key, and the rest as the label. The label is
// laid out as a galley, the bidi layout is derived from that galley, and cursor positions are
// mapped to x and back through it. A separate copy of the text then goes through a fixed series of
// editing keys, after which cursor and anchor must still lie within it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 2048) return 0;
    static ui_support::GlyphHooks none;
    static ui_support::GlyphAtlas atlas(none);
    const float wrap = static_cast<float>(data[0]) * 2;
    // The low two bits pick 1, 1.5, 2 or 2.5: a byte of 7 gives 7 % 4 = 3, so 2.5. The shift key
    // uses bit 8, so it varies independently.
    const float ppp = 1 + static_cast<float>(data[1] % 4) * 0.5f;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const ui_support::SharedGalley g = ui_support::build_galley(
        {text, ui_support::FontFamily::proportional, 11, {}, wrap, ppp}, atlas, none);
    FUZZ_CHECK(g && std::isfinite(g->width) && std::isfinite(g->height) && g->width >= 0, "a finite galley");
    const ui::BidiLayout l = ui::bidi_layout(g);
    // Positions count decoded characters, so the byte length would be too large a bound for text
    // beyond ASCII.
    const unsigned n = static_cast<unsigned>(base::decode_utf8(text).size());
    FUZZ_CHECK(l.char_count == n, "the character count of the text");
    for (const ui::VisualRun& r : l.runs)
        FUZZ_CHECK(r.logical_start <= r.logical_end && r.logical_end <= n, "runs inside the text");
    // Goes one past the end on purpose, as a cursor beyond the text must still give a finite x.
    // The cap of 600 keeps long labels from making a run slow.
    for (unsigned c = 0; c <= n + 1 && c < 600; ++c) {
        const double x = ui::cursor_x(l, c);
        FUZZ_CHECK(std::isfinite(x), "a finite cursor x");
        FUZZ_CHECK(ui::hit_index(l, x) <= n, "a hit inside the text");
    }
    // Editing steps keep the cursor inside the text.
    std::string edited = text;
    ui::EditState st{n, 0, 0};
    ui_support::FrameInput in;
    for (const char* key : {"Left", "Right", "Backspace", "Home", "Delete", "End", "Left"}) {
        ui_support::InputEvent e;
        e.kind = ui_support::InputEvent::Kind::key;
        e.name = key;
        e.down = true;
        e.shift = (data[1] & 8) != 0;
        in.keyboard.push_back(e);
    }
    ui::apply_edit_input(edited, st, in, false);
    // Counted afresh because Backspace and Delete can shorten the text, so n may no longer be its
    // length.
    const unsigned m = ui::char_count(edited);
    FUZZ_CHECK(st.cursor <= m && st.anchor <= m, "the cursor stays inside the edited text");
    return 0;
}
