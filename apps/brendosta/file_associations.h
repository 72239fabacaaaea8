#pragma once
// The editor's file associations on a freedesktop system, for the current user: one desktop entry
// (pelto.desktop) that opens .pelto files, SVG, PNG and JPEG images and pelto:// links, a MIME package
// that names *.pelto application/x-pelto, and the user's defaults for application/x-pelto (always) and
// for the link scheme (while invite links are allowed). A stamp inside the entry records what was
// written: while it matches, a run writes nothing beyond claiming a default back. SVG, PNG and JPEG are
// offered in "Open with" only, never made defaults.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "platform/app_data.h"

namespace brendosta::app {

inline constexpr std::string_view kAssociationEntry = "pelto.desktop";
inline constexpr std::string_view kOldInviteEntry = "pelto-invite-links.desktop";
inline constexpr std::string_view kNativeMimeType = "application/x-pelto";
inline constexpr std::string_view kSchemeMimeType = "x-scheme-handler/pelto";
inline constexpr std::string_view kAssociationMimeTypes =
    "application/x-pelto;image/svg+xml;image/png;image/jpeg;x-scheme-handler/pelto;";

struct AssociationSetup {
    std::string program;                 // the running program's path
    std::string data_home;               // $XDG_DATA_HOME: applications/ and mime/ below it
    std::string config_home;             // $XDG_CONFIG_HOME: mimeapps.list
    std::vector<std::string> data_dirs;  // machine-wide data folders ($XDG_DATA_DIRS)
    std::optional<std::string> update_mime_database, update_desktop_database;
    bool invite_links = false;  // the link scheme's default is claimed too
};

// "v2|{program}|pelto,svg,png,jpg,jpeg||pelto"
std::string association_stamp(std::string_view program);
// The icon's name in the icon theme: an install puts data/icons/pelto-icon.png there.
inline constexpr std::string_view kApplicationIcon = "pelto";

// The whole entry, its stamp included (and an `Icon` where an install provides one); none for a path a
// desktop entry cannot hold.
std::optional<std::string> association_desktop_entry(std::string_view program,
                                                     std::optional<std::string_view> icon = std::nullopt);
std::string native_mime_package();

// The program an entry's Exec value starts: its first word, unquoted as desktop_exec_line quotes it.
std::string desktop_exec_program(std::string_view exec);
// A machine-wide pelto.desktop whose Exec starts this program (the same file, however its path is written)
// and whose MimeType lists application/x-pelto and x-scheme-handler/pelto: then nothing per-user is written.
bool registered_machine_wide(const AssociationSetup& setup);
// Writes what is stale; true when anything was written.
tl::expected<bool, std::string> register_file_associations(const AssociationSetup& setup);
// register_file_associations unless the machine has them; never fails (false then).
bool ensure_file_associations(const AssociationSetup& setup);

// The default of a MIME type in a mimeapps.list text ([Default Applications]), and the text with it set
// (or removed, with an empty value), every other line kept.
std::optional<std::string> mimeapps_default(std::string_view text, std::string_view mime);
std::string with_mimeapps_default(std::string_view text, std::string_view mime, std::string_view value);

// The setup of this run; none when the program's path or the user's folders are unknown.
std::optional<AssociationSetup> association_setup(const platform::EnvLookup& env, bool invite_links);

}  // namespace brendosta::app
