/*
 * Chooses the faces the interface draws with and tells when they must be installed again. Each
 * frame update_interface_fonts gathers the scripts needed by the language, typed texts and
 * document, and answers whether a base or script install is due. An install builds a complete font
 * set: the main faces first, then the fallbacks the program carries, then installed faces for
 * characters still not covered. Faces are reached only through the functions in UiFontSources, so
 * the choice does not depend on where they come from. List order matters throughout, as earlier
 * picks make later ones unnecessary.
 */
#include "ui/style/interface_fonts.h"

#include <array>

#include "base/unicode.h"
#include "text/builtin_fonts.h"
#include "text/font_queries.h"
#include "ui/i18n/interface_language.h"

namespace brendosta::ui {
namespace {

constexpr std::array<std::string_view, 14> kJapanese = {
    "BIZ UDPGothic",    "Yu Gothic UI", "Yu Gothic",          "Meiryo UI",
    "Meiryo",           "MS UI Gothic", "Hiragino Sans",      "Hiragino Kaku Gothic ProN",
    "Noto Sans CJK JP", "Noto Sans JP", "Source Han Sans JP", "IPAexGothic",
    "IPAPGothic",       "TakaoPGothic"};
constexpr std::array<std::string_view, 11> kChinese = {
    "Noto Sans CJK SC",    "Microsoft YaHei UI", "Microsoft YaHei",    "PingFang SC",
    "Hiragino Sans GB",    "Heiti SC",           "Noto Sans SC",       "Source Han Sans SC",
    "WenQuanYi Micro Hei", "WenQuanYi Zen Hei",  "Droid Sans Fallback"};
constexpr std::array<std::string_view, 8> kKorean = {
    "Malgun Gothic",      "Apple SD Gothic Neo", "Noto Sans CJK KR", "Noto Sans KR",
    "Source Han Sans KR", "NanumGothic",         "NanumBarunGothic", "UnDotum"};
// Lohit Bengali is what Linux desktops commonly carry for Bengali.
constexpr std::array<std::string_view, 6> kBengali = {"Noto Sans Bengali", "Nirmala UI",   "Bangla Sangam MN",
                                                      "Kalpurush",         "SolaimanLipi", "Lohit Bengali"};

bool is_builtin_family(std::string_view family) {
    for (const text::BuiltinFont& f : text::builtin_fonts())
        if (f.family == family) return true;
    return false;
}

// One script to find a face for. A face that has the sample character is taken to cover the whole
// script, and the families are the candidates to search.
struct ScriptEntry {
    std::uint8_t bit;
    char32_t sample;
    std::vector<std::string> families;
};

void append(std::vector<std::string>& out, std::span<const std::string_view> list) {
    for (std::string_view f : list)
        out.emplace_back(f);
}

}  // namespace

std::uint8_t script_fonts_for_language(std::string_view tag) {
    // Only the part before the first hyphen counts, so "zh-Hant-TW" reads as "zh". A tag without a
    // hyphen is taken whole, as substr accepts npos as a length.
    const std::string_view primary = tag.substr(0, tag.find('-'));
    // Japanese gives two bits and Chinese only Han. Code below relies on this when it takes
    // exactly kScriptHan to mean a Chinese interface.
    if (primary == "ja") return kScriptKana | kScriptHan;
    if (primary == "ko") return kScriptHangul;
    if (primary == "zh") return kScriptHan;
    if (primary == "bn") return kScriptBengali;
    return 0;
}

// Each character gives at most one bit. The halfwidth and fullwidth block is split between
// scripts: up to U+FF65 is Han, U+FF66 to U+FF9F kana, and from U+FFA0 Hangul.
std::uint8_t script_flags_of_char(char32_t c) {
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F))
        return kScriptKana;
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
        (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xFFA0 && c <= 0xFFDC))
        return kScriptHangul;
    // CJK punctuation and fullwidth forms count as Han, so an ideographic full stop, U+3002, is
    // enough to ask for a Han face.
    if ((c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
        (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF01 && c <= 0xFF65) || (c >= 0x20000 && c <= 0x3FFFF))
        return kScriptHan;
    if (c >= 0x0980 && c <= 0x09FF) return kScriptBengali;
    return 0;
}

