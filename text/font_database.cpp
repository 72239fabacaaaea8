/*
 * Holds font families in two maps keyed by lower-case name: faces still waiting to be read, and
 * faces already parsed. Loading takes entries out of the pending map, gets their bytes from the
 * program or from a mapped file, parses them and appends the results to one shared vector, where
 * families refer to them by position. find_face looks at parsed faces alone, so a family has to be
 * loaded before it can be found. Faces are appended and not removed or reordered here, which keeps
 * the stored positions valid.
 */
#include "text/font_database.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/unicode.h"
#include "text/builtin_fonts.h"

namespace brendosta::text {
namespace {

bool lower_contains_italic(std::string_view s) {
    return base::to_lower(s).find("italic") != std::string::npos;
}

// An installed font file mapped read-only: a face reads only the pages of the tables it uses, so a large
// collection costs what its faces touch, not its size. Regular files only, opened without waiting: a
// FIFO or a device among the fonts is passed over.
std::optional<FontBytes> map_whole_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    // Closes the descriptor on every return path; a mapping already made stays valid after that.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // mmap refuses a length of zero, and files above 256 MiB are passed over.
    if (size == 0 || size > (std::uint64_t{1} << 28)) return std::nullopt;
    void* at = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (at == MAP_FAILED) return std::nullopt;
    auto data = std::make_shared<FontData>();
    // The deleter carries the size because munmap needs it; the mapping goes when the last holder
    // of `keep` lets go.
    data->keep = std::shared_ptr<const void>(
        at, [size](const void* p) { ::munmap(const_cast<void*>(p), static_cast<std::size_t>(size)); });
    data->bytes =
        std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(at), static_cast<std::size_t>(size));
    return FontBytes(std::move(data));
}

// The file's mapping, shared with every face already loaded from it.
std::optional<FontBytes> mapped_file(FontDatabase& db, const std::string& path) {
    // The map holds weak pointers, so it does not keep a file mapped by itself. Once the last face
    // using it is gone, lock() gives null and the file is mapped afresh, replacing the stale
    // entry.
    if (auto it = db.mapped_files.find(path); it != db.mapped_files.end())
        if (FontBytes kept = it->second.lock()) return kept;
    std::optional<FontBytes> data = map_whole_file(path);
    if (data) db.mapped_files[path] = *data;
    return data;
}

void load_pending(FontDatabase& db, const std::vector<PendingFace>& faces) {
    // Failures are kept here too, as an empty optional, so a bad path with several faces is not
    // retried within the call. The strong pointers also hold a mapping alive from one face to the
    // next, even if the first fails to parse.
    std::map<std::string, std::optional<FontBytes>> files;  // each file opened once a call
    const auto builtins = builtin_fonts();
    for (const auto& pf : faces) {
        if (pf.builtin) {
            if (*pf.builtin >= builtins.size()) continue;
            const BuiltinFont& row = builtins[*pf.builtin];
            auto face =
                parse_face(FontData::borrow(row.bytes), 0, std::string(row.family), std::string(row.style));
            if (face) add_face(db, std::move(*face));
            continue;
        }
        auto it = files.find(pf.path);
        if (it == files.end()) it = files.emplace(pf.path, mapped_file(db, pf.path)).first;
        if (!it->second) continue;
        auto face = parse_face(*it->second, pf.index, std::nullopt, pf.style);
        if (!face) continue;
        add_face(db, std::move(*face));
        // Recorded after a successful parse, so a face that could not be read is not listed as
        // loaded.
        db.loaded_sources.emplace(pf.path, pf.index);
    }
}

}  // namespace

std::string family_name_key(std::string_view name) {
    return base::to_lower(name);
}

FontDatabase build_font_database() {
    FontDatabase db;
    const auto rows = builtin_fonts();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows of one family gather under one key; the first row's spelling becomes the display
        // name.
        auto [it, fresh] = db.pending.try_emplace(family_name_key(rows[i].family));
        if (fresh) it->second.name = std::string(rows[i].family);
        it->second.faces.push_back({"", std::string(rows[i].style), 0, i});
    }
    return db;
}

bool has_builtin_pending(const PendingFamily& family) {
    return std::any_of(family.faces.begin(), family.faces.end(),
                       [](const PendingFace& f) { return f.builtin.has_value(); });
}

