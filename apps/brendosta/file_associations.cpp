/*
 * Registers the running program as the desktop's handler for its own file type and link scheme by
 * writing per-user files. The usual path is association_setup, which gathers paths and tools, then
 * ensure_file_associations, which stops if a machine-wide entry already serves this program and
 * otherwise registers. Registration compares the stamp in the present entry with the expected one,
 * rewrites the files only on a mismatch, and then claims the defaults in mimeapps.list on every
 * run. The text helpers work on strings alone, so parsing and editing stay separate from file
 * access.
 */
#include "apps/brendosta/file_associations.h"

#include <unistd.h>

#include <filesystem>

#include <fmt/format.h>

#include "apps/brendosta/invite_registrar.h"
#include "base/log.h"
#include "format/staging_write.h"
#include "platform/files.h"
#include "platform/programs.h"
#include "platform/small_file.h"

namespace brendosta::app {
namespace {

constexpr std::uint64_t kReadLimit = 1 << 20;
constexpr double kToolTimeout = 20;
constexpr std::string_view kDefaultsSection = "[Default Applications]";

// A carriage return is stripped at the end only, so lines from a file with CRLF endings still
// compare equal to plain keys and headers.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

// The views point into `text`, which must outlive them. A final newline adds no empty line:
// "a\nb\n" gives "a" and "b", while "a\n\nb" keeps the blank one between them.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        out.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

// The value of `key` in the [Desktop Entry] group of an entry.
std::optional<std::string> entry_value(std::string_view entry, std::string_view key) {
    bool in_group = false;
    for (std::string_view line : lines_of(entry)) {
        line = trim(line);
        if (line.starts_with('[')) {
            // Each header switches the flag, so a key of the same name in another group, such as
            // an action's own Exec, is not picked up.
            in_group = line == "[Desktop Entry]";
            continue;
        }
        if (!in_group) continue;
        const std::size_t eq = line.find('=');
        // The key must match whole: a localized "Name[de]" is not "Name". The first match wins.
        if (eq == std::string_view::npos || trim(line.substr(0, eq)) != key) continue;
        return std::string(trim(line.substr(eq + 1)));
    }
    return std::nullopt;
}

tl::expected<void, std::string> write_file(const std::string& folder, std::string_view name,
                                           std::string_view bytes) {
    if (auto made = platform::make_folders(folder); !made)
        return tl::unexpected(fmt::format("couldn't make {}: {}", folder, made.error().message));
    const std::string path = folder + "/" + std::string(name);
    if (auto w = format::staging_path_next_to(path, bytes); !w)
        return tl::unexpected(fmt::format("couldn't write {}: {}", path, w.error().message));
    return {};
}

// A missing tool is skipped, and a failed or timed-out one is only logged, because the files are
// already in place by then and registration carries on.
void run_tool(const std::optional<std::string>& tool, const std::string& folder) {
    if (!tool) return;
    auto ran = platform::run_program(*tool, {folder}, kToolTimeout);
    if (!ran || ran->exit_status != 0)
        base::log("brendosta", base::LogLevel::Info, fmt::format("{} {} did not finish", *tool, folder));
}

// Sets the default in mimeapps.list when it differs; true when it wrote.
tl::expected<bool, std::string> claim_default(const AssociationSetup& setup, std::string_view mime) {
    const std::string path = setup.config_home + "/mimeapps.list";
    const std::string text = platform::read_small_file(path, kReadLimit).value_or("");
    // Leaving early keeps the user's file untouched when the default is already right, and lets
    // the caller report that nothing changed.
    if (mimeapps_default(text, mime) == kAssociationEntry) return false;
    if (auto w = write_file(setup.config_home, "mimeapps.list",
                            with_mimeapps_default(text, mime, kAssociationEntry));
        !w)
        return tl::unexpected(w.error());
    return true;
}

}  // namespace

// The stamp is the sole test of whether the written files are current. It holds the program's
// path, so a program moved from /opt/a to /opt/b no longer matches and is registered anew. A
// change to the entry's or the MIME package's text reaches users who already have them only if the
// stamp changes too.
std::string association_stamp(std::string_view program) {
    return fmt::format("v2|{}|pelto,svg,png,jpg,jpeg||pelto", program);
}

std::optional<std::string> association_desktop_entry(std::string_view program,
                                                     std::optional<std::string_view> icon) {
    auto exec = desktop_exec_line(program);
    if (!exec) return std::nullopt;
    // The line brings its own newline, so without an icon the placeholder vanishes and leaves no
    // blank line in the entry.
    const std::string icon_line = icon ? fmt::format("Icon={}\n", *icon) : std::string();
    return fmt::format(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Pelto\n"
        "GenericName=Design\n"
        "Comment=Design editor\n"
        "Exec={}\n"
        "{}"
        "Terminal=false\n"
        "Categories=Graphics;VectorGraphics;\n"
        "MimeType={}\n"
        "X-Pelto-Stamp={}\n",
        *exec, icon_line, kAssociationMimeTypes, association_stamp(program));
}

std::string native_mime_package() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"application/x-pelto\">\n"
           "    <comment>Pelto design</comment>\n"
           "    <glob pattern=\"*.pelto\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

// Returns the first match within the section. A key with nothing after the equals sign gives an
// empty string, which differs from none, the result for a key that isn't there.
std::optional<std::string> mimeapps_default(std::string_view text, std::string_view mime) {
    bool in_section = false;
    for (std::string_view line : lines_of(text)) {
        line = trim(line);
        if (line.starts_with('[')) {
            in_section = line == kDefaultsSection;
            continue;
        }
        if (!in_section) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || trim(line.substr(0, eq)) != mime) continue;
        std::string_view value = trim(line.substr(eq + 1));
        // The first of a list of entries is the default.
        value = value.substr(0, value.find(';'));
        return std::string(value);
    }
    return std::nullopt;
}

