// The editor's state.json reader over any bytes: it never fails, a record it reads writes back to text
// that reads again to the same record, and the recent files stay within their cap. Every input is also
// loaded from a folder and saved again: a file whose preferences don't read is kept, byte for byte, as
// state.json.bad; owner tokens sealed under a key read back.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "apps/brendosta/prefs_file.h"
#include "apps/brendosta/recovery.h"
#include "apps/brendosta/services.h"
#include "apps/brendosta/token_seal.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;
namespace fs = std::filesystem;

namespace {

// Made once per process and removed at its exit.
struct Folder {
    fs::path path;
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& folder() {
    static const Folder dir{[] {
        fs::path d = fs::temp_directory_path() / ("pelto-fuzz-state-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }()};
    return dir.path;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void check_kept_when_unreadable(std::string_view bytes) {
    const fs::path dir = folder();
    fs::remove(dir / "state.json.bad");
    std::ofstream(dir / "state.json", std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
    app::Services s = app::load_services(std::make_shared<app::RecoveryCell>(), dir.string(), {});
    app::store_prefs(s, s.prefs.value_or(app::default_prefs()));
    const bool kept = fs::exists(dir / "state.json.bad");
    FUZZ_CHECK(kept == (!s.prefs && !bytes.empty()), "kept exactly when the preferences didn't read");
    if (kept) FUZZ_CHECK(slurp(dir / "state.json.bad") == bytes, "kept byte for byte");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const json::Json state = app::state_value_from_text(bytes);
    check_kept_when_unreadable(bytes);
    app::TokenKey key{};
    key.fill(0x5a);
    FUZZ_CHECK(app::open_token(key, app::seal_token(key, bytes)) == bytes, "a sealed token opens");
    (void)app::open_token(key, bytes);
    auto prefs = app::prefs_from_state(state);
    if (!prefs) return 0;
    FUZZ_CHECK(prefs->recent_files.size() <= app::kMaxRecentFiles, "at most 20 recent files");
    FUZZ_CHECK(prefs->online_files.size() <= app::kMaxStoredOnlineFiles, "at most 200 online files");
    FUZZ_CHECK(prefs->ui_scale >= 0.75 && prefs->ui_scale <= 3.0, "the scale is clamped");
    const std::string text = app::state_file_text(*prefs);
    auto again = app::prefs_from_state(app::state_value_from_text(text));
    FUZZ_CHECK(again.has_value(), "what was written reads back");
    FUZZ_CHECK(app::state_file_text(*again) == text, "the written text is stable");
    return 0;
}