std::vector<std::string> builtin_family_names() {
    std::vector<std::string> out;
    for (const auto& row : builtin_fonts())
        if (std::find(out.begin(), out.end(), row.family) == out.end()) out.emplace_back(row.family);
    return out;
}

SharedFace add_face(FontDatabase& db, std::shared_ptr<FontFace> face) {
    SharedFace shared = std::move(face);
    // The position is read before the push, so it is the index the new face will have. The face is
    // filed under the family name it carries itself, and the first face of a family gives the
    // spelling shown.
    std::size_t pos = db.faces.size();
    db.faces.push_back(shared);
    auto [it, fresh] = db.families.try_emplace(family_name_key(shared->family));
    if (fresh) it->second.name = shared->family;
    it->second.faces.push_back(pos);
    return shared;
}

double pending_face_score(const PendingFace& face, std::string_view style) {
    if (family_key(face.style) == family_key(style)) return 0;
    // The added 1 keeps an inexact match behind an exact one even at equal weight: an upright 400
    // face scores 301 against a 700 request.
    double s = std::abs(static_cast<double>(style_weight(face.style)) - style_weight(style)) + 1;
    if (lower_contains_italic(face.style)) s += 1000;
    return s;
}

double loaded_face_score(const FontFace& face, std::string_view style) {
    double target = style_weight(style);
    bool want_italic = lower_contains_italic(style);
    double weight = face.weight;
    // A variable face is judged by the nearest weight its axis can reach: asked for 700, an axis
    // from 300 to 600 counts as 600 and scores 100, while one reaching 900 scores 0.
    if (auto w = find_axis(face, "wght")) weight = round_half_away(std::clamp(target, w->min, w->max));
    double penalty = 0;
    if (face.italic != want_italic) {
        // A wrong slant costs more than a usual weight difference. The cost is halved when italic
        // is wanted and the face has an axis that can supply it; a negative slnt value leans
        // forward.
        if (find_axis(face, "ital")) {
            penalty = want_italic ? 500 : 1000;
        } else if (auto s = find_axis(face, "slnt")) {
            penalty = want_italic && s->min < 0 ? 500 : 1000;
        } else {
            penalty = 1000;
        }
    }
    return penalty + std::abs(weight - target);
}

void ensure_family_loaded(FontDatabase& db, std::string_view family, std::optional<std::string_view> style) {
    if (db.pending.empty()) return;  // asked for every fallback family of every layout: skip making the key
    auto it = db.pending.find(family_name_key(family));
    if (it == db.pending.end()) return;
    if (!style) {
        // The faces are moved out before the erase, which destroys the family entry they live in.
        std::vector<PendingFace> faces = std::move(it->second.faces);
        db.pending.erase(it);
        load_pending(db, faces);
        return;
    }
    auto& list = it->second.faces;
    if (list.empty()) {
        db.pending.erase(it);
        return;
    }
    if (has_builtin_pending(it->second)) {
        std::vector<PendingFace> faces = std::move(list);
        db.pending.erase(it);
        load_pending(db, faces);
        return;
    }
    std::size_t best = 0;
    double best_score = pending_face_score(list[0], *style);
    for (std::size_t i = 1; i < list.size(); ++i) {
        double s = pending_face_score(list[i], *style);
        // The strict comparison keeps the earliest of equally good faces.
        if (s < best_score) best = i, best_score = s;
    }
    // Copied before the erase shifts the list. The face leaves the list whether or not its file
    // then parses, so a broken one is not picked again; its siblings stay pending for later
    // requests.
    PendingFace chosen = list[best];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(best));
    if (list.empty()) db.pending.erase(it);
    load_pending(db, {chosen});
}

std::optional<SharedFace> find_face(const FontDatabase& db, std::string_view family, std::string_view style) {
    auto it = db.families.find(family_name_key(family));
    if (it == db.families.end() || it->second.faces.empty()) return std::nullopt;
    const auto& positions = it->second.faces;
    // Tried in order of certainty: a face whose style has the same key, then a variable face with
    // a named instance of that style, then the lowest score. A family with at least one face
    // therefore gives some face for whatever style is asked.
    std::string key = family_key(style);
    for (auto p : positions)
        if (family_key(db.faces[p]->style) == key) return db.faces[p];
    for (auto p : positions)
        if (find_named_instance(*db.faces[p], style)) return db.faces[p];
    std::size_t best = positions[0];
    double best_score = loaded_face_score(*db.faces[best], style);
    for (std::size_t i = 1; i < positions.size(); ++i) {
        double s = loaded_face_score(*db.faces[positions[i]], style);
        if (s < best_score) best = positions[i], best_score = s;
    }
    return db.faces[best];
}

