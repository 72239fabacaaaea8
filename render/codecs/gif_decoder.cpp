/*
 * Reads GIF data from memory through giflib and composes its frames into full RGBA canvases. The
 * record loop takes control extensions and images in file order: an extension sets the disposal,
 * transparency and delay for the next image, the previous frame's disposal is applied to the
 * shared canvas, and the new image is drawn over it. Each finished frame is a copy of that canvas,
 * except the last one allowed, which takes the canvas itself. Still decoding is the same path with
 * a limit of one frame.
 */
#include <algorithm>
#include <cstring>

#include <gif_lib.h>

#include "render/codecs/format_decoders.h"
#include "render/codecs/gif_frames.h"

namespace brendosta::render {
namespace {

// A frame may not be larger than this (in pixels) even outside the screen: LZW data expands a lot. The
// same count as the largest screen we decode, so that a full-screen frame always fits.
constexpr std::uint64_t kMaxFramePixels = kMaxDecodeBytes / 4;

struct MemInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

// Copies at most what is left of the input, so at the end it returns a short count or 0, which
// giflib takes as a read failure. The position never passes the size, so the subtraction cannot
// wrap.
int read_fn(GifFileType* gif, GifByteType* out, int n) {
    auto* in = static_cast<MemInput*>(gif->UserData);
    if (n <= 0) return 0;
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), in->size - in->pos);
    std::memcpy(out, in->data + in->pos, k);
    in->pos += k;
    return static_cast<int>(k);
}

// Owns the giflib handle and the input it reads from. The handle keeps a pointer to the input
// member, so a copied or moved object would leave it pointing at the wrong place; hence no copies.
class Gif {
  public:
    explicit Gif(std::span<const std::uint8_t> bytes) : in_{bytes.data(), bytes.size(), 0} {
        int err = 0;
        gif_ = DGifOpen(&in_, read_fn, &err);
    }
    ~Gif() {
        int err = 0;
        if (gif_) DGifCloseFile(gif_, &err);
    }
    Gif(const Gif&) = delete;
    Gif& operator=(const Gif&) = delete;
    GifFileType* get() const { return gif_; }

  private:
    MemInput in_;
    GifFileType* gif_ = nullptr;
};

// The defaults stand for an image without a control extension: no transparent index, no delay and
// no special disposal.
struct Control {
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
    std::uint32_t delay_ms = 0;
};

// Reads one image's pixels and draws the opaque ones onto the canvas.
bool draw_image(GifFileType* gif, const Control& control, std::vector<std::uint8_t>& canvas, std::uint32_t cw,
                std::uint32_t ch) {
    const GifImageDesc& d = gif->Image;
    if (d.Width <= 0 || d.Height <= 0) return false;
    if (std::uint64_t(d.Width) * std::uint64_t(d.Height) > kMaxFramePixels) return false;
    // A frame's own colour table takes precedence over the one shared by the whole file.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr || map->ColorCount <= 0) return false;
    std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    // Interlaced rows arrive in four passes. For a height of 10 the order is 0, 8, then 4, then 2,
    // 6, then 1, 3, 5, 7, 9, so each row is read once.
    for (int pass = 0; pass < passes; ++pass) {
        const int start = d.Interlace ? kStart[pass] : 0;
        const int step = d.Interlace ? kStep[pass] : 1;
        for (int y = start; y < d.Height; y += step) {
            // The row is read even when it lies outside the canvas, since the compressed stream
            // must advance past it before the next row.
            if (DGifGetLine(gif, line.data(), d.Width) != GIF_OK) return false;
            const long long cy = static_cast<long long>(d.Top) + y;
            if (cy < 0 || cy >= ch) continue;
            for (int x = 0; x < d.Width; ++x) {
                const long long cx = static_cast<long long>(d.Left) + x;
                if (cx < 0 || cx >= cw) continue;
                const int idx = line[static_cast<std::size_t>(x)];
                // Skipped pixels keep what earlier frames left there. An index beyond the colour
                // table is treated like a transparent one, which keeps the lookup in bounds.
                if (idx == control.transparent || idx >= map->ColorCount) continue;
                const GifColorType& c = map->Colors[idx];
                std::uint8_t* p =
                    canvas.data() + (static_cast<std::size_t>(cy) * cw + static_cast<std::size_t>(cx)) * 4;
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
                p[3] = 255;
            }
        }
    }
    return true;
}

void clear_rect(std::vector<std::uint8_t>& canvas, std::uint32_t cw, std::uint32_t ch,
                const GifImageDesc& d) {
    // Both edges are clamped to the canvas: on a width of 100, a frame at 90 that is 30 wide
    // clears columns 90 to 99, and one at 120 clears nothing.
    const long long x0 = std::clamp<long long>(d.Left, 0, cw),
                    x1 = std::clamp<long long>(0LL + d.Left + d.Width, 0, cw);
    const long long y0 = std::clamp<long long>(d.Top, 0, ch),
                    y1 = std::clamp<long long>(0LL + d.Top + d.Height, 0, ch);
    for (long long y = y0; y < y1; ++y) {
        std::fill_n(canvas.data() + (static_cast<std::size_t>(y) * cw + static_cast<std::size_t>(x0)) * 4,
                    static_cast<std::size_t>(x1 - x0) * 4, std::uint8_t{0});
    }
}

}  // namespace

