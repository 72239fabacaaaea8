#pragma once
// A galley's text shaped away from the thread that draws it: shaping and line breaking need no atlas,
// so any thread may do them (faces are shared read-only, the shaper's scratch is per thread); the
// drawing thread then only places the glyphs, as building the galley would have.

#include <cstdint>

#include "text/text_layout.h"
#include "ui-support/galley.h"

namespace brendosta::ui_support {

struct ShapedGalleyText {
    GalleyKey key;  // its colour and pixels per point play no part in shaping
    SharedFontSet fonts;
    std::uint64_t font_generation = 0;  // the text module's, taken before shaping
    text::SharedTextLayout layout;
};

ShapedGalleyText shape_galley_text(GalleyKey key, SharedFontSet fonts);

// Puts the galley of the shaped text in this colour and scale into the cache, placed from its layout:
// the galley the cache would have built. Nothing is done when the cache holds it already, or when its
// fonts or the text module's have changed since the text was shaped.
void adopt_shaped_galley(GalleyCache& cache, const ShapedGalleyText& shaped, Colour colour, float ppp);

}  // namespace brendosta::ui_support
