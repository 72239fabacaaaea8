#pragma once
// Finding installed font files: which folders, which files, and the family and style names of each face,
// read from the file's headers and name table alone.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "text/font_database.h"

namespace brendosta::text {

// Family key (Unicode lower case) -> the family's faces in scan order.
using ScanMap = std::map<std::string, PendingFamily>;

struct FaceInfo {
    std::string family;
    std::uint32_t index = 0;
    std::string style;
};

inline constexpr int kMaxScanDepth = 7;
inline constexpr std::uint64_t kMaxFontFileSize = 268435456;

// BRENDOSTA_NO_SYSTEM_FONTS set to anything but "" and "0".
bool system_fonts_env_disabled();

// The folders fontconfig is configured with; without any, $XDG_DATA_HOME/fonts (or ~/.local/share/fonts),
// each $XDG_DATA_DIRS entry's fonts (default /usr/local/share:/usr/share) and ~/.fonts.
std::vector<std::filesystem::path> system_font_dirs();

// The families of the installed faces fontconfig offers for the character, its best first, each holding
// the character (at most `limit`). Answers are kept for the process; empty when fontconfig has none.
std::vector<std::string> system_families_for_char(char32_t c, std::size_t limit = 4);

// ttf, otf, ttc or otc, ASCII case ignored; ".ttf" alone has no extension.
bool is_font_file_name(const std::string& file_name);

// The faces of one font file; reads only the header, the collection offsets, each face's table
// directory and its name table.
std::vector<FaceInfo> read_font_file_faces(const std::filesystem::path& file);

// Adds the faces of the font files under `dir` to `out`. `visited` holds the (device, inode) pairs of the
// folders and files already seen, so link loops and files reached twice are read once.
void scan_font_dir(const std::filesystem::path& dir, int depth, ScanMap& out,
                   std::set<std::pair<std::uint64_t, std::uint64_t>>& visited);
ScanMap scan_font_dirs(const std::vector<std::filesystem::path>& dirs);

}  // namespace brendosta::text
