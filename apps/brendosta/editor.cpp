#include "apps/brendosta/editor.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <thread>
#include <tuple>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "apps/brendosta/canvas_host.h"
#include "apps/brendosta/control_server.h"
#include "apps/brendosta/drop_overlay_view.h"
#include "apps/brendosta/editor_frame.h"
#include "apps/brendosta/frame_guard.h"
#include "apps/brendosta/frame_logic.h"
#include "apps/brendosta/host_services.h"
#include "apps/brendosta/recovery.h"
#include "apps/brendosta/request_hooks.h"
#include "apps/brendosta/services.h"
#include "apps/brendosta/session_end.h"
#include "apps/brendosta/startup.h"
#include "apps/brendosta/startup_steps.h"
#include "apps/brendosta/toast_view.h"
#include "apps/brendosta/unsaved_dialog.h"
#include "apps/brendosta/window_failure.h"
#include "apps/brendosta/window_icon.h"
#include "apps/brendosta/window_layout.h"
#include "apps/brendosta/window_state.h"
#include "base/log.h"
#include "engine/cmd/plugin/plugin_run.h"
#include "engine/dev/layer_code.h"
#include "engine/dispatcher.h"
#include "engine/history.h"
#include "engine/jobs.h"
#include "engine/live/live.h"
#include "engine/live/live_events.h"
#include "engine/tabs/dark_pages.h"
#include "platform/logind.h"
#include "platform/memory.h"
#include "platform/session_end.h"
#include "render/image_notes.h"
#include "text/font_queries.h"
#include "ui-support/draw_list_painter.h"
#include "ui-support/glyph_rasteriser.h"
#include "ui-support/native_window.h"
#include "ui-support/session_end_hook.h"
#include "ui-support/theme.h"
#include "ui-support/ui.h"
#include "ui-support/widget_memory.h"
#include "ui/a11y/access_tree.h"
#include "ui/a11y/atspi_bridge.h"
#include "ui/a11y/focus_ring.h"
#include "ui/canvas/frame_regions.h"
#include "ui/canvas/text_preview.h"
#include "ui/control/control_pump.h"
#include "ui/control/drawn_report.h"
#include "ui/dialogs/host.h"
#include "ui/dialogs/tool_windows.h"
#include "ui/files/autosave.h"
#include "ui/files/background_saves.h"
#include "ui/files/file_actions.h"
#include "ui/files/pool_job.h"
#include "ui/files/version_checkpoint.h"
#include "ui/i18n/interface_language.h"
#include "ui/icons/app_icon.h"
#include "ui/icons/icons.h"
#include "ui/menus/clipboard_paste.h"
#include "ui/panels/design/inspect_panel.h"
#include "ui/panels/layers/left_panel.h"
#include "ui/player/present_window.h"
#include "ui/player/preview_pane.h"
#include "ui/shell/closing.h"
#include "ui/shell/keyboard_pass.h"
#include "ui/shell/secondary_window.h"
#include "ui/shell/windows.h"
#include "ui/state/app_state.h"
#include "ui/state/async_commands.h"
#include "ui/state/ui_requests.h"
#include "ui/style/interface_fonts.h"

