#pragma once
// The fixed family lists that replace a missing face or cover characters the primary face lacks.
// Each runs with the database's write lock held by the caller: they may load faces.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "text/font_database.h"

namespace brendosta::text {

inline constexpr std::array<std::string_view, 9> kDefaultFaceFamilies = {
    "Inter",  "Helvetica Neue", "Helvetica",       "Arial",    "Segoe UI",
    "Roboto", "DejaVu Sans",    "Liberation Sans", "Noto Sans"};
inline constexpr std::array<std::string_view, 20> kFallbackFamilies = {
    "Inter",           "Helvetica Neue",      "Arial",         "Segoe UI",
    "DejaVu Sans",     "Noto Sans",           "BIZ UDPGothic", "Hiragino Sans",
    "PingFang SC",     "Hiragino Sans GB",    "Heiti SC",      "Noto Sans CJK SC",
    "Microsoft YaHei", "Apple SD Gothic Neo", "Malgun Gothic", "Noto Sans CJK KR",
    "Noto Sans KR",    "Noto Sans Arabic",    "Apple Symbols", "Segoe UI Symbol"};
inline constexpr std::array<std::string_view, 3> kEmojiFamilies = {"Apple Color Emoji", "Segoe UI Emoji",
                                                                   "Noto Color Emoji"};

std::optional<SharedFace> default_face(FontDatabase& db);
std::vector<SharedFace> fallback_faces(FontDatabase& db, std::string_view style);
std::vector<SharedFace> emoji_faces(FontDatabase& db);
// For a character no face of the lists covers: an installed face fontconfig offers for it, in the style
// when the family has it. None until the installed fonts are indexed, so never with the built-in faces
// alone.
std::optional<SharedFace> system_face_for_char(FontDatabase& db, char32_t c, std::string_view style);

}  // namespace brendosta::text
