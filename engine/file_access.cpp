/*
 * Turns a caller's path into a link-free absolute one, matches it against the allowed roots and
 * then does the file work relative to an open root folder. The guard sits in a per-thread slot
 * that check_path_with_root reads; it returns the resolved path together with the root that
 * matched, and the later steps need both. An empty root means no guard was in force, and the path
 * is then used plainly. Reads go through open_file_to_read, while writes hand an open parent
 * folder and an entry name to the staging functions in format. Failures name the path as the
 * caller gave it.
 */
#include "engine/file_access.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "base/unicode.h"
#include "format/staging_write.h"
#include "platform/step_hook.h"

namespace brendosta::engine {

namespace {

// Each thread has its own slot and it starts out null, which means unconfined. Work passed to
// another thread doesn't bring the guard along: install it there, or pass a root that was checked
// earlier, as write_below_root allows.
thread_local SharedAccessGuard t_guard;

// Empty components are dropped, so "/a//b/" gives "a" and "b", and both "/" and "" give an empty
// list.
std::vector<std::string> split_components(std::string_view path) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i <= path.size()) {
        // find answers npos when no slash is left; capping it at the size makes the tail the last
        // component, and i then becomes size + 1, which ends the loop.
        const std::size_t j = std::min(path.find('/', i), path.size());
        if (j > i) out.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// Takes components without slashes; the result is absolute and has no trailing slash except for
// the root itself.
std::string join_components(const std::vector<std::string>& parts) {
    if (parts.empty()) return "/";
    std::string out;
    for (const std::string& p : parts) {
        out += '/';
        out += p;
    }
    return out;
}

// The absolute form with "." and ".." folded lexically (".." at the root stays at the root).
tl::expected<std::string, std::string> absolute_path(std::string_view path) {
    std::string full;
    if (!path.empty() && path.front() == '/') {
        full.assign(path);
    } else {
        auto cwd = platform::current_folder();
        if (!cwd) return tl::unexpected(cwd.error().message);
        // An empty path ends up here too and folds to the current folder, which is why check
        // refuses it before resolving.
        full = *cwd + "/" + std::string(path);
    }
    std::vector<std::string> kept;
    for (std::string& part : split_components(full)) {
        if (part == ".") continue;
        // Folding works on the text alone, before links are looked up: "/a/link/../b" becomes
        // "/a/b" wherever the link leads.
        if (part == "..") {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(std::move(part));
    }
    return join_components(kept);
}

// `kept` holds the names in the order they were stripped, innermost first, so it is walked
// backwards: "/" with {"b", "a"} gives "/a/b".
std::string with_kept(const std::string& canonical, const std::vector<std::string>& kept) {
    std::string out = canonical;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        // A canonical "/" already ends in a slash, and a second one would give "//a".
        if (out.empty() || out.back() != '/') out += '/';
        out += *it;
    }
    return out;
}

// "/a/b" gives {"/a", "b"} and "/a" gives {"/", "a"}. An empty parent means there was no slash at
// all, which callers treat as the end of the walk up.
std::pair<std::string, std::string> split_last(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A fixed ASCII set, so the answer doesn't depend on the locale and bytes of a multi-byte
// character don't match.
bool is_ascii_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Names that would open a device or an alternate stream on Windows, refused everywhere so that a script
// behaves alike on every system.
std::optional<std::string> device_name_reason(std::string_view name) {
    const std::string message = fmt::format("`{}` is a device or stream name, not a file", name);
    if (name.find(':') != std::string_view::npos) return message;
    // The part before the first dot decides, with trailing spaces dropped, so "nul.txt" and "NUL
    // .tar.gz" are both refused while "null.txt" passes.
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && is_ascii_space(stem.back()))
        stem.remove_suffix(1);
    std::string upper(stem);
    // Bytes outside a-z are left alone, so multi-byte UTF-8 characters survive for the decoding
    // below.
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    for (std::string_view d : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (upper == d) return message;
    }
    // Decoded because the superscript digits ¹, ² and ³ take two bytes each in UTF-8: "COM¹" is
    // five bytes but four characters.
    const std::u32string chars = base::decode_utf8(upper);
    if (chars.size() == 4) {
        const std::u32string head = chars.substr(0, 3);
        const char32_t last = chars[3];
        const bool numbered =
            (last >= U'0' && last <= U'9') || last == U'\u00B9' || last == U'\u00B2' || last == U'\u00B3';
        if ((head == U"COM" || head == U"LPT") && numbered) return message;
    }
    return std::nullopt;
}

// Climbs from the full path until canonical_path succeeds, then puts the missing names back. Take
// /a/link/x where the link leads to /b/new and only /b exists: x is kept, the link is replaced by
// /b/new, new is kept, and /b gives /b/new/x.
tl::expected<std::string, std::string> resolve_path(std::string_view path) {
    auto absolute = absolute_path(path);
    if (!absolute) return absolute;
    std::string current = *absolute;
    std::vector<std::string> kept;
    int links = 0;
    while (true) {
        auto canonical = platform::canonical_path(current);
        if (canonical) return with_kept(*canonical, kept);
        // Only ENOENT counts as a missing level. Climbing past another error, such as a denied
        // folder, would treat a level that may exist as one still to be created.
        if (canonical.error().code != ENOENT) return tl::unexpected(canonical.error().message);
        // lstat_path looks at the entry itself, so it finds a dangling link that canonical_path
        // reports as missing. Up to 40 such links are followed; the 41st ends the walk, so links
        // that lead to each other can't keep it going.
        if (auto entry = platform::lstat_path(current)) {
            // A link that leads nowhere stands for the file it names, which a write creates.
            if (!entry->is_link || ++links > 40)
                return tl::unexpected(std::string("a link that leads nowhere"));
            auto to = platform::final_link_target(current);
            if (!to) return tl::unexpected(to.error().message);
            // The target is folded like the first path, since the climb relies on an absolute path
            // without "." or "..". Names already in `kept` stay, because they lie below the link.
            auto folded = absolute_path(*to);
            if (!folded) return folded;
            current = std::move(*folded);
            continue;
        }
        if (current == "/")
            return tl::unexpected(std::string("`..` (or a drive) below a folder that doesn't exist"));
        auto [parent, name] = split_last(current);
        // The names tested here are the missing ones, which a write would create.
        if (auto refused = device_name_reason(name)) return tl::unexpected(*refused);
        if (parent.empty()) return tl::unexpected(std::string("no existing folder"));
        kept.push_back(name);
        current = parent;
    }
}

// Where a path that did not resolve would lie: its nearest existing ancestor, canonical, with the
// missing names after it.
std::optional<std::string> fallback_location(std::string_view path) {
    auto absolute = absolute_path(path);
    if (!absolute) return std::nullopt;
    std::string current = *absolute;
    std::vector<std::string> kept;
    // Unlike resolve_path this climbs past any error and doesn't chase dangling links. The result
    // only chooses between two error texts in check and must not be used to open anything.
    while (true) {
        if (auto canonical = platform::canonical_path(current)) return with_kept(*canonical, kept);
        if (current == "/") return std::nullopt;
        auto [parent, name] = split_last(current);
        if (parent.empty() || name.empty()) return std::nullopt;
        kept.push_back(name);
        current = parent;
    }
}

// Compares whole components, not text: /data contains /data/x and /data itself, but not /database.
// Both paths must already be canonical, since a link or ".." would be compared by its name.
bool is_under(const std::string& root, const std::string& path) {
    const std::vector<std::string> r = split_components(root);
    const std::vector<std::string> p = split_components(path);
    if (r.size() > p.size()) return false;
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i] != p[i]) return false;
    }
    return true;
}