std::uint8_t text_script_flags(std::string_view text) {
    std::uint8_t flags = 0;
    for (char32_t c : base::decode_utf8(text)) {
        flags |= script_flags_of_char(c);
        // No further character can add a bit, so the rest of a long text need not be looked at.
        if (flags == kAllScripts) break;
    }
    return flags;
}

bool ui_fonts_have_glyph(std::string_view language_tag, char32_t c) {
    struct Candidate {
        std::string_view family;
        // When set, the family counts only if the program carries it; an installed font of the
        // same name is then not taken for a standard face.
        bool needs_builtin;
    };
    const bool chinese = script_fonts_for_language(language_tag) == kScriptHan;
    const Candidate candidates[] = {{"Inter", false},
                                    {"BIZ UDPGothic", true},
                                    {"Noto Sans CJK SC", true},
                                    {"Noto Sans Arabic", true},
                                    {"Noto Sans Georgian", true}};
    for (const Candidate& cand : candidates) {
        // For Chinese this face does not count as standard. A character that only it has is
        // reported as missing, so an installed face is looked for first; build_ui_font_set puts
        // this one last to match.
        if (cand.family == "BIZ UDPGothic" && chinese) continue;
        if (cand.needs_builtin && !is_builtin_family(cand.family)) continue;
        auto face = text::resolve_font(cand.family, "Regular");
        if (face && *face && text::face_covers_char(**face, c)) return true;
    }
    return false;
}

std::vector<text::SharedFace> script_fallback_faces(std::uint8_t needed, std::string_view language_tag,
                                                    const CoversChar& built_in_covers,
                                                    const FaceForChar& face_for_char) {
    const std::uint8_t g = script_fonts_for_language(language_tag);
    ScriptEntry han{kScriptHan, U'\u6F22', {}};
    const bool need_han = (needed & kScriptHan) != 0;
    // Chinese families come first for a Chinese interface, and also for a language without a
    // script of its own when no kana is needed. In an English interface, Han alone thus leads to
    // Chinese faces, while Han together with kana is treated as Japanese.
    if (need_han && (g == kScriptHan || (g == 0 && !(needed & kScriptKana)))) {
        // U+4EEC is a simplified character. As the sample it keeps a face that has only the
        // traditional or Japanese forms from passing as sufficient.
        han.sample = U'\u4EEC';
        append(han.families, kChinese);
        append(han.families, kJapanese);
        append(han.families, kKorean);
    } else if (g == kScriptHangul) {
        append(han.families, kKorean);
        append(han.families, kJapanese);
        append(han.families, kChinese);
    } else {
        append(han.families, kJapanese);
        append(han.families, kKorean);
        append(han.families, kChinese);
    }
    ScriptEntry kana{kScriptKana, U'\u3042', {}}, hangul{kScriptHangul, U'\uD55C', {}},
        bengali{kScriptBengali, U'\u0985', {}};
    append(kana.families, kJapanese);
    append(hangul.families, kKorean);
    append(bengali.families, kBengali);
    // This order is both the order of the result and the order of search. A face picked for an
    // early script also serves a later one whose sample it has: by default a Japanese face found
    // for kana can cover Han U+6F22 as well, and no second face is looked up.
    std::vector<const ScriptEntry*> order;
    switch (g) {
        case kScriptHan:
            order = {&han, &kana, &hangul, &bengali};
            break;
        case kScriptHangul:
            order = {&bengali, &hangul, &han, &kana};
            break;
        case kScriptBengali:
            order = {&bengali, &kana, &han, &hangul};
            break;
        default:
            order = {&kana, &han, &hangul, &bengali};
            break;
    }
    std::vector<text::SharedFace> chosen;
    for (const ScriptEntry* e : order) {
        if (!(needed & e->bit)) continue;
        // Without a coverage function nothing is assumed to be built in, and each needed script is
        // searched for.
        if (built_in_covers && built_in_covers(e->sample)) continue;
        bool covered = false;
        for (const text::SharedFace& f : chosen)
            covered = covered || (f && text::face_covers_char(*f, e->sample));
        if (covered) continue;
        if (!face_for_char) continue;
        // Only non-null faces enter the result, which build_ui_font_set relies on when it
        // dereferences each one.
        if (auto face = face_for_char(e->sample, e->families); face && *face) chosen.push_back(*face);
    }
    return chosen;
}

