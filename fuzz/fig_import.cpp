// `.fig` data through the whole import: bytes that look like a `.fig` file go through the reader; any
// other bytes build a message of node changes (pages, frames, texts with their styles and lines,
// instances, vectors, styles, text paths, conditional actions, slots, connector snapshots, grid tracks) that
// the map and the import core read. Every run ends, every layer is finite, and the document saves; the
// import that frees layers as it reads them, and the one of the tree made for the import alone, make the
// same document and notes.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "format/fig/fig_file.h"
#include "format/fig/map/fig_map.h"
#include "format/fig/read_fig_file.h"
#include "format/native_archive.h"
#include "fuzz/byte_source.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/imported_document_checks.h"
#include "model/document.h"

using namespace brendosta;
using namespace brendosta::format;
using brendosta::fuzz::ByteSource;
using model::json::KiwiArray;
using model::json::KiwiBytes;
using model::json::KiwiEnum;
using model::json::KiwiObject;
using model::json::KiwiStr;
using model::json::KiwiValue;

namespace {

// Caps the node changes built from one input. The layer check in the entry point adds this to its
// budget, so a larger cap loosens that check too: 2000 + 64 + 2 = 2066 layers.
constexpr std::size_t kMaxChanges = 64;
// The type is drawn apart from the members, so a TEXT can get a vector network and a RECTANGLE
// connector data. The map has to cope with members that do not belong to the type.
constexpr std::string_view kTypes[] = {
    "DOCUMENT", "CANVAS",  "FRAME",     "GROUP",     "TEXT",           "RECTANGLE", "ELLIPSE",
    "VECTOR",   "SYMBOL",  "INSTANCE",  "STAR",      "STICKY",         "VARIABLE",  "BOOLEAN_OPERATION",
    "LINE",     "SECTION", "TEXT_PATH", "CONNECTOR", "SHAPE_WITH_TEXT"};

// Takes the fields by value and moves them on, so a nested value is not copied a second time on
// its way from the vector into the object. The fields go in as listed.
KiwiValue object(std::vector<model::json::KiwiField> entries) {
    return KiwiValue{
        KiwiObject(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()))};
}
// Sessions 0 and 1 with locals 0 to 23 give just 48 ids. References therefore often meet a real
// change, and a message of 64 changes must repeat some ids. A wider range would leave most
// references dangling.
KiwiValue guid(ByteSource& in) {
    return object({{"sessionID", {std::uint64_t(in.below(2))}}, {"localID", {std::uint64_t(in.below(24))}}});
}
// The cast to float chooses which form the value holds, as ids choose the unsigned 64-bit form
// with std::uint64_t.
KiwiValue number(ByteSource& in) {
    return KiwiValue{static_cast<float>(in.number(true))};
}

KiwiValue text(std::string s) {
    return KiwiValue{KiwiStr{std::move(s)}};
}
// An enum value is held by its name, in a type of its own. The same word made with text() would be
// a string and not an enum.
KiwiValue name(std::string s) {
    return KiwiValue{KiwiEnum{std::move(s)}};
}
// Elements of a brace list are evaluated left to right, so x takes its bytes before y. One input
// therefore builds the same message on each run.
KiwiValue vector(ByteSource& in) {
    return object({{"x", number(in)}, {"y", number(in)}});
}
// A path of one step. The id comes from the small range of guid(), so it may name a change of the
// message or nothing at all.
KiwiValue path_of(ByteSource& in) {
    return object({{"guids", {KiwiArray{guid(in)}}}});
}
// Pairs the dataType tag with the value member that goes with it, floatValue here and alias in
// alias_data().
KiwiValue float_data(ByteSource& in) {
    return object({{"dataType", name("FLOAT")}, {"value", object({{"floatValue", number(in)}})}});
}
// The alias may point at a change that is no variable, or at an id that no change has.
KiwiValue alias_data(ByteSource& in) {
    return object(
        {{"dataType", name("ALIAS")}, {"value", object({{"alias", object({{"guid", guid(in)}})}})}});
}
// A generated part of a connector's drawn copy (40000000:n).
KiwiValue generated_part(std::uint64_t n, std::vector<model::json::KiwiField> more) {
    // The path goes in front of the given fields, which keep their order. Since `more` is the
    // function's own copy, the insertion does not reach the caller's list.
    more.insert(
        more.begin(),
        {"guidPath",
         object({{"guids",
                  {KiwiArray{object({{"sessionID", {std::uint64_t{40000000}}}, {"localID", {n}}})}}}})});
    return object(std::move(more));
}
// The six entries are drawn independently, so nothing keeps the matrix invertible or free of skew.
KiwiValue transform(ByteSource& in) {
    return object({{"m00", number(in)},
                   {"m01", number(in)},
                   {"m02", number(in)},
                   {"m10", number(in)},
                   {"m11", number(in)},
                   {"m12", number(in)}});
}
// Gives an index from 0 up to and including the blob count, so the last one points just past the
// list. With 3 blobs the result is 0 to 3, and 3 names none; with no blobs it is 0, which names
// none either.
KiwiValue blob_ref(ByteSource& in, std::size_t blobs) {
    return {std::uint64_t(in.below(blobs + 1))};
}

