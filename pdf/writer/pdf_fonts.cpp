// Embedded fonts: a face is checked when it is asked for, its glyph uses and their first texts are
// collected by the glyph runs, and at the end every font is subset through HarfBuzz (glyph ids kept,
// variation and hinting tables dropped) and written as a Type 0 font with Identity-H, /W from hmtx
// and a ToUnicode map.

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "base/hash.h"
#include "pdf/writer/pdf_state.h"

namespace brendosta::pdf {

inline constexpr std::size_t kMaxGlyphText = 128;  // bytes of text one glyph maps to

// The handles are null when font_from_bytes gave up early, hence the tests. The blob only points
// into the record's data string, which is still alive here because members are destroyed after
// this body runs.
FontRecord::~FontRecord() {
    if (font) hb_font_destroy(font);
    if (face) hb_face_destroy(face);
    if (blob) hb_blob_destroy(blob);
}

namespace {

// HarfBuzz hands back an empty blob for a missing table, so the length is the test. The reference
// has to be released either way.
bool has_table(hb_face_t* face, const char* tag) {
    hb_blob_t* b = hb_face_reference_table(face, hb_tag_from_string(tag, 4));
    const bool present = hb_blob_get_length(b) > 0;
    hb_blob_destroy(b);
    return present;
}

// Copies the bytes, since the blob is released before returning. A missing table gives an empty
// string, from which s16 and u16 then read 0.
std::string table_bytes(hb_face_t* face, const char* tag) {
    hb_blob_t* b = hb_face_reference_table(face, hb_tag_from_string(tag, 4));
    unsigned n = 0;
    const char* d = hb_blob_get_data(b, &n);
    std::string out(d ? d : "", d ? n : 0);
    hb_blob_destroy(b);
    return out;
}

// Font tables are big-endian. The unsigned casts stop a byte of 0x80 or more from sign-extending
// over the other one; FF 38 reads as 65336 and the final cast makes it -200. Reading past the end
// gives 0.
int s16(const std::string& t, std::size_t at) {
    if (at + 2 > t.size()) return 0;
    return static_cast<std::int16_t>((static_cast<unsigned char>(t[at]) << 8) |
                                     static_cast<unsigned char>(t[at + 1]));
}
unsigned u16(const std::string& t, std::size_t at) {
    if (at + 2 > t.size()) return 0;
    return (static_cast<unsigned char>(t[at]) << 8) | static_cast<unsigned char>(t[at + 1]);
}

// Keeps printable ASCII without PDF's delimiters and the # that starts an escape, so the result
// can be written straight after a slash. "Noto Sans (Bold)" becomes "NotoSansBold". The length cap
// leaves room for the subset prefix, and an empty result becomes "Font" because a name is always
// needed.
std::string clean_name(std::string_view name) {
    std::string out;
    for (char c : name)
        if (c > 32 && c < 127 && std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos) out += c;
    if (out.size() > 100) out.resize(100);
    return out.empty() ? std::string("Font") : out;
}

// HarfBuzz sets len to the bytes it wrote, so an entry too long for the buffer comes back cut, not
// refused. A missing or empty entry gives none.
std::optional<std::string> name_entry(hb_face_t* face, hb_ot_name_id_t id) {
    char buf[256];
    unsigned len = sizeof buf;
    if (hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, &len, buf) == 0 || len == 0) return std::nullopt;
    return std::string(buf, std::min<unsigned>(len, sizeof buf - 1));
}

// The PostScript name, else "Family-Style". A face cut from a variable font often keeps the variable
// font's bare family as its PostScript name; the instance's name then adds the style, as instances do.
std::string postscript_name(hb_face_t* face) {
    // The typographic names come first because the older family and subfamily entries are limited
    // to four styles and may fold a weight into the family.
    auto family = name_entry(face, HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY);
    if (!family) family = name_entry(face, HB_OT_NAME_ID_FONT_FAMILY);
    auto style = name_entry(face, HB_OT_NAME_ID_TYPOGRAPHIC_SUBFAMILY);
    if (!style) style = name_entry(face, HB_OT_NAME_ID_FONT_SUBFAMILY);
    auto ps = name_entry(face, HB_OT_NAME_ID_POSTSCRIPT_NAME);
    // The PostScript name loses only when it equals the family and a style is known: "Inter" with
    // the style "Bold" becomes "Inter-Bold".
    if (ps && !(family && style && *ps == *family)) return clean_name(*ps);
    if (!family) return "Font";
    return clean_name(*family + (style ? "-" + *style : std::string()));
}

// Six capital letters from the glyph set, so equal subsets get equal names.
std::string subset_tag(const std::set<std::uint32_t>& glyphs) {
    // The set iterates in ascending order and the bytes are split by shifts, so the tag depends
    // neither on the order of drawing nor on the machine's byte order.
    base::SipHasher13 h;
    for (std::uint32_t g : glyphs) {
        const char b[4] = {char(g), char(g >> 8), char(g >> 16), char(g >> 24)};
        h.write(b, 4);
    }
    std::uint64_t v = h.finish();
    std::string tag;
    // Takes base 26 digits, lowest first: a hash of 27 would give "BBAAAA".
    for (int i = 0; i < 6; ++i) {
        tag += char('A' + v % 26);
        v /= 26;
    }
    return tag;
}

// Maps the two-byte codes in the content streams, which are glyph ids, back to text. Glyph 36 with
// the text "A" becomes <0024> <0041>. Glyphs recorded without text are left out.
std::string to_unicode_cmap(const FontRecord& f) {
    std::string body =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<std::uint32_t, std::string>> entries;
    for (const auto& [g, text] : f.unicode)
        if (!text.empty()) entries.emplace_back(g, utf16be(text));
    // A CMap block may hold at most 100 entries, so 250 of them are written as blocks of 100, 100
    // and 50.
    for (std::size_t i = 0; i < entries.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
        body += fmt::format("{} beginbfchar\n", n);
        for (std::size_t k = i; k < i + n; ++k)
            body += fmt::format("<{:04X}> <{}>\n", entries[k].first, hex(entries[k].second));
        body += "endbfchar\n";
    }
    body += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return body;
}

}  // namespace