// Copies the text line by line and puts the new line where the old one stood, at the end of the
// section if there was none, or in a new section at the end of the text. Every line written ends
// in a newline, even if the last one of the input did not.
std::string with_mimeapps_default(std::string_view text, std::string_view mime, std::string_view value) {
    std::vector<std::string_view> lines = lines_of(text);
    std::string out;
    // An empty value counts as placed from the start, so place() never writes and the matching
    // lines are simply dropped.
    bool in_section = false, seen_section = false, placed = value.empty();
    auto place = [&] {
        if (!placed) out += fmt::format("{}={};\n", mime, value);
        placed = true;
    };
    for (std::string_view raw : lines) {
        const std::string_view line = trim(raw);
        if (line.starts_with('[')) {
            // The next header ends the section, so this is the last chance to add a missing key
            // inside it.
            if (in_section) place();
            in_section = line == kDefaultsSection;
            seen_section = seen_section || in_section;
            out += std::string(raw) + "\n";
            continue;
        }
        if (in_section) {
            // Only the first match is replaced; later duplicates are dropped as well, since
            // place() writes once. Matching uses the trimmed line, but other lines are copied raw,
            // with their spacing and carriage returns.
            const std::size_t eq = line.find('=');
            if (eq != std::string_view::npos && trim(line.substr(0, eq)) == mime) {
                place();
                continue;
            }
        }
        out += std::string(raw) + "\n";
    }
    // The section may run to the end of the text with no header after it.
    if (in_section) place();
    if (!seen_section && !value.empty()) {
        // Sets the new section off by one blank line: "x=y\n" gains a newline first, while empty
        // text starts straight with the header.
        if (!out.empty() && !out.ends_with("\n\n")) out += "\n";
        out += std::string(kDefaultsSection) + "\n";
        place();
    }
    return out;
}

// The entry's own escapes first, then the quotes' and %%.
std::string desktop_exec_program(std::string_view value) {
    std::string exec;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Two backslashes become one and the second is stepped over, so four in the file leave two
        // for the quoting pass below. Other escapes stay as written.
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\') ++i;
        exec += value[i];
    }
    // Unquoted, the program ends at the first space, or is the whole value if there is none.
    if (!exec.starts_with('"')) return exec.substr(0, exec.find(' '));
    std::string out;
    for (std::size_t i = 1; i < exec.size() && exec[i] != '"'; ++i) {
        // Steps over the escaping character and keeps the one after it: "/opt/50%%/pelto" in
        // quotes gives /opt/50%/pelto, and two backslashes give one. A single percent sign is
        // kept.
        if ((exec[i] == '\\' || (exec[i] == '%' && exec.compare(i, 2, "%%") == 0)) && i + 1 < exec.size())
            ++i;
        out += exec[i];
    }
    return out;
}

namespace {

// Compares whole items, so "image/svg" is not found in "image/svg+xml;". The semicolon that ends a
// list leaves nothing behind it and stops the loop.
bool lists_type(std::string_view types, std::string_view mime) {
    for (std::string_view rest = types; !rest.empty();) {
        const std::size_t semi = rest.find(';');
        if (trim(rest.substr(0, semi)) == mime) return true;
        if (semi == std::string_view::npos) break;
        rest.remove_prefix(semi + 1);
    }
    return false;
}

}  // namespace

