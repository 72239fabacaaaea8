#include "ui/canvas/render_worker.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "base/log.h"
#include "platform/threads.h"
#include "render/image_notes.h"

namespace brendosta::ui {

struct RenderWorker::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<std::uint64_t, RenderJob>> requests;
    std::deque<RenderResult> results;
    bool closed = false;
    std::atomic<std::uint64_t> completed{0};
};

namespace {

using Clock = std::chrono::steady_clock;

struct LastRefined {
    std::uint64_t document_id = 0;
    // The snapshot drawn: a command that leaves the document as it was (a zoom, a selection) counts a
    // revision but shows the same content.
    std::shared_ptr<const model::Document> document;
    bool gamut_warning = false;
    render::RenderOptions options;
    double zoom = 0;
    model::NodeId page = 0;
    render::RenderView placement;  // what the image shows
};

bool same_content(const LastRefined& last, const RenderJob& job) {
    return last.document_id == job.document_id && last.document == job.document && last.page == job.page &&
           last.gamut_warning == job.gamut_warning && last.options == job.options;
}

// The last refined image shows the whole of the job's view, of the same content, at least as sharply as
// a preview would: the canvas keeps showing it (enlarged) until the refined image comes, and a preview
// would only cost the refined image its time.
bool last_image_serves(const LastRefined& last, const RenderJob& job) {
    if (!same_content(last, job)) return false;
    const render::RenderView& p = last.placement;
    if (!(p.scale >= job.zoom * kPreviewScale) || !(job.zoom > 0)) return false;
    const double eps = 1e-6 / p.scale;
    return p.x <= job.x + eps && p.y <= job.y + eps &&
           p.x + p.width / p.scale >= job.x + job.width / job.zoom - eps &&
           p.y + p.height / p.scale >= job.y + job.height / job.zoom - eps;
}

struct WorkerState {
    std::optional<LastRefined> last;
    render::RetainedFrame refined_cache;
    render::RetainedFrame preview_cache;
    double last_full_ms = 0;
    std::optional<double> last_preview_ms;  // of the last preview of this document
};

// A preview is drawn only while it costs at most half of a full refined pass: on a page of many small
// layers the walk over the layers, not the pixels, takes the time, and a preview drawn first would only
// delay the refined image. The canvas meanwhile shows the last refined image, scaled.
bool preview_pays(const WorkerState& state) {
    return !state.last_preview_ms || *state.last_preview_ms * 2 <= state.last_full_ms;
}

std::optional<RenderResult> render_one(const PassRenderer& renderer, render::RetainedFrame& cache,
                                       const RenderJob& job, const render::RenderView& view, bool preview) {
    const auto start = Clock::now();
    std::optional<RenderResult> out;
    try {
        out = renderer(cache, job, view);
    } catch (...) {
        // The pass gives no image; its cache may be half updated.
        cache = render::RetainedFrame{};
        return std::nullopt;
    }
    if (!out) return std::nullopt;
    if (job.document) to_display_pixels(out->image, job.document->color_profile, job.gamut_warning);
    out->requested = job.requested;
    out->render_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    out->document_id = job.document_id;
    out->page = job.page;
    out->revision = job.revision;
    out->preview = preview;
    return out;
}

void worker_loop(std::shared_ptr<RenderWorker::Shared> shared, std::function<void()> repaint,
                 PassRenderer renderer) {
    platform::set_current_thread_name("brendosta-render");
    WorkerState state;
    std::optional<std::pair<std::uint64_t, RenderJob>> pending;
    auto send = [&](RenderResult r) {
        std::lock_guard lock(shared->mutex);
        shared->results.push_back(std::move(r));
    };
    for (;;) {
        std::pair<std::uint64_t, RenderJob> request;
        {
            std::unique_lock lock(shared->mutex);
            if (pending) {
                request = std::move(*pending);
                pending.reset();
            } else {
                shared->wake.wait(lock, [&] { return shared->closed || !shared->requests.empty(); });
                if (shared->requests.empty()) return;
                request = std::move(shared->requests.front());
                shared->requests.pop_front();
            }
            // Only the newest request is drawn.
            while (!shared->requests.empty()) {
                request = std::move(shared->requests.front());
                shared->requests.pop_front();
            }
            if (shared->closed) return;
        }
        const RenderJob& job = request.second;
        // Layers and images left out are told once for each tab, whose layers' ids other tabs may share.
        const render::LeftOutScope told_for(job.document_id);
        if (state.last && state.last->document_id != job.document_id) state.last_preview_ms.reset();
        const bool view_changed =
            state.last && (!same_content(*state.last, job) || state.last->zoom != job.zoom);
        if (job.preview_allowed && state.last_full_ms >= kPreviewThresholdMs && view_changed &&
            !last_image_serves(*state.last, job) && preview_pays(state)) {
            render::RenderView view{job.x, job.y, job.zoom * kPreviewScale, preview_side(job.width),
                                    preview_side(job.height)};
            // The first preview of a snapshot starts from what its refined image worked out: a frame of its
            // own would walk the whole page again for its index, about as long as the refined pass takes.
            if (state.preview_cache.document != job.document && state.refined_cache.document == job.document)
                state.preview_cache = render::sharing_snapshot(state.refined_cache);
            if (auto image = render_one(renderer, state.preview_cache, job, view, true)) {
                state.last_preview_ms = image->render_ms;
                send(std::move(*image));
                if (repaint) repaint();
                std::lock_guard lock(shared->mutex);
                if (!shared->requests.empty()) {
                    pending = std::move(shared->requests.back());
                    shared->requests.clear();
                    continue;
                }
            }
        }
        render::RenderView view{job.x, job.y, job.zoom, job.width, job.height};
        if (auto image = render_one(renderer, state.refined_cache, job, view, false)) {
            state.last = LastRefined{job.document_id, job.document, job.gamut_warning, job.options,
                                     job.zoom,        job.page,     image->placement};
            if (image->kind == render::RetainedKind::full) state.last_full_ms = image->render_ms;
            send(std::move(*image));
        }
        if (repaint) repaint();
        shared->completed.store(request.first);
    }
}

}  // namespace