// The pointers lead into the guard's own vectors, so the guard must outlive the list and whatever
// is picked from it.
std::vector<const std::string*> allowed_roots(const AccessGuard& g, AccessMode mode) {
    std::vector<const std::string*> out;
    if (mode == AccessMode::read) {
        for (const std::string& r : g.read_roots)
            out.push_back(&r);
    }
    for (const std::string& r : g.write_roots)
        out.push_back(&r);
    return out;
}

// The first match wins. Read roots are listed ahead of write roots, so a path inside one of each
// is read through the read root.
const std::string* root_containing(const std::vector<const std::string*>& roots, const std::string& path) {
    for (const std::string* r : roots) {
        if (is_under(*r, path)) return r;
    }
    return nullptr;
}

// `root` points into the guard handed to check, so copy the string before that guard can go away.
struct Checked {
    std::string resolved;
    const std::string* root = nullptr;
};

// A path is accepted only when it both resolves and lies in an allowed root; the remaining
// branches choose the refusal text.
tl::expected<Checked, std::string> check(const AccessGuard& guard, std::string_view path, AccessMode mode) {
    const std::vector<const std::string*> roots = allowed_roots(guard, mode);
    const std::string_view verb = mode == AccessMode::read ? "read" : "written";
    // Used for unresolved paths outside the roots too, so that refusal doesn't say why the path
    // failed to resolve or whether it exists.
    auto outside = [&]() -> tl::unexpected<std::string> {
        if (roots.empty())
            return tl::unexpected(fmt::format(
                "automation path rejected: no folder may be {} (no root for it was given): {}", verb, path));
        std::string list;
        for (const std::string* r : roots) {
            if (!list.empty()) list += ", ";
            list += display_path(*r);
        }
        return tl::unexpected(fmt::format(
            "automation path rejected: {} is outside the folders that may be {}: {}", path, verb, list));
    };
    if (path.empty()) return outside();
    // The system reads a path only up to a NUL, so the folded path would not be the one opened.
    if (path.find('\0') != std::string_view::npos)
        return tl::unexpected(fmt::format("automation path rejected: {}: a path can't hold a NUL byte",
                                          display_path(path.substr(0, path.find('\0')))));
    auto resolved = resolve_path(path);
    if (resolved) {
        if (const std::string* root = root_containing(roots, *resolved))
            return Checked{std::move(*resolved), root};
        return outside();
    }
    // The detailed reason is given only when the nearest existing ancestor puts the path inside an
    // allowed root.
    const std::optional<std::string> location = fallback_location(path);
    if (location && root_containing(roots, *location) != nullptr)
        return tl::unexpected(fmt::format("automation path rejected: {}: {}", path, resolved.error()));
    return outside();
}