// Kinds added for text paths, conditional actions, derived data, slots, connector snapshots, shapes with
// text and grid track sizes.
void more_fields(ByteSource& in, std::size_t blobs, std::size_t kind,
                 std::vector<model::json::KiwiField>& e) {
    // The kind arrives as 0 to 6, which is node_change's 19 to 25 less 19. The default branch
    // takes 6.
    switch (kind) {
        case 0:
            e.push_back({"textPathStart", object({{"tValue", number(in)}, {"forward", {in.below(2) == 0}}})});
            e.push_back({"vectorData", object({{"vectorNetworkBlob", blob_ref(in, blobs)},
                                               {"normalizedSize", vector(in)}})});
            break;
        case 1: {
            // The expression compares or multiplies a variable alias and a float. With MULTIPLY
            // the condition yields a number instead of a truth value, which the conditional action
            // below has to take as well.
            KiwiValue condition = object(
                {{"dataType", name("EXPRESSION")},
                 {"value",
                  object(
                      {{"expressionValue",
                        object({{"expressionFunction", name(in.below(2) ? "GREATER_THAN" : "MULTIPLY")},
                                {"expressionArguments", {KiwiArray{alias_data(in), float_data(in)}}}})}})}});
            // The value to set is either a plain float or the same expression that serves as the
            // condition. It is copied here, because the branch below uses it again.
            KiwiValue set = object({{"connectionType", name("SET_VARIABLE")},
                                    {"targetVariable", object({{"id", guid(in)}})},
                                    {"targetVariableData", in.below(2) ? float_data(in) : condition}});
            KiwiValue branch = object({{"condition", condition}, {"actions", {KiwiArray{set}}}});
            // The second branch has neither a condition nor actions, so the reader meets a branch
            // with no test to read and an empty list in the same action as a full one.
            KiwiValue conditional =
                object({{"connectionType", name("CONDITIONAL")},
                        {"conditionalActions", {KiwiArray{branch, object({{"actions", {KiwiArray{}}}})}}}});
            e.push_back(
                {"prototypeInteractions", {KiwiArray{object({{"actions", {KiwiArray{conditional}}}})}}});
            break;
        }
        case 2:
            // Size and transform are drawn without regard to the change's own, and the one-step
            // path may name a layer that the instance does not have.
            e.push_back(
                {"derivedSymbolData",
                 {KiwiArray{object(
                     {{"guidPath", path_of(in)}, {"size", vector(in)}, {"transform", transform(in)}})}}});
            // The key comes from the same 48 ids as the guids and paths, so a path can match one
            // change by its guid and another by this key.
            e.push_back({"overrideKey", guid(in)});
            break;
        case 3:
            // One list holds both ways to assign: the first entry carries its id in varValue under
            // a dataType tag, the second directly in value as guidValue. Their defIDs are drawn
            // apart and may be equal.
            e.push_back(
                {"componentPropAssignments",
                 {KiwiArray{
                     object({{"defID", guid(in)},
                             {"varValue", object({{"dataType", name("SLOT_CONTENT_ID")},
                                                  {"value", object({{"slotContentIdValue",
                                                                     object({{"guid", guid(in)}})}})}})}}),
                     object({{"defID", guid(in)}, {"value", object({{"guidValue", guid(in)}})}})}}});
            e.push_back({"isSlotContent", {in.below(2) == 0}});
            // Binds a field of the layer to a component property by the property's id. Nothing
            // makes sure that a change defines such a property.
            e.push_back(
                {"parameterConsumptionMap",
                 object(
                     {{"entries",
                       {KiwiArray{object(
                           {{"variableField", name(in.below(2) ? "SLOT_CONTENT_ID" : "OVERRIDDEN_SYMBOL_ID")},
                            {"variableData",
                             object({{"value",
                                      object({{"propRefValue", object({{"defId", guid(in)}})}})}})}})}}}})});
            break;
        case 4: {
            e.push_back({"connectorType", name("MANUAL")});
            e.push_back({"connectorVersion", {std::uint64_t{1}}});
            e.push_back({"connectorLineStyle", name("STRAIGHT")});
            // The derived parts give the geometry and the generated ones further down give the
            // look. They share the numbers 0 to 2 in their guidPath, which is what pairs them: 0
            // has the stroke, 1 the label and 2 a fill. Changing a number in one list alone breaks
            // the pair.
            KiwiArray derived{
                generated_part(
                    0, {{"transform", transform(in)},
                        {"size", vector(in)},
                        {"strokeGeometry", {KiwiArray{object({{"commandsBlob", blob_ref(in, blobs)}})}}}}),
                generated_part(1, {{"transform", transform(in)}, {"size", vector(in)}}),
                generated_part(2, {{"transform", transform(in)}, {"size", vector(in)}})};
            // The label is a word or a single space, so a connector with a blank text also comes
            // up.
            KiwiArray generated{
                generated_part(0, {{"strokeWeight", number(in)}}),
                generated_part(1,
                               {{"textData", object({{"characters", text(in.below(2) ? "label" : " ")}})}}),
                generated_part(2, {{"fillPaints", {KiwiArray{object({{"type", name("SOLID")}})}}}})};
            e.push_back({"derivedImmutableFrameData",
                         object({{"version", {std::uint64_t{1}}}, {"overrides", {std::move(derived)}}})});
            e.push_back({"nodeGenerationData", object({{"overrides", {std::move(generated)}}})});
            break;
        }
        case 5:
            e.push_back({"shapeWithTextType", name(in.below(2) ? "ELLIPSE" : "SQUARE")});
            e.push_back({"fillGeometry", {KiwiArray{object({{"commandsBlob", blob_ref(in, blobs)}})}}});
            break;
        default: {
            // The track id is drawn once and used in both lists. Two separate draws would agree in
            // 1 of 48 cases, and the sizes would seldom belong to a column that exists.
            KiwiValue track = guid(in);
            e.push_back(
                {"gridColumns",
                 object({{"entries", {KiwiArray{object({{"id", track}, {"position", text("a")}})}}}})});
            // One bound serves as both the smallest and the largest size of the track, so the two
            // agree in type and value.
            KiwiValue bound = object({{"type", name(in.below(2) ? "FIXED" : "FLEX")}, {"value", number(in)}});
            e.push_back({"gridColumnsSizing",
                         object({{"entries",
                                  {KiwiArray{object({{"id", track},
                                                     {"trackSize", object({{"minSizing", bound},
                                                                           {"maxSizing", bound}})}})}}}})});
            break;
        }
    }
}

