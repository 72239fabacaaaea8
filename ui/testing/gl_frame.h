#pragma once
// A window of its own for the toolkit under a (virtual) display: SDL2, a GL 3.3 core context and an ImGui
// context drawn by its OpenGL back end. One frame of widgets at any pixels-per-point, read back as
// pixels: the same path the editor's window takes, for goldens and frame benchmarks.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui-support/native_window.h"
#include "ui-support/theme.h"
#include "ui-support/ui.h"
#include "ui-support/widget_memory.h"

namespace brendosta::ui::testing {

class GlFrame {
  public:
    // None without a display or a GL 3.3 context. `width` × `height` are physical pixels.
    static std::unique_ptr<GlFrame> open(int width, int height);
    ~GlFrame();
    GlFrame(const GlFrame&) = delete;
    GlFrame& operator=(const GlFrame&) = delete;

    // Draws `body` over the whole window at `ppp` (the window is width / ppp points wide), waits for
    // the GPU and, when `read` is set, reads the frame back.
    ui_support::CapturedFrame frame(float ppp, const std::function<void(ui_support::Ui&)>& body,
                                    bool read = true);
    // The same frame with stock ImGui widgets only: a probe to compare against.
    void stock_frame(float ppp, const std::function<void()>& body);

    // Vertices and indices of the last frame's draw lists.
    std::size_t last_vertices() const;
    std::size_t last_indices() const;
    std::size_t last_draw_commands() const;

    ui_support::WidgetMemory memory;
    std::optional<ui_support::ThemeTokens> tokens;  // none: the light palette
    // False: frames build their draw lists but send nothing to GL (what the interface's code costs,
    // without the rasteriser's share).
    bool submit = true;

  private:
    struct State;
    explicit GlFrame(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Pixels whose channels differ by more than `tolerance`; sizes that differ count every pixel.
std::size_t pixels_differing(const ui_support::CapturedFrame& a, const ui_support::CapturedFrame& b,
                             int tolerance);

}  // namespace brendosta::ui::testing