UiFontSources default_ui_font_sources() {
    UiFontSources s;
    s.builtin = [](std::string_view family, std::string_view style) -> std::optional<text::SharedFace> {
        // Family and style must both be listed as built in before the face is resolved at all.
        bool listed = false;
        for (const text::BuiltinFont& f : text::builtin_fonts())
            listed = listed || (f.family == family && f.style == style);
        if (!listed) return std::nullopt;
        auto face = text::resolve_font(family, style);
        // The resolver's answer is checked by family too, so a substitute is not passed off as the
        // requested face.
        if (!face || !*face || (*face)->family != family) return std::nullopt;
        return face;
    };
    // This source hands on whatever the resolver gives, so its callers must check the family
    // themselves, as is done for Archivo below.
    s.installed = [](std::string_view family, std::string_view style) {
        return text::resolve_font(family, style);
    };
    s.installed_covering = [](std::string_view family, char32_t c) -> std::optional<text::SharedFace> {
        return text::face_for_char(c, {std::string(family)});
    };
    s.standard_covers = [](std::string_view language, char32_t c) {
        return ui_fonts_have_glyph(language, c);
    };
    s.face_for_char = [](char32_t c, const std::vector<std::string>& families) {
        return text::face_for_char(c, families);
    };
    return s;
}

namespace {

// Hebrew alef, Arabic beh and the initial form of beh. The last is a presentation form, which a
// face may lack even though it has the plain letter.
constexpr std::array<char32_t, 3> kRtlProbes = {U'\u05D0', U'\u0628', U'\uFE91'};
constexpr std::array<std::string_view, 11> kRtlFamilies = {
    "Segoe UI",  "Arial",         "Tahoma",      "Noto Sans Hebrew", "Noto Sans Arabic", "Arial Hebrew",
    "Geeza Pro", "Lucida Grande", "DejaVu Sans", "FreeSans",         "Noto Sans"};
// Georgian: the program carries a face; an installed one stands in only where the standard faces miss.
constexpr std::u32string_view kGeorgianProbe = U"\u10D0";
constexpr std::array<std::string_view, 4> kGeorgianFamilies = {"Noto Sans Georgian", "DejaVu Sans",
                                                               "FreeSans", "Noto Sans"};
// Each sign is probed by itself, so modifier, key and arrow signs may end up coming from different
// faces.
constexpr std::u32string_view kShortcutSymbols =
    U"\u2303\u2325\u21E7\u2318\u232B\u21B5\u21E5\u21DE\u21DF\u2190\u2192\u2191\u2193";
constexpr std::array<std::string_view, 6> kSymbolFamilies = {
    "Lucida Grande", "Apple Symbols", "Segoe UI Symbol", "DejaVu Sans", "Noto Sans Symbols 2", "FreeSans"};
constexpr std::array<std::string_view, 3> kBuiltinFallbacks = {"Noto Sans Georgian", "Noto Sans CJK SC",
                                                               "Noto Sans Arabic"};

struct Fallback {
    std::string key;
    text::SharedFace face;
};

// The prefix keeps an installed face apart from a built-in one of the same family and style, while
// the same installed face found twice gets the same key, such as "system-Arial-Regular".
std::string system_key(const text::FontFace& f) {
    return "system-" + f.family + "-" + f.style;
}

std::string builtin_key(std::string_view family, std::string_view style) {
    return "builtin-" + std::string(family) + "-" + std::string(style);
}

// The installed faces for probe characters the standard faces and the faces already picked miss.
void add_probe_faces(std::vector<Fallback>& out, std::vector<text::SharedFace>& picked,
                     std::u32string_view probes, std::span<const std::string_view> families,
                     std::string_view language, const UiFontSources& src) {
    for (char32_t c : probes) {
        if (src.standard_covers && src.standard_covers(language, c)) continue;
        // The list of picked faces is shared by successive calls, so a face found for Hebrew that
        // also has the arrows spares a search for them.
        bool covered = false;
        for (const text::SharedFace& f : picked)
            covered = covered || (f && text::face_covers_char(*f, c));
        if (covered || !src.installed_covering) continue;
        // The first family that has the character wins, so the order of the list is the order of
        // preference. If none has it, the character is passed over without an error.
        for (std::string_view family : families) {
            auto face = src.installed_covering(family, c);
            if (!face || !*face) continue;
            picked.push_back(*face);
            out.push_back({system_key(**face), *face});
            break;
        }
    }
}

}  // namespace