bool registered_machine_wide(const AssociationSetup& setup) {
    for (const std::string& dir : setup.data_dirs) {
        auto entry =
            platform::read_small_file(dir + "/applications/" + std::string(kAssociationEntry), kReadLimit);
        if (!entry) continue;
        auto exec = entry_value(*entry, "Exec");
        auto types = entry_value(*entry, "MimeType");
        // Both types are required, even when invite links are off. An entry that falls short
        // doesn't end the search; the next folder is tried.
        if (!exec || !types || !lists_type(*types, kNativeMimeType) || !lists_type(*types, kSchemeMimeType))
            continue;
        // The same program, however its path or the arguments after it are written.
        const std::string program = desktop_exec_program(*exec);
        // With the error code, a path that doesn't exist counts as a different program instead of
        // throwing.
        std::error_code ec;
        if (program == setup.program || std::filesystem::equivalent(program, setup.program, ec)) return true;
    }
    return false;
}

// Can be called again at any time: with a matching stamp and the defaults in place it writes
// nothing and returns false. An error may come after some files have been written; a later call
// then picks up from what it finds.
tl::expected<bool, std::string> register_file_associations(const AssociationSetup& setup) {
    const std::optional<std::string> entry = association_desktop_entry(setup.program);
    if (!entry) return tl::unexpected(fmt::format("a desktop entry can't start {}", setup.program));
    const std::string applications = setup.data_home + "/applications";
    const std::string entry_path = applications + "/" + std::string(kAssociationEntry);
    const std::optional<std::string> present = platform::read_small_file(entry_path, kReadLimit);
    // An entry without a stamp is stale too, because an empty optional never equals the expected
    // text.
    const bool stale = !present || entry_value(*present, "X-Pelto-Stamp") != association_stamp(setup.program);
    bool changed = false;
    if (stale) {
        // The MIME package first: the entry carries the stamp, so a run that stops early tries again.
        if (auto w = write_file(setup.data_home + "/mime/packages", "pelto.xml", native_mime_package()); !w)
            return tl::unexpected(w.error());
        if (auto w = write_file(applications, kAssociationEntry, *entry); !w)
            return tl::unexpected(w.error());
        // The result is ignored, as the old entry is usually not there.
        const std::string old = applications + "/" + std::string(kOldInviteEntry);
        (void)::unlink(old.c_str());
        // The tools read the folders just written, so they must run after both writes.
        run_tool(setup.update_mime_database, setup.data_home + "/mime");
        run_tool(setup.update_desktop_database, applications);
        changed = true;
    }
    // Claimed outside the stale branch, so a default that another program took is won back even
    // when the entry is current.
    auto claimed = claim_default(setup, kNativeMimeType);
    if (!claimed) return tl::unexpected(claimed.error());
    changed = changed || *claimed;
    // Without invite links the scheme's default stays as it is; it is not removed.
    if (setup.invite_links) {
        auto scheme = claim_default(setup, kSchemeMimeType);
        if (!scheme) return tl::unexpected(scheme.error());
        changed = changed || *scheme;
    }
    return changed;
}

// False can mean a machine-wide entry, nothing left to write, or a failure; only the failure is
// logged.
bool ensure_file_associations(const AssociationSetup& setup) {
    if (registered_machine_wide(setup)) return false;
    auto done = register_file_associations(setup);
    if (!done) {
        base::log("brendosta", base::LogLevel::Info, fmt::format("file associations: {}", done.error()));
        return false;
    }
    return *done;
}

std::optional<AssociationSetup> association_setup(const platform::EnvLookup& env, bool invite_links) {
    std::optional<std::string> program = platform::own_program_path();
    std::optional<std::string> data = platform::user_data_home(env);
    std::optional<std::string> config = platform::user_config_home(env);
    if (!program || !data || !config) return std::nullopt;
    AssociationSetup setup;
    setup.program = std::move(*program);
    setup.data_home = std::move(*data);
    setup.config_home = std::move(*config);
    std::string dirs = env("XDG_DATA_DIRS").value_or("");
    // The XDG base directory specification gives these two folders for a variable that is unset or
    // empty.
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    for (std::string_view rest = dirs; !rest.empty();) {
        const std::size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        // Relative and empty items are skipped: "/usr/share::data" yields only /usr/share. The
        // order is kept, and registered_machine_wide searches in it.
        if (!dir.empty() && dir.front() == '/') setup.data_dirs.emplace_back(dir);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    setup.update_mime_database = platform::find_program("update-mime-database", env);
    setup.update_desktop_database = platform::find_program("update-desktop-database", env);
    setup.invite_links = invite_links;
    return setup;
}

}  // namespace brendosta::app
