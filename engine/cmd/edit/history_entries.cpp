/*
 * Connects the undo, redo, batch and repeat commands to the session's history. Undo and redo pass
 * straight through and report what was taken. A batch is checked and turned into steps before
 * run_batch gets them, while repeat looks up the remembered command and calls its handler again
 * with the remembered parameters and file.
 */
#include "engine/cmd/edit/history_entries.h"

#include <fmt/format.h>

#include "engine/batch.h"
#include "engine/dispatcher.h"
#include "engine/guard.h"
#include "engine/history.h"
#include "engine/params/params.h"
#include "engine/session.h"

namespace brendosta::engine {
namespace {

CommandResult edit_undo(Session& s, const json::Json&) {
    auto taken = session_undo(s);
    if (!taken) return fail(taken.error());
    return json::Json{{"undone", *taken}};
}

CommandResult edit_redo(Session& s, const json::Json&) {
    auto taken = session_redo(s);
    if (!taken) return fail(taken.error());
    return json::Json{{"redone", *taken}};
}

CommandResult command_batch(Session& s, const json::Json& params) {
    constexpr std::string_view id = "command.batch";
    const json::Json* cmds = param_value(params, "commands");
    if (!cmds || !cmds->is_array()) return invalid_params(id, "`commands` must be an array");
    std::vector<BatchStep> steps;
    steps.reserve(cmds->size());
    // Every step is checked before the batch starts, so a malformed one at the end stops the
    // earlier ones from running too. The step number in the message counts from zero.
    for (std::size_t i = 0; i < cmds->size(); ++i) {
        const json::Json& c = (*cmds)[i];
        // The lookup by key is made only on an object; for other values `name` is just a
        // placeholder, and the next test refuses the step.
        auto name = c.is_object() ? c.find("command") : c.end();
        if (!c.is_object() || name == c.end() || !name->is_string())
            return invalid_params(id, fmt::format("step {} has no `command`", i));
        // Missing and null `params` both become an empty object.
        auto p = c.find("params");
        // The batch's file goes with every step; the dispatcher gives it to those that take it.
        steps.push_back(BatchStep{name->get<std::string>(),
                                  p == c.end() || p->is_null() ? json::Json::object() : *p, s.given_file});
    }
    std::string label = text_param(params, "label").value_or("Batch");
    auto results = run_batch(s, label, steps);
    if (!results) return fail(results.error());
    json::Json out = json::Json::array();
    for (auto& r : *results)
        out.push_back(std::move(r));
    return out;
}

CommandResult edit_repeat(Session& s, const json::Json&) {
    // A remembered repeat is refused, since running it would lead back into this function without
    // end.
    if (!s.repeat || s.repeat->command == "edit.repeat")
        return unavailable("edit.repeat", "nothing to repeat");
    // The handler may replace the repeat memory; this copy keeps the parameters and the file alive.
    JournalEntry again = *s.repeat;
    // The memory holds only the command's name, so its record is looked up anew and may not be
    // found.
    const CommandRecord* record = find_command(s, again.command);
    if (!record) return fail(UnknownCommand{again.command});
    return call_handler_with_file(*record, s, *again.params, std::move(again.file));
}

}  // namespace

std::vector<CommandRecord> edit_history_commands() {
    return {
        {"edit.undo", "Undo", "{}", edit_undo, false},
        {"edit.redo", "Redo", "{}", edit_redo, false},
        {"command.batch", "Run several commands", "{label?, commands: [{command, params}]} (one undo step)",
         command_batch, false},
        {"edit.repeat", "Repeat last command", "{}", edit_repeat, true},
    };
}

}  // namespace brendosta::engine