ui_support::UiFontSet build_ui_font_set(bool use_installed, std::uint8_t script_flags,
                                        std::string_view language, const UiFontSources& src) {
    ui_support::UiFontSet set;
    // Turns a missing source, a missing font and a null face into one empty result, so callers may
    // dereference whatever they get.
    auto builtin = [&](std::string_view family, std::string_view style) -> std::optional<text::SharedFace> {
        if (!src.builtin) return std::nullopt;
        auto f = src.builtin(family, style);
        return f && *f ? f : std::nullopt;
    };
    if (auto inter = builtin("Inter", "Regular")) {
        set.add("inter", *inter);
        set.proportional.insert(set.proportional.begin(), "inter");
    }
    auto semibold = builtin("Inter", "SemiBold");
    // Bold stands in for a missing SemiBold. With neither, the semibold list starts from the
    // regular face instead.
    if (!semibold) semibold = builtin("Inter", "Bold");
    if (semibold) set.add("inter-semibold", *semibold);
    const std::string primary = semibold ? "inter-semibold" : "inter";
    if (set.has(primary)) set.semibold.push_back(primary);
    // The regular faces follow the heavier one, so a character missing there is still drawn, only
    // lighter.
    set.semibold.insert(set.semibold.end(), set.proportional.begin(), set.proportional.end());

    auto archivo = builtin("Archivo", "SemiBold");
    if (!archivo && use_installed && src.installed) {
        archivo = src.installed("Archivo", "SemiBold");
        // Asking for an installed family can return another one. Such a substitute is dropped, and
        // the brand list then starts with the semibold faces.
        if (archivo && (!*archivo || (*archivo)->family != "Archivo")) archivo.reset();
    }
    if (archivo) set.add("archivo", *archivo);
    if (set.has("archivo")) set.brand.push_back("archivo");
    // Copied before the fallbacks are added, so the brand list does not receive them; they go only
    // to the proportional and semibold lists.
    set.brand.insert(set.brand.end(), set.semibold.begin(), set.semibold.end());

    const bool chinese = language.substr(0, language.find('-')) == "zh";
    std::vector<Fallback> fallbacks;
    std::vector<std::string_view> first_pass(kBuiltinFallbacks.begin(), kBuiltinFallbacks.end());
    // In a Chinese interface this face is held back until after the installed ones, so that it
    // supplies only what nothing before it has.
    if (!chinese) first_pass.push_back("BIZ UDPGothic");
    for (std::string_view family : first_pass)
        if (auto f = builtin(family, "Regular")) fallbacks.push_back({builtin_key(family, "Regular"), *f});
    // Without installed fonts the set is made of carried faces alone, and the script flags have no
    // effect.
    if (use_installed) {
        std::vector<text::SharedFace> picked;
        const std::u32string probes(kRtlProbes.begin(), kRtlProbes.end());
        add_probe_faces(fallbacks, picked, probes, kRtlFamilies, language, src);
        add_probe_faces(fallbacks, picked, kGeorgianProbe, kGeorgianFamilies, language, src);
        add_probe_faces(fallbacks, picked, kShortcutSymbols, kSymbolFamilies, language, src);
        CoversChar covers;
        // If there is no coverage source the function stays empty, which script_fallback_faces
        // reads as nothing being covered. It captures by reference and is used only within this
        // block.
        if (src.standard_covers) covers = [&](char32_t c) { return src.standard_covers(language, c); };
        for (const text::SharedFace& f :
             script_fallback_faces(script_flags, language, covers, src.face_for_char))
            fallbacks.push_back({system_key(*f), f});
    }
    if (chinese)
        if (auto f = builtin("BIZ UDPGothic", "Regular"))
            fallbacks.push_back({builtin_key("BIZ UDPGothic", "Regular"), *f});

    for (Fallback& f : fallbacks) {
        // A face reached twice (by two probes or two lists) is tried once, where it first came.
        if (!set.add(f.key, f.face)) continue;
        set.proportional.push_back(f.key);
        set.semibold.push_back(f.key);
    }
    return set;
}

