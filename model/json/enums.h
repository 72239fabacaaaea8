/*
 * Ties the model's enumerations and the tags of its tagged values to their JSON names, one table
 * for each. Codecs refer to a table as a whole: UnitEnumCodec takes one as a template argument, as
 * in BlurTypeCodec, and a TaggedDesc points to one, as in EffectKindCodec. A name's position is
 * the index of its enumerator or variant, so names and declarations must be reordered together.
 * Most tables reuse an array from the model; the branch states and expression tags are spelled out
 * here, and blur types add aliases and their own list for error texts.
 */
#pragma once
// Name tables of the model's enumerations and tags, in declaration order.

#include <string_view>

#include "json/name_table.h"
#include "model/colour_profile.h"
#include "model/easing.h"
#include "model/effect.h"
#include "model/export_settings.h"
#include "model/expr.h"
#include "model/json/frame.h"
#include "model/layout_records.h"
#include "model/node.h"
#include "model/paint.h"
#include "model/prototype.h"
#include "model/stroke.h"
#include "model/styles.h"
#include "model/text.h"
#include "model/variables.h"
#include "model/vector_network.h"

namespace brendosta::model::json {

// --- Unit enumerations -------------------------------------------------------------------------------
// Where the model has a name table in declaration order the codec reads through it; the others have no
// model table (or none with these names).

BRENDOSTA_JSON_MODEL_NAMES(kBlendModeTable, "BlendMode", model::kBlendModeNames);
// Tables that pass a model array follow that array, so a new enumerator gets its JSON name in the
// model and needs no edit here. Renaming an entry there also changes the JSON, and documents
// written with the old name no longer match it.
BRENDOSTA_JSON_MODEL_NAMES(kMaskTypeTable, "MaskType", model::kMaskTypeNames);
BRENDOSTA_JSON_MODEL_NAMES(kDevStatusTable, "DevStatus", model::kDevStatusNames);
BRENDOSTA_JSON_MODEL_NAMES(kOverflowTable, "Overflow", model::kOverflowNames);
BRENDOSTA_JSON_MODEL_NAMES(kScrollPositionTable, "ScrollPosition", model::kScrollPositionNames);
BRENDOSTA_JSON_MODEL_NAMES(kBoolOpTable, "BoolOp", model::kBoolOpNames);
BRENDOSTA_JSON_MODEL_NAMES(kHConstraintTable, "HConstraint", model::kHConstraintNames);
BRENDOSTA_JSON_MODEL_NAMES(kVConstraintTable, "VConstraint", model::kVConstraintNames);
BRENDOSTA_JSON_MODEL_NAMES(kLayoutModeTable, "LayoutMode", model::kLayoutModeNames);
BRENDOSTA_JSON_MODEL_NAMES(kMainAlignTable, "MainAlign", model::kMainAlignNames);
BRENDOSTA_JSON_MODEL_NAMES(kCrossAlignTable, "CrossAlign", model::kCrossAlignNames);
BRENDOSTA_JSON_MODEL_NAMES(kContentAlignTable, "ContentAlign", model::kContentAlignNames);
BRENDOSTA_JSON_MODEL_NAMES(kSizingTable, "Sizing", model::kSizingNames);
BRENDOSTA_JSON_MODEL_NAMES(kCellAlignTable, "CellAlign", model::kCellAlignNames);
BRENDOSTA_JSON_MODEL_NAMES(kStrokeAlignTable, "StrokeAlign", model::kStrokeAlignNames);
BRENDOSTA_JSON_MODEL_NAMES(kStrokeJoinTable, "StrokeJoin", model::kStrokeJoinNames);
BRENDOSTA_JSON_MODEL_NAMES(kStrokeCapTable, "StrokeCap", model::kStrokeCapNames);
// The array is called kVertexMirroringNames in the model, while the type name given to the table
// is "HandleMirroring"; a search for one does not find the other.
BRENDOSTA_JSON_MODEL_NAMES(kHandleMirroringTable, "HandleMirroring", model::kVertexMirroringNames);
BRENDOSTA_JSON_MODEL_NAMES(kWindingRuleTable, "WindingRule", model::kWindingRuleNames);
BRENDOSTA_JSON_MODEL_NAMES(kGridKindTable, "GridKind", model::kGridKindNames);
BRENDOSTA_JSON_MODEL_NAMES(kGridAlignTable, "GridAlign", model::kGridAlignNames);
BRENDOSTA_JSON_MODEL_NAMES(kExportFormatTable, "ExportFormat", model::kExportFormatNames);
BRENDOSTA_JSON_MODEL_NAMES(kVariableTypeTable, "VariableType", model::kVariableTypeNames);
// color_profile_to_value writes through base::name_of and not through this table, so both must
// give the same names for a written profile to be read back.
BRENDOSTA_JSON_MODEL_NAMES(kColorProfileTable, "ColorProfile", model::kColorProfileNames);
BRENDOSTA_JSON_MODEL_NAMES(kGradientKindTable, "GradientKind", model::kGradientKindNames);
BRENDOSTA_JSON_MODEL_NAMES(kImageScaleModeTable, "ImageScaleMode", model::kImageScaleModeNames);
BRENDOSTA_JSON_MODEL_NAMES(kPatternTileTable, "PatternTile", model::kPatternTileNames);
BRENDOSTA_JSON_MODEL_NAMES(kPatternAlignTable, "PatternAlign", model::kPatternAlignNames);
BRENDOSTA_JSON_MODEL_NAMES(kTextDecorationTable, "TextDecoration", model::kTextDecorationNames);
BRENDOSTA_JSON_MODEL_NAMES(kDecorationStyleTable, "DecorationStyle", model::kDecorationStyleNames);
BRENDOSTA_JSON_MODEL_NAMES(kTextCaseTable, "TextCase", model::kTextCaseNames);
BRENDOSTA_JSON_MODEL_NAMES(kTextAlignHTable, "TextAlignH", model::kTextAlignHNames);
BRENDOSTA_JSON_MODEL_NAMES(kTextAlignVTable, "TextAlignV", model::kTextAlignVNames);
BRENDOSTA_JSON_MODEL_NAMES(kTextAutoResizeTable, "TextAutoResize", model::kTextAutoResizeNames);
BRENDOSTA_JSON_MODEL_NAMES(kLeadingTrimTable, "LeadingTrim", model::kLeadingTrimNames);
BRENDOSTA_JSON_MODEL_NAMES(kListStyleTable, "ListStyle", model::kListStyleNames);
BRENDOSTA_JSON_MODEL_NAMES(kOverlayPositionTable, "OverlayPosition", model::kOverlayPositionNames);
BRENDOSTA_JSON_MODEL_NAMES(kDirectionTable, "Direction", model::kDirectionNames);
BRENDOSTA_JSON_MODEL_NAMES(kExprOpTable, "ExprOp", model::kExprOpNames);
BRENDOSTA_JSON_MODEL_NAMES(kNoiseModeTable, "NoiseMode", model::kNoiseModeNames);
// The model calls it Orientation.
BRENDOSTA_JSON_MODEL_NAMES(kDeviceRotationTable, "DeviceRotation", model::kOrientationNames);
// Spelled out here, so a new state has to be added by hand at its declaration position: active is
// 0, merged 1, archived 2.
BRENDOSTA_JSON_NAMES(kBranchStateTable, "BranchState", "active", "merged", "archived");
// Its last two variants carry a record; their readers refuse the bare name.
BRENDOSTA_JSON_MODEL_NAMES(kEasingTable, "Easing", model::kEasingNames);

// Blur types also accept older spellings; the error lists every accepted name, those of one variant in
// byte order.
inline constexpr NameAlias kBlurTypeAliases[] = {
    {"normal", 0}, {"NORMAL", 0}, {"UNIFORM", 0}, {"PROGRESSIVE", 1}};
// Of the six names, four are the aliases above and the other two, `uniform` and `progressive`,
// come from the model's array. Capitals sort before small letters in byte order, so variant 0 runs
// NORMAL, UNIFORM, normal, uniform, and variant 1 follows. A new alias must go into both arrays:
// the first makes it accepted, this one makes the error mention it.
inline constexpr std::string_view kBlurTypeListed[] = {"NORMAL",  "UNIFORM",     "normal",
                                                       "uniform", "PROGRESSIVE", "progressive"};
// Built directly as a NameTable because it needs the aliases and the error list besides the names.
// With it, "normal", "NORMAL" and "UNIFORM" all read as index 0, the same as "uniform", and
// "PROGRESSIVE" as index 1.
inline constexpr NameTable kBlurTypeTable{"BlurType", model::kBlurTypeNames, kBlurTypeAliases,
                                          kBlurTypeListed};

// --- Tags of tagged values ---------------------------------------------------------------------------

BRENDOSTA_JSON_MODEL_NAMES(kNodeKindTable, "NodeKind", model::kNodeKindNames);
BRENDOSTA_JSON_MODEL_NAMES(kPaintKindTable, "PaintKind", model::kPaintKindNames);
// EffectKindCodec declares an array of seven variant bodies beside this table. A new effect kind
// needs a name in the model's array and a body at the same index there.
BRENDOSTA_JSON_MODEL_NAMES(kEffectKindTable, "EffectKind", model::kEffectKindNames);
BRENDOSTA_JSON_MODEL_NAMES(kStyleKindTable, "StyleKind", model::kStyleKindNames);
BRENDOSTA_JSON_MODEL_NAMES(kPropDefTable, "PropDef", model::kPropDefNames);
BRENDOSTA_JSON_MODEL_NAMES(kExportSizeTable, "ExportSize", model::kExportSizeByNames);
BRENDOSTA_JSON_MODEL_NAMES(kTransitionTable, "Transition", model::kTransitionNames);
BRENDOSTA_JSON_MODEL_NAMES(kTriggerTable, "Trigger", model::kTriggerNames);
BRENDOSTA_JSON_MODEL_NAMES(kActionTable, "Action", model::kActionNames);
// The names are those of the units, but the type name is that of the whole tagged value,
// LetterSpacing. The line height table below is set up the same way.
BRENDOSTA_JSON_MODEL_NAMES(kLetterSpacingUnitTable, "LetterSpacing", model::kLetterSpacingUnitNames);
BRENDOSTA_JSON_MODEL_NAMES(kLineHeightUnitTable, "LineHeight", model::kLineHeightUnitNames);
BRENDOSTA_JSON_MODEL_NAMES(kVariableValueKindTable, "VariableValue", model::kVariableValueNames);
// These are the tags of an expression's forms; the operators themselves are named in kExprOpTable.
// The names have to match the JSON exactly, including the capital in `inMode`, and their positions
// 0 to 3 are the variant indices.
BRENDOSTA_JSON_NAMES(kExprTable, "Expr", "value", "op", "mode", "inMode");

}  // namespace brendosta::model::json