namespace brendosta::app {

namespace {

// The shortest time between a frame and the next one that only shows a new canvas image (seconds).
constexpr double kCanvasImageFrame = 1.0 / 60;

// The toolkit's recovery of a frame given up midway names each window it closes; the failure was logged.
void ignore_imgui_error(void*, const char*, ...) {}

// Logged under the start-up target when it would be recorded, else written to standard error; the box
// is left out in automation runs (a control port is set), so that nothing waits for a person.
void report_window_failure(const std::string& error, bool gl_forced, bool quiet) {
    const std::string message = window_open_failure_message(error, gl_forced);
    if (base::log_enabled("brendosta::startup", base::LogLevel::Error))
        base::log("brendosta::startup", base::LogLevel::Error, message);
    else
        std::cerr << "pelto: " << message << '\n';
    if (!quiet) ui_support::show_error_box("Pelto", message);
}

}  // namespace

int run_editor_main(int argc, char** argv) {
    // A write to a connection its peer closed shows as EPIPE, not as the signal that ends the program.
    std::signal(SIGPIPE, SIG_IGN);
    // Before any text is laid out; a slot already filled keeps its first function.
    ui_support::install_text_hooks();
    base::init_logging();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const platform::EnvLookup env = platform::process_env();
    auto read = read_command_line(args, env, std::cout, std::cerr);
    if (auto* status = std::get_if<int>(&read)) return *status;
    StartupPlan plan = std::move(std::get<StartupPlan>(read));
    // Before any other thread starts, so that the session end's signals reach the watcher alone.
    platform::SessionEndWatcher session_end([] { ui_support::wake_event_loop(); });
    // A shutdown announced by the login manager waits for the recovery copies (its delay lock).
    platform::ShutdownInhibitor shutdown([] { ui_support::wake_event_loop(); });

    engine::Session session;
    std::vector<std::uint64_t> opened;
    engine::with_access_guard(plan.guard,
                              [&] { opened = open_command_line_files(session, plan.args.files); });
    // The preferences, recovery copies, plug-ins folder, invite links, empty document and language
    // run outside the automation roots: they are the editor's own folders.
    PreparedSession prepared = prepare_session(session, plan.control.has_value(), default_startup_steps(env));
    if (!session.tabs.empty()) session.active = session.tabs.size() - 1;

    const std::shared_ptr<RecoveryCell> recovery = prepared.recovery;
    const Services& services = prepared.services;
    ui::PlatformServices platform_services;
    ui::AppState* app_ptr = nullptr;
    // The preferences as they are now: the session's, the interface's own and what was carried.
    const auto editor_prefs = [&](const ui::AppState& a) {
        Prefs now = live_prefs(prepared.carried, a.session, a.left_width, a.right_width);
        keep_home_recents(now, a.settings.home_recents_view, a.settings.home_recents_sort,
                          a.settings.home_recents_order);
        return now;
    };
    std::optional<PrefsWatch> prefs_watch;
    platform_services.save_preferences = [&] {
        if (!app_ptr) return;
        Prefs now = editor_prefs(*app_ptr);
        store_prefs(services, now);
        if (prefs_watch) prefs_watch->saved(std::move(now));
    };
    platform_services.system_reduces_motion = [flag = services.system_reduce_motion] { return flag->load(); };
    platform_services.flush_recovery = [recovery = prepared.recovery](engine::Session& s) {
        flush_recovery(*recovery, s);
    };
    install_host_services(platform_services, find_host_programs(env));
    ui::AppState app = ui::app_state_new(std::move(session), std::move(platform_services));
    app_ptr = &app;
    app.access = plan.guard;
    // Tests make a control client's wait for a plug-in run short: BRENDOSTA_PLUGIN_RUN_ANSWER_MS, read once
    // here, is the milliseconds before the client is told that the run goes on (default 50 s, at most that).
    if (auto wait = env("BRENDOSTA_PLUGIN_RUN_ANSWER_MS")) {
        std::uint32_t ms = 0;
        const auto [end, error] = std::from_chars(wait->data(), wait->data() + wait->size(), ms);
        if (error == std::errc() && end == wait->data() + wait->size() && ms > 0)
            app.plugin_run_answer_wait = std::min(std::chrono::milliseconds(ms), ui::kPluginRunAnswerWait);
    }
    install_request_hooks(app);
    app.left_panel.window_pages_height = prepared.carried.pages_height;
    // The files of the command line get the missing-fonts check that the interface's own opens get.
    app.missing_fonts = std::move(opened);
    if (services.prefs) {
        app.left_width = prepared.carried.panel_widths[0];
        app.right_width = prepared.carried.panel_widths[1];
    }
    if (services.prefs)
        apply_home_recents(prepared.carried, app.settings.home_recents_view, app.settings.home_recents_sort,
                           app.settings.home_recents_order);
    prefs_watch.emplace(editor_prefs(app));
    // The language the interface's texts are in; a new choice in the preferences shows from the next frame.
    std::string applied_language = app.session.prefs.language;
    ui::show_recovery_notice(app, prepared.recovered);
    {
        // The reopened copies' tabs show that they hold recovered changes until those are saved.
        std::lock_guard lock(recovery->mutex);
        if (recovery->state)
            for (const ReopenedCopy& copy : recovery->state->reopened)
                if (copy.kind == ReopenedKind::file)
                    if (engine::DocumentTab* tab = engine::tab_by_id(app.session, copy.id))
                        tab->recovered = true;
    }
    // A close that asks about unsaved work saves in the background, through Save as for a new file.
    app.close_flow.saves.save_current_file = [](ui::AppState& a) { ui::save_current_file(a); };
    app.close_flow.saves.save_pending = [](const ui::AppState& a, std::uint64_t document) {
        return ui::save_in_flight(a, document) || a.pending_dialog.has_value();
    };
    app.defer_input_answers = true;
    // The session manager's notices reach the window's hook: saves first, then final recovery copies.
    if (!ui_support::hook_session_end([&app, recovery](bool ending) {
            on_session_end(ending ? SessionEnd::ending : SessionEnd::query, *recovery, &app.session,
                           [&app] { ui::join_save_threads(app); });
        }))
        base::log("brendosta", base::LogLevel::Warn, "session end: the window could not be hooked");

    // The queue exists whether or not a port is configured.
    auto control_queue = std::make_shared<ControlQueue>();
    auto context_slot = std::make_shared<ContextSlot>();
    // The index of installed fonts takes a while: it is built off the main thread, and text laid out
    // before it was ready is drawn again once it is. The thread is joined before the process ends, so
    // that it never outlives the font store.
    std::jthread font_waker([context_slot] {
        text::global_font_store().ensure_system_fonts_indexed();
        std::lock_guard lock(context_slot->mutex);
        if (context_slot->repaint) context_slot->repaint();
    });
    // Requests that only read or reach the session alone (edits, the history, the tool, files and tabs) are
    // answered on their connection's thread while this one waits for events or presents a window's frame.
    // A read changes nothing shown, so no frame follows it; an edit sets `lent_edit` and wakes this thread,
    // which then asks for the frame that shows it.
    IdleLending lending;
    std::atomic<bool> lent_edit{false};
    std::unique_ptr<ControlServer> control;
    if (plan.control) control = ControlServer::start(*plan.control, control_queue, context_slot, std::cerr);

    const std::optional<std::string> config = platform::app_config_dir(env);
    WindowStateRecord window_state{config};
    // The tool windows open where they were last, in this session and the next.
    app.tool_window_places = ui::tool_window_places_from_json(load_tool_window_places(config));
    const auto places_at_start = app.tool_window_places;

    ui_support::WindowOptions options;
    options.maximized = load_window_maximized(config);
    options.forced_gl = env("BRENDOSTA_GL");
    // The desktop's frame unless asked otherwise: moving and resizing a window without it rests on the
    // window manager taking the areas the editor hands over.
    // `BRENDOSTA_FRAME=own` was the first name of the switch and still works.
    options.own_frame = env("BRENDOSTA_CHROME") == std::optional<std::string>("custom") ||
                        env("BRENDOSTA_FRAME") == std::optional<std::string>("own");
    options.icon = load_window_icon();
    ui::install_app_icon(options.icon);

    FrameLogic logic;
    // A main window left without a file of its own gives its place to the oldest extra window.
    ui::MainWindowUpkeep main_upkeep;
    StartupSettle settle;
    // The freed pages the heap keeps past 16 MiB go back to the system after frames and edits answered
    // between frames: otherwise each worker's arena keeps the most it ever held, and long typing grows the
    // editor by hundreds of MB. A look gathers every arena's counts, a fair part of a drag's frame, so it is
    // taken at most every 20 ms. Not while a drag or a slider goes on, nor for a second after one: each of
    // its frames takes again what the last one freed, and a drag often follows a drag, so pages handed back
    // would be faulted in again at every frame. Answers, in that second, when to look again.
    constexpr std::size_t kKeptFreedHeap = std::size_t{16} << 20;
    constexpr std::int64_t kFreedHeapLookNs = 20'000'000;
    constexpr std::int64_t kFreedHeapAfterGestureNs = 1'000'000'000;
    std::atomic<std::int64_t> freed_heap_looked{0};
    std::atomic<std::int64_t> gesture_seen{std::numeric_limits<std::int64_t>::min() / 2};
    const auto return_freed_heap_paced = [&]() -> std::optional<double> {
        const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        if (engine::any_gesture_open(app.session)) gesture_seen.store(now, std::memory_order_relaxed);
        const std::int64_t held =
            gesture_seen.load(std::memory_order_relaxed) + kFreedHeapAfterGestureNs - now;
        if (held > 0) return static_cast<double>(held) * 1e-9;
        std::int64_t last = freed_heap_looked.load(std::memory_order_relaxed);
        if (now - last < kFreedHeapLookNs) return std::nullopt;
        if (!freed_heap_looked.compare_exchange_strong(last, now, std::memory_order_relaxed))
            return std::nullopt;
        (void)platform::return_freed_heap_over(kKeptFreedHeap);
        return std::nullopt;
    };
    WindowToolkit toolkit;
    ui::ScreenshotQueue screenshots;
    ui_support::AppHooks hooks;
    std::function<void(ui_support::WindowControl&, double)> frame_logic;
    // What each window draws: the main window's layout and canvas, or an extra window's own.
    struct WindowView {
        LayoutState layout;
        std::unique_ptr<CanvasHost> canvas;
    };
    std::function<void(ui_support::WindowControl&, std::optional<bool>, LayoutState&, CanvasHost*,
                       std::uint64_t)>
        ui_pass;
    // A failure of the interface's own code is reported and the frame after it goes on as usual; the
    // unsaved documents get final recovery copies at once. Every stage of a frame runs under this.
    const auto report_panic = [&](const std::string& panic) {
        ui::set_status_owned(app, fmt::format("Internal error (please report): {}", panic));
        toolkit.request_repaint_after(0, 0);
        flush_recovery(*recovery, app.session);
    };
    // Every frame runs under the automation roots of the command line, when there are any.
    hooks.logic = [&](ui_support::WindowControl& window, double input_time) {
        run_frame_stage(
            [&] { engine::with_access_guard(app.access, [&] { frame_logic(window, input_time); }); },
            report_panic);
    };
    frame_logic = [&](ui_support::WindowControl& window, double input_time) {
        toolkit.attach(&window, input_time);
        app.toolkit = &toolkit;
        apply_interface_zoom(app, window);
        FrameHooks frame;
        frame.fill_context_slot = [&] {
            if (window.hidden() != true) context_slot->frame_drawn();
            std::lock_guard lock(context_slot->mutex);
            if (!context_slot->repaint) context_slot->repaint = [] { ui_support::wake_event_loop(); };
            if (!context_slot->requests) context_slot->requests = [] { ui_support::wake_for_requests(); };
            if (!context_slot->answer_here)
                context_slot->answer_here = [&app, &lending, &lent_edit,
                                             &return_freed_heap_paced](ui::ControlRequest& r) {
                    return lending.while_idle([&] {
                        const ui::LentAnswer answer = ui::answer_control_request_here(app, r);
                        if (answer == ui::LentAnswer::edit) {
                            (void)return_freed_heap_paced();
                            lent_edit.store(true);
                            ui_support::wake_for_requests();
                        }
                        return answer != ui::LentAnswer::none;
                    });
                };
        };
        frame.take_control_requests = [&] { take_queued_control_requests(app, *control_queue); };
        frame.control_requests_before_frame = [&] { ui::control_background_pass(app, toolkit); };
        frame.set_window_title = [&](const std::string& title) { window.set_title(title); };
        frame.windows_logic = [&] { ui::windows_logic(app, false, &main_upkeep); };
        frame.active_tab_in_extra_window = [&] {
            const engine::DocumentTab* shown = ui::active_tab(app);
            return shown && ui::window_of_tab(app, shown->id) != 0;
        };
        frame.request_repaint_after = [&](double s) { toolkit.request_repaint_after(0, s); };
        frame.recovery_tick = [&](double now) -> std::optional<double> {
            std::lock_guard lock(recovery->mutex);
            if (!recovery->state) return std::nullopt;
            return recovery_tick(*recovery->state, app.session, now);
        };
        run_frame_logic(logic, frame, &app.session, input_time);
        if (auto place = std::exchange(main_upkeep.place, std::nullopt)) {
            if (place->size) window.set_inner_size(place->size->first, place->size->second);
            if (place->position) window.set_outer_position(place->position->first, place->position->second);
        }
        // The session is ending: final copies of the unsaved documents, then the usual close, which keeps
        // them (the close was not confirmed).
        if (shutdown.take()) {
            ui_support::deliver_session_end(false);
            shutdown.release();
        }
        if (session_end.take()) {
            ui_support::deliver_session_end(true);
            window.request_close();
        }
        if (auto wait = ui::version_checkpoint(app, input_time)) toolkit.request_repaint_after(0, *wait);
        // Background jobs of the engine take one step per frame; what they left for the interface and
        // their notice are shown at once.
        const bool plugin_running = app.session.plugin_run != nullptr;
        (void)engine::step_plugin_run(app.session, engine::kPluginSliceEachFrame);
        // The run's slice took most of the frame: requests that came meanwhile are served in this one.
        if (plugin_running) take_queued_control_requests(app, *control_queue);
        engine::poll_background_jobs(app.session);
        engine::poll_live_link(app.session);
        ui::deliver_finished_commands(app, app.toolkit);
        ui::drain_ui_requests(app);
        ui::handle_window_requests(app);
        // The online files and the installed plug-ins live in the preferences: a change reaches
        // state.json in the same frame.
        const bool online_changed = std::exchange(app.session.live.online_files_changed, false);
        const bool plugins_changed = std::exchange(app.session.plugins_changed, false);
        if ((online_changed || plugins_changed) && app.platform.save_preferences)
            app.platform.save_preferences();
        // A pages height chosen with the splitter is the preferences' too.
        if (std::exchange(app.left_panel.pages_height_pref_dirty, false))
            prepared.carried.pages_height = app.left_panel.pages_height_pref;
        // A command that changed the preferences or the recent files has them written in the same frame.
        if (prefs_watch && app.platform.save_preferences && prefs_watch->changed(editor_prefs(app)))
            app.platform.save_preferences();
        if (!app.session.jobs.empty()) toolkit.request_repaint_after(0, 0.03);
        // Edits held back by a live session's pace go out in the frame their turn comes.
        if (auto wait = engine::held_batches_wait(app.session))
            toolkit.request_repaint_after(0, std::max(*wait, 0.005));
        // A plug-in run goes on one slice a frame.
        if (app.session.plugin_run) toolkit.request_repaint_after(0, 0);
        if (auto wait = settle.step(input_time, text::system_fonts_ready())) {
            if (*wait > 0)
                toolkit.request_repaint_after(0, *wait);
            else
                platform::return_freed_heap();
        }
        if (auto wait = return_freed_heap_paced()) toolkit.request_repaint_after(0, *wait);
        ui::save_poll(app);
        ui::autosave_step(app, input_time);
        ui::poll_pending_dialog(app);
        ui::poll_clipboard_wait(app);
        if (app.menus.clipboard_wait) toolkit.request_repaint_after(0, 0.03);
        // A close waiting for a save goes on (or stops) once the save has an outcome.
        ui::check_close_after_save(app);
    };
    // A new canvas image is shown by the next frame. While edits are answered between frames that frame
    // comes at most a frame period after the last one: a stream of edits is then answered between frames
    // instead of each waiting for the frame that shows the image of the edit before.
    std::atomic<bool> canvas_image{false};
    std::chrono::steady_clock::time_point last_frame{};
    bool answered_since_frame = false;
    // Requests that need no frame are answered as they come, on this thread (the session's), between
    // frames; the frame that shows their effect follows shortly.
    const auto answer_queued = [&] {
        take_queued_control_requests(app, *control_queue);
        const std::size_t waiting = app.control_requests.size();
        const bool frame_now = ui::control_between_frames(app, toolkit);
        answered_since_frame = answered_since_frame || app.control_requests.size() < waiting;
        if (lent_edit.exchange(false)) {
            // What the edit asked of the interface is served now; the frame showing it comes shortly.
            ui::drain_ui_requests(app);
            answered_since_frame = true;
            toolkit.request_repaint_after(0, ui::kFrameAfterRequests);
        }
        return frame_now;
    };
    hooks.between_frames = [&](ui_support::WindowControl&) {
        bool frame_now = true;
        run_frame_stage(
            [&] {
                frame_now = engine::with_access_guard(app.access, [&] {
                    if (!app.toolkit) return true;
                    const bool now = answer_queued();
                    if (canvas_image.exchange(false)) {
                        const double since =
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - last_frame)
                                .count();
                        toolkit.request_repaint_after(
                            0, answered_since_frame ? std::max(0.0, kCanvasImageFrame - since) : 0.0);
                    }
                    return now;
                });
            },
            report_panic);
        return frame_now;
    };
    hooks.waiting = [&lending](bool now) { lending.waiting(now); };
    // The requests that came while a window's frame was built are answered before it is presented, and
    // those that come while it is can be answered on their connection's thread: the software GL of a
    // virtual display spends most of a frame there. Tool and extra windows present through this too.
    hooks.presenting = [&](bool now) {
        if (now && app.toolkit)
            run_frame_stage(
                [&] {
                    engine::with_access_guard(app.access, [&] {
                        if (answer_queued()) toolkit.request_repaint_after(0, 0);
                    });
                },
                report_panic);
        lending.waiting(now);
    };
    // Closing the window quits through the close flow: it asks about each unsaved document first. A close
    // whose flow failed is not taken (the recovery copies have been written).
    hooks.close_requested = [&] {
        bool close = false;
        run_frame_stage(
            [&] {
                close = engine::with_access_guard(app.access, [&] {
                    // While an extra window is open the close is cancelled, or that window takes the main
                    // window's place when the main window has no file of its own.
                    return ui::windows_logic(app, true, &main_upkeep);
                });
            },
            report_panic);
        return close;
    };
    LayoutState layout;
    std::map<std::uint64_t, WindowView> extra_views;
    std::uint64_t frames_passed = 0;  // never reset, unlike the frame statistics
    auto interface_text = std::make_unique<ui_support::InterfaceText>();
    ui_support::WidgetMemory frame_memory;
    // Screen readers reach the interface through the AT-SPI provider once a client listens.
    ui::AtspiBridge atspi;
    atspi.start();
    // The context menu asked for from the keyboard focuses its layer row or the canvas and shows the ring.
    app.request_hooks["contextMenu"] = [&frame_memory](ui::AppState& a, const json::Json&) {
        ui::keyboard_context_menu(a, frame_memory);
    };
    ui::InterfaceFontState font_state;
    auto canvas = std::make_unique<CanvasHost>([&canvas_image] {
        canvas_image.store(true);
        ui_support::wake_for_requests();
    });
    // A pass given up midway leaves the windows it began open: they are closed before the frame is shown.
    const auto guarded_pass = [&](ui_support::WindowControl& window, const std::function<void()>& pass,
                                  bool hold_state = true) {
        run_frame_stage(
            [&] {
                // A tool window's callback run meanwhile finds the state busy.
                std::optional<ui::AppStateBorrow> held;
                if (hold_state) held.emplace();
                engine::with_access_guard(app.access, pass);
            },
            [&](const std::string& panic) {
                ImGui::ErrorCheckEndFrameRecover(ignore_imgui_error, nullptr);
                report_panic(panic);
                window.request_repaint_after(0);
            });
    };
    hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool> maximized) {
        guarded_pass(window, [&] {
            const std::size_t tabs_before = app.session.tabs.size();
            const engine::DocumentTab* before = ui::active_tab(app);
            const bool had_active = before != nullptr;
            const std::uint64_t before_id = before ? before->id : 0;
            ui_pass(window, maximized, layout, canvas.get(), 0);
            // A switch to a tab of another window brings that window forward.
            const engine::DocumentTab* after = ui::active_tab(app);
            if ((after != nullptr) != had_active || (after && after->id != before_id))
                ui::follow_active_tab(app, tabs_before);
        });
    };
    // The palette of this frame, before anything draws; "system" is light until the desktop answers.
    const auto frame_tokens = [&]() -> const ui_support::ThemeTokens& {
        const auto desktop = services.desktop ? services.desktop->answer() : std::nullopt;
        const ui_support::ThemeTokens& tokens =
            ui_support::tokens_for(app.session.prefs.theme, !desktop        ? ui_support::SystemTheme::unknown
                                                            : desktop->dark ? ui_support::SystemTheme::dark
                                                                            : ui_support::SystemTheme::light);
        ui_support::store_theme_tokens(frame_memory, tokens);
        // The engine learns the theme the window draws (new pages take its page colour); a choice to
        // follow the system waits for the desktop's answer, so an untouched start file still turns dark.
        if (desktop || app.session.prefs.theme != "system")
            engine::apply_dark_theme(app.session, tokens.dark);
        return tokens;
    };
    // The window's screenshot taken and the control requests for it served.
    const auto pump_requests = [&](ui_support::WindowControl& window, std::uint64_t serial,
                                   bool canvas_current) {
        std::vector<ui::ScreenshotImage> images;
        if (auto shot = window.take_screenshot())
            images.push_back(ui::ScreenshotImage{serial, shot->width, shot->height, std::move(shot->pixels)});
        ui::control_request_pump(app, toolkit, screenshots, images, canvas_current);
    };
    ui_pass = [&](ui_support::WindowControl& window, std::optional<bool> maximized, LayoutState& layout,
                  CanvasHost* canvas, std::uint64_t serial) {
        const auto started = std::chrono::steady_clock::now();
        last_frame = started;
        answered_since_frame = false;
        if (serial == 0) save_window_maximized(window_state, maximized);
        const ImGuiIO& io = ImGui::GetIO();
        const ui_support::ThemeTokens& tokens = frame_tokens();
        atspi.frame_start(app, frame_memory);
        // A screenshot asked with its drawn report: this frame notes what it draws and builds its
        // accessibility tree.
        const bool report_drawn = ui::drawn_report_wanted(screenshots, serial);
        std::vector<ui_support::DrawnText> drawn_texts;
        const bool tree_was_active = ui::access_tree_active(frame_memory);
        if (report_drawn) {
            ui_support::set_drawn_text_log(&drawn_texts);
            ui::set_access_tree_active(frame_memory, true);
            ui_support::focus_targets(frame_memory);
        }
        // Images and strokes the canvas left out as past its limits are told in the toast, each once.
        for (std::string& note : render::take_left_out_notes()) {
            base::log(ui::kUiLogTarget, base::LogLevel::Warn, note);
            ui::set_status_owned(app, std::move(note));
        }
        ui_support::visuals_from_tokens(ImGui::GetStyle(), tokens);
        if (app.session.prefs.language != applied_language) {
            applied_language = app.session.prefs.language;
            ui::set_language(applied_language, services.system_language);
        }
        if (interface_text) {
            ui::FontFrameInput fonts;
            fonts.language_tag = ui::current_language_code();
            fonts.system_fonts_ready = text::system_fonts_ready();
            fonts.button_held = io.MouseDown[0] || io.MouseDown[1] || io.MouseDown[2];
            switch (ui::update_interface_fonts(font_state, fonts)) {
                case ui::FontInstall::base:
                    ui::install_ui_fonts(interface_text->galleys(), false, 0);
                    break;
                case ui::FontInstall::scripts:
                    ui::install_ui_fonts(interface_text->galleys(), true, font_state.flags);
                    break;
                case ui::FontInstall::none:
                    break;
            }
        }
        // Leaving the design tab with the pen goes back to the move tool, before and after the panels.
        ui::follow_right_tab_tool(app);
        draw_window_layout(app, layout, canvas, window, io.DisplaySize.x, io.DisplaySize.y,
                           io.DisplayFramebufferScale.x, toolkit.now(), interface_text.get(), &frame_memory);
        {
            // Each window's frame under its own title: the file it shows, else the program's name.
            const engine::DocumentTab* shown = ui::window_has_own_tab(app) ? ui::active_tab(app) : nullptr;
            atspi.frame_end(app, frame_memory, shown && shown->document ? shown->document->name : "Pelto",
                            io.DisplayFramebufferScale.x);
        }
        ui::end_unkept_text_preview(app);
        ui::follow_right_tab_tool(app);
        const LayoutRects rects = compute_layout(app, io.DisplaySize.x, io.DisplaySize.y);
        app.canvas_rect = {rects.canvas.min_x, rects.canvas.min_y, rects.canvas.max_x, rects.canvas.max_y};
        app.canvas_refined = canvas ? canvas->refined() : std::nullopt;
        if (canvas) app.canvas_timings = canvas->timings();
        // The tool windows this window's state asks for, also one the home screen's About box asked for.
        if (ui::more_info_requested(frame_memory)) app.more_info_open = true;
        ui::sync_tool_windows(app);
        pump_requests(window, serial, !canvas || canvas->caught_up());
        // ui.input requests whose events an earlier frame handed over are answered once none are left.
        const std::uint64_t frame = frames_passed;
        if (!window.input().more) {
            std::erase_if(app.input_answers, [&](ui::AppState::InputAnswer& a) {
                if (!a.handed_at || *a.handed_at >= frame) return false;
                a.request.answer(std::move(a.result));
                return true;
            });
        } else {
            toolkit.request_repaint_after(0, 0);
        }
        // What `ui.input` queued reaches the window's next frames, after the system's own input.
        if (!app.pending_input.empty()) window.queue_input(std::exchange(app.pending_input, {}));
        for (ui::AppState::InputAnswer& a : app.input_answers)
            if (!a.handed_at) a.handed_at = frame;
        if (!app.input_answers.empty()) toolkit.request_repaint_after(0, 0);
        ui::count_frame(app);
        ++frames_passed;
        // The diagnostic icon gallery covers the window while it is switched on.
        if (interface_text && app.settings.icon_gallery) {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(io.DisplaySize);
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::Begin("icon_gallery", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground);
            ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
            {
                ui_support::DrawListPainter painter =
                    interface_text->painter(ImGui::GetWindowDrawList(), io.DisplayFramebufferScale.x);
                ui_support::Ui ui(painter, interface_text->galleys(), frame_memory, tokens, window.input(),
                                  io.DisplayFramebufferScale.x, toolkit.now());
                ui::paint_icon_gallery(ui, io.DisplaySize.x, io.DisplaySize.y);
            }
            ImGui::End();
            ImGui::PopStyleVar();
        }
        if (interface_text) show_drop_overlay(app, window, *interface_text, frame_memory);
        if (interface_text) show_toasts(app, toolkit, *interface_text);
        if (report_drawn) {
            ui_support::set_drawn_text_log(nullptr);
            ui::attach_drawn_report(
                screenshots, serial,
                ui::drawn_report(drawn_texts, frame_memory, io.DisplayFramebufferScale.x));
            ui::set_access_tree_active(frame_memory, tree_was_active);
            window.request_screenshot();
        }
        app.frame_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    };
    // The extra windows of the records, titled by the tab each shows; the views of closed ones go here,
    // with the main window's GL context current.
    hooks.extra_windows = [&] {
        std::vector<ui_support::ExtraWindowSpec> specs;
        for (const ui::WindowRecord& w : app.windows) {
            ui_support::ExtraWindowSpec spec;
            spec.serial = w.id;
            spec.title = ui::window_title_of(app, w.id);
            spec.position = w.position;
            if (w.size) std::tie(spec.width, spec.height) = *w.size;
            specs.push_back(std::move(spec));
        }
        for (const ui::ToolWindowRecord& t : app.tool_windows) {
            ui_support::ExtraWindowSpec spec;
            spec.serial = t.id;
            spec.title = ui::tool_window_title(t.kind);
            spec.position = t.position;
            std::tie(spec.width, spec.height) = t.size;
            // Smaller than its default only where the default was clamped down to the screen.
            spec.min_width = std::min(t.size.first, 320);
            spec.min_height = std::min(t.size.second, 240);
            spec.resizable = t.resizable;
            spec.tool = true;
            specs.push_back(std::move(spec));
        }
        std::erase_if(extra_views, [&](const auto& view) {
            return std::none_of(specs.begin(), specs.end(),
                                [&](const ui_support::ExtraWindowSpec& s) { return s.serial == view.first; });
        });
        return specs;
    };
    hooks.extra_logic = [&](std::uint64_t, ui_support::WindowControl& window, double) {
        run_frame_stage([&] { apply_interface_zoom(app, window); }, report_panic);
    };
    hooks.extra_close_requested = [&](std::uint64_t serial) {
        run_frame_stage(
            [&] {
                for (ui::WindowRecord& w : app.windows)
                    if (w.id == serial) w.close_asked = true;
                ui::ask_tool_window_to_close(app, serial);
                toolkit.request_repaint(serial);
            },
            report_panic);
    };
    // A tool window draws what it shows through the secondary-window callback, which borrows the state;
    // the callback draws into the window's frame of the moment.
    ui_support::Ui* tool_ui = nullptr;
    const ui::AppInfo about_info = this_copy();
    ui::install_app_state(&app, [&](ui::AppState& a, std::uint64_t serial, ui_support::Rect) {
        if (tool_ui)
            ui::draw_tool_window(a, *tool_ui, serial, about_info,
                                 [](ui::AppState& state, ui_support::Ui& ui, std::uint64_t window) {
                                     ui::present_window(state, ui, std::nullopt, window);
                                 });
    });
    const auto tool_pass = [&](std::uint64_t serial, ui_support::WindowControl& window) {
        const ImGuiIO& io = ImGui::GetIO();
        const ui_support::ThemeTokens& tokens = frame_tokens();
        ui_support::visuals_from_tokens(ImGui::GetStyle(), tokens);
        if (!interface_text) return;
        const float ppp = io.DisplayFramebufferScale.x;
        const bool report_drawn = ui::drawn_report_wanted(screenshots, serial);
        std::vector<ui_support::DrawnText> drawn_texts;
        const bool tree_was_active = ui::access_tree_active(frame_memory);
        if (report_drawn) {
            ui_support::set_drawn_text_log(&drawn_texts);
            ui::set_access_tree_active(frame_memory, true);
            ui_support::focus_targets(frame_memory);
        }
        draw_tool_window_frame(
            *interface_text, frame_memory, tokens, window.input(), io.DisplaySize.x, io.DisplaySize.y, ppp,
            toolkit.now(), [&](ui_support::Ui& ui) {
                tool_ui = &ui;
                ui::secondary_window_callback(serial, ui.screen(), &window, nullptr);
                tool_ui = nullptr;
                using Cursor = ui_support::WindowControl::Cursor;
                const ui_support::CursorKind c = ui.cursor();
                window.set_cursor(c == ui_support::CursorKind::pointing_hand ? Cursor::pointer
                                  : c == ui_support::CursorKind::grabbing    ? Cursor::grabbing
                                  : c == ui_support::CursorKind::grab        ? Cursor::grab
                                  : c == ui_support::CursorKind::text        ? Cursor::text
                                                                             : Cursor::arrow);
            });
        ui::note_tool_window_place(app, serial, window.outer_position(), window.inner_size());
        if (report_drawn) {
            ui_support::set_drawn_text_log(nullptr);
            ui::attach_drawn_report(screenshots, serial, ui::drawn_report(drawn_texts, frame_memory, ppp));
            ui::set_access_tree_active(frame_memory, tree_was_active);
            window.request_screenshot();
        }
        // Requests sent to the tool window are served in its owner's state, with it as the current
        // window.
        const ui::ToolWindowRecord* record = ui::find_tool_window(app, serial);
        const std::uint64_t owner = record ? record->owner : 0;
        const auto serve = [&] {
            const std::uint64_t previous = std::exchange(app.current_window, serial);
            pump_requests(window, serial, true);  // a tool window has no canvas
            app.current_window = previous;
        };
        if (owner == 0) {
            serve();
        } else {
            ui::ExtraWindowFrame in_owner;
            in_owner.frame = serve;
            ui::draw_extra_window(app, owner, in_owner);
        }
        if (!app.pending_input.empty()) window.queue_input(std::exchange(app.pending_input, {}));
    };
    hooks.extra_ui_pass = [&](std::uint64_t serial, ui_support::WindowControl& window,
                              std::optional<bool> maximized) {
        if (ui::find_tool_window(app, serial)) {
            guarded_pass(
                window, [&] { tool_pass(serial, window); }, false);
            return;
        }
        WindowView& view = extra_views[serial];
        if (!view.canvas) view.canvas = std::make_unique<CanvasHost>([] { ui_support::wake_event_loop(); });
        ui::ExtraWindowFrame frame;
        frame.has_focus = window.has_keyboard_focus();
        frame.position = window.outer_position();
        frame.size = window.inner_size();
        frame.frame = [&] {
            ui_pass(window, maximized, view.layout, view.canvas.get(), serial);
            ui::drain_ui_requests(app);
            ui::handle_window_requests(app);
        };
        guarded_pass(window, [&] { ui::draw_extra_window(app, serial, frame); });
    };
    // The canvas's texture and render thread go while the GL context is still there.
    hooks.on_exit = [&] {
        std::optional<RecoveryState> taken;
        {
            std::lock_guard lock(recovery->mutex);
            taken = std::exchange(recovery->state, std::nullopt);
        }
        if (config && app.tool_window_places != places_at_start)
            write_tool_window_places(*config, ui::tool_window_places_json(app.tool_window_places));
        if (auto folder = platform::app_config_dir(env)) {
            const Prefs now = editor_prefs(app);
            save_prefs(*folder, now, token_key_for(services, now), services.state_unreadable.get());
        }
        ui::join_save_threads(app);
        ui::wait_for_pool_jobs();
        if (taken) finish_recovery(std::move(*taken), app.session, app.quit_confirmed);
        extra_views.clear();
        ui::uninstall_app_state();
        canvas.reset();
        interface_text.reset();
        app.toolkit = nullptr;
        toolkit.attach(nullptr, 0);
    };
    auto ran = ui_support::run_native_window(options, std::move(hooks));
    app.toolkit = nullptr;
    {
        std::lock_guard lock(context_slot->mutex);
        context_slot->repaint = nullptr;
        context_slot->requests = nullptr;
        context_slot->answer_here = nullptr;
    }
    // Replies already handed over are written before the connections close.
    control.reset();
    if (!ran) {
        report_window_failure(ran.error(), options.forced_gl.has_value(), plan.control.has_value());
        std::cerr << "Error: " << ran.error() << '\n';
        return kExitWindowFailure;
    }
    return 0;
}

}  // namespace brendosta::app
