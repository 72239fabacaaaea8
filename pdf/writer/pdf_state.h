#pragma once
// The writer's inner records, shared by its source files: objects, content streams with their
// resources and tracked graphics state, the surface stack, images and fonts.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "pdf/writer/pdf_writer.h"

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace brendosta::pdf {

struct ContentStream {
    std::string content;
    std::set<std::uint32_t> ext_gstates, xobjects, patterns, shadings, fonts;
    Matrix ctm;         // relative to the stream's own default space
    Matrix base;        // the stream's default space in the page's PDF space (for bounding boxes)
    float alpha = 1;    // the fill and stroke alpha the stream has set
    std::string color;  // the fill colour operator the stream has set
    // For an opacity group that holds one fill or image: where its alpha was set, so the group can
    // be folded into the parent with the alpha multiplied in.
    std::size_t paint_ops = 0;
    bool foldable = true;
    std::size_t alpha_at = std::string::npos;
    std::size_t alpha_len = 0;
    float op_alpha = 1;
};

enum class FrameKind { transform, blend, clip, opacity, group, soft_mask, substream };

struct Frame {
    FrameKind kind = FrameKind::transform;
    Matrix ctm;
    float alpha = 1;
    std::string color;
    float opacity = 1;
    SoftMaskKind mask_kind = SoftMaskKind::alpha;
    std::uint32_t mask_stream = 0;
};

struct FinishedStream {
    ContentStream stream;
    std::uint32_t form_object = 0;  // made on first use as a form
};

struct ImageRecord {
    std::uint64_t hash = 0;
    std::string cmyk;  // the bytes compared on a hash hit
    std::string alpha;
    std::uint32_t object = 0;
    std::uint32_t width = 0, height = 0;
};

struct FontRecord {
    std::string data;
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    unsigned upem = 1000;
    unsigned glyph_count = 0;
    bool cff = false;
    std::string ps_name;
    std::map<std::uint32_t, std::string> unicode;  // glyph -> text of its first use
    std::uint32_t object = 0;                      // the Type 0 font, written at the end
    FontRecord() = default;
    FontRecord(const FontRecord&) = delete;
    FontRecord& operator=(const FontRecord&) = delete;
    ~FontRecord();
};

struct Writer::State {
    std::vector<std::string> objects;  // bodies by object number - 1
    Metadata metadata;
    std::vector<std::uint32_t> page_objects;
    bool page_open = false;
    float page_w = 0, page_h = 0;
    std::optional<Box> trim, bleed;
    std::vector<std::uint32_t> annots;
    std::vector<ContentStream> streams;  // the page's stream, then one per open group or sub-stream
    std::vector<Frame> stack;
    std::vector<FinishedStream> finished;
    std::optional<Fill> fill;
    std::optional<Stroke> stroke;
    std::map<std::string, std::uint32_t> gstate_cache;  // dictionary text -> object
    std::map<float, std::uint32_t> alpha_cache;
    std::vector<ImageRecord> cmyk_images;
    std::vector<std::unique_ptr<FontRecord>> fonts;
    std::string error;  // the first failure, reported by finish

    std::uint32_t reserve();
    void set(std::uint32_t object, std::string body);
    std::uint32_t add(std::string body) {
        std::uint32_t n = reserve();
        set(n, std::move(body));
        return n;
    }
    std::uint32_t add_stream(std::string dict_entries, std::string_view data, bool compress = true);
    std::uint32_t gstate(const std::string& entries);
    std::uint32_t alpha_gstate(float alpha);
    ContentStream& cur() { return streams.back(); }
    void set_alpha(float alpha);
    void set_fill_color(const Color& c);
    std::string resources(const ContentStream& s) const;
    std::uint32_t form_of(const ContentStream& s, std::string_view group_entries);
    Box media_in(const Matrix& base) const;
    void fail(std::string text) {
        if (error.empty()) error = std::move(text);
    }
    // Fonts (pdf_fonts.cpp).
    std::string finish_fonts();
};

std::string pdf_literal(std::string_view bytes);
std::string pdf_text_string(std::string_view utf8);
std::string hex(std::string_view bytes);
std::string deflate(std::string_view data);
std::string matrix_text(const Matrix& m);
std::string color_operator(const Color& c, bool stroke);
bool matrix_finite(const Matrix& m);
Matrix invert(const Matrix& m);

bool gradient_usable(const Gradient& g);
// Inside a clip already set: the gradient's shading (with its stop opacities as a soft mask).
void emit_gradient(Writer::State& s, const Gradient& g, float opacity);
std::string utf16be(std::string_view utf8);

// Glyph runs of one font (pdf_fonts.cpp).
void record_glyph_use(FontRecord& font, std::uint32_t glyph, std::string_view text);
bool glyph_text_matches(const FontRecord& font, std::uint32_t glyph, std::string_view text);
double glyph_width(const FontRecord& font, std::uint32_t glyph);  // in 1/1000 of the font size
FontRecord* font_record(Writer::State& s, FontRef ref);
std::uint32_t font_object(const FontRecord& font);

}  // namespace brendosta::pdf
