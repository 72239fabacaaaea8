/*
 * Takes the command line in stages, of which the version request, the unknown options and the
 * automation roots can each end the start with an exit status. The control port comes last and
 * can't end it. Opening the files is a separate function because it needs a session, which the
 * plan doesn't hold.
 */
#include "apps/brendosta/startup.h"

#include "base/log.h"
#include "engine/dispatcher.h"

namespace brendosta::app {

std::optional<std::uint16_t> control_port(const LaunchArgs& args, const platform::EnvLookup& env) {
    if (args.control) return args.control;
    auto value = env("BRENDOSTA_CONTROL_PORT");
    if (!value) return std::nullopt;
    return parse_port(*value);
}

std::variant<int, StartupPlan> read_command_line(const std::vector<std::string>& args,
                                                 const platform::EnvLookup& env, std::ostream& out,
                                                 std::ostream& err) {
    // Looked for in the raw arguments before they are parsed, so a version request exits with 0
    // whatever else the line holds.
    if (wants_version(args)) {
        out << kVersionLine << std::flush;
        return 0;
    }
    StartupPlan plan;
    plan.args = parse_launch_args(args);
    if (!plan.args.unknown.empty()) {
        err << unknown_option_text(plan.args.unknown.front()) << std::flush;
        return kExitUsage;
    }
    if (!plan.args.read_roots.empty() || !plan.args.write_roots.empty()) {
        auto guard = engine::parse_automation_roots_args(plan.args.read_roots, plan.args.write_roots);
        if (!guard) {
            err << "Pelto: " << guard.error() << '\n' << std::flush;
            return kExitUsage;
        }
        plan.guard = std::make_shared<const engine::AccessGuard>(std::move(*guard));
    }
    plan.control = control_port(plan.args, env);
    return plan;
}

std::vector<std::uint64_t> open_command_line_files(engine::Session& session,
                                                   const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        auto opened = engine::execute_command(session, "file.open", json::Json{{"path", file}});
        if (!opened) base::log("brendosta", base::LogLevel::Error, file + ": " + opened.error().text());
    }
    // Read from the session, not gathered in the loop above, so tabs that were open before the
    // call are included and a file that failed adds nothing.
    std::vector<std::uint64_t> ids;
    ids.reserve(session.tabs.size());
    for (const auto& tab : session.tabs)
        ids.push_back(tab.id);
    return ids;
}

}  // namespace brendosta::app
