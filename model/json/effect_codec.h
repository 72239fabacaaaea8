#pragma once
// Effects in JSON: the effect's kind flattened into its object under the tag `type` (a name, or from the
// kept entries also the declaration index), the body's keys beside it, and `visible`. Every body key has
// a default; several also take a second spelling, and a body holding both spellings of one key holds it
// twice ("duplicate field" naming the written spelling). Unknown keys, those of other kinds included, are
// skipped.
//
// Writing: `type`, the body's keys in table order (all of them but an absent `size_y`), then `visible`.

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/name_table.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/tagged.h"
#include "json/writer.h"
#include "model/effect.h"
#include "model/json/colour_codec.h"
#include "model/json/enums.h"
#include "model/json/frame.h"
#include "model/json/paint_codec.h"

namespace brendosta::model::json {

using BlurTypeCodec = UnitEnumCodec<BlurType, kBlurTypeTable>;
using NoiseModeCodec = UnitEnumCodec<NoiseMode, kNoiseModeTable>;

struct ShadowCodec : RecordCodec<ShadowCodec, Shadow> {
    static constexpr FieldDesc kFields[] = {
        field<&Shadow::color, ColorCodec>("color"),
        field<&Shadow::offset, TupleVec2Codec>("offset"),
        field<&Shadow::radius, F64Codec>("radius"),
        field<&Shadow::spread, F64Codec>("spread"),
        field<&Shadow::blend, BlendModeCodec>("blend"),
        field<&Shadow::show_behind, BoolCodec>("show_behind", Presence::Defaulted, "showBehind"),
    };
    static constexpr RecordDesc kRecord{"struct Shadow", kFields};
};

struct BlurCodec : RecordCodec<BlurCodec, Blur> {
    static constexpr FieldDesc kFields[] = {
        field<&Blur::radius, F64Codec>("radius"),
        field<&Blur::blur_type, BlurTypeCodec>("blur_type", Presence::Defaulted, "blurType"),
        field<&Blur::start_radius, F64Codec>("start_radius", Presence::Defaulted, "startRadius"),
        field<&Blur::start, TuplePointCodec>("start", Presence::Defaulted, "startOffset"),
        field<&Blur::end, TuplePointCodec>("end", Presence::Defaulted, "endOffset"),
    };
    static constexpr RecordDesc kRecord{"struct Blur", kFields};
};

struct NoiseCodec : RecordCodec<NoiseCodec, Noise> {
    static constexpr FieldDesc kFields[] = {
        field<&Noise::mode, NoiseModeCodec>("mode"),
        field<&Noise::size, F64Codec>("size"),
        field<&Noise::size_y, OptCodec<F64Codec>>("size_y", Presence::Defaulted, "sizeY"),
        field<&Noise::density, F64Codec>("density"),
        field<&Noise::color, ColorCodec>("color"),
        field<&Noise::secondary, ColorCodec>("secondary"),
        field<&Noise::opacity, F32Codec>("opacity"),
        field<&Noise::blend, BlendModeCodec>("blend"),
    };
    static constexpr RecordDesc kRecord{"struct Noise", kFields};
};

struct TextureCodec : RecordCodec<TextureCodec, Texture> {
    static constexpr FieldDesc kFields[] = {
        field<&Texture::size, F64Codec>("size"),
        field<&Texture::size_y, OptCodec<F64Codec>>("size_y", Presence::Defaulted, "sizeY"),
        field<&Texture::radius, F64Codec>("radius"),
        field<&Texture::clip_to_shape, BoolCodec>("clip_to_shape", Presence::Defaulted, "clipToShape"),
    };
    static constexpr RecordDesc kRecord{"struct Texture", kFields};
};

struct GlassCodec : RecordCodec<GlassCodec, Glass> {
    static constexpr FieldDesc kFields[] = {
        field<&Glass::light_angle, F64Codec>("light_angle", Presence::Defaulted, "lightAngle"),
        field<&Glass::light_intensity, F64Codec>("light_intensity", Presence::Defaulted, "lightIntensity"),
        field<&Glass::refraction, F64Codec>("refraction"),
        field<&Glass::depth, F64Codec>("depth"),
        field<&Glass::dispersion, F64Codec>("dispersion"),
        field<&Glass::frost, F64Codec>("frost"),
        field<&Glass::splay, F64Codec>("splay"),
    };
    static constexpr RecordDesc kRecord{"struct Glass", kFields};
};

struct EffectKindCodec : TaggedCodec<EffectKindCodec, EffectKind> {
    static constexpr std::string_view kTypeName = "EffectKind";
    static constexpr TaggedDesc kTagged{"type", &kEffectKindTable, "internally tagged enum EffectKind"};
    static const VariantBody<EffectKind> kVariants[7];
};

struct EffectCodec : RecordCodec<EffectCodec, Effect> {
    static constexpr FieldDesc kFields[] = {
        field<&Effect::visible, BoolCodec>("visible"),
    };
    static constexpr RecordDesc kRecord{"struct Effect", kFields, OtherKeys::Keep};
    static CodecResult<void> read_flattened(Effect& e, BufferedValue::Map&& kept);
    static FlatKind flat_kind() { return EffectKindCodec::flat_kind(); }
    static void* kind_of(Effect& e) { return &e.kind; }
};

// The kind from the entries an effect reader did not claim (all but `visible`).
CodecResult<EffectKind> read_effect_kind(BufferedValue::Map&& kept);
CodecResult<Shadow> shadow_from_content(const BufferedValue& v);
CodecResult<Blur> blur_from_content(const BufferedValue& v);
CodecResult<Effect> effect_from_value(const Json& v);
CodecResult<Effect> effect_from_content(const BufferedValue& v);
CodecResult<Effect> effect_from_text(TextReader& r);

// Document text. A number that is not finite is written as its field's default (and an optional `size_y`
// as null, which reads back as absent): a null in any other field would make the document unreadable.
void write_effect(JsonWriter& w, const Effect& e);

// Value trees: the same keys, ordered by the tree; the noise opacity widened exactly; non-finite numbers
// null.
Json effect_to_value(const Effect& e);
Json blur_type_to_value(BlurType t);
Json noise_mode_to_value(NoiseMode m);

}  // namespace brendosta::model::json