std::optional<SharedFace> load_and_find_face(FontDatabase& db, std::string_view family,
                                             std::string_view style) {
    ensure_family_loaded(db, family, std::nullopt);
    return find_face(db, family, style);
}

std::optional<SharedFace> find_or_load_face(FontDatabase& db, std::string_view family,
                                            std::string_view style) {
    // Loading happens just when the family has no parsed face yet. Afterwards, requests for other
    // styles are answered from what is loaded, without reading more files; load_and_find_face is
    // the variant that brings in the whole family first.
    if (!db.families.contains(family_name_key(family))) ensure_family_loaded(db, family, style);
    return find_face(db, family, style);
}

bool has_family(const FontDatabase& db, std::string_view family) {
    std::string key = family_name_key(family);
    return db.families.contains(key) || db.pending.contains(key);
}

std::vector<std::string> family_names(const FontDatabase& db) {
    std::vector<std::pair<std::string, std::string>> names;  // (lower-case form, name)
    for (const auto& [key, fam] : db.families)
        names.emplace_back(base::to_lower(fam.name), fam.name);
    // A partly loaded family sits in both maps and is listed once, under its loaded name.
    for (const auto& [key, fam] : db.pending)
        if (!db.families.contains(key)) names.emplace_back(base::to_lower(fam.name), fam.name);
    std::stable_sort(names.begin(), names.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& n : names)
        if (std::find(out.begin(), out.end(), n.second) == out.end()) out.push_back(std::move(n.second));
    return out;
}

std::vector<std::string> family_style_names(FontDatabase& db, std::string_view family) {
    // Weights and named instances are known from parsed faces alone, so the whole family is loaded
    // first.
    ensure_family_loaded(db, family, std::nullopt);
    auto it = db.families.find(family_name_key(family));
    if (it == db.families.end()) return {};
    struct Entry {
        double weight;
        bool italic;
        std::size_t order;
        std::string name;
    };
    std::vector<Entry> entries;
    for (auto p : it->second.faces) {
        const FontFace& f = *db.faces[p];
        if (f.instances.empty()) {
            entries.push_back({static_cast<double>(f.weight), f.italic, 0, f.style});
            continue;
        }
        std::optional<std::size_t> wght;
        // An instance's coordinates follow the order of the axes, so the axis position is also the
        // index into `coords`.
        for (std::size_t a = 0; a < f.axes.size(); ++a)
            if (f.axes[a].tag == "wght") {
                wght = a;
                break;
            }
        for (std::size_t i = 0; i < f.instances.size(); ++i) {
            const auto& inst = f.instances[i];
            double w = f.weight;
            if (wght && *wght < inst.coords.size())
                w = std::clamp(round_half_away(inst.coords[*wght]), 1.0, 1000.0);
            bool italic = f.italic || lower_contains_italic(inst.name);
            entries.push_back({w, italic, i, inst.name});
        }
    }
    // Sorts by weight, upright before italic, then by instance order and name: Regular 400, Italic
    // 400, Bold 700.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.weight != b.weight) return a.weight < b.weight;
        if (a.italic != b.italic) return !a.italic;
        if (a.order != b.order) return a.order < b.order;
        return a.name < b.name;
    });
    std::vector<std::string> out, keys;
    for (auto& e : entries) {
        std::string k = family_key(e.name);
        // Styles with the same key appear once, under the spelling that sorted first.
        if (std::find(keys.begin(), keys.end(), k) != keys.end()) continue;
        keys.push_back(std::move(k));
        out.push_back(std::move(e.name));
    }
    return out;
}

std::vector<SharedFace> load_faces_from_bytes(FontDatabase& db, const FontBytes& bytes) {
    std::vector<SharedFace> out;
    if (!bytes) return out;
    std::uint32_t count = declared_face_count(bytes->bytes);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto face = parse_face(bytes, i, std::nullopt, std::nullopt);
        // An index that fails to parse is skipped, so a place in the result need not equal the
        // face's index in the collection.
        if (face) out.push_back(add_face(db, std::move(*face)));
    }
    return out;
}

}  // namespace brendosta::text