// Expects `resolved` to be the root or lie below it. /a with /a/b/c gives "b/c"; the root "/"
// already ends in the separator, so only one character is cut and /b gives "b". The root itself
// gives "".
std::string relative_to(const std::string& root, const std::string& resolved) {
    if (resolved.size() <= root.size()) return "";
    return resolved.substr(root == "/" ? 1 : root.size() + 1);
}

EngineError os_failure(std::string_view path, const platform::OsError& e) {
    return Message{format::write_failure_text(path, e)};
}

// Opens a checked path: below its root without links, or plainly when no guard was in force.
platform::OsResult<platform::Fd> open_checked(const CheckedPath& c, int flags) {
    if (c.root.empty()) return platform::open_path(c.resolved, flags);
    auto root = platform::open_folder(c.root);
    if (!root) return tl::unexpected(root.error());
    // Opening starts from the root's descriptor with the relative rest, so the lookup doesn't walk
    // the full path by name again.
    return platform::open_beneath(root->get(), relative_to(c.root, c.resolved), flags);
}

}  // namespace

// A null guard clears the slot and leaves this thread unconfined.
void install_access_guard(SharedAccessGuard guard) {
    t_guard = std::move(guard);
}
// After the swap the parameter holds the old value, which the caller keeps in order to restore it,
// as with_access_guard does.
SharedAccessGuard swap_access_guard(SharedAccessGuard guard) {
    std::swap(t_guard, guard);
    return guard;
}
SharedAccessGuard current_access_guard() {
    return t_guard;
}

tl::expected<AccessGuard, std::string> parse_automation_roots_args(
    const std::vector<std::string>& read_roots, const std::vector<std::string>& write_roots) {
    AccessGuard guard;
    // Stops at the first bad folder, so no partly filled guard is returned.
    auto parse = [](std::string_view option, const std::vector<std::string>& texts,
                    std::vector<std::string>& out) -> tl::expected<void, std::string> {
        for (const std::string& t : texts) {
            // Roots are stored in canonical form because is_under compares them with resolved
            // paths: a root given through a link would otherwise match nothing.
            auto canonical = platform::canonical_path(t);
            if (!canonical)
                return tl::unexpected(fmt::format("{} {}: {}", option, t, canonical.error().message));
            auto info = platform::stat_path(*canonical);
            if (!info || !info->is_folder)
                return tl::unexpected(fmt::format("{} {}: not a folder", option, t));
            out.push_back(std::move(*canonical));
        }
        return {};
    };
    if (auto r = parse("--automation-read-root", read_roots, guard.read_roots); !r)
        return tl::unexpected(r.error());
    if (auto r = parse("--automation-write-root", write_roots, guard.write_roots); !r)
        return tl::unexpected(r.error());
    return guard;
}

