/*
 * Draws ImGui frames into an SDL window with an OpenGL 3.3 core context and can hand back their
 * pixels. `open` builds the window, the GL context, the ImGui context and the text support in that
 * order, and the destructor of `State` takes them down in reverse. Both frame calls run `begin`,
 * then the caller's body, then `finish`, which also stores the draw-list counts that the `last_`
 * getters report. Each call makes its own ImGui context current and puts the previous one back at
 * its end.
 */
#include "ui/testing/gl_frame.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>

#include "ui-support/draw_commands.h"
#include "ui-support/interface_text.h"

namespace brendosta::ui::testing {

struct GlFrame::State {
    int width = 0, height = 0;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    ImGuiContext* imgui = nullptr;
    std::unique_ptr<ui_support::InterfaceText> text;
    ui_support::FrameInput input;
    double now = 0;
    std::size_t vertices = 0, indices = 0, commands = 0;

    // Runs for a half-built state too, when `open` gives up early, hence the null checks. The back
    // end's shutdown deletes GL objects, so it has to come before the GL context goes.
    ~State() {
        text.reset();  // its textures go while the context is current
        if (imgui) {
            ImGui::SetCurrentContext(imgui);
            ImGui_ImplOpenGL3_Shutdown();
            ImGui::DestroyContext(imgui);
        }
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        if (window || gl) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Sizes the frame at `ppp` and opens it; the caller draws, then `finish`.
    void begin(float ppp) {
        ImGui::SetCurrentContext(imgui);
        ImGuiIO& io = ImGui::GetIO();
        // ImGui lays out in points and the scale below turns them back into pixels: a window 800
        // pixels wide at `ppp` 2 is 400 points wide.
        io.DisplaySize = ImVec2(static_cast<float>(width) / ppp, static_cast<float>(height) / ppp);
        io.DisplayFramebufferScale = ImVec2(ppp, ppp);
        // A fixed step keeps animations tied to the number of frames, not to real time: 60 frames
        // move `now` on by about one second.
        io.DeltaTime = 1.0f / 60;
        now += io.DeltaTime;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        // These two style values stay pushed while the body draws; `finish` pops exactly two, so
        // the counts must change together.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
        ImGui::Begin("frame", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground);
    }

    // Closes what `begin` opened. With `submit` false it returns an empty capture even if `read`
    // is set, but the counts are already updated by then.
    ui_support::CapturedFrame finish(bool read, bool submit) {
        ImGui::End();
        ImGui::PopStyleVar(2);
        ImGui::Render();
        // Joining comes before the counting, so `commands` is the number left after it.
        ui_support::join_unclipped_commands(*ImGui::GetDrawData());
        vertices = static_cast<std::size_t>(ImGui::GetDrawData()->TotalVtxCount);
        indices = static_cast<std::size_t>(ImGui::GetDrawData()->TotalIdxCount);
        commands = 0;
        for (int i = 0; i < ImGui::GetDrawData()->CmdListsCount; ++i)
            commands += static_cast<std::size_t>(ImGui::GetDrawData()->CmdLists[i]->CmdBuffer.Size);
        if (!submit) return {};
        glViewport(0, 0, width, height);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        glFinish();
        ui_support::CapturedFrame out;
        // Read before the swap, because the back buffer's contents are undefined afterwards.
        if (read) out = ui_support::read_back_buffer(width, height);
        SDL_GL_SwapWindow(window);
        return out;
    }
};

GlFrame::GlFrame(std::unique_ptr<State> state) : state_(std::move(state)) {}
GlFrame::~GlFrame() = default;

std::unique_ptr<GlFrame> GlFrame::open(int width, int height) {
    if (!std::getenv("DISPLAY") || width <= 0 || height <= 0) return nullptr;
    // SDL reads this hint when it starts, so it must be set first; it leaves the process's own
    // interrupt and terminate handling in place.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    auto s = std::make_unique<State>();
    s->width = width;
    s->height = height;
    // GL attributes apply only to windows and contexts created after them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    s->window = SDL_CreateWindow("frame", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                 SDL_WINDOW_OPENGL);
    if (!s->window) return nullptr;
    s->gl = SDL_GL_CreateContext(s->window);
    // From here on an early return leaves the clean-up to the destructor of `State`.
    if (!s->gl) return nullptr;
    SDL_GL_MakeCurrent(s->window, s->gl);
    // Without this, the swap could wait for the display's refresh and cap the measured frame rate.
    SDL_GL_SetSwapInterval(0);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    s->imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(s->imgui);
    // No settings file, so no window layout carries over from one run to the next.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().LogFilename = nullptr;
    const bool ok = ImGui_ImplOpenGL3_Init("#version 330 core");
    ImGui::SetCurrentContext(previous);
    if (!ok) {
        // The back end did not start, so its shutdown must not run: the context is destroyed here
        // and the null pointer makes the destructor skip that step.
        ImGui::DestroyContext(s->imgui);
        s->imgui = nullptr;
        return nullptr;
    }
    s->text = std::make_unique<ui_support::InterfaceText>();
    return std::unique_ptr<GlFrame>(new GlFrame(std::move(s)));
}

ui_support::CapturedFrame GlFrame::frame(float ppp, const std::function<void(ui_support::Ui&)>& body,
                                         bool read) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    state_->begin(ppp);
    {
        // The painter writes into the draw list of the window that `begin` opened, so this scope
        // ends before `finish` closes that window.
        ui_support::DrawListPainter painter = state_->text->painter(ImGui::GetWindowDrawList(), ppp);
        ui_support::Ui ui(painter, state_->text->galleys(), memory, ui_support::tokens_or_light(tokens),
                          state_->input, ppp, state_->now);
        body(ui);
    }
    ui_support::CapturedFrame out = state_->finish(read, submit);
    ImGui::SetCurrentContext(previous);
    return out;
}

// Shares `begin` and `finish` with `frame`, so the counts of the two can be compared; nothing is
// read back.
void GlFrame::stock_frame(float ppp, const std::function<void()>& body) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    state_->begin(ppp);
    body();
    state_->finish(false, submit);
    ImGui::SetCurrentContext(previous);
}

std::size_t GlFrame::last_vertices() const {
    return state_->vertices;
}

std::size_t GlFrame::last_indices() const {
    return state_->indices;
}

std::size_t GlFrame::last_draw_commands() const {
    return state_->commands;
}

std::size_t pixels_differing(const ui_support::CapturedFrame& a, const ui_support::CapturedFrame& b,
                             int tolerance) {
    // The larger area is the answer here: 4 × 4 against 5 × 3 gives 16.
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return std::max<std::size_t>(std::size_t{a.width} * a.height, std::size_t{b.width} * b.height);
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            // Widened to int so that the difference can be negative. With a tolerance of 2, 10
            // against 12 passes and 10 against 13 counts; the break counts a pixel once however
            // many channels differ.
            if (std::abs(int{a.pixels[i + c]} - int{b.pixels[i + c]}) > tolerance) {
                ++n;
                break;
            }
        }
    }
    return n;
}

}  // namespace brendosta::ui::testing