// An entry is made even for empty text, because finish_fonts takes the subset's glyphs from these
// keys. The first text that is not empty stays; a later, different one does not replace it, and
// draw_glyph_run covers that case with ActualText. Text over the limit counts as empty.
void record_glyph_use(FontRecord& font, std::uint32_t glyph, std::string_view text) {
    if (text.size() > kMaxGlyphText) text = {};
    auto [it, added] = font.unicode.try_emplace(glyph, std::string(text));
    if (!added && it->second.empty() && !text.empty()) it->second = std::string(text);
}

// Called after the use was recorded, so false means that the glyph already stands for other text
// or that the text was over the limit.
bool glyph_text_matches(const FontRecord& font, std::uint32_t glyph, std::string_view text) {
    auto it = font.unicode.find(glyph);
    return it != font.unicode.end() && it->second == text;
}

// The advance in thousandths of an em, the unit of /W and of TJ adjustments. An advance of 1229 at
// 2048 units per em gives about 600.1. The floor put on upem at loading keeps the divisor above
// zero.
double glyph_width(const FontRecord& font, std::uint32_t glyph) {
    return hb_font_get_glyph_h_advance(font.font, glyph) * 1000.0 / font.upem;
}

// Ids start at 1, so 0 is never a font and id 1 is slot 0. The record is held through a pointer,
// so its address stays good when more fonts are added.
FontRecord* font_record(Writer::State& s, FontRef ref) {
    if (ref.id == 0 || ref.id > s.fonts.size()) return nullptr;
    return s.fonts[ref.id - 1].get();
}

std::uint32_t font_object(const FontRecord& font) {
    return font.object;
}

