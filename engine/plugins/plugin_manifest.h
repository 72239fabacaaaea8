#pragma once
// The plug-in manifest record and its three written forms: a JSON value (members sorted, as every value
// the engine reports), and compact and indented texts that keep the declaration order of the fields.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/enum_names.h"
#include "json/value.h"

namespace brendosta::engine {

enum class PluginAccess : std::uint8_t { read, write };
inline constexpr std::array<std::string_view, 2> kPluginAccessNames = {"read", "write"};
base::EnumNames<kPluginAccessNames> enum_names(PluginAccess);

enum class PluginParamKind : std::uint8_t { text, number, boolean, select, color, list, button, note };
inline constexpr std::array<std::string_view, 8> kPluginParamKindNames = {
    "text", "number", "boolean", "select", "color", "list", "button", "note"};
base::EnumNames<kPluginParamKindNames> enum_names(PluginParamKind);

struct PluginPermissions {
    PluginAccess access = PluginAccess::read;
    std::vector<std::string> commands;
};

struct PluginParam {
    std::string name;
    std::string label;
    PluginParamKind type = PluginParamKind::text;
    std::optional<json::Json> default_value;
    std::vector<std::string> options;
    std::optional<double> min;
    std::optional<double> max;
};

struct PluginCommand {
    std::string id;
    std::string label;
    std::vector<PluginParam> params;
};

struct PluginManifest {
    std::string id;
    std::string name;
    std::string version;
    std::string description;
    std::string author;
    std::string main;
    std::uint64_t api = 0;
    PluginPermissions permissions;
    std::vector<PluginCommand> commands;
    bool widget = false;
};

std::string_view access_name(PluginAccess access);
std::string_view param_kind_name(PluginParamKind kind);

// Empty texts and lists, absent limits and defaults and a false widget flag are left out; "commands" of
// the manifest is always there; a limit that is not finite is null.
json::Json serialize_plugin_permissions(const PluginPermissions& permissions);
json::Json serialize_plugin_param(const PluginParam& param);
json::Json serialize_plugin_command(const PluginCommand& command);
json::Json serialize_plugin_manifest(const PluginManifest& manifest);

// Declaration order, no white space.
std::string write_plugin_manifest(const PluginManifest& manifest);
// Declaration order, two spaces per level, one member or element per line.
std::string write_plugin_manifest_pretty(const PluginManifest& manifest);

}  // namespace brendosta::engine