tl::expected<GifFrames, std::string> read_gif_frames(std::span<const std::uint8_t> bytes,
                                                     std::size_t max_frames, std::uint32_t max_side,
                                                     std::uint64_t max_pixels) {
    Gif file(bytes);
    GifFileType* gif = file.get();
    if (gif == nullptr) return tl::unexpected(std::string("GIF: can't read the file"));
    if (gif->SWidth <= 0 || gif->SHeight <= 0) return tl::unexpected(std::string("GIF: the image is empty"));
    const auto cw = static_cast<std::uint32_t>(gif->SWidth);
    const auto ch = static_cast<std::uint32_t>(gif->SHeight);
    // A side limit of 0 means none. The product is taken in 64 bits, and the check comes before
    // the canvas is allocated.
    if ((max_side && (cw > max_side || ch > max_side)) || std::uint64_t{cw} * ch > max_pixels) {
        return tl::unexpected(std::string("GIF: the image is too large"));
    }
    GifFrames out;
    out.width = cw;
    out.height = ch;
    // Starts fully transparent, so places no frame has drawn on keep alpha 0.
    std::vector<std::uint8_t> canvas(std::size_t{cw} * ch * 4, 0);
    std::vector<std::uint8_t> saved;  // the canvas before a frame that restores it afterwards
    Control control;
    Control last_control;
    GifImageDesc last_desc{};
    bool have_last = false;
    bool failed = false;
    while (out.frames.size() < max_frames) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) {
            failed = true;
            break;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            out.complete = true;
            break;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) != GIF_OK) {
                failed = true;
                break;
            }
            // The first byte of an extension block is its length, and the control data needs four
            // bytes after it.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) {
                    control.disposal = gcb.DisposalMode;
                    control.transparent = gcb.TransparentColor;
                    // GIF delays count hundredths of a second: 10 becomes 100 ms.
                    control.delay_ms = static_cast<std::uint32_t>(std::max(gcb.DelayTime, 0)) * 10;
                }
            }
            // The remaining sub-blocks have to be consumed until giflib returns null, or the next
            // record would be read from the middle of this extension.
            while (ext != nullptr) {
                if (DGifGetExtensionNext(gif, &ext) != GIF_OK) {
                    failed = true;
                    break;
                }
            }
            if (failed) break;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) {
            failed = true;
            break;
        }
        if (DGifGetImageDesc(gif) != GIF_OK) {
            failed = true;
            break;
        }
        // The previous frame leaves the canvas as its disposal says.
        if (have_last) {
            // Disposal waits until the next image's descriptor has been read, so the stored frames
            // show the canvas before it is cleared or restored.
            if (last_control.disposal == DISPOSE_BACKGROUND) {
                clear_rect(canvas, cw, ch, last_desc);
            } else if (last_control.disposal == DISPOSE_PREVIOUS && !saved.empty()) {
                canvas = saved;
            }
        }
        // The last frame read takes the canvas itself: a single frame costs one canvas, not two.
        const bool last_frame = out.frames.size() + 1 >= max_frames;
        // Taken after the earlier frame's disposal and before drawing, so it holds exactly what
        // has to come back. The last frame needs no copy because nothing follows it.
        if (control.disposal == DISPOSE_PREVIOUS && !last_frame) saved = canvas;
        if (!draw_image(gif, control, canvas, cw, ch)) {
            failed = true;
            break;
        }
        if (last_frame) {
            out.frames.push_back(GifCanvasFrame{std::move(canvas), control.delay_ms});
            break;
        }
        out.frames.push_back(GifCanvasFrame{canvas, control.delay_ms});
        last_control = control;
        last_desc = gif->Image;
        have_last = true;
        // A control extension applies to one image only; without the reset its transparency and
        // delay would carry over to the next.
        control = Control{};
    }
    (void)failed;
    // Damage after the first frame still yields the frames read so far, with the complete flag set
    // only when the terminator was reached.
    if (out.frames.empty()) return tl::unexpected(std::string("GIF: no frame could be read"));
    return out;
}

namespace codecs {

Result<ImageHeader> gif_header(Bytes bytes) {
    int err = 0;
    MemInput in{bytes.data(), bytes.size(), 0};
    GifFileType* gif = DGifOpen(&in, read_fn, &err);
    if (gif == nullptr) return tl::unexpected(std::string("GIF: can't read the file"));
    ImageHeader h;
    h.format = ImageFormat::gif;
    h.width = static_cast<std::uint32_t>(std::max(gif->SWidth, 0));
    h.height = static_cast<std::uint32_t>(std::max(gif->SHeight, 0));
    // One RGBA canvas at 4 bytes a pixel: 100 by 50 needs 20000 bytes.
    h.decode_bytes = std::uint64_t{h.width} * h.height * 4;
    DGifCloseFile(gif, &err);
    return h;
}

// Opens the data twice, first for the size check and then from the start for the pixels. The byte
// limit is divided by 4 to become a pixel limit.
Result<Raster> gif_decode(Bytes bytes, const DecodeLimits& limits) {
    auto header = gif_header(bytes);
    if (!header) return tl::unexpected(header.error());
    if (auto ok = check_limits(*header, limits); !ok) return tl::unexpected(ok.error());
    // The limits were checked above; the canvas is the one large allocation, moved out as the frame.
    auto frames = read_gif_frames(bytes, 1, 0, limits.max_alloc / 4);
    if (!frames) return tl::unexpected(frames.error());
    Raster out;
    out.width = frames->width;
    out.height = frames->height;
    out.layout = RasterLayout::rgba;
    out.data = std::move(frames->frames.front().rgba);
    return out;
}

}  // namespace codecs
}  // namespace brendosta::render