// Uses the guard it is given and ignores the thread's slot.
tl::expected<std::string, std::string> check_automation_path(const AccessGuard& guard, std::string_view path,
                                                             AccessMode mode) {
    auto c = check(guard, path, mode);
    if (!c) return tl::unexpected(c.error());
    return std::move(c->resolved);
}

EngineResult<CheckedPath> check_path_with_root(std::string_view path, AccessMode mode) {
    // The local copy keeps the guard alive until the root's text has been copied into the result,
    // whatever happens to the slot meanwhile.
    const SharedAccessGuard guard = t_guard;
    // Without a guard nothing is resolved: a relative path stays relative, and the empty root
    // tells later steps to take the unconfined branch.
    if (!guard) return CheckedPath{std::string(path), {}};
    auto c = check(*guard, path, mode);
    if (!c) return fail(Message{c.error()});
    return CheckedPath{std::move(c->resolved), *c->root};
}

// Drops the root, so opening the returned path by name is an ordinary lookup. Code that goes on to
// open the entry should use check_path_with_root.
EngineResult<std::string> check_path_access(std::string_view path, AccessMode mode) {
    auto c = check_path_with_root(path, mode);
    if (!c) return tl::unexpected(c.error());
    return std::move(c->resolved);
}

// For messages only: a path that isn't valid UTF-8 is decoded and encoded again, so the text may
// no longer name the same file.
std::string display_path(std::string_view path) {
    std::string text =
        base::is_valid_utf8(path) ? std::string(path) : base::encode_utf8(base::decode_utf8(path));
    // Verbatim paths (a Windows path's canonical form) are shown in their plain form.
    constexpr std::string_view kVerbatimUnc = "\\\\?\\UNC\\";
    constexpr std::string_view kVerbatim = "\\\\?\\";
    // The longer prefix has to be tested first because it begins with the shorter one.
    // \\?\UNC\server\share becomes \\server\share, and \\?\C:\x becomes C:\x.
    if (text.starts_with(kVerbatimUnc)) return "\\\\" + text.substr(kVerbatimUnc.size());
    if (text.starts_with(kVerbatim)) return text.substr(kVerbatim.size());
    return text;
}

EngineResult<std::string> read_file_checked(std::string_view path) {
    return read_file_limited(path, kMaxReadFileBytes);
}

namespace {

tl::unexpected<EngineError> not_a_file_of_at_most(std::string_view path, std::uint64_t limit) {
    return fail(Message{fmt::format("{}: not a file of at most {} bytes", path, limit)});
}

// A regular file of at most `limit` bytes that the roots allow reading, opened.
EngineResult<platform::Fd> open_file_to_read(std::string_view path, std::uint64_t limit,
                                             platform::FileIdentity* stamp) {
    auto c = check_path_with_root(path, AccessMode::read);
    if (!c) return tl::unexpected(c.error());
    // Without waiting: a FIFO or a device opens at once and is refused by its kind below, where a plain
    // open would wait for a writer for as long as there is none.
    auto fd = open_checked(*c, O_RDONLY | O_NONBLOCK);
    if (!fd) {
        // A link where the check saw none.
        if (fd.error().code == ELOOP) return not_a_file_of_at_most(path, limit);
        // A socket (or a device without its hardware) refuses to open rather than being refused by kind.
        if (fd.error().code == ENXIO) return fail(Message{fmt::format("{} is not a regular file", path)});
        return fail(os_failure(path, fd.error()));
    }
    // Kind and size come from the open descriptor, so they describe the file that will be read
    // even if the path is replaced in the meantime.
    auto info = platform::stat_fd(fd->get());
    if (!info) return fail(os_failure(path, info.error()));
    if (info->is_folder) return fail(Message{fmt::format("{} is a folder", path)});
    // A FIFO, device or socket: its kind is the reason, whatever its size.
    if (!info->is_file) return fail(Message{fmt::format("{} is not a regular file", path)});
    // A file of exactly `limit` bytes is accepted. The file can still grow after this, so both
    // readers count the bytes again.
    if (info->size > limit) return not_a_file_of_at_most(path, limit);
    if (stamp) {
        auto facts = platform::file_facts(fd->get());
        if (!facts) return fail(os_failure(path, facts.error()));
        *stamp = facts->identity;
    }
    return std::move(*fd);
}

}  // namespace

