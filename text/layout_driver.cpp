#include "text/layout_driver.h"

#include "text/decorations.h"
#include "text/line_breaking.h"
#include "text/line_finishing.h"
#include "text/line_placement.h"
#include "text/run_shaping.h"
#include "text/text_itemise.h"
#include "text/text_on_path.h"

namespace brendosta::text {

TextLayout shape_and_break_lines(const model::TextData& text, bool width_given, double width,
                                 bool height_given, double height, FontStore& store) {
    TextLayout out;
    const Itemisation items = itemise_text(text, store);
    const std::vector<ShapedItem> shaped = shape_runs(items, text);
    const ParagraphSettings settings = paragraph_settings(text, items, width_given, width);
    const std::vector<LineSpan> spans = break_lines(shaped, items, settings);
    FinishParams finish{width_given, width, height_given, height, settings.wrap, 0};
    finish.first_cap_height = place_lines(text, items, shaped, settings, spans, out);
    finish_lines(text, finish, out);
    out.styles = items.styles;
    add_decorations(items, out);
    place_on_path(text, out);
    return out;
}

}  // namespace brendosta::text
