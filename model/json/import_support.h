#pragma once
// Small readers for the foreign-file importers and the published-library reader. Each reads a few fields
// of foreign data and answers a plain value, or records a fixed note or warning; none fails except the
// library image entry, which passes on the archive's error.
//
// REST data is a value tree whose numbers all count as 64-bit floats. `.fig` data is decoded kiwi values;
// a layer is described by a stack of them (its change record and what is layered over it), searched from
// the last to the first: the first object with an entry of the name decides, whatever its value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "geom/geom.h"
#include "json/json_fwd.h"
#include "model/json/frame.h"
#include "model/json/kiwi_value.h"

namespace brendosta::model::json {

// Bool (0 or 1), Int, Uint and Float as a 64-bit float; other kinds are no number.
std::optional<double> kiwi_number(const KiwiValue& v);
// Str and Enum give their text; other kinds are no name.
std::optional<std::string_view> kiwi_name(const KiwiValue& v);
// The first entry of the name in an Object; nothing for other kinds.
const KiwiValue* kiwi_field(const KiwiValue& v, std::string_view name);

// The records describing one layer, first to last; members that are not Objects are passed over.
using LayerStack = std::vector<const KiwiValue*>;
const KiwiValue* stack_field(std::span<const KiwiValue* const> stack, std::string_view name);

// While one lives on a thread, stack_field answers for that very stack (the same span of records) from a
// table built once, with the same answers: the records of a saved layer hold dozens of entries and one
// mapping searches them a hundred times. Narrow stacks get no table. The records must outlive it and stay
// unchanged; the one made last on a thread is the one consulted, and ending it restores the one before.
class StackFieldIndex {
  public:
    explicit StackFieldIndex(std::span<const KiwiValue* const> stack);
    ~StackFieldIndex();
    StackFieldIndex(const StackFieldIndex&) = delete;
    StackFieldIndex& operator=(const StackFieldIndex&) = delete;

    // The entry stack_field finds, when this table serves the stack.
    std::optional<const KiwiValue*> find(std::span<const KiwiValue* const> stack,
                                         std::string_view name) const;