// Builds one change: guid and type come first and are there even if the input has run out, then
// perhaps a parent, then as many members as the bytes ask for. `blobs` is needed for the blob
// indices alone.
KiwiValue node_change(ByteSource& in, std::size_t blobs) {
    std::vector<model::json::KiwiField> e;
    e.push_back({"guid", guid(in)});
    e.push_back({"type", {KiwiEnum{std::string(kTypes[in.below(std::size(kTypes))])}}});
    // One draw in four leaves the change without a parent. Otherwise the parent may be the change
    // itself, a later one, a missing one or part of a ring. With just the positions a to d,
    // siblings often tie in order.
    if (in.below(4) != 0)
        e.push_back(
            {"parentIndex",
             object({{"guid", guid(in)}, {"position", {KiwiStr{std::string(1, char('a' + in.below(4)))}}}})});
    // Goes on with two draws out of three while bytes are left; the check for an empty source
    // bounds the loop. A kind can come up twice, so a change may hold the same member name more
    // than once, such as fillPaints from kinds 2 and 18.
    while (!in.empty() && in.below(3) != 0) {
        switch (const std::size_t kind = in.below(29)) {
            case 19:
            case 20:
            case 21:
            case 22:
            case 23:
            case 24:
            case 25:
                // Shifts the kind to the numbering of more_fields: 22, for example, becomes 3, the
                // slot assignments.
                more_fields(in, blobs, kind - 19, e);
                break;
            case 12:
                e.push_back(
                    {"prototypeInteractions",
                     {KiwiArray{object({{"actions",
                                         {KiwiArray{object({{"transitionNodeID", guid(in)},
                                                            {"transitionType", {KiwiEnum{"PUSH_FROM_LEFT"}}},
                                                            {"transitionDuration", number(in)}})}}}})}}});
                break;
            case 13:
                e.push_back({"stackMode", {KiwiEnum{in.below(2) ? "GRID" : "VERTICAL"}}});
                e.push_back({"stackSpacing", number(in)});
                break;
            case 14:
                e.push_back(
                    {"effects",
                     {KiwiArray{object({{"type", {KiwiEnum{"DROP_SHADOW"}}},
                                        {"radius", number(in)},
                                        {"offset", object({{"x", number(in)}, {"y", number(in)}})}})}}});
                break;
            case 15:
                // The same change gets the modes of a set and the membership of one, whatever its
                // type, so it can look like a variable set and a variable at once. The set it
                // names may even be itself.
                e.push_back(
                    {"variableSetModes", {KiwiArray{object({{"id", guid(in)}, {"name", {KiwiStr{"m"}}}})}}});
                e.push_back({"variableSetID", object({{"guid", guid(in)}})});
                e.push_back({"variableResolvedType", {KiwiEnum{in.below(2) ? "COLOR" : "FLOAT"}}});
                break;
            case 16:
                // The mode id is drawn apart from the ids in variableSetModes, so a value may
                // belong to a mode that no set lists.
                e.push_back(
                    {"variableDataValues",
                     object({{"entries",
                              {KiwiArray{object(
                                  {{"modeID", guid(in)},
                                   {"variableData",
                                    object({{"value", object({{"floatValue", number(in)}})}})}})}}}})});
                break;
            case 17:
                e.push_back({"componentPropDefs",
                             {KiwiArray{object({{"id", guid(in)},
                                                {"name", {KiwiStr{"P"}}},
                                                {"type", {KiwiEnum{in.below(2) ? "TEXT" : "BOOL"}}}})}}});
                break;
            case 18:
                // This paint has a colour variable and no colour of its own, so there is no
                // literal colour to fall back on when the alias leads nowhere.
                e.push_back(
                    {"fillPaints",
                     {KiwiArray{object(
                         {{"type", {KiwiEnum{"SOLID"}}},
                          {"colorVar",
                           object({{"dataType", {KiwiEnum{"ALIAS"}}},
                                   {"value", object({{"alias", object({{"guid", guid(in)}})}})}})}})}}});
                break;
            case 0:
                e.push_back({"size", object({{"x", number(in)}, {"y", number(in)}})});
                break;
            case 1:
                e.push_back({"transform", object({{"m00", number(in)},
                                                  {"m01", number(in)},
                                                  {"m02", number(in)},
                                                  {"m10", number(in)},
                                                  {"m11", number(in)},
                                                  {"m12", number(in)}})});
                break;
            case 2:
                // Neither paint has a colour, and the radial gradient has no stops, so the reader
                // has to do with what is missing.
                e.push_back(
                    {"fillPaints",
                     {KiwiArray{object({{"type", {KiwiEnum{in.below(2) ? "SOLID" : "GRADIENT_RADIAL"}}},
                                        {"opacity", number(in)}})}}});
                break;
            case 3:
                // One style id stands for the four characters of the text. This member brings no
                // override table, so the ids 1 and 2 have no style to look up here.
                e.push_back(
                    {"textData", object({{"characters", {KiwiStr{"text"}}},
                                         {"characterStyleIDs", {KiwiArray{{std::uint64_t(in.below(3))}}}}})});
                break;
            case 4:
                // The symbol may be the instance itself or an ancestor of it, which makes a ring
                // that the map must leave. The override renames whatever its one-step path finds.
                e.push_back(
                    {"symbolData",
                     object({{"symbolID", guid(in)},
                             {"symbolOverrides",
                              {KiwiArray{object({{"guidPath", object({{"guids", {KiwiArray{guid(in)}}}})},
                                                 {"name", {KiwiStr{"o"}}}})}}}})});
                break;
            case 5:
                e.push_back({"vectorData",
                             object({{"vectorNetworkBlob", {std::uint64_t(in.below(blobs + 1))}},
                                     {"normalizedSize", object({{"x", number(in)}, {"y", number(in)}})}})});
                break;
            case 6:
                e.push_back({"fillGeometry",
                             {KiwiArray{object({{"commandsBlob", {std::uint64_t(in.below(blobs + 1))}}})}}});
                break;
            case 7:
                e.push_back({"styleType", {KiwiEnum{"FILL"}}});
                break;
            case 8:
                e.push_back({"styleIdForFill", object({{"guid", guid(in)}})});
                break;
            case 9:
                // The removed change keeps its guid and its other members, and another change with
                // the same guid may still be present.
                e.push_back({"phase", {KiwiEnum{"REMOVED"}}});
                break;
            case 10:
                e.push_back({"cornerRadius", number(in)});
                break;
            case 11:
                // An empty family or style is drawn as often as a real one. The style puts weight
                // and slant in one lower-case string, which the reader has to take apart.
                e.push_back({"fontName", object({{"family", text(in.below(2) ? "Inter" : "")},
                                                 {"style", text(in.below(2) ? "semibold italic" : "")}})});
                e.push_back({"fontSize", number(in)});
                break;
            case 26: {
                constexpr const char* kUnits[] = {"PERCENT", "PIXELS", "RAW"};
                e.push_back({in.below(2) ? "lineHeight" : "letterSpacing",
                             object({{"value", number(in)}, {"units", name(kUnits[in.below(3)])}})});
                break;
            }
            case 27:
                e.push_back({"textAutoResize", name(in.below(2) ? "HEIGHT" : "WIDTH_AND_HEIGHT")});
                if (in.below(2)) e.push_back({"textTruncation", name("ENDING")});
                // The line limit comes from number() and so is a float, where a reader might
                // expect a whole count.
                e.push_back({"maxLines", number(in)});
                e.push_back({"textDecorationSkipInk", {in.below(2) == 0}});
                break;
            case 28: {
                constexpr const char* kLines[] = {"PLAIN", "ORDERED_LIST", "UNORDERED_LIST"};
                KiwiArray lines;
                // Zero to two line records for a text of two lines, so the list may be shorter
                // than the text.
                for (std::size_t n = in.below(3); n > 0; --n)
                    lines.push_back(
                        object({{"lineType", name(kLines[in.below(3)])}, {"listStartOffset", number(in)}}));
                // The override table knows style 1 alone, so a drawn style id of 2 finds no entry.
                // There is again a single id, for three characters counting the line break.
                e.push_back(
                    {"textData", object({{"characters", text("a\nb")},
                                         {"lines", {std::move(lines)}},
                                         {"characterStyleIDs", {KiwiArray{{std::uint64_t(in.below(3))}}}},
                                         {"styleOverrideTable",
                                          {KiwiArray{object({{"styleID", {std::uint64_t{1}}},
                                                             {"fontSize", number(in)}})}}}})});
                break;
            }
            default:
                e.push_back({"resizeToFit", {in.below(2) == 0}});
                break;
        }
    }
    return object(std::move(e));
}

}  // namespace

