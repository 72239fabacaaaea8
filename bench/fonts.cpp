// The font database: building it from the built-in faces, indexing a folder of installed fonts, and
// resolving faces on a warm database.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "text/font_database.h"
#include "text/font_discovery.h"

namespace {

using namespace brendosta::text;
namespace fs = std::filesystem;

// Font tables are big-endian, so the high byte goes first: 0x0409 becomes 04 09.
void put16(std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v >> 8));
    s.push_back(static_cast<char>(v & 0xFF));
}
void put32(std::string& s, unsigned v) {
    put16(s, v >> 16);
    put16(s, v & 0xFFFF);
}

// A font file as discovery sees it: a table directory listing glyf and name, and a name table giving
// the family and style. Discovery reads no other bytes.
std::string header_only_font(const std::string& family, const std::string& style) {
    // Widens each character with a zero high byte, giving big-endian UTF-16. That holds for the
    // ASCII names used here; "Bold" becomes 8 bytes.
    auto utf16 = [](const std::string& a) {
        std::string out;
        for (char c : a)
            out += std::string{'\0', c};
        return out;
    };
    std::string fam = utf16(family), sty = utf16(style);
    std::string name;
    // The name table's header: format 0, two records, and the start of the strings at 6 + 2 * 12 =
    // 30, just past the records.
    put16(name, 0);
    put16(name, 2);
    put16(name, 6 + 2 * 12);
    // Name id 1 is the family and 2 the style. Offsets count from the start of the strings, so the
    // style begins where the family ends, which the append after the loop must match.
    for (auto [id, len, off] : {std::tuple{1u, fam.size(), 0ul}, std::tuple{2u, sty.size(), fam.size()}}) {
        put16(name, 3), put16(name, 1), put16(name, 0x409), put16(name, id);
        put16(name, static_cast<unsigned>(len)), put16(name, static_cast<unsigned>(off));
    }
    name += fam + sty;
    std::string glyf(4, '\0');
    std::string out;
    put32(out, 0x00010000);
    put16(out, 2), put16(out, 32), put16(out, 1), put16(out, 0);
    // Table data starts at 44, after the 12-byte header and two 16-byte entries. glyf sits there
    // and name at 48, so the parts must be joined in that order. The checksums are left at zero.
    unsigned at = 12 + 2 * 16;
    out += "glyf";
    put32(out, 0), put32(out, at), put32(out, static_cast<unsigned>(glyf.size()));
    out += "name";
    put32(out, 0), put32(out, at + 4), put32(out, static_cast<unsigned>(name.size()));
    return out + glyf + name;
}

// Built on the first call and then reused. Leftovers of an earlier run are deleted first, since
// stray files would change the family count checked below.
const fs::path& installed_folder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "pelto-bench-fonts";
        fs::remove_all(d);
        for (int i = 0; i < 500; ++i) {
            fs::path sub = d / ("family" + std::to_string(i / 4));
            fs::create_directories(sub);
            static const char* styles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
            // The temporary stream closes at the end of the statement, so each file is complete
            // before any scan.
            std::ofstream(sub / ("face" + std::to_string(i) + ".ttf"), std::ios::binary)
                << header_only_font("Bench Family " + std::to_string(i / 4), styles[i % 4]);
        }
        return d;
    }();
    return dir;
}

// The database is built anew in each iteration, so no lookup profits from an earlier one.
void BM_BuildDatabaseAndFirstFind(benchmark::State& state) {
    for (auto _ : state) {
        FontDatabase db = build_font_database();
        benchmark::DoNotOptimize(find_face(db, "Inter", "Regular"));
    }
}
BENCHMARK(BM_BuildDatabaseAndFirstFind)->Unit(benchmark::kMillisecond);

void BM_IndexFolderOf500Fonts(benchmark::State& state) {
    const fs::path& dir = installed_folder();
    for (auto _ : state) {
        ScanMap scan = scan_font_dirs({dir});
        // 500 faces, four styles to a family, make 125 entries.
        if (scan.size() != 125) state.SkipWithError("scan lost families");
        benchmark::DoNotOptimize(scan);
    }
}
BENCHMARK(BM_IndexFolderOf500Fonts)->Unit(benchmark::kMillisecond);

// The static database outlives the repeated calls the benchmark library makes to find an iteration
// count. The first four lookups ever made fall inside the timed loop; i & 3 then cycles through
// the same four styles.
void BM_FindOrLoadFaceWarm(benchmark::State& state) {
    static FontDatabase db = build_font_database();
    const char* styles[] = {"Regular", "Bold", "Semi Bold", "Black Italic"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(find_or_load_face(db, "Roboto", styles[i++ & 3]));
    }
}
BENCHMARK(BM_FindOrLoadFaceWarm);

}  // namespace
