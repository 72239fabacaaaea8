#pragma once
// Name tables of enumerations and tags (variants in declaration order, the names each accepts, the list an
// unknown-variant error shows), and the readers of unit enumerations and variant identifiers from value
// trees (V), buffered content (B) and document text (T).

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "base/enum_names.h"
#include "doc/colour_profile.h"
#include "doc/easing.h"
#include "doc/effect.h"
#include "doc/export_settings.h"
#include "doc/expr.h"
#include "doc/json/buffered.h"
#include "doc/json/errors.h"
#include "doc/json/text_reader.h"
#include "doc/layout_records.h"
#include "doc/node.h"
#include "doc/paint.h"
#include "doc/prototype.h"
#include "doc/stroke.h"
#include "doc/styles.h"
#include "doc/text.h"
#include "doc/variables.h"
#include "doc/vector_network.h"

namespace brendosta::doc::json {

// A further accepted name of a variant.
struct NameAlias {
    std::string_view name;
    std::size_t variant;
};

struct NameTable {
    std::string_view type_name;
    std::span<const std::string_view> names;  // the written name of each variant, in declaration order
    std::span<const NameAlias> aliases = {};
    std::span<const std::string_view> listed = {};  // the unknown-variant list when aliases change it

    constexpr std::size_t size() const { return names.size(); }
    constexpr std::optional<std::size_t> find(std::string_view name) const {
        if (auto i = base::name_index(names, name)) return i;
        for (const auto& a : aliases) {
            if (a.name == name) return a.variant;
        }
        return std::nullopt;
    }
    constexpr std::span<const std::string_view> error_list() const { return listed.empty() ? names : listed; }
};

// The variant a name selects, or the unknown-variant error.
CodecResult<std::size_t> variant_from_name(std::string_view name, const NameTable& table);

// Variant identifiers (tag values). From a tree and from text only a string names a variant; from
// buffered content an unsigned integer below the count is the declaration index.
CodecResult<std::size_t> variant_from_value(const Json& v, const NameTable& table);
CodecResult<std::size_t> variant_from_buffer(const BufferedValue& v, const NameTable& table);
CodecResult<std::size_t> variant_from_text(TextReader& r, const NameTable& table);

// Unit enumerations: a name, or an object with one key naming the variant whose value is null (from
// buffered content also an empty map). From text, any value that is neither a string nor an object is
// "expected value", and the object must close right after its one member.
CodecResult<std::size_t> unit_enum_from_value(const Json& v, const NameTable& table);
CodecResult<std::size_t> unit_enum_from_buffer(const BufferedValue& v, const NameTable& table);
CodecResult<std::size_t> unit_enum_from_text(TextReader& r, const NameTable& table);

// The content of a unit variant named by an object's one key: null (from buffered content also an empty
// map), else "invalid type: {}, expected unit".
CodecResult<void> unit_content(const Json& content);
CodecResult<void> unit_content(const BufferedValue& content);
CodecResult<void> unit_content(TextReader& r);

// The start of an enumeration in text: its name when a string comes next (valid until the next string is
// read), none before an object (not entered yet); anything else fails.
CodecResult<std::optional<std::string_view>> enum_name_from_text(TextReader& r);
// An enumeration written as an object with one member, read from text after its opening brace: the
// variant the key names, with the reader before the member's value. After the value, only the closing
// brace may follow.
CodecResult<std::size_t> enum_key_from_text(TextReader& r, const NameTable& table);
CodecResult<void> enum_object_end(TextReader& r);

// The codec of a unit enumeration E whose variants follow `Table` in declaration order.
template <class E, const NameTable& Table>
struct UnitEnumCodec {
    using Value = E;
    static CodecResult<E> from_value(const Json& v) { return cast(unit_enum_from_value(v, Table)); }
    static CodecResult<E> from_buffered(const BufferedValue& v) {
        return cast(unit_enum_from_buffer(v, Table));
    }
    static CodecResult<E> from_text(TextReader& r) { return cast(unit_enum_from_text(r, Table)); }

