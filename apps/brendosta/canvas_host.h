#pragma once
// The canvas of the main window: asks the render worker for the active tab's page (enlarged by the
// overscan, only when the view leaves what was asked for) and draws the newest image it got back.

#include <functional>
#include <memory>
#include <optional>

#include "engine/session.h"
#include "ui-support/texture.h"
#include "ui/canvas/canvas_request.h"
#include "ui/canvas/render_worker.h"
#include "ui/state/app_state.h"

namespace brendosta::app {

class CanvasHost {
  public:
    explicit CanvasHost(std::function<void()> repaint) : repaint_(std::move(repaint)) {}
    // Inside the ImGui frame: the canvas fills the rectangle (points) of the display.
    // `shown`, when set, is drawn instead of the tab's document (the text edit with its composition).
    void draw(engine::Session& session, float x, float y, float width, float height, float ppp,
              const engine::Snapshot& shown = nullptr);
    // The latencies and render work of the images shown so far.
    const ui::CanvasTimings& timings() const { return timings_; }
    // What the canvas shows now: none, a quick preview (false) or the refined image (true).
    std::optional<bool> refined() const {
        if (!shown_) return std::nullopt;
        return !shown_->preview;
    }
    // Whether the last frame drew the refined image of everything asked for so far (or there was nothing
    // to draw): a screenshot taken then shows the document as it is.
    bool caught_up() const { return caught_up_; }

  private:
    struct Shown {
        render::RenderView placement;
        std::uint64_t document_id = 0;
        model::NodeId page = 0;
        bool preview = false;
    };
    std::function<void()> repaint_;
    std::unique_ptr<ui::RenderWorker> worker_;
    std::optional<ui::RequestGeometry> last_request_;
    std::shared_ptr<const model::Document> last_document_;
    model::NodeId last_page_ = 0;
    std::uint64_t last_font_generation_ = 0;
    bool last_gamut_warning_ = false;
    render::RenderOptions last_options_;
    std::optional<Shown> shown_;
    ui_support::Texture texture_;
    std::uint32_t max_texture_ = 0;
    ui::CanvasTimings timings_;
    bool caught_up_ = true;
};

}  // namespace brendosta::app
