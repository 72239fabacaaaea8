/*
 * Writes the short paint texts for dev-mode inspection. Colours become CSS or hex text through one
 * function, which the gradient stop text shares, while a solid paint's summary is hex whatever
 * format is in use.
 */
#include "engine/support/inspect_texts.h"

#include "engine/support/component_code.h"
#include "model/json/paint_codec.h"

namespace brendosta::engine {

std::string format_color(ColorFormat format, const model::Color& color) {
    return format == ColorFormat::css ? model::color_to_css(color) : model::color_to_hex(color);
}

json::Json paint_summary_value(const model::Paint& paint) {
    const auto* solid = std::get_if<model::SolidPaint>(&paint.kind);
    // Gradients, images and other kinds have no short form, so they are handed whole to the
    // document's paint codec.
    if (!solid) return model::json::paint_to_value(paint);
    json::Json o = json::Json::object();
    o["type"] = "solid";
    o["color"] = model::color_to_hex(solid->color);
    // NaN is not below 1 and adds nothing; minus infinity is, and is written as null.
    if (paint.opacity < 1) o["opacity"] = json::json_f32(paint.opacity);
    // The enum value indexes the name table, so the table must keep the order of the enum.
    if (paint.blend != model::BlendMode::normal)
        o["blend"] = std::string(model::kBlendModeNames[static_cast<std::size_t>(paint.blend)]);
    if (!paint.visible) o["visible"] = false;
    return o;
}

std::string gradient_stop_text(const model::ColorStop& stop, ColorFormat format) {
    return format_color(format, stop.color) + " " + stop_percent_text(stop.position);
}

}  // namespace brendosta::engine
