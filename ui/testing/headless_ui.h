#pragma once
// Widgets without a window: an ImGui context of its own, scripted input through the input queue, and a
// recording painter that keeps every shape a frame draws.

#include <functional>
#include <memory>

#include "ui-support/galley.h"
#include "ui-support/glyph_atlas.h"
#include "ui-support/input_queue.h"
#include "ui-support/painter.h"
#include "ui-support/theme.h"
#include "ui-support/ui.h"
#include "ui-support/widget_memory.h"

struct ImGuiContext;

namespace brendosta::ui::testing {

class HeadlessUi {
  public:
    explicit HeadlessUi(float width = 800, float height = 600, float ppp = 1);
    ~HeadlessUi();
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    // One frame: the queued input that fits, then `body` inside a window covering the display. The
    // painter holds this frame's shapes afterwards.
    void frame(const std::function<void(ui_support::Ui&)>& body);

    void move(float x, float y);
    void button(bool down, std::size_t index = 0);
    void click(float x, float y);  // move, press, release: two frames' worth of events
    void touch(bool down);         // a finger on the screen where the pointer is, or lifted
    void key(std::string_view name, bool shift = false, bool alt = false, bool ctrl = false);
    void type(std::string_view text);
    void set_modifiers(bool shift, bool alt, bool ctrl = false);

    ui_support::RecordingPainter painter;
    ui_support::WidgetMemory memory;
    ui_support::GlyphHooks hooks;  // empty: the atlas draws every glyph itself
    std::unique_ptr<ui_support::GlyphAtlas> atlas;
    std::unique_ptr<ui_support::GalleyCache> galleys;
    std::optional<ui_support::ThemeTokens> tokens;  // none: the light palette
    ui_support::InputQueue queue;
    ui_support::FrameInput last_input;
    double now = 0;
    std::size_t frames = 0;

  private:
    ImGuiContext* context_ = nullptr;
    float ppp_;
    bool shift_ = false, alt_ = false, ctrl_ = false;
};

}  // namespace brendosta::ui::testing