ColorImage color_image_from_rgba8(std::uint32_t width, std::uint32_t height,
                                  std::span<const std::uint8_t> rgba, model::ColorProfile profile) {
    if (std::uint64_t{width} * height * 4 != rgba.size()) return {};
    ColorImage out{width, height, std::vector<std::uint8_t>(rgba.begin(), rgba.end())};
    if (profile != model::ColorProfile::srgb)
        model::convert_pixels_profile(model::profile_conversion_matrix(profile, model::ColorProfile::srgb),
                                      out.rgba);
    return out;
}

void to_display_pixels(render::Pixmap& image, model::ColorProfile profile, bool gamut_warning) {
    if (profile == model::ColorProfile::srgb) return;  // nothing lies outside sRGB
    const auto to_srgb = model::profile_conversion_matrix(profile, model::ColorProfile::srgb);
    std::vector<bool> outside;
    if (gamut_warning) outside = model::pixels_out_of_gamut(to_srgb, image.data);
    model::convert_pixels_profile(to_srgb, image.data);
    if (outside.empty() || image.width == 0) return;
    const std::size_t count = std::min<std::size_t>(outside.size(), std::size_t{image.width} * image.height);
    for (std::size_t p = 0; p < count; ++p) {
        if (!outside[p]) continue;
        const std::size_t x = p % image.width, y = p / image.width;
        if (((x + y) & 4) == 0)
            std::copy(kGamutStripe.begin(), kGamutStripe.end(), image.data.begin() + 4 * p);
    }
}

std::uint32_t preview_side(std::uint32_t side) {
    double s = std::ceil(static_cast<double>(side) * kPreviewScale);
    return static_cast<std::uint32_t>(std::clamp(s, 1.0, 4294967295.0));
}

PassRenderer retained_pass_renderer() {
    return [](render::RetainedFrame& cache, const RenderJob& job,
              const render::RenderView& view) -> std::optional<RenderResult> {
        if (!job.document) return std::nullopt;
        auto drawn = render::render_canvas_retained(cache, job.document, job.page, view, job.options);
        if (!drawn || !drawn->pixmap) return std::nullopt;
        RenderResult r;
        r.kind = drawn->kind;
        r.repainted = drawn->repainted;
        r.image = *drawn->pixmap;
        r.placement = drawn->view;
        return r;
    };
}

std::unique_ptr<RenderWorker> RenderWorker::start(std::function<void()> repaint, PassRenderer renderer) {
    std::unique_ptr<RenderWorker> worker(new RenderWorker());
    worker->shared_ = std::make_shared<Shared>();
    try {
        worker->thread_ = std::thread(worker_loop, worker->shared_, std::move(repaint), std::move(renderer));
    } catch (const std::system_error& e) {
        base::log("brendosta::render", base::LogLevel::Error, std::string("render thread: ") + e.what());
        worker->shared_->closed = true;  // nothing will take requests
    }
    return worker;
}

RenderWorker::~RenderWorker() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->closed = true;
    }
    shared_->wake.notify_all();
    if (thread_.joinable()) thread_.join();
}

void RenderWorker::submit(RenderJob job) {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->closed) return;
        shared_->requests.emplace_back(submitted_ + 1, std::move(job));
    }
    ++submitted_;
    shared_->wake.notify_one();
}

std::uint64_t RenderWorker::completed_generation() const {
    return shared_->completed.load();
}

std::optional<RenderResult> RenderWorker::latest_result() {
    std::lock_guard lock(shared_->mutex);
    if (shared_->results.empty()) return std::nullopt;
    RenderResult last = std::move(shared_->results.back());
    shared_->results.clear();
    return last;
}

}  // namespace brendosta::ui
