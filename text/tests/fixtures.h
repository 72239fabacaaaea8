#pragma once
// Shared helpers of the text tests: fixture fonts, one shared built-in database, environment guards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/temp_folder.h"
#include "text/font_database.h"
#include "text/font_face.h"

namespace brendosta::text::testing {

inline std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(PELTO_TEST_DATA) / name;
}

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::shared_ptr<FontFace> fixture_face(const std::string& name) {
    auto face = parse_face(FontData::take(read_bytes(fixture(name))), 0, std::nullopt, std::nullopt);
    return face ? *face : nullptr;
}

// Built once per test binary; tests that change a database build their own.
// Every built-in face loaded, in table order.
inline const FontDatabase& builtin_db() {
    static const FontDatabase db = [] {
        FontDatabase d = build_font_database();
        for (const std::string& family : builtin_family_names())
            ensure_family_loaded(d, family, std::nullopt);
        return d;
    }();
    return db;
}

// Sets an environment variable for one scope, restoring what was there.
class EnvGuard {
  public:
    EnvGuard(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// A fresh folder under the temporary folder, removed at the end of the scope.
using TempDir = base::testing::TempFolder;

}  // namespace brendosta::text::testing