EngineResult<std::string> read_file_limited(std::string_view path, std::uint64_t limit,
                                            platform::FileIdentity* stamp) {
    auto fd = open_file_to_read(path, limit, stamp);
    if (!fd) return tl::unexpected(fd.error());
    // At most one byte past the limit, however much the file grew since it was looked at.
    const std::uint64_t most = limit == std::numeric_limits<std::uint64_t>::max() ? limit : limit + 1;
    auto bytes = platform::read_regular_file(fd->get(), most);
    if (!bytes) return fail(os_failure(path, bytes.error()));
    if (bytes->size() > limit) return not_a_file_of_at_most(path, limit);
    if (stamp) platform::run_step_hook("read");
    return std::move(*bytes);
}

EngineResult<bool> read_file_pieces(std::string_view path, std::uint64_t limit, std::size_t piece,
                                    const std::function<bool(std::string_view)>& take,
                                    platform::FileIdentity* stamp) {
    auto fd = open_file_to_read(path, limit, stamp);
    if (!fd) return tl::unexpected(fd.error());
    // At least one byte, because a read into an empty buffer returns 0 and would look like the end
    // of the file.
    std::string buf(std::max<std::size_t>(piece, 1), '\0');
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd->get(), buf.data(), buf.size());
        if (n < 0) {
            // A signal arrived before any byte was read; nothing is lost by asking again.
            if (errno == EINTR) continue;
            return fail(os_failure(path, platform::last_os_error()));
        }
        if (n == 0) {
            if (stamp) platform::run_step_hook("read");
            return true;
        }
        total += static_cast<std::uint64_t>(n);
        // Tested before the piece is handed over, but earlier pieces have already gone to `take`.
        // With a limit of 10 and pieces of 8, a file that grows to 16 delivers 8 bytes and then
        // fails, so the caller must drop what it collected on an error.
        if (total > limit) return not_a_file_of_at_most(path, limit);
        // The view points into `buf`, which the next read overwrites, so `take` has to copy what
        // it wants to keep. A piece may be shorter than asked for.
        if (!take(std::string_view(buf.data(), static_cast<std::size_t>(n)))) return false;
    }
}

namespace {

// An open folder plus a single name: the write that follows stays in this folder even if the path
// to it is renamed.
struct ParentFolder {
    platform::Fd folder;
    std::string name;
};

// The folder that holds `resolved`, opened below `root` without following links (or by its plain path
// when `root` is empty), and the entry's name in it.
tl::expected<ParentFolder, platform::OsError> open_parent_below_root(const std::string& root,
                                                                     const std::string& resolved) {
    std::string folder, name;
    // A starting value only; both branches below either assign `dir` or return.
    platform::OsResult<platform::Fd> dir = tl::unexpected(platform::os_error(EISDIR));
    if (root.empty()) {
        // Unconfined, the write goes where a link at the path leads (the guard's check resolved them).
        auto followed = platform::final_link_target(resolved);
        if (!followed) return tl::unexpected(followed.error());
        // From here to the end of the branch `resolved` means the followed target and hides the
        // parameter.
        const std::string& resolved = *followed;
        const std::size_t slash = resolved.rfind('/');
        folder = slash == std::string::npos ? std::string(".") : resolved.substr(0, slash);
        // For "/a.txt" the text before the slash is empty, which would not name the root folder.
        // "a.txt" without a slash gets "." instead.
        if (slash == 0) folder = "/";
        name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
        // "dir/" leaves an empty name, and "." and ".." name folders, so none of them can be
        // replaced by a file.
        if (name.empty() || name == "." || name == "..") return tl::unexpected(platform::os_error(EISDIR));
        dir = platform::open_folder(folder);
    } else {
        // The root itself has no entry name below it, so it can't be the target of a write.
        if (resolved.size() <= root.size()) return tl::unexpected(platform::os_error(EISDIR));
        const std::string rel = relative_to(root, resolved);
        const std::size_t slash = rel.rfind('/');
        // Root /r with /r/a/b gives folder "a" and name "b"; for /r/b the folder is "", meaning
        // the root itself.
        folder = slash == std::string::npos ? "" : rel.substr(0, slash);
        name = slash == std::string::npos ? rel : rel.substr(slash + 1);
        auto root_fd = platform::open_folder(root);
        if (!root_fd) return tl::unexpected(root_fd.error());
        dir = platform::open_beneath(root_fd->get(), folder, O_RDONLY | O_DIRECTORY);
    }
    if (!dir) return tl::unexpected(dir.error());
    return ParentFolder{std::move(*dir), std::move(name)};
}

}  // namespace