  private:
    static CodecResult<E> cast(CodecResult<std::size_t> i) {
        if (!i) return CodecFailure(std::move(i.error()));
        return static_cast<E>(*i);
    }
};

// --- Unit enumerations -------------------------------------------------------------------------------
// Where the model has a name table in declaration order the codec reads through it; the others have no
// model table (or none with these names).

#define BRENDOSTA_JSON_NAMES(Table, Type, ...)                        \
    inline constexpr std::string_view Table##Names[] = {__VA_ARGS__}; \
    inline constexpr NameTable Table {                                \
        Type, Table##Names                                            \
    }
#define BRENDOSTA_JSON_MODEL_NAMES(Table, Type, Names) \
    inline constexpr NameTable Table {                 \
        Type, Names                                    \
    }

BRENDOSTA_JSON_MODEL_NAMES(kBlendModeTable, "BlendMode", doc::kBlendModeNames);
BRENDOSTA_JSON_MODEL_NAMES(kMaskTypeTable, "MaskType", doc::kMaskTypeNames);
BRENDOSTA_JSON_MODEL_NAMES(kDevStatusTable, "DevStatus", doc::kDevStatusNames);
BRENDOSTA_JSON_MODEL_NAMES(kOverflowTable, "Overflow", doc::kOverflowNames);
BRENDOSTA_JSON_MODEL_NAMES(kScrollPositionTable, "ScrollPosition", doc::kScrollPositionNames);
BRENDOSTA_JSON_MODEL_NAMES(kBoolOpTable, "BoolOp", doc::kBoolOpNames);
BRENDOSTA_JSON_MODEL_NAMES(kHConstraintTable, "HConstraint", doc::kHConstraintNames);
BRENDOSTA_JSON_MODEL_NAMES(kVConstraintTable, "VConstraint", doc::kVConstraintNames);
BRENDOSTA_JSON_MODEL_NAMES(kLayoutModeTable, "LayoutMode", doc::kLayoutModeNames);
BRENDOSTA_JSON_MODEL_NAMES(kMainAlignTable, "MainAlign", doc::kMainAlignNames);
BRENDOSTA_JSON_MODEL_NAMES(kCrossAlignTable, "CrossAlign", doc::kCrossAlignNames);
BRENDOSTA_JSON_MODEL_NAMES(kContentAlignTable, "ContentAlign", doc::kContentAlignNames);
BRENDOSTA_JSON_MODEL_NAMES(kSizingTable, "Sizing", doc::kSizingNames);
BRENDOSTA_JSON_MODEL_NAMES(kCellAlignTable, "CellAlign", doc::kCellAlignNames);
BRENDOSTA_JSON_MODEL_NAMES(kStrokeAlignTable, "StrokeAlign", doc::kStrokeAlignNames);
BRENDOSTA_JSON_MODEL_NAMES(kStrokeJoinTable, "StrokeJoin", doc::kStrokeJoinNames);
BRENDOSTA_JSON_MODEL_NAMES(kStrokeCapTable, "StrokeCap", doc::kStrokeCapNames);
BRENDOSTA_JSON_MODEL_NAMES(kHandleMirroringTable, "HandleMirroring", doc::kVertexMirroringNames);
BRENDOSTA_JSON_MODEL_NAMES(kWindingRuleTable, "WindingRule", doc::kWindingRuleNames);
BRENDOSTA_JSON_MODEL_NAMES(kGridKindTable, "GridKind", doc::kGridKindNames);
BRENDOSTA_JSON_MODEL_NAMES(kGridAlignTable, "GridAlign", doc::kGridAlignNames);
BRENDOSTA_JSON_MODEL_NAMES(kExportFormatTable, "ExportFormat", doc::kExportFormatNames);
BRENDOSTA_JSON_MODEL_NAMES(kVariableTypeTable, "VariableType", doc::kVariableTypeNames);
BRENDOSTA_JSON_MODEL_NAMES(kColorProfileTable, "ColorProfile", doc::kColorProfileNames);
BRENDOSTA_JSON_MODEL_NAMES(kGradientKindTable, "GradientKind", doc::kGradientKindNames);
BRENDOSTA_JSON_MODEL_NAMES(kImageScaleModeTable, "ImageScaleMode", doc::kImageScaleModeNames);
BRENDOSTA_JSON_MODEL_NAMES(kPatternTileTable, "PatternTile", doc::kPatternTileNames);
BRENDOSTA_JSON_MODEL_NAMES(kPatternAlignTable, "PatternAlign", doc::kPatternAlignNames);
BRENDOSTA_JSON_MODEL_NAMES(kTextDecorationTable, "TextDecoration", doc::kTextDecorationNames);
BRENDOSTA_JSON_MODEL_NAMES(kDecorationStyleTable, "DecorationStyle", doc::kDecorationStyleNames);
BRENDOSTA_JSON_MODEL_NAMES(kTextCaseTable, "TextCase", doc::kTextCaseNames);
BRENDOSTA_JSON_MODEL_NAMES(kTextAlignHTable, "TextAlignH", doc::kTextAlignHNames);
BRENDOSTA_JSON_MODEL_NAMES(kTextAlignVTable, "TextAlignV", doc::kTextAlignVNames);
BRENDOSTA_JSON_MODEL_NAMES(kTextAutoResizeTable, "TextAutoResize", doc::kTextAutoResizeNames);
BRENDOSTA_JSON_MODEL_NAMES(kLeadingTrimTable, "LeadingTrim", doc::kLeadingTrimNames);
BRENDOSTA_JSON_MODEL_NAMES(kListStyleTable, "ListStyle", doc::kListStyleNames);
BRENDOSTA_JSON_MODEL_NAMES(kOverlayPositionTable, "OverlayPosition", doc::kOverlayPositionNames);
BRENDOSTA_JSON_MODEL_NAMES(kDirectionTable, "Direction", doc::kDirectionNames);
BRENDOSTA_JSON_MODEL_NAMES(kExprOpTable, "ExprOp", doc::kExprOpNames);
BRENDOSTA_JSON_MODEL_NAMES(kNoiseModeTable, "NoiseMode", doc::kNoiseModeNames);
// The model calls it Orientation.
BRENDOSTA_JSON_MODEL_NAMES(kDeviceRotationTable, "DeviceRotation", doc::kOrientationNames);
BRENDOSTA_JSON_NAMES(kBranchStateTable, "BranchState", "active", "merged", "archived");
// Its last two variants carry a record; their readers refuse the bare name.
BRENDOSTA_JSON_MODEL_NAMES(kEasingTable, "Easing", doc::kEasingNames);

// Blur types also accept older spellings; the error lists every accepted name, those of one variant in
// byte order.
inline constexpr NameAlias kBlurTypeAliases[] = {
    {"normal", 0}, {"NORMAL", 0}, {"UNIFORM", 0}, {"PROGRESSIVE", 1}};
inline constexpr std::string_view kBlurTypeListed[] = {"NORMAL",  "UNIFORM",     "normal",
                                                       "uniform", "PROGRESSIVE", "progressive"};
inline constexpr NameTable kBlurTypeTable{"BlurType", doc::kBlurTypeNames, kBlurTypeAliases, kBlurTypeListed};

// --- Tags of tagged values ---------------------------------------------------------------------------

BRENDOSTA_JSON_MODEL_NAMES(kNodeKindTable, "NodeKind", doc::kNodeKindNames);
BRENDOSTA_JSON_MODEL_NAMES(kPaintKindTable, "PaintKind", doc::kPaintKindNames);
BRENDOSTA_JSON_MODEL_NAMES(kEffectKindTable, "EffectKind", doc::kEffectKindNames);
BRENDOSTA_JSON_MODEL_NAMES(kStyleKindTable, "StyleKind", doc::kStyleKindNames);
BRENDOSTA_JSON_MODEL_NAMES(kPropDefTable, "PropDef", doc::kPropDefNames);
BRENDOSTA_JSON_MODEL_NAMES(kExportSizeTable, "ExportSize", doc::kExportSizeByNames);
BRENDOSTA_JSON_MODEL_NAMES(kTransitionTable, "Transition", doc::kTransitionNames);
BRENDOSTA_JSON_MODEL_NAMES(kTriggerTable, "Trigger", doc::kTriggerNames);
BRENDOSTA_JSON_MODEL_NAMES(kActionTable, "Action", doc::kActionNames);
BRENDOSTA_JSON_MODEL_NAMES(kLetterSpacingUnitTable, "LetterSpacing", doc::kLetterSpacingUnitNames);
BRENDOSTA_JSON_MODEL_NAMES(kLineHeightUnitTable, "LineHeight", doc::kLineHeightUnitNames);
BRENDOSTA_JSON_MODEL_NAMES(kVariableValueKindTable, "VariableValue", doc::kVariableValueNames);
BRENDOSTA_JSON_NAMES(kExprTable, "Expr", "value", "op", "mode", "inMode");

#undef BRENDOSTA_JSON_MODEL_NAMES
#undef BRENDOSTA_JSON_NAMES

}  // namespace brendosta::doc::json
