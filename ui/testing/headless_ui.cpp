/*
 * Runs widget code frame by frame without a window or GPU. The input methods only push events into
 * `queue`; nothing reacts until `frame` takes its share of them, copies it into a private ImGui
 * context and runs the body against the recording painter. Widget memory, glyph atlas and galley
 * cache last from frame to frame, while the recorded shapes are replaced each time. The ImGui
 * context that was current before is put back after construction and after each completed frame.
 */
#include "ui/testing/headless_ui.h"

#include <imgui.h>

#include "ui/files/pool_job.h"

namespace brendosta::ui::testing {

HeadlessUi::HeadlessUi(float width, float height, float ppp) : painter(ppp), ppp_(ppp) {
    // The atlas comes first because the galley cache is built on it.
    atlas = std::make_unique<ui_support::GlyphAtlas>(hooks);
    galleys = std::make_unique<ui_support::GalleyCache>(*atlas, ui_support::kGalleyCacheEntries, hooks);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // The size is in points already, so it is not divided by `ppp`: 800 at `ppp` 2 stands for 1600
    // pixels.
    io.DisplaySize = ImVec2(width, height);
    io.DisplayFramebufferScale = ImVec2(ppp, ppp);
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);  // the frame needs a built atlas; we never draw from it
    ImGui::SetCurrentContext(previous);
}

HeadlessUi::~HeadlessUi() {
    // What a drawn test started on the render pool ends with the test, as the editor's exit waits for
    // it: a job left running past the test's end can outlive the tables it reads.
    wait_for_pool_jobs();
    ImGui::DestroyContext(context_);
}

void HeadlessUi::frame(const std::function<void(ui_support::Ui&)>& body) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    // Events that do not fit in this frame stay queued for a later one, so a test may need several
    // frames to use up its script.
    last_input = queue.take_frame();
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    now += io.DeltaTime;
    // ImGui takes -FLT_MAX as "no mouse", so nothing is hovered until the pointer has a position.
    io.MousePos = last_input.pointer_x && last_input.pointer_y
                      ? ImVec2(*last_input.pointer_x, *last_input.pointer_y)
                      : ImVec2(-FLT_MAX, -FLT_MAX);
    for (std::size_t i = 0; i < 5; ++i)
        io.MouseDown[i] = last_input.buttons[i];
    io.MouseWheel = last_input.wheel_y;  // as the window's, so that windows under the pointer scroll
    io.MouseWheelH = last_input.wheel_x;
    io.KeyShift = last_input.shift;
    io.KeyAlt = last_input.alt;
    io.KeyCtrl = last_input.ctrl;
    // Cleared at the start, not the end, so that a test can look at the shapes once `frame` has
    // returned.
    painter.clear();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    // Behind every window a test opens, as the editor's panels are.
    ImGui::Begin("headless", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoBringToFrontOnFocus);
    {
        // The `Ui` goes out of scope before the window it draws in is ended.
        ui_support::Ui ui(painter, *galleys, memory, ui_support::tokens_or_light(tokens), last_input, ppp_,
                          now);
        body(ui);
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::Render();
    ++frames;
    ImGui::SetCurrentContext(previous);
}

void HeadlessUi::move(float x, float y) {
    ui_support::InputEvent e;
    e.kind = ui_support::InputEvent::Kind::pointer_move;
    e.x = x;
    e.y = y;
    queue.push(e);
}

// The event is given no position, so a test moves the pointer first.
void HeadlessUi::button(bool down, std::size_t index) {
    ui_support::InputEvent e;
    e.kind = ui_support::InputEvent::Kind::button;
    e.index = index;
    e.down = down;
    queue.push(e);
}

// A press of button 0 marked as touch, so widgets can tell a finger from a mouse.
void HeadlessUi::touch(bool down) {
    ui_support::InputEvent e;
    e.kind = ui_support::InputEvent::Kind::button;
    e.index = 0;
    e.down = down;
    e.touch = true;
    queue.push(e);
}

// One call to `frame` is not enough to see both the press and the release.
void HeadlessUi::click(float x, float y) {
    move(x, y);
    button(true);
    button(false);
}

void HeadlessUi::set_modifiers(bool shift, bool alt, bool ctrl) {
    shift_ = shift;
    alt_ = alt;
    ctrl_ = ctrl;
    ui_support::InputEvent e;
    e.kind = ui_support::InputEvent::Kind::modifiers;
    e.shift = shift;
    e.alt = alt;
    e.ctrl = ctrl;
    queue.push(e);
}

void HeadlessUi::key(std::string_view name, bool shift, bool alt, bool ctrl) {
    ui_support::InputEvent e;
    e.kind = ui_support::InputEvent::Kind::key;
    e.name = std::string(name);
    e.down = true;
    e.shift = shift;
    e.alt = alt;
    e.ctrl = ctrl;
    // Turns the name into a steady number from 1 to 400, never 0: a hash of 1234 leaves 34 and
    // gives 35.
    e.index = 1 + (std::hash<std::string_view>{}(name) % 400);
    queue.push(e);
    // The same event is sent again as the release, so name, number and modifiers match the press.
    e.down = false;
    queue.push(e);
}

// The whole string travels as one text event, with no key presses alongside it.
void HeadlessUi::type(std::string_view text) {
    ui_support::InputEvent e;
    e.kind = ui_support::InputEvent::Kind::text;
    e.text = std::string(text);
    queue.push(e);
}

}  // namespace brendosta::ui::testing