tl::expected<format::StagedFile, platform::OsError> stage_below_root(const std::string& root,
                                                                     const std::string& resolved,
                                                                     std::string_view bytes) {
    auto parent = open_parent_below_root(root, resolved);
    if (!parent) return tl::unexpected(parent.error());
    // The descriptor moves into the staged file, which needs the folder for the caller's later
    // rename.
    return format::stage_write_at(std::move(parent->folder), parent->name, bytes);
}

tl::expected<format::StagedFile, platform::OsError> stage_below_root(const std::string& root,
                                                                     const std::string& resolved,
                                                                     std::string_view bytes,
                                                                     const format::ReplaceChecks& checks) {
    auto parent = open_parent_below_root(root, resolved);
    if (!parent) return tl::unexpected(parent.error());
    return format::stage_write_at(std::move(parent->folder), parent->name, bytes, checks);
}

tl::expected<platform::FileIdentity, platform::OsError> write_below_root(
    const std::string& root, const std::string& resolved, std::string_view bytes,
    const format::ReplaceChecks& checks) {
    auto parent = open_parent_below_root(root, resolved);
    if (!parent) return tl::unexpected(parent.error());
    // The folder is only lent here: `parent` owns the descriptor and closes it after the replace
    // has returned.
    return format::replace_file_at(parent->folder.get(), parent->name, bytes, checks);
}

namespace {

// The open folder that will hold `path`, once the guard lets it be written; failures name the path.
EngineResult<ParentFolder> writable_parent_checked(std::string_view path) {
    auto c = check_path_with_root(path, AccessMode::write);
    if (!c) return tl::unexpected(c.error());
    auto parent = open_parent_below_root(c->root, c->resolved);
    if (!parent) return fail(os_failure(path, parent.error()));
    return std::move(*parent);
}

}  // namespace

EngineResult<format::StagedFolder> stage_folder_checked(std::string_view path) {
    auto parent = writable_parent_checked(path);
    if (!parent) return tl::unexpected(parent.error());
    auto staged = format::stage_folder_at(std::move(parent->folder), parent->name);
    if (!staged) return fail(os_failure(path, staged.error()));
    return std::move(*staged);
}

EngineResult<void> write_file_checked(std::string_view path, std::string_view bytes) {
    // With nullopt there is no earlier identity to compare with, so a change made by someone else
    // in the meantime doesn't stop the write.
    auto w = replace_file_checked(path, bytes, std::nullopt);
    if (!w) return tl::unexpected(w.error());
    return {};
}

EngineResult<platform::FileIdentity> replace_file_checked(
    std::string_view path, std::string_view bytes,
    const std::optional<platform::FileIdentity>& unchanged_since) {
    auto c = check_path_with_root(path, AccessMode::write);
    if (!c) return tl::unexpected(c.error());
    // Root and resolved path come from the same check and have to be passed on as a pair.
    auto w = write_below_root(c->root, c->resolved, bytes,
                              format::ReplaceChecks{.unchanged_since = unchanged_since});
    if (!w) return fail(os_failure(path, w.error()));
    return *w;
}