// The set is built in full before it is handed over as a shared constant, so the cache never
// receives one that is half filled.
void install_ui_fonts(ui_support::GalleyCache& galleys, bool use_installed, std::uint8_t script_flags,
                      std::string_view language, const UiFontSources& sources) {
    galleys.install_fonts(std::make_shared<const ui_support::UiFontSet>(
        build_ui_font_set(use_installed, script_flags, language, sources)));
}

void install_ui_fonts(ui_support::GalleyCache& galleys, bool use_installed, std::uint8_t script_flags) {
    install_ui_fonts(galleys, use_installed, script_flags, current_language_code(),
                     default_ui_font_sources());
}

FontInstall update_interface_fonts(InterfaceFontState& state, const FontFrameInput& in) {
    // The first call asks for the base install whatever the input is, and records neither scripts
    // nor language. Those are compared from the next call on.
    if (!state.base_installed) {
        state.base_installed = true;
        return FontInstall::base;
    }
    // Until the system fonts are ready nothing is scanned or marked as scanned, so the needed
    // scripts are still found later.
    if (!in.system_fonts_ready) return FontInstall::none;
    // Starts from all scripts so that, once every flag is set, the scan is skipped and only a
    // change of language can ask for an install.
    std::uint8_t computed = kAllScripts;
    if (state.flags != kAllScripts) {
        computed = script_fonts_for_language(in.language_tag);
        if (in.preferences_open)
            for (std::string_view code : kLanguageCodes)
                computed |= script_fonts_for_language(code);
        for (const std::string& t : in.typed)
            computed |= text_script_flags(t);
        // Not while a button is held, so drags on large documents do not rescan every frame.
        if (!in.button_held && in.document && in.document != state.scanned_document) {
            if (in.document_flags) computed |= in.document_flags();
            // Marked only when it was really looked at, so a document that arrives while a button
            // is held is scanned after the release.
            state.scanned_document = in.document;
        }
    }
    // Flags are only ever added. If Hangul is typed while Han is set, both stay set after the text
    // is cleared, so fonts are not installed again each time a script comes and goes.
    const std::uint8_t next = computed | state.flags;
    // A new language needs an install even with the same scripts, because the order of the
    // families and the place of BIZ UDPGothic depend on it.
    if (next != state.flags || in.language_tag != state.tag) {
        state.flags = next;
        state.tag = std::string(in.language_tag);
        return FontInstall::scripts;
    }
    return FontInstall::none;
}

}  // namespace brendosta::ui
