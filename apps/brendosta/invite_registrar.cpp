/*
 * Makes the editor the program that opens invite links, and tells whether it already is.
 * desktop_link_registrar finds the program and the user's folders and hands them to a
 * DesktopLinkRegistrar, which reads the scheme's default entry from mimeapps.list and compares
 * that entry's Exec line with the one built for this program. Registering takes one of two paths:
 * with a machine-wide entry at most the user's default changes, otherwise
 * register_file_associations does the work. No answer is cached, so is_registered reads the files
 * again at each call.
 */
#include "apps/brendosta/invite_registrar.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/unicode.h"
#include "format/staging_write.h"
#include "platform/files.h"
#include "platform/programs.h"

namespace brendosta::app {

namespace {

constexpr std::uint64_t kEntryReadLimit = 64 * 1024;
constexpr int kMaxFolderLevels = 64;

std::string parent_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // A name without a slash and a path directly under the root, such as /pelto, both give /, the
    // folder where the walk in runs_from_build_folder ends.
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::optional<std::string> desktop_exec_line(std::string_view program) {
    if (program.empty() || !base::is_valid_utf8(program)) return std::nullopt;
    // Inside the quotes ", `, $ and \ take a backslash; the entry's own escapes then double every
    // backslash, and a literal % is written %%.
    std::string quoted = "\"";
    for (char c : program) {
        // Without the cast, bytes of a multi-byte UTF-8 character could be negative and fall under
        // the control-character test below.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return std::nullopt;
        switch (c) {
            case '"':
            case '`':
            case '$':
                // A $ goes out as \\$: the entry's own escapes turn that into \$, and the quoting
                // rules turn that into a plain $.
                quoted += "\\\\";
                quoted += c;
                break;
            case '\\':
                // One backslash becomes four: the entry's escapes halve them to two, and the
                // quoting halves those to one.
                quoted += "\\\\\\\\";
                break;
            case '%':
                quoted += "%%";
                break;
            default:
                quoted += c;
        }
    }
    // The %u stays outside the quotes and is not doubled, because the launcher replaces it with
    // the link.
    quoted += "\" %u";
    return quoted;
}

bool runs_from_build_folder(const std::string& program) {
    std::string folder = parent_of(program);
    // Each round goes one folder up: /a/b/pelto looks in /a/b, then /a, then /. A path deeper than
    // the limit ends the walk and counts as outside a build folder.
    for (int level = 0; level < kMaxFolderLevels; ++level) {
        auto tag = platform::lstat_path(folder + (folder == "/" ? "" : "/") + "CACHEDIR.TAG");
        if (tag && tag->is_file) return true;
        if (folder == "/") return false;
        folder = parent_of(folder);
    }
    return false;
}

namespace {

std::optional<std::string> read_small(const std::string& path) {
    auto fd = platform::open_path(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (!fd) return std::nullopt;
    // One byte more than the limit is asked for, so that a longer file can be told from one of
    // exactly 65536 bytes.
    auto text = platform::read_regular_file(fd->get(), kEntryReadLimit + 1);
    if (!text || text->size() > kEntryReadLimit) return std::nullopt;
    return std::move(*text);
}

}  // namespace

namespace {

// The Exec value of an entry's [Desktop Entry] group.
std::optional<std::string> desktop_exec(std::string_view entry) {
    bool in_main = false;
    while (!entry.empty()) {
        const std::size_t end = entry.find('\n');
        std::string_view line = entry.substr(0, end);
        // After a last line without a newline the rest must become empty: npos + 1 wraps to 0 and
        // would read the same line forever.
        entry = end == std::string_view::npos ? std::string_view() : entry.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with('[')) {
            // Any other group header clears this again, so the Exec line of an additional action's
            // group is passed over.
            in_main = line == "[Desktop Entry]";
        } else if (in_main && line.starts_with("Exec=")) {
            return std::string(line.substr(5));
        }
    }
    return std::nullopt;
}

// A file name of the applications folder, nothing that leaves it.
bool plain_entry_name(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

}  // namespace

bool DesktopLinkRegistrar::is_registered() {
    const AssociationSetup& a = setup_.associations;
    const std::optional<std::string> wanted = desktop_exec_line(a.program);
    const std::string list = read_small(a.config_home + "/mimeapps.list").value_or("");
    const std::optional<std::string> entry = mimeapps_default(list, kSchemeMimeType);
    // An install's machine-wide entry opens the links unless the user chose another default.
    if (registered_machine_wide(a) && (!entry || *entry == kAssociationEntry)) return true;
    // The name comes out of mimeapps.list and is joined to a folder path below, so it has to be a
    // bare file name.
    if (!wanted || !entry || !plain_entry_name(*entry)) return false;
    const std::optional<std::string> text = read_small(a.data_home + "/applications/" + *entry);
    const std::optional<std::string> exec = text ? desktop_exec(*text) : std::nullopt;
    return exec && base::ascii_iequal(*exec, *wanted);
}

tl::expected<void, std::string> DesktopLinkRegistrar::register_invite_scheme(bool on) {
    // A copy, so that invite_links can be set for this call without changing setup_.
    AssociationSetup a = setup_.associations;
    const std::string old = a.data_home + "/applications/" + std::string(kOldInviteEntry);
    // The old entry is removed whether links are turned on or off; ENOENT only says there was
    // none.
    if (::unlink(old.c_str()) != 0 && errno != ENOENT)
        return tl::unexpected(fmt::format("couldn't remove {}: {}", old, platform::last_os_error().message));
    if (!on) {
        // Another program's registration stays.
        if (!is_registered()) return {};
        const std::string path = a.config_home + "/mimeapps.list";
        const std::optional<std::string> list = read_small(path);
        if (!list) return {};
        if (auto w = format::staging_path_next_to(path, with_mimeapps_default(*list, kSchemeMimeType, ""));
            !w)
            return tl::unexpected(fmt::format("couldn't write {}: {}", path, w.error().message));
        return {};
    }
    a.invite_links = true;
    if (registered_machine_wide(a)) {
        // The install's entry serves: only a default the user gave to another program is taken back.
        if (is_registered()) return {};
        const std::string path = a.config_home + "/mimeapps.list";
        const std::string list = read_small(path).value_or("");
        // The folder has to exist before the list is written into it, and a new user may not have
        // one yet.
        if (auto made = platform::make_folders(a.config_home); !made)
            return tl::unexpected(fmt::format("couldn't make {}: {}", a.config_home, made.error().message));
        if (auto w = format::staging_path_next_to(
                path, with_mimeapps_default(list, kSchemeMimeType, kAssociationEntry));
            !w)
            return tl::unexpected(fmt::format("couldn't write {}: {}", path, w.error().message));
        return {};
    }
    auto done = register_file_associations(a);
    if (!done) return tl::unexpected(done.error());
    return {};
}

std::unique_ptr<engine::InviteSchemeRegistrar> desktop_link_registrar(const platform::EnvLookup& env) {
    std::optional<AssociationSetup> associations = association_setup(env, false);
    if (!associations) return nullptr;
    DesktopRegistrarSetup setup;
    // This has to come before the next line, which moves the program's path away.
    setup.on_by_default = !runs_from_build_folder(associations->program);
    setup.associations = std::move(*associations);
    return std::make_unique<DesktopLinkRegistrar>(std::move(setup));
}

}  // namespace brendosta::app