EngineResult<void> write_file_streamed_checked(
    std::string_view path, const std::function<tl::expected<void, std::string>(const FileSink&)>& make,
    const std::optional<platform::FileIdentity>& unchanged_since) {
    auto parent = writable_parent_checked(path);
    if (!parent) return tl::unexpected(parent.error());
    auto writer = format::open_staging_writer_at(std::move(parent->folder), parent->name,
                                                 format::ReplaceChecks{.unchanged_since = unchanged_since});
    if (!writer) return fail(os_failure(path, writer.error()));
    std::optional<platform::OsError> failed;
    // The first write error is kept, and later calls answer false without writing, so a maker that
    // ignores the answer can't add bytes after a gap.
    auto made = make([&](std::string_view bytes) {
        if (failed) return false;
        if (auto w = writer->write(bytes); !w) failed = w.error();
        return !failed;
    });
    // The write's error comes first: a maker stopped by it answers only that it stopped.
    if (failed) return fail(os_failure(path, *failed));
    // The maker failed by itself while the writes were fine, so the staged bytes are thrown away
    // and its own text is passed on.
    if (!made) {
        writer->discard();
        return fail(Message{std::move(made.error())});
    }
    // The target is replaced only here, after both error checks; moving this up could put a
    // half-made file in its place.
    if (auto done = writer->commit(); !done) return fail(os_failure(path, done.error()));
    return {};
}

EngineResult<void> create_folder_checked(std::string_view path) {
    auto c = check_path_with_root(path, AccessMode::write);
    if (!c) return tl::unexpected(c.error());
    if (c->root.empty()) {
        if (auto r = platform::make_folders(c->resolved); !r) return fail(os_failure(path, r.error()));
        return {};
    }
    auto dir = platform::open_folder(c->root);
    if (!dir) return fail(os_failure(path, dir.error()));
    platform::Fd current = std::move(*dir);
    // One level at a time, each made and opened through its parent's descriptor. Root /r with
    // /r/a/b makes and opens a in /r, then b in a. When the path is the root there are no parts
    // and the call succeeds. A failure midway leaves the levels already made.
    for (const std::string& part : split_components(relative_to(c->root, c->resolved))) {
        if (auto r = platform::make_folder_at(current.get(), part, 0777); !r)
            return fail(os_failure(path, r.error()));
        auto next = platform::open_beneath(current.get(), part, O_RDONLY | O_DIRECTORY);
        if (!next) return fail(os_failure(path, next.error()));
        // Replaces the parent's descriptor, which is no longer needed once the next level is open.
        current = std::move(*next);
    }
    return {};
}

EngineResult<platform::EntryInfo> metadata_checked(std::string_view path) {
    auto c = check_path_with_root(path, AccessMode::read);
    if (!c) return tl::unexpected(c.error());
    if (c->root.empty()) {
        auto info = platform::stat_path(c->resolved);
        if (!info) return fail(os_failure(path, info.error()));
        return *info;
    }
    // O_PATH gives a handle for looking at the entry without opening its content, so a file
    // without read permission or a FIFO can be examined too.
    auto fd = open_checked(*c, O_PATH);
    if (!fd) return fail(os_failure(path, fd.error()));
    auto info = platform::stat_fd(fd->get());
    if (!info) return fail(os_failure(path, info.error()));
    return *info;
}

// False also covers a path the guard refuses and any other failure, so it doesn't prove that the
// name is free.
bool path_exists_checked(std::string_view path) {
    return metadata_checked(path).has_value();
}

EngineResult<std::vector<std::string>> read_dir_checked(std::string_view path) {
    auto c = check_path_with_root(path, AccessMode::read);
    if (!c) return tl::unexpected(c.error());
    auto fd = open_checked(*c, O_RDONLY | O_DIRECTORY);
    if (!fd) return fail(os_failure(path, fd.error()));
    auto names = platform::list_folder(fd->get());
    if (!names) return fail(os_failure(path, names.error()));
    std::vector<std::string> out;
    out.reserve(names->size());
    const std::string base(path);
    for (const std::string& n : *names)
        out.push_back(base.empty() || base.back() == '/' ? base + n : base + "/" + n);
    return out;
}

}  // namespace brendosta::engine
