#pragma once
// Which writing systems the interface must be able to show, and the installed faces that add them:
// the built-in fonts carry Latin, Japanese and Arabic; kana, Han, Hangul and Bengali beyond those come
// from the system, one face per script, asked for only when a language, a typed text or the document
// needs it. Script sets only grow during a session.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/font_face.h"
#include "ui-support/galley.h"

namespace brendosta::ui {

inline constexpr std::uint8_t kScriptKana = 1, kScriptHangul = 2, kScriptHan = 4, kScriptBengali = 8;
inline constexpr std::uint8_t kAllScripts = 15;

// By the primary subtag, case-sensitive: "ja" 5, "ko" 2, "zh" 4, "bn" 8, anything else 0.
std::uint8_t script_fonts_for_language(std::string_view tag);
std::uint8_t script_flags_of_char(char32_t c);
std::uint8_t text_script_flags(std::string_view text);

// Whether the built-in interface fonts cover the character for this interface language.
bool ui_fonts_have_glyph(std::string_view language_tag, char32_t c);

using CoversChar = std::function<bool(char32_t)>;
using FaceForChar = std::function<std::optional<text::SharedFace>(char32_t, const std::vector<std::string>&)>;
// The installed faces to add for the needed scripts, in order.
std::vector<text::SharedFace> script_fallback_faces(std::uint8_t needed, std::string_view language_tag,
                                                    const CoversChar& built_in_covers,
                                                    const FaceForChar& face_for_char);

// Where the interface's font set-up finds its faces. Tests put fakes in.
struct UiFontSources {
    // A face of the program's own table, family and style compared exactly.
    std::function<std::optional<text::SharedFace>(std::string_view family, std::string_view style)> builtin;
    // An installed face as the font database resolves the name (it may answer with another family).
    std::function<std::optional<text::SharedFace>(std::string_view family, std::string_view style)> installed;
    // The installed Regular face of the family when it covers the character.
    std::function<std::optional<text::SharedFace>(std::string_view family, char32_t c)> installed_covering;
    // Whether the standard interface faces cover the character, for the language.
    std::function<bool(std::string_view language, char32_t c)> standard_covers;
    FaceForChar face_for_char;  // the script faces
};
UiFontSources default_ui_font_sources();

// The interface's font set: Inter, its semibold, "brand" (Archivo when there is one), then the
// fallback faces for scripts and shortcut symbols Inter lacks. Without `use_installed` only the
// program's own faces are read.
ui_support::UiFontSet build_ui_font_set(bool use_installed, std::uint8_t script_flags,
                                        std::string_view language, const UiFontSources& sources);
// Builds the set for the current interface language and gives it to the galleys.
void install_ui_fonts(ui_support::GalleyCache& galleys, bool use_installed, std::uint8_t script_flags);
void install_ui_fonts(ui_support::GalleyCache& galleys, bool use_installed, std::uint8_t script_flags,
                      std::string_view language, const UiFontSources& sources);

// The per-frame font decision: what is installed, and whether this frame must install again.
struct InterfaceFontState {
    bool base_installed = false;
    std::uint8_t flags = 0;
    std::string tag;                                // the interface language the fonts were installed for
    std::optional<std::uint64_t> scanned_document;  // the snapshot whose texts were last scanned
};

struct FontFrameInput {
    std::string_view language_tag;  // "en" when none is current
    bool system_fonts_ready = false;
    bool preferences_open = false;
    std::span<const std::string> typed;  // texts typed or composed this frame
    bool button_held = false;
    std::optional<std::uint64_t> document;         // identity of the active document snapshot
    std::function<std::uint8_t()> document_flags;  // scans the document's names and texts
};

enum class FontInstall { none, base, scripts };
FontInstall update_interface_fonts(InterfaceFontState& state, const FontFrameInput& in);

}  // namespace brendosta::ui
