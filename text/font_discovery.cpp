/*
 * Finds installed fonts while reading just the parts of a file that name its faces. The
 * directories come from fontconfig, or from environment variables and fixed paths when it gives
 * none, and are walked to a limited depth. Font files have their header, table records and name
 * table read, and the faces are grouped by lower-case family. One visited set of device and inode
 * pairs runs through a whole scan, so what is reached by two routes counts once. A separate,
 * cached query asks fontconfig which families cover a character.
 */
#include "text/font_discovery.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "base/unicode.h"
#include "text/be_reader.h"

namespace brendosta::text {
namespace fs = std::filesystem;
namespace {

constexpr std::uint32_t kTagTtcf = make_tag('t', 't', 'c', 'f');

// Reads exactly `length` bytes at `offset`; false on any failure or early end. Interrupted reads retry.
bool read_range(int fd, std::vector<std::uint8_t>& buffer, std::uint64_t offset, std::size_t length) {
    // The buffer takes its full size before the first read, so callers bound `length` beforehand.
    buffer.assign(length, 0);
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(fd, buffer.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended early, for instance because it was cut short after its size
        // was taken.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool draws_something(const std::vector<std::uint8_t>& records) {
    static constexpr std::uint32_t kTags[] = {make_tag('g', 'l', 'y', 'f'), make_tag('C', 'F', 'F', ' '),
                                              make_tag('C', 'F', 'F', '2'), make_tag('s', 'b', 'i', 'x'),
                                              make_tag('C', 'B', 'D', 'T'), make_tag('E', 'B', 'D', 'T'),
                                              make_tag('C', 'O', 'L', 'R')};
    BeReader r(records);
    // A table record is 16 bytes and begins with its tag; the loop bound keeps each read inside
    // the records, so the dereferenced result is present.
    for (std::size_t at = 0; at + 16 <= r.size(); at += 16)
        if (std::find(std::begin(kTags), std::end(kTags), *r.u32(at)) != std::end(kTags)) return true;
    return false;
}

std::optional<FaceInfo> face_at(int fd, std::uint64_t file_size, std::uint64_t start, std::uint32_t index) {
    std::vector<std::uint8_t> header, records, name;
    if (!read_range(fd, header, start, 12)) return std::nullopt;
    std::size_t count = *BeReader(header).u16(4);
    // The records have to fit in the file before a buffer is sized by their count: a face at 0
    // with 10 tables needs 12 + 160 = 172 bytes. `start` comes from a 32-bit offset, so the 64-bit
    // sum cannot wrap.
    if (count == 0 || start + 12 + count * 16 > file_size) return std::nullopt;
    if (!read_range(fd, records, start + 12, count * 16)) return std::nullopt;
    if (!draws_something(records)) return std::nullopt;
    BeReader r(records);
    for (std::size_t at = 0; at + 16 <= r.size(); at += 16) {
        if (*r.u32(at) != make_tag('n', 'a', 'm', 'e')) continue;
        // A record holds tag, checksum, offset and length. The offset counts from the start of the
        // file, in a collection too, so `start` is not added.
        std::uint64_t off = *r.u32(at + 8), len = *r.u32(at + 12);
        if (off + len <= file_size && len <= (1u << 24)) read_range(fd, name, off, len);
        break;
    }
    FaceNames names = face_names_from_table(name);
    // A face without a family name could not be looked up, and names with a leading dot are left
    // out of the list.
    if (!names.family || names.family->starts_with(".")) return std::nullopt;
    return FaceInfo{*names.family, index, names.style.value_or("Regular")};
}

void add_faces(const fs::path& file, ScanMap& out) {
    for (auto& info : read_font_file_faces(file)) {
        auto [it, fresh] = out.try_emplace(base::to_lower(info.family));
        if (fresh) it->second.name = info.family;
        it->second.faces.push_back({file.string(), std::move(info.style), info.index});
    }
}

}  // namespace

bool system_fonts_env_disabled() {
    const char* v = std::getenv("BRENDOSTA_NO_SYSTEM_FONTS");
    // Unset, empty and "0" leave system fonts on; other values switch them off, "false" included.
    return v != nullptr && *v != '\0' && std::string_view(v) != "0";
}

std::vector<fs::path> system_font_dirs() {
    std::vector<fs::path> dirs;
    if (FcConfig* config = FcInitLoadConfig()) {
        if (FcStrList* list = FcConfigGetFontDirs(config)) {
            while (FcChar8* d = FcStrListNext(list))
                dirs.emplace_back(reinterpret_cast<const char*>(d));
            FcStrListDone(list);
        }
        FcConfigDestroy(config);
    }
    if (!dirs.empty()) return dirs;
    const char* home = std::getenv("HOME");
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        dirs.push_back(fs::path(x) / "fonts");
    else if (home && *home)
        dirs.push_back(fs::path(home) / ".local/share/fonts");
    std::string data_dirs = "/usr/local/share:/usr/share";
    if (const char* x = std::getenv("XDG_DATA_DIRS"); x && *x) data_dirs = x;
    std::size_t at = 0;
    // Empty parts are skipped: "/a::/b" gives /a/fonts and /b/fonts. The last part sets `at` one
    // past the size, which ends the loop.
    while (at <= data_dirs.size()) {
        std::size_t end = data_dirs.find(':', at);
        if (end == std::string::npos) end = data_dirs.size();
        if (end > at) dirs.push_back(fs::path(data_dirs.substr(at, end - at)) / "fonts");
        at = end + 1;
    }
    if (home && *home) dirs.push_back(fs::path(home) / ".fonts");
    return dirs;
}

std::vector<std::string> system_families_for_char(char32_t c, std::size_t limit) {
    // One question per character for the process, a few thousand characters at most.
    static std::mutex mutex;
    static std::map<std::pair<char32_t, std::size_t>, std::vector<std::string>> kept;
    constexpr std::size_t kMaxKept = 4096;
    // Held through the fontconfig query as well, so the cache and the shared configuration are
    // used by one thread at a time.
    std::lock_guard lock(mutex);
    // The limit is part of the key because a stored list was cut off at it.
    if (auto it = kept.find({c, limit}); it != kept.end()) return it->second;
    std::vector<std::string> out;
    // A configuration of our own, given back when the process ends, rather than fontconfig's global one.
    struct Config {
        FcConfig* config = FcInitLoadConfigAndFonts();
        ~Config() {
            if (config) FcConfigDestroy(config);
        }
    };
    // Loaded on the first call that gets this far and reused afterwards, since reading the
    // configuration and its fonts is slow.
    static Config own;
    if (own.config) {
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = FcCharSetCreate();
        if (pattern && wanted && FcCharSetAddChar(wanted, c) &&
            FcPatternAddCharSet(pattern, FC_CHARSET, wanted)) {
            // Both substitutions have to come before FcFontSort, which expects a completed
            // pattern.
            FcConfigSubstitute(own.config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcFontSet* set = FcFontSort(own.config, pattern, FcTrue, nullptr, &result)) {
                for (int i = 0; i < set->nfont && out.size() < limit; ++i) {
                    FcCharSet* has = nullptr;
                    FcChar8* family = nullptr;
                    // The sorted list runs by closeness of match and may hold fonts without the
                    // character, so coverage is checked again for each font.
                    if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
                        !FcCharSetHasChar(has, c))
                        continue;
                    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
                    std::string name(reinterpret_cast<const char*>(family));
                    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
                }
                FcFontSetDestroy(set);
            }
        }
        if (wanted) FcCharSetDestroy(wanted);
        if (pattern) FcPatternDestroy(pattern);
    }
    // A full cache is emptied at once instead of tracking which entries are old. Empty answers are
    // stored too, so a character no font covers is not asked again while its entry stays.
    if (kept.size() >= kMaxKept) kept.clear();
    kept.emplace(std::make_pair(c, limit), out);
    return out;
}

bool is_font_file_name(const std::string& name) {
    std::size_t dot = name.rfind('.');
    // ".ttf" and "font." are refused; "Font.TTF" passes, as the extension is lowered below.
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return false;
    std::string ext = name.substr(dot + 1);
    for (auto& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == "ttf" || ext == "otf" || ext == "ttc" || ext == "otc";
}

std::vector<FaceInfo> read_font_file_faces(const fs::path& file) {
    std::vector<FaceInfo> out;
    // Not waiting on a FIFO or a device someone left among the fonts: regular files only.
    Fd f{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (f.fd < 0) return out;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 12) return out;
    std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    std::vector<std::uint8_t> head;
    if (!read_range(f.fd, head, 0, 12)) return out;
    BeReader h(head);
    // A collection starts with its own tag, has the face count at byte 8 and one 4-byte offset per
    // face from byte 12. Other files are read as a single face at offset 0.
    if (*h.u32(0) == kTagTtcf) {
        std::uint64_t declared = *h.u32(8);
        if (12 + 4 * declared > size) return out;  // checked before anything is sized by it
        std::uint32_t count =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(declared, kMaxCollectionFaces));
        std::vector<std::uint8_t> offsets;
        if (!read_range(f.fd, offsets, 12, std::size_t{count} * 4)) return out;
        for (std::uint32_t i = 0; i < count; ++i)
            if (auto info = face_at(f.fd, size, *BeReader(offsets).u32(i * 4), i))
                out.push_back(std::move(*info));
    } else if (auto info = face_at(f.fd, size, 0, 0)) {
        out.push_back(std::move(*info));
    }
    return out;
}

void scan_font_dir(const fs::path& dir, int depth, ScanMap& out,
                   std::set<std::pair<std::uint64_t, std::uint64_t>>& visited) {
    if (depth >= kMaxScanDepth) return;
    struct stat dst {};
    // Entering the directory in `visited` before descending stops links that lead back to a parent
    // from looping.
    if (::stat(dir.c_str(), &dst) != 0 || !visited.emplace(dst.st_dev, dst.st_ino).second) return;
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) return;
    std::vector<fs::path> entries;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        entries.push_back(it->path());
    }
    // Directory order depends on the file system; sorting makes it repeatable which of two links
    // to one file is kept and which spelling names a family.
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        struct stat lst {};
        if (::lstat(entry.c_str(), &lst) != 0) continue;
        fs::path target = entry;
        if (S_ISLNK(lst.st_mode)) {
            // Followed once: a link to a link is skipped.
            fs::path to = fs::read_symlink(entry, ec);
            if (ec) continue;
            // A relative link counts from the directory that holds it, not from the process's
            // working directory.
            if (to.is_relative()) to = entry.parent_path() / to;
            struct stat tl {};
            if (::lstat(to.c_str(), &tl) != 0 || S_ISLNK(tl.st_mode)) continue;
            target = to;
            lst = tl;
        }
        if (S_ISDIR(lst.st_mode)) {
            // The name tested is the entry's own, while type and size come from the link's target:
            // "a.ttf" pointing to "data" is accepted.
            scan_font_dir(target, depth + 1, out, visited);
        } else if (S_ISREG(lst.st_mode) && is_font_file_name(entry.filename().string()) &&
                   static_cast<std::uint64_t>(lst.st_size) <= kMaxFontFileSize) {
            // Marked after the name test, so a file met first under a name without a font
            // extension can still be added through a later one.
            if (!visited.emplace(lst.st_dev, lst.st_ino).second) continue;
            add_faces(entry, out);
        }
    }
}

ScanMap scan_font_dirs(const std::vector<fs::path>& dirs) {
    ScanMap out;
    std::set<std::pair<std::uint64_t, std::uint64_t>> visited;
    for (const auto& d : dirs)
        scan_font_dir(d, 0, out, visited);
    return out;
}

}  // namespace brendosta::text
