#pragma once
// Paints in JSON: the paint record (its kind flattened into its object under the tag `type`, then
// `opacity`, `visible`, `blend`), the four kind bodies, image adjustments and image presets.
//
// Reading: a paint is an object only. Its own three keys are read from the source as they come (so an
// error there is reported before any error of the kind, and a `blend` of 3 is "expected value" from
// text but "string or map" from a tree or buffered content); every other entry is kept as buffered
// content and read as the kind, whose tag may also be the declaration index. Unknown keys, those of
// other kinds included, are skipped.
//
// Writing: every key is always written, `type` first, then the kind's keys, then the three common ones.

#include <string>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/tagged.h"
#include "json/writer.h"
#include "model/json/colour_codec.h"
#include "model/json/enums.h"
#include "model/json/frame.h"
#include "model/paint.h"

namespace brendosta::model::json {

// A point: exactly two numbers ("a tuple of size 2"; an object {x, y} is refused).
struct TuplePointCodec {
    using Value = geom::Point;
    static CodecResult<geom::Point> from_value(const Json& v);
    static CodecResult<geom::Point> from_buffered(const BufferedValue& v);
    static CodecResult<geom::Point> from_text(TextReader& r);
    static bool read_in_place(TextReader& r, geom::Point& out);
};
struct TupleVec2Codec {
    using Value = geom::Vec2;
    static CodecResult<geom::Vec2> from_value(const Json& v);
    static CodecResult<geom::Vec2> from_buffered(const BufferedValue& v);
    static CodecResult<geom::Vec2> from_text(TextReader& r);
    static bool read_in_place(TextReader& r, geom::Vec2& out);
};
// Six numbers a..f ("an array of length 6").
struct AffineCodec {
    using Value = geom::Affine;
    static CodecResult<geom::Affine> from_value(const Json& v);
    static CodecResult<geom::Affine> from_buffered(const BufferedValue& v);
    static CodecResult<geom::Affine> from_text(TextReader& r);
};

using GradientKindCodec = UnitEnumCodec<GradientKind, kGradientKindTable>;
using ImageScaleModeCodec = UnitEnumCodec<ImageScaleMode, kImageScaleModeTable>;
using PatternTileCodec = UnitEnumCodec<PatternTile, kPatternTileTable>;
using PatternAlignCodec = UnitEnumCodec<PatternAlign, kPatternAlignTable>;

// Seven 32-bit adjustments, each 0 when absent; an object or an array of up to seven numbers.
struct ImageFiltersCodec : RecordCodec<ImageFiltersCodec, ImageFilters> {
    static constexpr FieldDesc kFields[] = {
        field<&ImageFilters::exposure, F32Codec>("exposure"),
        field<&ImageFilters::contrast, F32Codec>("contrast"),
        field<&ImageFilters::saturation, F32Codec>("saturation"),
        field<&ImageFilters::temperature, F32Codec>("temperature"),
        field<&ImageFilters::tint, F32Codec>("tint"),
        field<&ImageFilters::highlights, F32Codec>("highlights"),
        field<&ImageFilters::shadows, F32Codec>("shadows"),
    };
    static constexpr RecordDesc kRecord{"struct ImageFilters", kFields};
};

struct ImagePresetCodec : RecordCodec<ImagePresetCodec, ImagePreset> {
    static constexpr FieldDesc kFields[] = {
        field<&ImagePreset::name, TextCodec>("name", Presence::Required),
        field<&ImagePreset::filters, ImageFiltersCodec>("filters", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct ImagePreset", kFields};
};

struct SolidBodyCodec : RecordCodec<SolidBodyCodec, SolidPaint> {
    static constexpr FieldDesc kFields[] = {
        field<&SolidPaint::color, ColorCodec>("color", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant PaintKind::Solid", kFields};
};

struct GradientCodec : RecordCodec<GradientCodec, Gradient> {
    static constexpr FieldDesc kFields[] = {
        field<&Gradient::kind, GradientKindCodec>("kind", Presence::Required),
        field<&Gradient::stops, ListCodec<ColorStopCodec>>("stops", Presence::Required),
        field<&Gradient::from, TuplePointCodec>("from", Presence::Required),
        field<&Gradient::to, TuplePointCodec>("to", Presence::Required),
        field<&Gradient::width, TuplePointCodec>("width", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct Gradient", kFields};
};

struct ImagePaintCodec : RecordCodec<ImagePaintCodec, ImagePaint> {
    static constexpr FieldDesc kFields[] = {
        field<&ImagePaint::image, TextCodec>("image", Presence::Required),
        field<&ImagePaint::scale_mode, ImageScaleModeCodec>("scale_mode"),
        field<&ImagePaint::scale, F64Codec>("scale"),
        field<&ImagePaint::rotation, I32Codec>("rotation"),
        field<&ImagePaint::crop, OptCodec<AffineCodec>>("crop"),
        field<&ImagePaint::filters, ImageFiltersCodec>("filters"),
    };
    static constexpr RecordDesc kRecord{"struct ImagePaint", kFields};
};

struct PatternPaintCodec : RecordCodec<PatternPaintCodec, PatternPaint> {
    static constexpr FieldDesc kFields[] = {
        field<&PatternPaint::source, U64Codec>("source", Presence::Required),
        field<&PatternPaint::tile, PatternTileCodec>("tile"),
        field<&PatternPaint::scale, F64Codec>("scale"),
        field<&PatternPaint::spacing, TupleVec2Codec>("spacing"),
        field<&PatternPaint::align, PatternAlignCodec>("align"),
    };
    static constexpr RecordDesc kRecord{"struct PatternPaint", kFields};
};

struct PaintKindCodec : TaggedCodec<PaintKindCodec, PaintKind> {
    static constexpr std::string_view kTypeName = "PaintKind";
    static constexpr TaggedDesc kTagged{"type", &kPaintKindTable, "internally tagged enum PaintKind"};
    static const VariantBody<PaintKind> kVariants[4];
};

struct PaintCodec : RecordCodec<PaintCodec, Paint> {
    static constexpr FieldDesc kFields[] = {
        field<&Paint::opacity, F32Codec>("opacity"),
        field<&Paint::visible, BoolCodec>("visible"),
        field<&Paint::blend, BlendModeCodec>("blend"),
    };
    static constexpr RecordDesc kRecord{"struct Paint", kFields, OtherKeys::Keep};
    static CodecResult<void> read_flattened(Paint& p, BufferedValue::Map&& kept);
    static FlatKind flat_kind() { return PaintKindCodec::flat_kind(); }
    static void* kind_of(Paint& p) { return &p.kind; }
};

// The kind from the entries a paint reader did not claim (every key but the three common ones).
CodecResult<PaintKind> paint_kind_from_content(BufferedValue::Map&& kept);
CodecResult<Paint> paint_from_value(const Json& v);
CodecResult<Paint> paint_from_content(const BufferedValue& v);
CodecResult<Paint> paint_from_text(TextReader& r);
CodecResult<ImageFilters> image_filters_from_content(const BufferedValue& v);

// --- Document text -------------------------------------------------------------------------------------
// Non-finite numbers are written as the field's default (opacity 1, scale 1, filters and points 0), a crop
// holding one as null (no crop, which the reader takes back); a gradient stop whose position is not finite
// is never drawn and is left out.
void write_paint(JsonWriter& w, const Paint& p);
void write_image_filters(JsonWriter& w, const ImageFilters& f);
void write_image_preset(JsonWriter& w, const ImagePreset& p);

// The paint's compact text as a key (selection colour grouping): the writer's key order and number forms,
// but a number that is not finite is null and a negative zero is 0.0, so two paints give equal texts
// exactly when their written fields are equal.
void paint_to_json_text(std::string& out, const Paint& p);
void image_filters_to_json_text(std::string& out, const ImageFilters& f);

// --- Value trees ---------------------------------------------------------------------------------------
// The same keys; the tree orders them itself; 32-bit floats widened exactly; non-finite numbers null.
Json paint_to_value(const Paint& p);
Json image_filters_to_value(const ImageFilters& f);
Json image_preset_to_value(const ImagePreset& p);
Json gradient_kind_to_value(GradientKind k);
Json image_scale_mode_to_value(ImageScaleMode m);
Json pattern_tile_to_value(PatternTile t);
Json pattern_align_to_value(PatternAlign a);
Json blend_mode_to_value(BlendMode b);

}  // namespace brendosta::model::json
