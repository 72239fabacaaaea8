#pragma once
// `run <script.json|script.jsonl> [--in <file>] [--out <file>]`: engine commands in a headless session,
// one JSON result line per step, the whole script rolled back when a step fails.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/brendosta-cli/cli_error.h"
#include "apps/brendosta-cli/console.h"
#include "engine/errors.h"
#include "engine/session.h"
#include "json/value.h"

namespace brendosta::engine {
class CommandRegistry;
}

namespace brendosta::cli {

struct RunStep {
    std::string command;
    json::Json params;  // an object; empty for no parameters
};

// One JSON value per line; blank lines and lines starting with "//" skipped.
TextResult<std::vector<json::Json>> parse_json_lines(std::string_view text);
// The steps of a script text (one JSON value or JSON lines), checked before anything runs.
TextResult<std::vector<RunStep>> parse_script_steps(std::string_view text);

struct StepFailure {
    std::size_t step = 0;
    engine::EngineError error;
};
// The script as one undoable unit over every open tab: the results, or the failed step with every tab
// as it was before the first step. With `notes`, each step's unknown parameters as "step {n}: {warning}",
// read just before the step runs (a plug-in a step imports is known to the steps after it).
tl::expected<std::vector<json::Json>, StepFailure> run_steps_as_batch(
    engine::Session& session, const std::vector<RunStep>& steps, std::string_view label,
    std::vector<std::string>* notes = nullptr);

// The exit status (0, or 1 after a failed step, whose report is printed), or an error text.
TextResult<int> run_script(Console& io, const std::string& script, const std::optional<std::string>& in,
                           const std::optional<std::string>& out,
                           const engine::CommandRegistry* registry = nullptr);

}  // namespace brendosta::cli
