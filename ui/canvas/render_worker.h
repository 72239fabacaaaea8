#pragma once
// The canvas's render thread, "brendosta-render": the canvas submits what it wants to see, the worker
// draws only the newest request (a quarter-size preview first when full redraws are slow and the view
// really changed) and hands the images back; the canvas takes only the newest image each frame.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "model/colour_profile.h"
#include "model/document.h"
#include "render/render.h"
#include "render/retained_canvas.h"

namespace brendosta::ui {

inline constexpr double kPreviewThresholdMs = 12.0;
inline constexpr double kPreviewScale = 0.25;

struct RenderJob {
    double x = 0, y = 0, zoom = 1;
    std::uint32_t width = 0, height = 0;
    std::shared_ptr<const model::Document> document;
    model::NodeId page = 0;
    std::uint64_t revision = 0;
    std::uint64_t document_id = 0;
    std::chrono::steady_clock::time_point requested;
    bool preview_allowed = false;
    // Mark the colours an sRGB screen cannot show.
    bool gamut_warning = false;
    render::RenderOptions options;
};

struct RenderResult {
    render::RetainedKind kind = render::RetainedKind::full;
    std::uint64_t repainted = 0;  // pixels drawn again by a partial pass
    render::Pixmap image;
    render::RenderView placement;
    std::chrono::steady_clock::time_point requested;
    double render_ms = 0;
    std::uint64_t document_id = 0;
    model::NodeId page = 0;
    std::uint64_t revision = 0;
    bool preview = false;
};

// How one pass draws; the default is the retained canvas renderer. Tests put a slow or failing one in.
using PassRenderer = std::function<std::optional<RenderResult>(
    render::RetainedFrame& cache, const RenderJob& job, const render::RenderView& view)>;
PassRenderer retained_pass_renderer();

// The preview's pixel size for a canvas side: a quarter, rounded up, at least 1.
std::uint32_t preview_side(std::uint32_t side);

// The drawn pixels (premultiplied, in the document's profile) as the screen shows them: a Display P3
// document's converted to sRGB; with the gamut warning, every pixel whose colour sRGB cannot show, at
// column x and row y with ((x + y) & 4) = 0, becomes opaque grey: diagonal stripes four pixels wide.
inline constexpr std::array<std::uint8_t, 4> kGamutStripe = {128, 128, 128, 255};

// An image as the interface's textures take it: RGBA8 in sRGB.
struct ColorImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool operator==(const ColorImage&) const = default;
};
// RGBA8 pixels in `profile` as a texture image: sRGB bytes as they are, Display P3 converted to sRGB on
// a copy (the canvas, thumbnails and the player preview in sRGB; exports keep the document's profile).
// A buffer that is not width × height × 4 bytes gives an empty image.
ColorImage color_image_from_rgba8(std::uint32_t width, std::uint32_t height,
                                  std::span<const std::uint8_t> rgba, model::ColorProfile profile);
void to_display_pixels(render::Pixmap& image, model::ColorProfile profile, bool gamut_warning);

class RenderWorker {
  public:
    // `repaint` is called from the worker thread whenever an image is ready or a request is done.
    static std::unique_ptr<RenderWorker> start(std::function<void()> repaint,
                                               PassRenderer renderer = retained_pass_renderer());
    ~RenderWorker();
    RenderWorker(const RenderWorker&) = delete;
    RenderWorker& operator=(const RenderWorker&) = delete;

    void submit(RenderJob job);
    // Every waiting result taken, the newest returned.
    std::optional<RenderResult> latest_result();
    std::uint64_t completed_generation() const;
    std::uint64_t submitted_generation() const { return submitted_; }

    struct Shared;

  private:
    RenderWorker() = default;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    std::uint64_t submitted_ = 0;
};

}  // namespace brendosta::ui
