// Font files from disk or from a command: the collection header, the table directory, names, axes and
// instances, outlines, advances and colour layers. Whatever the bytes, no more faces than the cap, and
// every outline point finite.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/path_checks.h"
#include "geom/geom.h"
#include "text/colour_glyphs.h"
#include "text/font_database.h"
#include "text/font_face.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const text::FontBytes bytes = text::FontData::copy_of({data, size});
    text::FontDatabase db;
    const std::vector<text::SharedFace> faces = text::load_faces_from_bytes(db, bytes);
    FUZZ_CHECK(faces.size() <= 64, "a collection yields at most the cap of faces");
    for (const text::SharedFace& face : faces) {
        const text::NormCoords coords = text::normalize_coords(*face, {});
        for (std::uint32_t cp : {0x41u, 0x3042u, 0x1F600u}) {
            const std::uint16_t glyph = text::face_glyph_for_char(*face, cp);
            (void)text::glyph_advance(*face, glyph, coords);
            if (auto outline = text::glyph_outline(*face, glyph, coords)) {
                FUZZ_CHECK(fuzz::all_finite(*outline), "glyph outlines are finite");
            }
            (void)text::colr_layers(*face, glyph);
        }
    }
    return 0;
}