// Takes its own copy of the bytes, so the caller's buffer may go afterwards. The record joins the
// list only once every check has passed; on an early return its destructor frees the handles made
// so far.
std::optional<FontRef> Writer::font_from_bytes(std::span<const std::uint8_t> bytes, std::uint32_t index) {
    State& s = *s_;
    // 12 bytes is the size of the header of a font file. The upper bound keeps the length within
    // the unsigned that HarfBuzz takes.
    if (bytes.size() < 12 || bytes.size() > (std::size_t{1} << 30)) return std::nullopt;
    auto f = std::make_unique<FontRecord>();
    f->data.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The blob does not copy: it points into f->data, which must not be changed or reassigned
    // while the record lives.
    f->blob = hb_blob_create(f->data.data(), static_cast<unsigned>(f->data.size()), HB_MEMORY_MODE_READONLY,
                             nullptr, nullptr);
    // Data that HarfBuzz cannot read has a face count of 0, so this refuses it at any index.
    if (index >= hb_face_count(f->blob)) return std::nullopt;
    f->face = hb_face_create(f->blob, index);
    f->glyph_count = hb_face_get_glyph_count(f->face);
    // Codes in the content stream are two bytes wide, so a face may have no more than 65536
    // glyphs.
    if (f->glyph_count == 0 || f->glyph_count > 65536) return std::nullopt;
    const bool glyf = has_table(f->face, "glyf") && has_table(f->face, "loca");
    const bool cff = has_table(f->face, "CFF ");
    if (has_table(f->face, "CFF2")) return std::nullopt;         // no PDF font program holds CFF2
    if (!glyf && !cff) return std::nullopt;                      // bitmap-only
    for (const char* colour : {"COLR", "CBDT", "sbix", "SVG "})  // colour glyphs
        if (has_table(f->face, colour)) return std::nullopt;
    const std::string os2 = table_bytes(f->face, "OS/2");
    // A face without this table reads as 0 here, which sets no restriction.
    const unsigned fs_type = u16(os2, 8);
    // The low bits are compared as a whole, so only restricted on its own is refused: 0x0002
    // fails, while 0x0006, which also allows preview and print, passes.
    if ((fs_type & 0x000F) == 0x0002 || (fs_type & 0x0200)) return std::nullopt;  // restricted, bitmap only
    // When both kinds of outline are present, glyf wins.
    f->cff = !glyf;
    f->upem = std::max(16u, hb_face_get_upem(f->face));
    f->font = hb_font_create(f->face);
    f->ps_name = postscript_name(f->face);
    // The number is taken now so that content streams can name the font while drawing. The object
    // itself is filled in by finish_fonts.
    f->object = s.reserve();
    if (f->object == 0) return std::nullopt;
    s.fonts.push_back(std::move(f));
    return FontRef{static_cast<std::uint32_t>(s.fonts.size())};
}

