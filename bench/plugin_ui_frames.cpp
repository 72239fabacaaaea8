// Frames of the plug-in form and of the right panel's frame presets (run under xvfb-run), each beside the
// same rows or widgets drawn with stock ImGui calls in a window of the same size: the presets list with
// every category open (35 rows, 7 headings) against raw selectables and texts, and a form of 64 controls
// (8 of each kind; built, drawn and acted on) against 64 stock widgets of the same kinds.

#include <imgui.h>

#include <array>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/reports/presets.h"
#include "plugin/manifest.h"
#include "ui/panels/design/frame_presets.h"
#include "ui/panels/design/right_panel.h"
#include "ui/panels/plugins/plugins_draw.h"
#include "ui/panels/plugins/plugins_model.h"
#include "ui/state/app_state.h"
#include "ui/testing/gl_frame.h"

namespace {

using namespace brendosta;

constexpr int kWidth = 1440, kHeight = 900;

// Draws through the toolkit's own frame call. The setup runs before the untimed first frame, so
// that frame already shows the state the timed ones will have.
template <class Draw>
void toolkit_frames(benchmark::State& state, Draw draw,
                    const std::function<void(ui::testing::GlFrame&)>& setup = {}) {
    auto window = ui::testing::GlFrame::open(kWidth, kHeight);
    if (!window) return state.SkipWithError("no display or GL 3.3: run under xvfb-run");
    if (setup) setup(*window);
    window->frame(1, draw, false);  // the glyphs enter the atlas once
    for (auto _ : state)
        window->frame(1, draw, false);
    // These describe the last frame drawn, not a sum over the iterations, and so show whether two
    // benchmarks being compared drew a similar amount.
    state.counters["vertices"] = static_cast<double>(window->last_vertices());
    state.counters["draws"] = static_cast<double>(window->last_draw_commands());
    state.counters["indices"] = static_cast<double>(window->last_indices());
}

template <class Draw>
void stock_frames(benchmark::State& state, Draw draw) {
    auto window = ui::testing::GlFrame::open(kWidth, kHeight);
    if (!window) return state.SkipWithError("no display or GL 3.3: run under xvfb-run");
    // One untimed frame first, as in toolkit_frames, so that neither side is charged for first-use
    // work.
    window->stock_frame(1, draw);
    for (auto _ : state)
        window->stock_frame(1, draw);
    state.counters["vertices"] = static_cast<double>(window->last_vertices());
    state.counters["draws"] = static_cast<double>(window->last_draw_commands());
    state.counters["indices"] = static_cast<double>(window->last_indices());
}

void BM_RightPanelBody_FramePresets(benchmark::State& state) {
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    // With the frame tool current the panel body offers the presets, which is the part to be
    // measured.
    app.session.tools.current = engine::Tool::frame;
    toolkit_frames(
        state,
        [&](ui_support::Ui& ui) {
            ImGui::SetCursorScreenPos(ImVec2(0, 0));
            // The same position, 280-pixel width and flags as in the raw version, so both lists
            // are laid out and clipped in equal space.
            ImGui::BeginChild("body", ImVec2(280, kHeight), false, ImGuiWindowFlags_NoBackground);
            ui::right_panel_body(app, ui, {});
            ImGui::EndChild();
        },
        [](ui::testing::GlFrame& w) {
            // Opens every category. Presets that share a category set the same key again, which
            // changes nothing.
            for (const auto& p : engine::kFramePresets)
                w.memory.set(ui::frame_preset_category_id(p.category), true);
        });
}
BENCHMARK(BM_RightPanelBody_FramePresets)->Unit(benchmark::kMicrosecond);

void BM_RightPanelBody_RawPresets(benchmark::State& state) {
    // The size labels are made before the loop, so the raw side's frames do not include formatting
    // them.
    std::vector<std::string> sizes;
    for (const auto& p : engine::kFramePresets)
        sizes.push_back(ui::frame_preset_size_label(p.width, p.height));
    stock_frames(state, [&] {
        ImGui::SetCursorScreenPos(ImVec2(0, 0));
        ImGui::BeginChild("body", ImVec2(280, kHeight), false, ImGuiWindowFlags_NoBackground);
        ImGui::TextUnformatted("Frame");
        // A heading is drawn whenever the category differs from that of the row before; starting
        // empty gives the first row its heading. This relies on the presets being grouped: a
        // category that came back later would get a second heading.
        std::string_view category;
        for (std::size_t i = 0; i < engine::kFramePresets.size(); ++i) {
            const auto& p = engine::kFramePresets[i];
            // The index keeps rows apart for ImGui even if two presets have the same name.
            ImGui::PushID(static_cast<int>(i));
            if (p.category != category) {
                category = p.category;
                ImGui::Selectable(std::string(category).c_str(), false, 0, ImVec2(0, 32));
            }
            // Taken before the selectable, which moves the cursor on to the next row. The size is
            // then painted over the row, 200 pixels in and 8 down, through the draw list, so it
            // takes up no layout space of its own.
            const ImVec2 at = ImGui::GetCursorScreenPos();
            ImGui::Selectable(std::string(p.name).c_str(), false, 0, ImVec2(0, 28));
            ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + 200, at.y + 8), 0xff808080u, sizes[i].c_str());
            ImGui::PopID();
        }
        ImGui::EndChild();
    });
}
BENCHMARK(BM_RightPanelBody_RawPresets)->Unit(benchmark::kMicrosecond);

