/*
 * Turns the active tab's page into a textured quad behind the ImGui windows, with the rendering
 * itself done on a worker thread. Each frame compares the wanted geometry and content with the
 * last job submitted, submits a new job only when they differ, moves a newer result into the
 * texture, and then places that texture. Placement combines the image's own page coordinates with
 * the view of this frame, so an older image follows panning and zooming until its successor
 * arrives. The last_ fields therefore describe the newest job, while shown_ describes the pixels
 * in the texture, and the two may differ for many frames.
 */
#include "apps/brendosta/canvas_host.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "text/layout_cache_hook.h"

namespace brendosta::app {

void CanvasHost::draw(engine::Session& session, float x, float y, float width, float height, float ppp,
                      const engine::Snapshot& shown) {
    // The early returns below leave nothing to draw, which counts as caught up; the real answer is
    // worked out once the results have been looked at.
    caught_up_ = true;
    if (session.active >= session.tabs.size()) return;
    engine::DocumentTab& tab = session.tabs[session.active];
    const engine::Snapshot& doc = shown ? shown : engine::effective_snapshot(tab);
    if (!doc) return;
    if (!worker_) worker_ = ui::RenderWorker::start(repaint_);
    // The first real size of a new tab's view also fits its page into it.
    if (std::abs(tab.view.width - width) > 0.5 || std::abs(tab.view.height - height) > 0.5) {
        // A view still at 1200 by 800 counts as never sized, so this must be read before the size
        // is overwritten. Going from 1200x800 to 1000x700 fits the page; going on to 900x700 keeps
        // the zoom.
        const bool first = tab.view.width == 1200 && tab.view.height == 800;
        tab.view.width = width;
        tab.view.height = height;
        if (first) engine::zoom_to_fit_page(tab);
    }

    if (max_texture_ == 0) max_texture_ = ui_support::max_texture_side();
    const std::optional<std::uint8_t> pixel_scale =
        tab.view.pixel_preview ? std::optional<std::uint8_t>(tab.view.pixel_scale) : std::nullopt;
    ui::CanvasRequest req = ui::canvas_request(tab.view.center_x, tab.view.center_y, tab.view.zoom, width,
                                               height, ppp, max_texture_, pixel_scale);
    // A pixel preview at its own scale is magnified with its pixels kept sharp.
    const bool pixel_preview = ui::pixel_preview_active(tab.view);
    const double preview_scale = ui::pixel_preview_scale(tab.view.pixel_scale);
    // Fonts added since the last request change how its text is laid out.
    const std::uint64_t fonts = text::layout_cache_generation();
    render::RenderOptions options = ui::canvas_render_options(tab, *doc);
    // Documents are compared by pointer. Since last_document_ shares ownership of the one last
    // submitted, its address can't be taken over by a new document and mistaken for it.
    const bool same_content = last_request_ && last_document_ == doc && last_page_ == tab.page &&
                              last_font_generation_ == fonts && last_gamut_warning_ == tab.view.proof_srgb &&
                              last_options_ == options;
    if (!same_content || !ui::view_covered(*last_request_, req)) {
        ui::RenderJob job;
        job.x = req.request.origin_x;
        job.y = req.request.origin_y;
        job.zoom = req.request.scale;
        job.width = req.request.width;
        job.height = req.request.height;
        job.document = doc;
        job.page = tab.page;
        job.revision = tab.revision;
        job.document_id = tab.id;
        job.requested = std::chrono::steady_clock::now();
        job.preview_allowed = true;
        // A soft proof in sRGB marks what an sRGB screen cannot show.
        job.gamut_warning = tab.view.proof_srgb;
        job.options = options;
        worker_->submit(std::move(job));
        // Recorded at submission, not at completion, so that frames drawn while the worker is busy
        // don't submit the same job again.
        last_request_ = req.request;
        last_document_ = doc;
        last_page_ = tab.page;
        last_font_generation_ = fonts;
        last_gamut_warning_ = tab.view.proof_srgb;
        last_options_ = std::move(options);
    }
    // Read before the results are taken: the worker hands its image over before it counts the job done.
    const bool all_done = worker_->completed_generation() == worker_->submitted_generation();
    // An image of another tab or page is not shown.
    if (auto result = worker_->latest_result();
        result && result->document_id == tab.id && result->page == tab.page) {
        std::optional<ui::ShownImage> on_show;
        if (shown_) {
            const render::RenderView& v = shown_->placement;
            on_show = ui::ShownImage{{v.x, v.y, v.scale, v.width, v.height, 0},
                                     shown_->document_id,
                                     shown_->page,
                                     shown_->preview};
        }
        // Only a preview can be passed over here; a refined image with valid pixels is always
        // uploaded.
        const bool keep = result->preview &&
                          ui::preview_redundant(on_show, result->document_id, result->page, last_request_);
        if (!keep && result->image.valid()) {
            texture_.upload(result->image.width, result->image.height, result->image.data.data(),
                            pixel_preview && result->placement.scale == preview_scale);
            // Set together with the upload, because the drawing below relies on this placement
            // describing the pixels now in the texture.
            shown_ = Shown{result->placement, result->document_id, result->page, result->preview};
            const double latency = std::chrono::duration<double, std::milli>(
                                       std::chrono::steady_clock::now() - result->requested)
                                       .count();
            // A preview changes its own latency alone; the render figures stay those of the last
            // refined image.
            if (result->preview) {
                timings_.preview_latency_ms = latency;
            } else {
                timings_.refine_latency_ms = latency;
                timings_.render_ms = result->render_ms;
                timings_.render_pixels = result->repainted;
                switch (result->kind) {
                    case render::RetainedKind::full:
                        timings_.render_work = "full";
                        break;
                    case render::RetainedKind::partial:
                        timings_.render_work = "partial";
                        break;
                    case render::RetainedKind::unchanged:
                        timings_.render_work = "reused";
                        break;
                }
            }
        }
    }
    caught_up_ = all_done && (!shown_ || !shown_->preview);
    // After a switch of tab or page the texture still holds the former image, so the rectangle
    // stays empty until the first image of the new one arrives.
    if (!shown_ || !texture_.valid() || shown_->document_id != tab.id || shown_->page != tab.page) return;
    const render::RenderView& p = shown_->placement;
    const double scale = p.scale > 0 ? p.scale : 1;
    // Page units to points: the view's origin at the rectangle's corner, zoom points per unit.
    const double zoom = tab.view.zoom;
    // With a center of 500, a width of 800 and a zoom of 2, the origin is 500 - 800/4 = 300. An
    // image starting at page x 280 then lands 40 points left of the rectangle, where the clip cuts
    // it off.
    const double origin_x = tab.view.center_x - width / (2 * std::max(zoom, 1e-9));
    const double origin_y = tab.view.center_y - height / (2 * std::max(zoom, 1e-9));
    float left = x + static_cast<float>((p.x - origin_x) * zoom);
    float top = y + static_cast<float>((p.y - origin_y) * zoom);
    // An image drawn one to one lands on whole device pixels.
    if (ppp > 0 && std::isnormal(ppp) && std::isfinite(zoom) && std::isnormal(p.scale) && p.scale > 0 &&
        !(pixel_preview && p.scale == preview_scale) &&
        std::abs(p.scale - zoom * ppp) <= std::max(p.scale, 1.0) * 1e-9) {
        // Reached only when the image's scale matches zoom times ppp, as 3 does for 1.5 and 2; an
        // image stretched during a zoom is left unrounded. With ppp 2, a left of 10.3 becomes
        // 20.6, then 21 device pixels, then 10.5 points.
        left = std::round(ppp * left) / ppp;
        top = std::round(ppp * top) / ppp;
    }
    // Pixels over scale give page units, and times zoom give points: 1600 pixels at scale 2 cover
    // 800 units, or 1200 points at zoom 1.5.
    const float w = static_cast<float>(p.width / scale * zoom),
                h = static_cast<float>(p.height / scale * zoom);
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    list->PushClipRect(ImVec2(x, y), ImVec2(x + width, y + height), true);
    list->AddImage(texture_.id(), ImVec2(left, top), ImVec2(left + w, top + h));
    list->PopClipRect();
}

}  // namespace brendosta::app
