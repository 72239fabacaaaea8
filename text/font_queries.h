#pragma once
// The process-wide font database behind its reader-writer lock, the one-time indexing of installed fonts,
// and the queries the rest of the system asks. A FontStore can also be made privately (tests, tools).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/font_database.h"
#include "text/font_discovery.h"

namespace brendosta::text {

class FontStore {
  public:
    using Builder = std::function<FontDatabase()>;
    using DirsProvider = std::function<std::vector<std::filesystem::path>()>;
    // The family names the builder's database will hold, so that a name check can be answered without
    // building it (parsing every face costs tens of milliseconds).
    using FamilyNames = std::function<std::vector<std::string>()>;

    // The process's store builds the built-in faces and scans fontconfig's folders.
    explicit FontStore(Builder builder, DirsProvider dirs, FamilyNames families = {});
    FontStore(const FontStore&) = delete;
    FontStore& operator=(const FontStore&) = delete;

    // The accessor every query goes through: indexes installed fonts first when the auto-index switch is
    // on, builds the database on first use (concurrent first callers wait for one build).
    FontDatabase& database();
    std::shared_mutex& mutex() { return mutex_; }

    void allow_system_fonts() { auto_index_.store(true, std::memory_order_release); }
    // Runs the one-time indexing unless it already ran; callers arriving meanwhile wait for it.
    void ensure_system_fonts_indexed();
    bool indexing_done() const { return index_done_.load(std::memory_order_acquire); }
    std::vector<std::filesystem::path> font_dirs() const { return dirs_(); }
    // Whether the family is in the database, answered from the builder's family names and the folder
    // scan while the database is not built yet (when the store was given those names).
    bool has_family_name(std::string_view name);
    bool database_built();

  private:
    FontDatabase& built();
    void index_installed_fonts();

    Builder builder_;
    DirsProvider dirs_;
    FamilyNames family_names_;
    std::once_flag build_once_;
    std::optional<FontDatabase> db_;
    // Under mutex_: whether db_ holds the built database, and the folder scan taken before it did (merged
    // into it when it is built).
    bool built_ = false;
    std::optional<ScanMap> early_scan_;
    std::optional<std::set<std::string>> family_keys_;
    std::shared_mutex mutex_;
    std::atomic<bool> auto_index_{false};
    std::mutex index_mutex_;
    std::atomic<bool> index_done_{false};
};

FontStore& global_font_store();

struct RescanResult {
    std::vector<std::string> new_families;
    std::vector<std::string> refreshed_families;
    bool operator==(const RescanResult&) const = default;
};

std::vector<std::string> list_font_families(FontStore& store = global_font_store());
bool font_family_exists(std::string_view name, FontStore& store = global_font_store());
std::vector<std::string> family_styles(std::string_view family, FontStore& store = global_font_store());
std::optional<SharedFace> resolve_font(std::string_view family, std::string_view style,
                                       FontStore& store = global_font_store());
std::optional<SharedFace> face_for_char(std::uint32_t ch, const std::vector<std::string>& families,
                                        FontStore& store = global_font_store());
std::vector<std::string> load_font_data(std::span<const std::uint8_t> bytes,
                                        FontStore& store = global_font_store());
RescanResult scan_system_fonts(FontStore& store = global_font_store());
bool system_fonts_indexed(FontStore& store = global_font_store());
bool system_fonts_ready(FontStore& store = global_font_store());

// Merges a scan into the database under the write lock held by the caller, as a rescan does.
RescanResult merge_rescan(FontDatabase& db, const ScanMap& scan);

}  // namespace brendosta::text