std::vector<plugin::Param> form_controls() {
    std::vector<plugin::Param> out;
    using K = plugin::ParamKind;
    // Eight rounds of the eight kinds give 64 controls. The round number ends each name, so names
    // stay distinct among controls of the same kind, and any 16 in a row hold two of each.
    for (int i = 0; i < 8; ++i)
        for (K k : {K::text, K::number, K::boolean, K::select, K::color, K::list, K::button, K::note}) {
            plugin::Param p;
            p.name = std::string(plugin::param_kind_name(k)) + std::to_string(i);
            p.label = "Control " + p.name;
            p.type = k;
            // Select and list are the kinds that choose among options. The stock form writes the
            // same two words out by hand, so a change here needs one there.
            if (k == K::select || k == K::list) p.options = {"First", "Second"};
            out.push_back(std::move(p));
        }
    return out;
}

void BM_PluginForm_64Controls(benchmark::State& state) {
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    plugin::InstalledPlugin p;
    p.manifest.id = "bench";
    p.manifest.name = "Bench";
    p.manifest.commands = {{"form", "Form", form_controls()}};
    app.session.plugins = {p};
    // Opens the form before any frame is drawn; the frames below read its values from
    // app.plugins.form.
    ui::run_plugin_command(app, "bench", "form");
    toolkit_frames(state, [&](ui_support::Ui& ui) {
        auto target = ui::plugin_form_target(app);
        if (!target) return;
        // A copy, so the controls edit the working values while the open form keeps its own until
        // act_plugin_form is given the result. The copying is part of each timed frame.
        ui::PluginValues working = app.plugins.form->values;  // build
        ui::PluginFormOutcome out;
        for (int column = 0; column < 4; ++column) {  // draw, in four columns of 16
            ImGui::SetCursorScreenPos(ImVec2(static_cast<float>(column) * 340, 0));
            ImGui::BeginGroup();
            const std::span<const plugin::Param> all = target->command->params;
            // Column 2, for example, draws controls 32 to 47. The 16 here, the four columns and
            // the 64 controls depend on one another.
            out.event = ui::plugin_controls_grid(ui, "bench/form", all.subspan(16 * column, 16), working);
            ImGui::EndGroup();
        }
        ui::act_plugin_form(app, *target, std::move(working), out);  // act
    });
}
BENCHMARK(BM_PluginForm_64Controls)->Unit(benchmark::kMicrosecond);

void BM_PluginForm_Stock64(benchmark::State& state) {
    const std::vector<plugin::Param> controls = form_controls();
    // One slot per control in each of these, indexed like the controls whatever their kind. They
    // live outside the lambda so that edits last from frame to frame, and the zeroed arrays start
    // as empty strings.
    std::vector<std::array<char, 64>> texts(controls.size());
    std::vector<float> numbers(controls.size());
    std::vector<bool> checks(controls.size());
    std::vector<int> choices(controls.size());
    stock_frames(state, [&] {
        for (int column = 0; column < 4; ++column) {
            ImGui::SetCursorScreenPos(ImVec2(static_cast<float>(column) * 340, 0));
            ImGui::BeginGroup();
            ImGui::PushItemWidth(220);
            // The same split as in the plug-in form: column 1 takes controls 16 to 31.
            for (std::size_t i = 16 * static_cast<std::size_t>(column);
                 i < 16 * static_cast<std::size_t>(column + 1); ++i) {
                const plugin::Param& p = controls[i];
                ImGui::PushID(static_cast<int>(i));
                using K = plugin::ParamKind;
                // Checkbox, button and note show the label themselves, so a separate line would
                // draw it twice.
                if (p.type != K::boolean && p.type != K::button && p.type != K::note)
                    ImGui::TextUnformatted(p.label.c_str());
                switch (p.type) {
                    case K::text:
                        ImGui::InputText("##t", texts[i].data(), texts[i].size());
                        break;
                    case K::number:
                        ImGui::DragFloat("##n", &numbers[i]);
                        break;
                    case K::boolean: {
                        // vector<bool> packs its elements and cannot hand out a bool pointer, so
                        // the value goes through a local and is stored back on a change.
                        bool on = checks[i];
                        if (ImGui::Checkbox(p.label.c_str(), &on)) checks[i] = on;
                        break;
                    }
                    case K::select:
                        // EndCombo may be called only when BeginCombo returned true, that is,
                        // while the list is open.
                        if (ImGui::BeginCombo("##s", "First")) ImGui::EndCombo();
                        break;
                    case K::color:
                        // A colour control is a swatch and a text field on one line, so this kind
                        // costs two widgets.
                        ImGui::ColorButton("##c", ImVec4(0, 0, 0, 1), 0, ImVec2(24, 24));
                        ImGui::SameLine();
                        ImGui::InputText("##h", texts[i].data(), texts[i].size());
                        break;
                    case K::list:
                        // Both buttons share one integer, which holds 0 or 1 for the chosen one.
                        ImGui::RadioButton("First", &choices[i], 0);
                        ImGui::RadioButton("Second", &choices[i], 1);
                        break;
                    case K::button:
                        ImGui::Button(p.label.c_str());
                        break;
                    case K::note:
                        // The label goes in as an argument, so a percent sign in it would not be
                        // read as a format.
                        ImGui::TextWrapped("%s", p.label.c_str());
                        break;
                }
                ImGui::PopID();
            }
            ImGui::PopItemWidth();
            ImGui::EndGroup();
        }
    });
}
BENCHMARK(BM_PluginForm_Stock64)->Unit(benchmark::kMicrosecond);

}  // namespace
