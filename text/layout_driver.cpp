#include "text/layout_driver.h"

#include "text/decorations.h"
#include "text/line_breaking.h"
#include "text/line_finishing.h"
#include "text/line_placement.h"
#include "text/run_shaping.h"
#include "text/text_itemise.h"
#include "text/text_on_path.h"

namespace brendosta::text {
namespace {

constexpr std::size_t kKeptShapedItems = 1u << 15;

}  // namespace

TextLayout shape_and_break_lines(const model::TextData& text, bool width_given, double width,
                                 bool height_given, double height, FontStore& store,
                                 const GivenFaces* faces) {
    const Itemisation items = itemise_text(text, store, faces);
    // The shaped items live only until the lines are placed: one list per thread keeps its room, so
    // each text does not take fresh pages from the system and give them back.
    thread_local std::vector<ShapedItem> kept;
    thread_local bool kept_in_use = false;
    std::vector<ShapedItem> own;
    const bool reuse = !kept_in_use;  // a nested layout on this thread gets a list of its own
    std::vector<ShapedItem>& shaped = reuse ? kept : own;
    kept_in_use = true;
    shape_runs_into(items, text, shaped);
    TextLayout out = lay_out_shaped(text, items, shaped, width_given, width, height_given, height);
    if (reuse) {
        if (kept.capacity() > kKeptShapedItems) kept = {};
        kept_in_use = false;
    }
    return out;
}

TextLayout lay_out_shaped(const model::TextData& text, const Itemisation& items,
                          const std::vector<ShapedItem>& shaped, bool width_given, double width,
                          bool height_given, double height) {
    TextLayout out;
    const ParagraphSettings settings = paragraph_settings(text, items, width_given, width);
    FinishParams finish{width_given, width, height_given, height, settings.wrap, 0};
    if (const std::optional<double> cap = place_simple_lines(text, items, shaped, settings, out)) {
        finish.first_cap_height = *cap;
    } else {
        // Each line placed as soon as it is cut, while its items are in cache.
        LinePlacer placer(text, items, shaped, settings, out, settings.paragraphs.size());
        cut_lines(shaped, items, settings, placer);
        finish.first_cap_height = placer.finish();
    }
    finish_lines(text, finish, out);
    out.styles = items.styles;
    add_decorations(items, out);
    place_on_path(text, out);
    return out;
}

}  // namespace brendosta::text