// Run after the last glyph run, since the subset, widths and text map all come from the uses
// recorded while drawing. Returns an empty string on success, else the message; the first font
// that fails ends the work.
std::string Writer::State::finish_fonts() {
    for (auto& fp : fonts) {
        FontRecord& f = *fp;
        // Glyph 0 is the missing-glyph shape that a font program must have, so it is in even when
        // no run used it.
        std::set<std::uint32_t> glyphs{0};
        for (const auto& [g, text] : f.unicode)
            glyphs.insert(g);
        hb_subset_input_t* input = hb_subset_input_create_or_fail();
        if (!input) return "out of memory while subsetting a font";
        hb_set_t* gs = hb_subset_input_glyph_set(input);
        for (std::uint32_t g : glyphs)
            hb_set_add(gs, g);
        // The ids must be kept: content streams already hold the original glyph ids, and the
        // identity mapping below relies on them.
        hb_subset_input_set_flags(
            input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_DESUBROUTINIZE);
        hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
        // Runs arrive as positioned glyphs, so a viewer needs no layout or kerning tables. The
        // last three hold hinting programs.
        for (const char* t :
             {"fvar", "gvar", "avar", "HVAR", "VVAR", "MVAR", "STAT", "cvar", "GSUB", "GPOS", "GDEF",
              "BASE", "JSTF", "kern", "DSIG", "hdmx", "VDMX", "LTSH", "fpgm", "prep", "cvt "})
            hb_set_add(drop, hb_tag_from_string(t, 4));
        hb_face_t* sub = hb_subset_or_fail(f.face, input);
        hb_subset_input_destroy(input);
        if (!sub) return fmt::format("the font {} could not be subset", f.ps_name);
        hb_blob_t* blob = hb_face_reference_blob(sub);
        unsigned n = 0;
        const char* d = hb_blob_get_data(blob, &n);
        const std::string program(d ? d : "", d ? n : 0);
        hb_blob_destroy(blob);
        hb_face_destroy(sub);
        if (program.empty()) return fmt::format("the font {} could not be subset", f.ps_name);

        const std::string name = subset_tag(glyphs) + "+" + f.ps_name;
        // CFF outlines go in as a whole OpenType file under FontFile3; TrueType goes under
        // FontFile2, which needs Length1, the size before any compression.
        const std::uint32_t file = f.cff ? add_stream("/Subtype /OpenType", program)
                                         : add_stream(fmt::format("/Length1 {}", program.size()), program);
        const std::string head = table_bytes(f.face, "head");
        const std::string hhea = table_bytes(f.face, "hhea");
        const std::string os2 = table_bytes(f.face, "OS/2");
        // Descriptor metrics are in thousandths of an em: an ascent of 1900 at 2048 units per em
        // is written as 928.
        auto em = [&](int v) { return format_number(std::round(v * 1000.0 / f.upem)); };
        const int ascent = s16(hhea, 4), descent = s16(hhea, 6);
        // The cap height exists only from version 2 of the table on and ends at byte 90. Otherwise
        // the ascent stands in.
        const int cap = u16(os2, 0) >= 2 && os2.size() >= 90 ? s16(os2, 88) : ascent;
        const std::string fd = fmt::format(
            "<< /Type /FontDescriptor /FontName /{} /Flags 4 /FontBBox [{} {} {} {}] /ItalicAngle 0 /Ascent "
            "{} "
            "/Descent {} /CapHeight {} /StemV 80 /{} {} 0 R >>",
            name, em(s16(head, 36)), em(s16(head, 38)), em(s16(head, 40)), em(s16(head, 42)), em(ascent),
            em(descent), em(cap), f.cff ? "FontFile3" : "FontFile2", file);
        const std::uint32_t fd_obj = add(fd);
        // Widths of the glyphs used, consecutive ids grouped.
        std::string widths;
        std::uint32_t prev = 0;
        bool open = false;
        // Works because the set is sorted. Glyphs 0, 5 and 6 with widths 600, 500 and 520 give " 0
        // [600] 5 [500 520]".
        for (std::uint32_t g : glyphs) {
            if (!open || g != prev + 1) {
                if (open) widths += "]";
                widths += fmt::format(" {} [", g);
                open = true;
            } else {
                widths += ' ';
            }
            // These must agree with the widths draw_glyph_run advances by, as a viewer moves by /W
            // after each glyph and the adjustments there assume it.
            widths += format_number(std::round(glyph_width(f, g) * 1000) / 1000);
            prev = g;
        }
        if (open) widths += "]";
        const std::uint32_t cid =
            add(fmt::format("<< /Type /Font /Subtype /{} /BaseFont /{} /CIDSystemInfo << /Registry (Adobe) "
                            "/Ordering (Identity) "
                            "/Supplement 0 >> /FontDescriptor {} 0 R /DW 1000 /W [{} ]{} >>",
                            f.cff ? "CIDFontType0" : "CIDFontType2", name, fd_obj, widths,
                            f.cff ? "" : " /CIDToGIDMap /Identity"));
        const std::uint32_t tu = add_stream("", to_unicode_cmap(f));
        set(f.object, fmt::format("<< /Type /Font /Subtype /Type0 /BaseFont /{} /Encoding /Identity-H "
                                  "/DescendantFonts [{} 0 R] /ToUnicode {} 0 R >>",
                                  name, cid, tu));
    }
    return {};
}