  private:
    std::span<const KiwiValue* const> stack_;
    // Open addressing, twice as many slots as entries at least: a name and its entry, empty slots null.
    std::vector<std::pair<std::string_view, const KiwiValue*>> slots_;
    StackFieldIndex* previous_ = nullptr;
};

// A layer's stack and, once the mapping has settled it, its size.
struct MappingContext {
    LayerStack stack;
    std::optional<geom::Vec2> size;
};
// The settled size, else the stack's `size` read as a vector.
std::optional<geom::Vec2> layer_size(const MappingContext& ctx);

// "{sessionID}:{localID}", each cut to an unsigned 64-bit integer (negative 0, too large the largest).
std::optional<std::string> read_fig_guid(const KiwiValue& v);

// A guid as its two numbers: equal exactly when their texts are, and made without building the text.
struct FigGuid {
    std::uint64_t session = 0;
    std::uint64_t local = 0;
    bool operator==(const FigGuid&) const = default;
};
struct FigGuidHash {
    std::size_t operator()(const FigGuid& g) const noexcept {
        std::uint64_t h = (g.session * 0x9E3779B97F4A7C15ull) ^ g.local;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};
// The numbers read_fig_guid's text shows.
std::optional<FigGuid> read_fig_guid_numbers(const KiwiValue& v);
std::string fig_guid_text(const FigGuid& g);
// The guid whose text this is; none for any other text (signs, leading zeros, blanks, out of range).
std::optional<FigGuid> parse_fig_guid_text(std::string_view text);
// Keys that sort as the texts do (compared as pairs), for sorting many guids.
struct FigGuidTextKey {
    unsigned __int128 session = 0;  // "{session}:" as base-11 digits (':' the largest), zero-padded
    unsigned __int128 local = 0;    // "{local}" as base-11 digits (the end below every digit)
    friend bool operator<(const FigGuidTextKey& a, const FigGuidTextKey& b) {
        return a.session != b.session ? a.session < b.session : a.local < b.local;
    }
};
FigGuidTextKey fig_guid_text_key(const FigGuid& g);
inline constexpr std::string_view kEmptyFigGuid = "4294967295:4294967295";
std::optional<geom::Vec2> read_fig_vector(const KiwiValue& v);
// m00 m01 m02 / m10 m11 m12, all present and finite.
std::optional<geom::Affine> read_fig_transform(const KiwiValue& v);
// The variable id of an ALIAS variable-data object, never the empty id.
std::optional<std::string> read_fig_variable_alias(const KiwiValue& v);

// --- Notes and warnings ------------------------------------------------------------------------------

inline constexpr std::size_t kMaxDistinctNotes = 200;

struct ImportNote {
    std::string text;
    std::uint64_t count = 1;
    bool operator==(const ImportNote&) const = default;
};
using ImportNotes = std::vector<ImportNote>;
// A repeat raises the count; a new text is appended while fewer than 200 are held.
void push_import_note(ImportNotes& notes, std::string text);

using WarningList = std::vector<std::string>;
// Added when fewer than 200 are held and no equal text is there.
void push_unique_warning(WarningList& warnings, std::string text);

// --- REST routines -----------------------------------------------------------------------------------

// An object whose `x` and `y` are finite numbers.
std::optional<geom::Point> rest_point_from_value(const brendosta::json::Json& v);
struct PointCount {
    bool valid = false;
    std::uint32_t count = 0;  // 3 to 1000 when valid
    bool operator==(const PointCount&) const = default;
};
// `pointCount`: a finite number of at least 3, capped at 1000 and cut toward zero.
PointCount rest_point_count(const brendosta::json::Json& layer);
inline constexpr std::string_view kDefaultPointCountNote =
    "stars and polygons without point counts or geometry use the default point count";
void note_default_point_count(ImportNotes& notes);

// --- .fig routines -----------------------------------------------------------------------------------

// The constraint of `field` through the stack: MAX and FIXED_MAX give `max_side`, STRETCH `both_sides`,
// CENTER and SCALE themselves, anything else (or nothing) `min_side`.
std::string_view fig_constraint_name(std::span<const KiwiValue* const> stack, std::string_view field,
                                     std::string_view min_side, std::string_view max_side,
                                     std::string_view both_sides);
// The REST form of a `.fig` constraint's name: MAX and FIXED_MAX `max_side`, STRETCH `both_sides`,
// CENTER and SCALE themselves, anything else or none `min_side`.
std::string_view fig_constraint_of(std::optional<std::string_view> name, std::string_view min_side,
                                   std::string_view max_side, std::string_view both_sides);
// The paint array of `field` when one of its paints (or of their gradient stops) is bound to a variable.
const KiwiValue* fig_variable_bound_paints(std::span<const KiwiValue* const> stack, std::string_view field);
// The layer's size on the axis ('x' or 'y') over the vector data's normalized size; 1 when either is
// unknown, not finite, the divisor is not above 1e-9, or the quotient overflows.
double fig_normalized_scale(const MappingContext& ctx, const KiwiValue& vector_data, char axis);
// False only for an object whose `isSlotContent` is the Bool true.
bool fig_is_not_slot_content(const KiwiValue& v);

// Subsystem of the `.fig` import that turns a commands blob into path data (none when it does not decode).
using FigPathDecoder = std::function<std::optional<std::string>(std::span<const std::uint8_t> blob)>;
// Whether one of the geometry fields (tried in order) holds an element whose `commandsBlob` indexes a
// blob that decodes to path data that is not empty.
bool fig_has_drawable_geometry(std::span<const std::string_view> names, const KiwiValue& v,
                               std::span<const KiwiBytes> blobs, const FigPathDecoder& decode);

using FigLayerTable = std::map<std::string, const KiwiValue*, std::less<>>;
// The record of a layer id; null for none.
using FigLayerFinder = std::function<const KiwiValue*(std::string_view id)>;
// One end of a connector (`connectorStart`, `connectorEnd`): on its endpoint layer (which must share the
// connector's parent) at its relative position, else at its own `position`.
std::optional<geom::Point> fig_connector_endpoint(std::span<const KiwiValue* const> stack,
                                                  const FigLayerFinder& layers,
                                                  std::optional<std::string_view> parent_id,
                                                  std::string_view field);
std::optional<geom::Point> fig_connector_endpoint(std::span<const KiwiValue* const> stack,
                                                  const FigLayerTable& layers,
                                                  std::optional<std::string_view> parent_id,
                                                  std::string_view field);
inline constexpr std::string_view kEmptyConnectorWarning = "connectors whose ends can't be placed are empty";

// Reads up to the first carriage return or line feed (true) or the end (false), advancing `chars`.
bool text_has_line_break(std::string_view& chars);
// "text path {reason}; text imports off its path".
void warn_text_path(WarningList& warnings, std::string_view reason);

// Follows `redirects` from `key` (at most 257 steps, so a cycle ends) and looks the result up in `targets`.
std::optional<std::string> resolve_redirected_key(
    const std::map<std::string, std::string, std::less<>>* targets,
    const std::map<std::string, std::string, std::less<>>& redirects, std::string key);
inline constexpr std::size_t kMaxRedirects = 257;

MappingContext single_record_stack(const KiwiValue& record);
void warning_sink(WarningList& warnings, std::string text);

// --- Library images ----------------------------------------------------------------------------------

// An archive's entry under a byte limit: "{name} is too large" over it, "{name}: {cause}" for other
// failures.
using ArchiveEntryReader = std::function<tl::expected<std::vector<std::uint8_t>, std::string>(
    std::string_view name, std::uint64_t limit)>;
inline constexpr std::uint64_t kMaxLibraryImageBytes = 536870912;  // 512 MiB

// The entries to look an image up under, in order; none when the name is not a hash text (image names
// come from files and may not walk out of the images folder).
std::optional<std::array<std::string, 2>> library_image_entry_names(std::string_view image_name);
// The entry's bytes under the smaller of the budget left and 512 MiB. Only the entries named above are
// read: another name is refused with "{name}: not a library image entry".
tl::expected<std::vector<std::uint8_t>, std::string> read_library_image_entry(
    const ArchiveEntryReader& archive, std::uint64_t budget_left, std::string entry_name);

}  // namespace brendosta::model::json
