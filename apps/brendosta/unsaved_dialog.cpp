/*
 * Draws the toolkit's content over an ImGui frame: the dialog host with the question about unsaved
 * changes, and the frame of a tool window. Both open one borderless ImGui window over the given
 * area, build a painter and a Ui on its draw list, run the content and then draw the tooltip that
 * the content asked for. The dialog function also tells its caller whether the rest of the frame
 * may use the input. The version details given to the host are parsed from the version line once
 * and kept.
 */
#include "apps/brendosta/unsaved_dialog.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "apps/brendosta/launch_args.h"
#include "ui/dialogs/host.h"
#include "ui/shell/closing.h"

namespace brendosta::app {

// "Pelto 1.6.14 (2611120743)": the version and the build of this copy.
ui::AppInfo this_copy() {
    ui::AppInfo info{"Pelto", "vantrel-pelto", "", ""};
    std::string_view line = kVersionLine;
    if (line.starts_with("Pelto ")) line.remove_prefix(6);
    // Once the name is gone, the example has open = 6 and close = 18, so the build is the 18 - 6 -
    // 2 = 10 characters from position 8. Without a " (" the whole rest becomes the version and the
    // build stays empty. The test close > open + 2 also keeps the unsigned subtraction from
    // wrapping.
    const auto open = line.find(" ("), close = line.find(')');
    info.version = std::string(line.substr(0, open));
    if (open != std::string_view::npos && close != std::string_view::npos && close > open + 2)
        info.build = std::string(line.substr(open + 2, close - open - 2));
    return info;
}

namespace {

void draw_tooltip(ui_support::Ui& ui, ui_support::InterfaceText& text, const ui_support::ThemeTokens& tokens,
                  const ui_support::FrameInput& input, float ppp) {
    // Has to run after the content, which sets the tooltip while it draws. Without a pointer
    // position there is nowhere to put the box.
    if (!ui.tooltip() || !input.pointer_x || !input.pointer_y) return;
    ui_support::DrawListPainter top = text.painter(ImGui::GetForegroundDrawList(), ppp);
    const auto g = text.galleys().get(ui.tooltip()->second, 11, tokens[30], 0, ppp,
                                      ui_support::FontFamily::proportional);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The padding is 8 points at the sides and 5 above and below, so text 100 wide gets a box of
    // 116. The display's rectangle is passed along for the placement.
    const ui_support::Rect box = ui_support::tooltip_box({*input.pointer_x, *input.pointer_y}, g->width + 16,
                                                         g->height + 10, {0, 0, display.x, display.y}, false);
    top.fill_rect(box, tokens[29], 5);
    top.galley(g, {box.x0 + 8, box.y0 + 5}, tokens[30]);
}

}  // namespace

bool draw_unsaved_dialog(ui::AppState& app, ui_support::InterfaceText& text, ui_support::WidgetMemory& memory,
                         const ui_support::ThemeTokens& tokens, const ui_support::FrameInput& input,
                         float width, float height, float ppp, double now) {
    const ui::CloseFlow& flow = app.close_flow;
    // The question belongs to the window that shows the asked item; in the others asking is false.
    const bool asking =
        flow.state == ui::CloseState::asking && ui::window_showing(app, flow.asked) == app.current_window;
    // Dialogs of the host appear in window 0, so another window has something to draw just while
    // it is asking.
    if (!asking && app.current_window != 0) return false;
    if (!asking && !ui::any_host_window_open(app)) {
        // Nothing of the host's to draw: what a drop would show first is made now instead.
        ui_support::DrawListPainter painter = text.painter(ImGui::GetForegroundDrawList(), ppp);
        ui_support::Ui ui(painter, text.galleys(), memory, tokens, input, ppp, now);
        ui::prepare_host_windows(app, ui);
        return false;
    }
    // A window that takes the input covers the frame, so that nothing under it takes the pointer; a
    // notice alone (files loading) lets the frame keep its input and sees none itself.
    const bool blocks = asking || ui::any_dialog_open(app);
    // A default frame of input, without pointer or keys, handed to the Ui while a notice lets the
    // editor keep the real one.
    const ui_support::FrameInput none;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    // With no padding or spacing the content can use the frame's full area.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::Begin("##dialog_host", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse |
                     (blocks ? 0 : ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing));
    // On top of the panels either way; only a window that takes the input takes the focus.
    if (blocks)
        ImGui::SetWindowFocus();
    else
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    {
        // Painter and Ui draw into this window's list, so their scope closes before ImGui::End.
        ui_support::DrawListPainter painter = text.painter(ImGui::GetWindowDrawList(), ppp);
        ui_support::Ui ui(painter, text.galleys(), memory, tokens, blocks ? input : none, ppp, now);
        // Filled before the host draws, so the dimming lies under the dialogs. The alpha of 60 out
        // of 255 leaves the panels visible.
        if (asking || ui::dialog_dims_frame(app)) painter.fill_rect({0, 0, width, height}, {0, 0, 0, 60}, 0);
        static const ui::AppInfo info = this_copy();
        ui::DialogHostContext context;
        context.info = info;
        ui::dialog_host(app, ui, context);
        draw_tooltip(ui, text, tokens, input, ppp);
    }
    ImGui::End();
    // Matches the two pushes above; a different count would upset ImGui's style stack for later
    // windows.
    ImGui::PopStyleVar(2);
    return blocks;
}

// Runs content once, during the call, so whatever it captures by reference needs to live no longer
// than that. The caller opens the ImGui frame first, and the input reaches the content unfiltered.
void draw_tool_window_frame(ui_support::InterfaceText& text, ui_support::WidgetMemory& memory,
                            const ui_support::ThemeTokens& tokens, const ui_support::FrameInput& input,
                            float width, float height, float ppp, double now,
                            const std::function<void(ui_support::Ui&)>& content) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    // Its pop-ups are windows above it: it stays at the back.
    ImGui::Begin("##tool_window", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    {
        ui_support::DrawListPainter painter = text.painter(ImGui::GetWindowDrawList(), ppp);
        ui_support::Ui ui(painter, text.galleys(), memory, tokens, input, ppp, now);
        content(ui);
        // Read after content has run, since that is when the tooltip gets set.
        draw_tooltip(ui, text, tokens, input, ppp);
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
}

}  // namespace brendosta::app