// Offsets and advances are in ems and are scaled by size here. The uses recorded on the way are
// what finish_fonts later embeds, so a glyph drawn without being recorded would be missing from
// the font.
void Writer::draw_glyph_run(FontRef font, float size, double x, double y, std::string_view text,
                            std::span<const RunGlyph> glyphs) {
    State& s = *s_;
    FontRecord* f = font_record(s, font);
    if (!f || s.streams.empty() || glyphs.empty() || !s.fill) return;
    // Written as a negation so that a NaN size is refused too.
    if (!(size > 0) || !std::isfinite(size) || !std::isfinite(x) || !std::isfinite(y)) return;
    const Fill& fill = *s.fill;
    const Color* colour = std::get_if<Color>(&fill.paint);
    const Gradient* gradient = std::get_if<Gradient>(&fill.paint);
    if (!colour && !(gradient && gradient_usable(*gradient))) return;
    ContentStream& c = s.cur();
    c.foldable = false;
    ++c.paint_ops;
    c.fonts.insert(f->object);
    if (colour) {
        s.set_alpha(std::clamp(std::isfinite(fill.opacity) ? fill.opacity : 0.0f, 0.0f, 1.0f));
        s.set_fill_color(*colour);
    } else {
        // The gradient is painted through a clip made of the text. The saved state lets the Q at
        // the end remove that clip; otherwise it would cut everything drawn later.
        c.content += "q\n";
    }
    std::string& out = s.cur().content;
    out += fmt::format("BT\n/F{} {} Tf\n", f->object, format_number(size));
    // Mode 7 paints nothing and adds the glyphs to the clip, which takes effect at ET.
    if (gradient) out += "7 Tr\n";
    double pen = x;
    bool tj_open = false;
    float tj_y = 0;
    double last_end = 0;  // where the text position stands after the last glyph shown
    auto glyph_hex = [](std::uint32_t g) { return fmt::format("<{:04X}>", g & 0xFFFF); };
    auto close_tj = [&] {
        if (tj_open) out += "] TJ\n";
        tj_open = false;
    };
    // The y axis runs downwards here, so the matrix flips the glyphs upright and a positive offset
    // is subtracted: y 100, offset 0.1 and size 20 give 98.
    auto start_at = [&](double gx, float yoff) {
        close_tj();
        out += fmt::format("1 0 0 -1 {} {} Tm\n[", format_number(gx), format_number(y - double(yoff) * size));
        tj_open = true;
        tj_y = yoff;
        last_end = gx;
    };
    auto show = [&](const RunGlyph& g, double gx) {
        // A number in a TJ array moves the pen back, in thousandths of the font size, hence the
        // minus below. At size 10, a glyph that should start 1 unit further right gets -100.
        const double shift = (gx - last_end) * 1000.0 / size;
        if (std::fabs(shift) >= 0.001) out += format_number(-std::round(shift * 1000) / 1000);
        out += glyph_hex(g.glyph_id);
        last_end = gx + glyph_width(*f, g.glyph_id) * size / 1000.0;
    };
    for (std::size_t i = 0; i < glyphs.size();) {
        // One cluster: the glyphs that share a text range.
        std::size_t k = i + 1;
        while (k < glyphs.size() && glyphs[k].text_start == glyphs[i].text_start &&
               glyphs[k].text_end == glyphs[i].text_end)
            ++k;
        const RunGlyph& first = glyphs[i];
        // A range that is reversed or runs past the text leaves the cluster empty; its glyphs are
        // still drawn, but without text.
        std::string_view cluster;
        if (first.text_start <= first.text_end && first.text_end <= text.size())
            cluster = text.substr(first.text_start, first.text_end - first.text_start);
        // The first glyph carries the whole cluster and the others none, so that extracted text
        // does not repeat it.
        for (std::size_t j = i; j < k; ++j)
            record_glyph_use(*f, glyphs[j].glyph_id > 0xFFFF ? 0 : glyphs[j].glyph_id, j == i ? cluster : "");
        // Copied text must read as the cluster: one glyph whose first use mapped to other text, or
        // several glyphs for one cluster, go inside an ActualText span.
        const bool actual =
            !cluster.empty() && (k - i > 1 || !glyph_text_matches(*f, first.glyph_id, cluster));
        // The open array has to end first, as no operator may stand inside it. FEFF marks the
        // string as UTF-16BE.
        if (actual) {
            close_tj();
            out += fmt::format("/Span << /ActualText <FEFF{}> >> BDC\n", hex(utf16be(cluster)));
        }
        for (std::size_t j = i; j < k; ++j) {
            const RunGlyph& g = glyphs[j];
            const double gx = pen + double(g.x_offset) * size;
            // Horizontal shifts fit in the running array, but a new height or a new span needs its
            // own text matrix.
            if (!tj_open || g.y_offset != tj_y || (actual && j == i)) start_at(gx, g.y_offset);
            show(g, gx);
            // Only the advance moves the pen; an offset shifts its own glyph and not those after
            // it.
            pen += double(g.x_advance) * size;
        }
        if (actual) {
            close_tj();
            out += "EMC\n";
        }
        i = k;
    }
    close_tj();
    out += "ET\n";
    if (gradient) {
        // Comes after ET, when the clip is in force, and before the Q that lifts it.
        emit_gradient(s, *gradient, fill.opacity);
        s.cur().content += "Q\n";
    }
}

}  // namespace brendosta::pdf
