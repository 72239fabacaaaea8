#include "apps/brendosta/invite_registrar.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "base/unicode.h"
#include "format/staging_write.h"
#include "platform/files.h"
#include "platform/programs.h"

namespace brendosta::app {

namespace {

constexpr double kXdgMimeTimeout = 10;
constexpr std::uint64_t kEntryReadLimit = 64 * 1024;
constexpr int kMaxFolderLevels = 64;

std::string parent_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return std::string(s);
}

}  // namespace

std::optional<std::string> desktop_exec_line(std::string_view program) {
    if (program.empty() || !base::is_valid_utf8(program)) return std::nullopt;
    // Inside the quotes ", `, $ and \ take a backslash; the entry's own escapes then double every
    // backslash, and a literal % is written %%.
    std::string quoted = "\"";
    for (char c : program) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return std::nullopt;
        switch (c) {
            case '"':
            case '`':
            case '$':
                quoted += "\\\\";
                quoted += c;
                break;
            case '\\':
                quoted += "\\\\\\\\";
                break;
            case '%':
                quoted += "%%";
                break;
            default:
                quoted += c;
        }
    }
    quoted += "\" %u";
    return quoted;
}

std::optional<std::string> invite_desktop_entry(std::string_view program) {
    auto exec = desktop_exec_line(program);
    if (!exec) return std::nullopt;
    return fmt::format(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Pelto\n"
        "Comment=Opens Pelto invite links\n"
        "Exec={}\n"
        "Terminal=false\n"
        "NoDisplay=true\n"
        "MimeType={};\n",
        *exec, kInviteMimeType);
}

bool runs_from_build_folder(const std::string& program) {
    std::string folder = parent_of(program);
    for (int level = 0; level < kMaxFolderLevels; ++level) {
        if (platform::lstat_path(folder + (folder == "/" ? "" : "/") + "CMakeCache.txt")) return true;
        if (folder == "/") return false;
        folder = parent_of(folder);
    }
    return false;
}

std::string DesktopLinkRegistrar::entry_path() const {
    return setup_.applications_dir + "/" + std::string(kInviteDesktopFile);
}

bool DesktopLinkRegistrar::is_registered() {
    const std::optional<std::string> wanted = invite_desktop_entry(setup_.program);
    if (!wanted) return false;
    auto fd = platform::open_path(entry_path(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (!fd) return false;
    auto text = platform::read_regular_file(fd->get(), kEntryReadLimit + 1);
    if (!text || *text != *wanted) return false;
    // Without the tool the entry alone names the opener; with it, the scheme's default must be ours.
    if (!setup_.xdg_mime) return true;
    auto query = platform::run_program(*setup_.xdg_mime, {"query", "default", std::string(kInviteMimeType)},
                                       kXdgMimeTimeout);
    return query && query->exit_status == 0 && trimmed(query->output) == kInviteDesktopFile;
}

tl::expected<void, std::string> DesktopLinkRegistrar::register_invite_scheme(bool on) {
    const std::string path = entry_path();
    if (!on) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return tl::unexpected(
                fmt::format("couldn't remove {}: {}", path, platform::last_os_error().message));
        return {};
    }
    if (!setup_.offered)
        return tl::unexpected(std::string("a copy run from a build folder registers no links"));
    const std::optional<std::string> entry = invite_desktop_entry(setup_.program);
    if (!entry) return tl::unexpected(fmt::format("a desktop entry can't start {}", setup_.program));
    if (auto made = platform::make_folders(setup_.applications_dir); !made)
        return tl::unexpected(
            fmt::format("couldn't make {}: {}", setup_.applications_dir, made.error().message));
    if (auto written = format::staging_path_next_to(path, *entry); !written)
        return tl::unexpected(fmt::format("couldn't write {}: {}", path, written.error().message));
    if (!setup_.xdg_mime) return {};
    auto set = platform::run_program(
        *setup_.xdg_mime, {"default", std::string(kInviteDesktopFile), std::string(kInviteMimeType)},
        kXdgMimeTimeout);
    if (!set) return tl::unexpected(set.error());
    if (set->exit_status != 0)
        return tl::unexpected(fmt::format("xdg-mime ended with status {}", set->exit_status));
    return {};
}

std::unique_ptr<engine::InviteSchemeRegistrar> desktop_link_registrar(const platform::EnvLookup& env) {
    std::optional<std::string> program = platform::own_program_path();
    std::optional<std::string> folder = platform::user_applications_dir(env);
    if (!program || !folder) return nullptr;
    DesktopRegistrarSetup setup;
    setup.offered = !runs_from_build_folder(*program);
    setup.program = std::move(*program);
    setup.applications_dir = std::move(*folder);
    setup.xdg_mime = platform::find_program("xdg-mime", env);
    return std::make_unique<DesktopLinkRegistrar>(std::move(setup));
}

}  // namespace brendosta::app
