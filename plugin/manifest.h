#pragma once
// The plug-in manifest: its records, their reader (object or positional array form, text or value tree)
// and its three written forms: a JSON value (members sorted, as every value the engine reports), and
// compact and indented texts that keep the declaration order of the fields. Reading checks only form and
// JSON types; the limits and content rules are validation.h's.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_fwd.h"

#include "base/enum_names.h"
#include "json/errors.h"
#include "json/name_table.h"
#include "json/value.h"

namespace brendosta::plugin {

using json::CodecResult;
using json::Json;

enum class Access : std::uint8_t { read, write };
inline constexpr std::array<std::string_view, 2> kAccessNames = {"read", "write"};
base::EnumNames<kAccessNames> enum_names(Access);

enum class ParamKind : std::uint8_t { text, number, boolean, select, color, list, button, note };
inline constexpr std::array<std::string_view, 8> kParamKindNames = {"text",  "number", "boolean", "select",
                                                                    "color", "list",   "button",  "note"};
base::EnumNames<kParamKindNames> enum_names(ParamKind);

struct Permissions {
    Access access = Access::read;
    std::vector<std::string> commands;  // exact command ids or `prefix*`; empty allows every command
};

// A command parameter, and also a control of a plug-in panel.
struct Param {
    std::string name;
    std::string label;
    ParamKind type = ParamKind::text;
    std::optional<Json> default_value;  // key `default`, or `value` on input; null reads as none
    std::vector<std::string> options;
    std::optional<double> min;
    std::optional<double> max;
};

struct PluginCommand {
    std::string id;
    std::string label;
    std::vector<Param> params;
};

struct Manifest {
    std::string id;
    std::string name;
    std::string version;
    std::string description;
    std::string author;
    std::string main;
    std::uint32_t api = 1;
    Permissions permissions;
    std::vector<PluginCommand> commands;
    bool widget = false;
};

// One installed plug-in as the saved state keeps it (preferences key `plugins`).
struct InstalledPlugin {
    Manifest manifest;
    std::optional<std::string> path;    // the folder it was imported from; null reads as absent
    std::optional<std::string> source;  // where it came from; null reads as absent
};

std::string_view access_name(Access access);
std::string_view param_kind_name(ParamKind kind);

// The text of a manifest: exactly one record, then only white space. Errors carry their line and column
// (CodecError::to_string gives "{message} at line {} column {}"); nesting deeper than 127 levels is
// "recursion limit exceeded".
CodecResult<Manifest> deserialize_manifest(std::string_view text);
// An already parsed manifest (the copy kept in an installed-plug-in entry), by the same rules.
CodecResult<Manifest> manifest_from_json(const Json& v);
// A panel control or parameter alone, from text at the reader's position (the panel reader's elements).
struct ParamCodec {
    using Value = Param;
    static CodecResult<Param> from_value(const Json& v);
    static CodecResult<Param> from_buffered(const json::BufferedValue& v);
    static CodecResult<Param> from_text(json::TextReader& r);
};

// The saved list: a JSON array of entries, each with a required `manifest`.
CodecResult<std::vector<InstalledPlugin>> installed_plugins_from_json(const Json& v);
// Entries without a `path` are left out (they last only until the program ends); `path` and `source` are
// written when present.
Json installed_plugins_to_json(const std::vector<InstalledPlugin>& plugins);

// Empty texts and lists, absent limits and defaults and a false widget flag are left out; "commands" of
// the manifest and "version" are always there; a limit that is not finite is null.
Json permissions_to_json(const Permissions& permissions);
Json param_to_json(const Param& param);
Json command_to_json(const PluginCommand& command);
Json manifest_to_json(const Manifest& manifest);

// Declaration order, no white space.
std::string write_manifest_text(const Manifest& manifest);
// Declaration order, two spaces per level, one member or element per line.
std::string write_manifest_pretty(const Manifest& manifest);

}  // namespace brendosta::plugin
