#pragma once
// The installed SVG test data (the W3C suite with its crash files, the icon theme), read in place; the
// corpus tests skip when the packages are absent.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geom/geom.h"

namespace brendosta::svg::testing {

namespace fs = std::filesystem;

inline const fs::path kRsvgFixtures = "/usr/libexec/installed-tests/RSVG/fixtures";
inline const fs::path kAdwaita = "/usr/share/icons/Adwaita";

// Every .svg and .svgz file under the folder, sorted; none when it is missing.
inline std::vector<fs::path> svg_files(const fs::path& root) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        auto ext = it->path().extension();
        if (it->is_regular_file(ec) && (ext == ".svg" || ext == ".svgz")) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline bool finite(const geom::Affine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

}  // namespace brendosta::svg::testing
