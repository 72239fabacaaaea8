/*
 * Guards one lazily built font database and answers queries against it. A query first obtains the
 * database, which may trigger indexing and the build, and then takes the store's lock for its own
 * work: shared for plain reads, exclusive where faces may be loaded or merged. Folder scans run
 * outside that lock, and a scan finished before the build is parked in the store until the build
 * merges it. Operations that change the available faces clear the layout cache after releasing the
 * lock.
 */
#include "text/font_queries.h"

#include <algorithm>
#include <set>

#include "base/hash.h"
#include "text/font_fallback.h"
#include "text/layout_cache_hook.h"

namespace brendosta::text {

namespace {

// The scan's families that the database does not hold yet become pending, as the indexing leaves them.
void merge_index_scan(FontDatabase& db, ScanMap& scan) {
    db.installed_fonts_indexed = true;
    // A family already loaded or pending keeps its entry, so an installed family of the same key
    // does not displace it. Accepted entries are moved out of the scan, which must not be read
    // afterwards.
    for (auto& [key, fam] : scan)
        if (!db.families.contains(key) && !db.pending.contains(key)) db.pending.emplace(key, std::move(fam));
}

}  // namespace

FontStore::FontStore(Builder builder, DirsProvider dirs, FamilyNames families)
    : builder_(std::move(builder)), dirs_(std::move(dirs)), family_names_(std::move(families)) {}

// Must be called without mutex_ held, because the first call locks it here and the mutex is not
// recursive. If the builder throws, call_once leaves the flag unset and the next caller tries
// again. The returned reference stays valid for the store's lifetime, as db_ is filled once.
FontDatabase& FontStore::built() {
    std::call_once(build_once_, [this] {
        FontDatabase db = builder_ ? builder_() : FontDatabase{};
        std::unique_lock lock(mutex_);
        db_.emplace(std::move(db));
        // The merge and built_ change under one lock. A scan finishing during the build is
        // therefore either parked in time to be merged here, or sees built_ set and merges itself.
        if (early_scan_) merge_index_scan(*db_, *early_scan_);
        early_scan_.reset();
        built_ = true;
    });
    return *db_;
}

bool FontStore::database_built() {
    std::shared_lock lock(mutex_);
    return built_;
}

bool FontStore::has_family_name(std::string_view name) {
    if (auto_index_.load(std::memory_order_acquire) && !indexing_done()) ensure_system_fonts_indexed();
    {
        // Exclusive even for a name check, since the first one fills family_keys_. The name
        // provider runs under this lock and so must not call back into the store.
        std::unique_lock lock(mutex_);
        if (!built_ && family_names_) {
            if (!family_keys_) {
                family_keys_.emplace();
                for (const std::string& n : family_names_())
                    family_keys_->insert(family_name_key(n));
            }
            // Both sets use normalized keys, so the name has to pass through the same function
            // before it is compared.
            const std::string key = family_name_key(name);
            return family_keys_->contains(key) || (early_scan_ && early_scan_->contains(key));
        }
    }
    // Reached when the database exists or no name provider was given. The lock above is already
    // released, as built() may need it.
    FontDatabase& db = built();
    std::shared_lock lock(mutex_);
    return has_family(db, name);
}

FontDatabase& FontStore::database() {
    if (auto_index_.load(std::memory_order_acquire) && !indexing_done()) ensure_system_fonts_indexed();
    return built();
}

void FontStore::ensure_system_fonts_indexed() {
    if (indexing_done()) return;
    std::lock_guard once(index_mutex_);
    // Checked again because another thread may have finished indexing while this one waited for
    // index_mutex_.
    if (indexing_done()) return;
    index_installed_fonts();
    // Set last, so a thread that sees true also sees the result of the indexing. If the scan
    // throws, the flag stays false and a later call repeats it.
    index_done_.store(true, std::memory_order_release);
}

void FontStore::index_installed_fonts() {
    // Indexing still counts as done after this return, but installed_fonts_indexed is not set.
    if (system_fonts_env_disabled()) return;
    ScanMap scan = scan_font_dirs(dirs_ ? dirs_() : std::vector<std::filesystem::path>{});  // no lock held
    bool kept = false;
    {
        std::unique_lock lock(mutex_);
        if (!built_ && family_names_) {
            // Kept for the build, so that a name check before it need not build the database.
            early_scan_ = std::move(scan);
            kept = true;
        }
    }
    if (!kept) {
        // The block above has ended, so mutex_ is free for built() to take.
        FontDatabase& db = built();
        std::unique_lock lock(mutex_);
        merge_index_scan(db, scan);
    }
    clear_layout_cache();
}

FontStore& global_font_store() {
    // Constructing the store only records the three callbacks; the faces are built at the first
    // query that needs them.
    static FontStore store(build_font_database, system_font_dirs, builtin_family_names);
    return store;
}

std::vector<std::string> list_font_families(FontStore& store) {
    FontDatabase& db = store.database();
    std::shared_lock lock(store.mutex());
    return family_names(db);
}

bool font_family_exists(std::string_view name, FontStore& store) {
    return store.has_family_name(name);
}

std::vector<std::string> family_styles(std::string_view family, FontStore& store) {
    FontDatabase& db = store.database();
    std::unique_lock lock(store.mutex());
    return family_style_names(db, family);
}

std::optional<SharedFace> resolve_font(std::string_view family, std::string_view style, FontStore& store) {
    FontDatabase& db = store.database();
    // Exclusive because both the requested family and the default families may be loaded during
    // the lookup.
    std::unique_lock lock(store.mutex());
    ensure_family_loaded(db, family, std::nullopt);
    if (auto f = find_face(db, family, style)) return f;
    return default_face(db);
}

std::optional<SharedFace> face_for_char(std::uint32_t ch, const std::vector<std::string>& families,
                                        FontStore& store) {
    FontDatabase& db = store.database();
    std::unique_lock lock(store.mutex());
    // The order of the families is the priority, and only their Regular faces are tried. There is
    // no default here: without a covering face the result is empty.
    for (const auto& family : families) {
        auto f = find_or_load_face(db, family, "Regular");
        if (f && face_covers_char(**f, ch)) return f;
    }
    return std::nullopt;
}

std::vector<std::string> load_font_data(std::span<const std::uint8_t> bytes, FontStore& store) {
    base::SipHasher13 h;
    h.write_u64(bytes.size());
    h.write(bytes.data(), bytes.size());
    // Data is recognised by its hash together with its length. Loading the same bytes again
    // returns the remembered names without parsing or clearing the layout cache.
    DataKey key{h.finish(), bytes.size()};
    FontDatabase& db = store.database();
    std::vector<std::string> names;
    {
        std::unique_lock lock(store.mutex());
        if (auto it = db.loaded_data.find(key); it != db.loaded_data.end()) return it->second;
        // Only neighbouring repeats are dropped: faces of families A, A, B give A, B, while A, B,
        // A stays as it is.
        for (const auto& face : load_faces_from_bytes(db, FontData::copy_of(bytes)))
            if (names.empty() || names.back() != face->family) names.push_back(face->family);
        // Bytes that yield no face are not remembered, so a later call with them parses again.
        if (names.empty()) return names;
        db.loaded_data.emplace(key, names);
    }
    clear_layout_cache();
    return names;
}

RescanResult merge_rescan(FontDatabase& db, const ScanMap& scan) {
    RescanResult r;
    for (const auto& [key, fam] : scan) {
        auto waiting = db.pending.find(key);
        // A built-in family not yet loaded keeps its faces: installed ones join them, as they would join
        // the loaded family.
        if (db.families.contains(key) ||
            (waiting != db.pending.end() && has_builtin_pending(waiting->second))) {
            auto pit = waiting;
            std::vector<PendingFace> fresh;
            for (const auto& f : fam.faces) {
                // A face already loaded from this file and index must not be queued again. If
                // index 0 is loaded and the scan lists 0 and 1, only index 1 becomes pending, and
                // the family counts as refreshed but not new.
                if (db.loaded_sources.contains({f.path, f.index})) continue;
                if (pit != db.pending.end() &&
                    std::any_of(pit->second.faces.begin(), pit->second.faces.end(),
                                [&](const PendingFace& p) { return p.path == f.path && p.index == f.index; }))
                    continue;
                fresh.push_back(f);
            }
            if (fresh.empty()) continue;
            // A loaded family can thus have a pending entry too, holding just its additional
            // faces.
            if (pit == db.pending.end()) pit = db.pending.emplace(key, PendingFamily{fam.name, {}}).first;
            pit->second.faces.insert(pit->second.faces.end(), fresh.begin(), fresh.end());
            r.refreshed_families.push_back(fam.name);
        } else if (auto pit = db.pending.find(key); pit != db.pending.end()) {
            // With no built-in faces to preserve, the new scan replaces the entry whole, so faces
            // it no longer lists disappear. The family is reported as refreshed even if nothing
            // differs.
            pit->second = fam;
            r.refreshed_families.push_back(fam.name);
        } else {
            db.pending.emplace(key, fam);
            r.new_families.push_back(fam.name);
            r.refreshed_families.push_back(fam.name);
        }
    }
    return r;
}

RescanResult scan_system_fonts(FontStore& store) {
    if (system_fonts_env_disabled()) return {};
    // Before the first indexing there is no earlier scan to merge with, so the family lists taken
    // on either side of it are compared instead. Both listings lock the store themselves, so no
    // lock may be held here.
    if (!store.indexing_done()) {
        std::vector<std::string> before = list_font_families(store);
        store.ensure_system_fonts_indexed();
        std::vector<std::string> after = list_font_families(store);
        std::set<std::string> old(before.begin(), before.end());
        RescanResult r;
        for (auto& n : after)
            if (!old.contains(n)) r.new_families.push_back(n);
        r.refreshed_families = r.new_families;
        return r;
    }
    ScanMap scan = scan_font_dirs(store.font_dirs());  // no lock held
    FontDatabase& db = store.database();
    RescanResult r;
    {
        std::unique_lock lock(store.mutex());
        r = merge_rescan(db, scan);
    }
    // Checking this list is enough, because merge_rescan also puts every new family in it.
    if (!r.refreshed_families.empty()) clear_layout_cache();
    return r;
}

bool system_fonts_indexed(FontStore& store) {
    FontDatabase& db = store.database();
    std::shared_lock lock(store.mutex());
    return db.installed_fonts_indexed;
}

bool system_fonts_ready(FontStore& store) {
    // With system fonts disabled, indexing leaves the database flag unset, so waiting for that
    // flag could go on forever.
    if (system_fonts_env_disabled()) return true;
    return system_fonts_indexed(store);
}

}  // namespace brendosta::text