// Bytes the reader recognises take the short way through it. The rest build one message, whose
// first import is the reference that each later route is compared with.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A file that fails to read is an accepted outcome. The document is checked when there is one.
    if (fig::looks_like_fig_file(bytes)) {
        auto r = fig::read_fig_file(bytes, "fuzz");
        if (r) fuzz::check_imported_document(r->document);
        return 0;
    }
    ByteSource in(data, size);
    KiwiArray blobs;
    // Up to three blobs of 0 to 63 bytes. They are made before the changes, because the changes
    // need the final count for their indices.
    for (std::size_t n = in.below(4); n > 0; --n) {
        std::vector<std::uint8_t> b(in.below(64));
        for (auto& x : b)
            x = in.byte();
        blobs.push_back(object({{"bytes", {KiwiBytes{std::move(b)}}}}));
    }
    KiwiArray changes;
    // Stops at the cap even if bytes are left over, and the remaining bytes are then ignored.
    while (!in.empty() && changes.size() < kMaxChanges)
        changes.push_back(node_change(in, blobs.size()));
    // Const, because the same message is mapped three times and then encoded. The lists can be
    // moved in now that the blob count is no longer needed.
    const KiwiValue message = object({{"nodeChanges", {std::move(changes)}}, {"blobs", {std::move(blobs)}}});
    auto mapped = fig::map_fig_document(message, "fuzz", 2000);
    FUZZ_CHECK(mapped.notes.size() <= 200, "notes are capped");
    // Reads the tree and networks without moving them, as the releasing import below still needs
    // both. This call therefore has to stay ahead of that one.
    auto imported = rest::import_rest_file(mapped.tree, nullptr, {}, mapped.networks, 2000, true);
    FUZZ_CHECK(imported.has_value(), "a mapped tree always has a document");
    FUZZ_CHECK(imported->document.nodes.size() <= 2000 + kMaxChanges + 2, "the layer budget holds");
    fuzz::check_imported_document(imported->document);
    // Freeing the layers as they are read changes nothing.
    auto released = rest::import_rest_file_releasing(std::move(mapped.tree), nullptr, {},
                                                     std::move(mapped.networks), 2000, true, mapped.layers);
    // Two documents are compared through their archive bytes, so a difference anywhere in what
    // gets saved shows up.
    auto saved = [](const model::Document& doc) {
        return write_native_document(doc, std::nullopt).value_or(std::string());
    };
    // The test for a value stands first, since the notes and document behind it can be read only
    // if the import succeeded. Notes are compared apart from the saved bytes.
    FUZZ_CHECK(released.has_value() && released->notes == imported->notes &&
                   saved(released->document) == saved(imported->document),
               "the import freeing read layers makes the same document");
    // The tree made for the import alone reads as the whole tree does.
    auto lean = fig::map_fig_document(message, "fuzz", 2000, fig::FigTreeForm::for_import);
    // Still reads mapped.notes and mapped.layers, which is possible because just the tree and the
    // networks were moved out of `mapped`.
    FUZZ_CHECK(lean.notes == mapped.notes && lean.layers == mapped.layers,
               "the import-only tree has the same notes and layers");
    auto lean_imported = rest::import_rest_file_releasing(std::move(lean.tree), nullptr, {},
                                                          std::move(lean.networks), 2000, true, lean.layers);
    FUZZ_CHECK(lean_imported.has_value() && lean_imported->notes == imported->notes &&
                   saved(lean_imported->document) == saved(imported->document),
               "the import-only tree makes the same document");
    // Plain layers handed over as values make what their objects make.
    auto direct = fig::map_fig_document(message, "fuzz", 2000, fig::FigTreeForm::direct);
    FUZZ_CHECK(direct.notes == mapped.notes && direct.layers == mapped.layers,
               "the direct map has the same notes and layers");
    // In this form a part of the layers travels in direct.plain beside the tree, so both have to
    // go to the same import call.
    auto direct_imported =
        rest::import_rest_file_releasing(std::move(direct.tree), nullptr, {}, std::move(direct.networks),
                                         2000, true, direct.layers, std::move(direct.plain));
    FUZZ_CHECK(direct_imported.has_value() && direct_imported->notes == imported->notes &&
                   saved(direct_imported->document) == saved(imported->document),
               "the direct route makes the same document");
    // Written as a file (where the built-in schema takes it), the open, which reads the plain layers as
    // the node changes are decoded and keeps stand-ins of their records, makes what the tree route
    // makes of the same file.
    static const fig::KiwiSchema schema = *fig::parse_schema_text(fig::fig_schema_text());
    // Looked up once and kept for later inputs, as the built-in schema is the same for each of
    // them.
    static const std::uint32_t root = *fig::find_kiwi_definition(schema, "Message");
    // A message that cannot be encoded or packed skips this last comparison without failing, since
    // the routes above have already been checked.
    if (auto encoded = fig::encode_kiwi_message(schema, root, message))
        if (auto file = fig::write_fig_container(fig::encode_kiwi_schema(schema), *encoded)) {
            // The same bytes are opened in one go and also decoded to a message, which gives the
            // tree route exactly what the open had to work from.
            auto opened = fig::read_fig_file(*file, "fuzz");
            auto decoded = fig::decode_fig_file(*file);
            FUZZ_CHECK(opened.has_value() && decoded.has_value(), "a file written opens");
            // Uses the budget that the decode reports, not the 2000 from above, so that the tree
            // route is not cut off at a layer count other than the file's own.
            auto tree = fig::map_fig_document(decoded->message, "fuzz", decoded->layer_budget,
                                              fig::FigTreeForm::for_import);
            auto tree_imported = rest::import_rest_file_releasing(
                std::move(tree.tree), nullptr, {}, std::move(tree.networks), decoded->layer_budget, true);
            // The saved documents alone are compared here, not the notes.
            FUZZ_CHECK(tree_imported.has_value() && saved(opened->document) == saved(tree_imported->document),
                       "the open of a file makes what the tree route makes");
        }
    return 0;
}
