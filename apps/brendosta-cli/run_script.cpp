#include "apps/brendosta-cli/run_script.h"

#include <filesystem>

#include <fmt/format.h>

#include "apps/brendosta-cli/file_ops.h"
#include "apps/brendosta-cli/files.h"
#include "apps/brendosta-cli/live_link.h"
#include "base/unicode.h"
#include "engine/batch.h"
#include "engine/dispatcher.h"
#include "engine/history.h"
#include "engine/param_names.h"
#include "engine/save_jobs.h"
#include "json/print.h"
#include "json/text_reader.h"

namespace brendosta::cli {
namespace {

constexpr std::string_view kShapeMessage = "a script is an array of {\"command\", \"params\"} objects";

// Steps are told on standard error counted from 1, as "step 2 of 3"; the JSON lines' `step` counts from 0.
std::string step_name(std::size_t index, std::size_t count) {
    return fmt::format("step {} of {}", index + 1, count);
}

TextResult<RunStep> parse_step(const json::Json& v, std::size_t index, std::size_t count) {
    auto command = v.is_object() ? v.find("command") : v.end();
    if (!v.is_object() || command == v.end() || !command->is_string())
        return text_error(fmt::format("{}: `command` (a string) is required", step_name(index, count)));
    RunStep step{command->get<std::string>(), json::Json::object()};
    // Whatever else `params` holds is the command's to read, as it is through the other front ends.
    if (auto p = v.find("params"); p != v.end() && !p->is_null()) step.params = *p;
    return step;
}

json::Json failure_line(const std::vector<RunStep>& steps, const StepFailure& f) {
    return json::Json{{"command", f.step < steps.size() ? steps[f.step].command : std::string()},
                      {"error", f.error.text()},
                      {"ok", false},
                      {"rolledBack", true},
                      {"step", json::json_uint(f.step)}};
}

// Both names lead to one file (a file that is not there yet is the same only by its name).
bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    return std::filesystem::absolute(a, ec).lexically_normal() ==
           std::filesystem::absolute(b, ec).lexically_normal();
}

engine::Session starting_session(const engine::CommandRegistry* registry) {
    engine::Session s = engine::session_with_document(new_document_with_page("Untitled"));
    s.registry = registry;
    install_live_link(s);
    return s;
}

}  // namespace

TextResult<std::vector<json::Json>> parse_json_lines(std::string_view text) {
    std::vector<json::Json> out;
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        std::string_view trimmed = base::trim_white_space(line);
        if (trimmed.empty() || trimmed.starts_with("//")) continue;
        auto v = json::json_value_from_text(line);
        if (!v) return text_error(fmt::format("line {}: {}", number, v.error().to_string()));
        out.push_back(std::move(*v));
    }
    return out;
}

TextResult<std::vector<RunStep>> parse_script_steps(std::string_view text) {
    std::vector<json::Json> values;
    if (auto whole = json::json_value_from_text(text)) {
        if (whole->is_array()) {
            values.assign(whole->begin(), whole->end());
        } else if (whole->is_object()) {
            if (auto cmds = whole->find("commands"); cmds != whole->end()) {
                if (!cmds->is_array()) return text_error("`commands` must be an array");
                values.assign(cmds->begin(), cmds->end());
            } else {
                values.push_back(std::move(*whole));
            }
        } else {
            return text_error(std::string(kShapeMessage));
        }
    } else {
        auto lines = parse_json_lines(text);
        if (!lines) return text_error(std::move(lines.error()));
        // Nothing but blank and comment lines is no script at all, more likely a file not yet written.
        if (lines->empty()) return text_error("not JSON: it holds no step (the empty script is [])");
        values = std::move(*lines);
    }
    std::vector<RunStep> steps;
    steps.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto step = parse_step(values[i], i, values.size());
        if (!step) return text_error(std::move(step.error()));
        steps.push_back(std::move(*step));
    }
    return steps;
}

tl::expected<std::vector<json::Json>, StepFailure> run_steps_as_batch(engine::Session& s,
                                                                      const std::vector<RunStep>& steps,
                                                                      std::string_view label,
                                                                      std::vector<std::string>* notes) {
    if (s.tabs.empty() || s.active >= s.tabs.size())
        return tl::unexpected(StepFailure{0, engine::NoOpenDocument{}});
    // Whole tabs are kept, so a failure puts back every piece of per-tab state a command may change.
    const std::vector<engine::DocumentTab> before = s.tabs;
    const std::size_t active_before = s.active;
    std::vector<json::Json> results;
    results.reserve(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (notes)
            for (const std::string& w :
                 engine::unknown_parameter_warnings(s, steps[i].command, steps[i].params))
                notes->push_back(fmt::format("{}: {}", step_name(i, steps.size()), w));
        auto r = engine::run_batch_step(s, results, i, steps[i].command, steps[i].params);
        if (!r) {
            s.tabs = before;
            s.active = active_before;
            return tl::unexpected(StepFailure{i, std::move(r.error())});
        }
        results.push_back(std::move(*r));
    }
    for (const auto& old : before) {
        engine::DocumentTab* t = engine::tab_by_id(s, old.id);
        if (!t || t->gesture || t->document == old.document) continue;
        // The steps' own undo entries give way to one entry for the whole script.
        t->history = old.history;
        engine::record_undo_step(s, t->id, label, old.document, old.selection, old.page);
    }
    return results;
}

TextResult<int> run_script(Console& io, const std::string& script, const std::optional<std::string>& in,
                           const std::optional<std::string>& out, const engine::CommandRegistry* registry) {
    auto text = read_whole_file(script);
    if (!text) return text_error(std::move(text.error()));
    if (!base::is_valid_utf8(*text)) return text_error(fmt::format("{}: not UTF-8", script));
    auto steps = parse_script_steps(*text);
    if (!steps) return text_error(fmt::format("{}: {}", script, steps.error()));

    engine::Session session;
    // What the input file holds beside its document, written back by an --out to a .pelto file.
    std::vector<format::VersionEntry> versions;
    std::vector<format::BranchEntry> branches;
    // The input's tab and its file as the open read it, so that an --out over the input does not write
    // over what another program put there meanwhile.
    std::uint64_t in_tab = 0;
    std::optional<engine::DiskState> in_stamp;
    if (in) {
        session.registry = registry;
        install_live_link(session);
        auto opened = engine::execute_command(session, "file.open", json::Json{{"path", *in}});
        if (opened) {
            // What the reader repaired goes into the script's document: say so before the steps run.
            for (const char* key : {"repairs", "warnings"}) {
                auto notes = opened->find(key);
                if (notes == opened->end() || !notes->is_array()) continue;
                for (const json::Json& note : *notes)
                    if (note.is_string()) io.err.write(fmt::format("note: {}\n", note.get<std::string>()));
            }
        } else {
            // Until the file commands are registered, the input opens through the engine's loader
            // directly, which is what `file.open` runs.
            if (!opened.error().is<engine::UnknownCommand>())
                return text_error(fmt::format("can't open {}: {}", *in, opened.error().text()));
            auto file = open_file_for_info(*in);
            if (!file) return text_error(fmt::format("can't open {}: {}", *in, file.error().text()));
            print_notes(io.err, file->notes);
            versions = std::move(file->versions);
            branches = std::move(file->branches);
            session.tabs.push_back(engine::new_tab_from_document(std::move(file->document), *in));
            session.tabs.back().on_disk = file->read_stamp;
            session.active = session.tabs.size() - 1;
        }
        if (auto t = engine::current_tab(session)) {
            in_tab = (*t)->id;
            in_stamp = (*t)->on_disk;
        }
    } else {
        session = starting_session(registry);
    }

    // Keys a step's command does not take are told, never refused.
    std::vector<std::string> notes;
    auto results = run_steps_as_batch(session, *steps, fmt::format("run {}", script), &notes);
    for (const std::string& note : notes)
        io.err.write(fmt::format("note: {}\n", note));
    // On one terminal the notes (the input's repairs first) come before the step lines, and the lines
    // before the error that follows them.
    io.err.flush();
    if (!results) {
        const StepFailure& f = results.error();
        io.out.write(json::json_to_compact_text(failure_line(*steps, f)));
        io.out.write("\n");
        io.out.flush();
        io.err.write(fmt::format("error: {} (`{}`): {}\n", step_name(f.step, steps->size()),
                                 f.step < steps->size() ? (*steps)[f.step].command : std::string(),
                                 f.error.text()));
        io.err.write("the script's document changes were rolled back\n");
        return 1;
    }
    for (std::size_t i = 0; i < results->size(); ++i) {
        json::Json line{{"command", (*steps)[i].command},
                        {"ok", true},
                        {"result", std::move((*results)[i])},
                        {"step", json::json_uint(i)}};
        io.out.write(json::json_to_compact_text(line));
        io.out.write("\n");
    }
    if (out) {
        auto tab = engine::current_tab(session);
        if (!tab) return text_error(tab.error().text());
        const engine::DocumentTab& t = **tab;
        // Over the input, the file must still be the one read (or written by a step's own save) when the
        // new one replaces it: checked here, and again by the write just before its rename.
        std::optional<engine::DiskState> unchanged_since;
        if (in && same_file(*in, *out)) {
            // A step's own save of the input moves the stamp along with it.
            if (const engine::DocumentTab* it = engine::tab_by_id(session, in_tab); it && it->path == *in)
                in_stamp = it->on_disk;
            const auto now = engine::disk_state(*out);
            if (in_stamp && now && *now != *in_stamp)
                return text_error(fmt::format("{} changed on disk since it was opened", *out));
            unchanged_since = in_stamp;
        }
        TextResult<void> written = output_extension(*out) == "pelto" ? [&]() -> TextResult<void> {
            if (versions.empty() && branches.empty()) {
                // The tab keeps what the input held beside its document and what the steps added
                // (saved versions, branches): written as a save stores them.
                const engine::DocumentTab* main = &t;
                if (t.branch_of)
                    if (const engine::DocumentTab* m = engine::tab_by_id(session, t.branch_of->tab)) main = m;
                engine::SaveJob job = engine::snapshot_tab_for_save(*main);
                auto bytes = engine::encode_save_job(job);
                if (!bytes) return text_error(bytes.error().text());
                return write_output_file(*out, *bytes, unchanged_since);
            }
            auto bytes = native_document_bytes(*t.document, versions, branches);
            if (!bytes) return text_error(std::move(bytes.error()));
            return write_output_file(*out, *bytes, unchanged_since);
        }()
            : write_document_as(io.err, *t.document, t.page, *out, unchanged_since);
        if (!written) return text_error(std::move(written.error()));
        io.err.write(fmt::format("wrote {}\n", *out));
    }
    return 0;
}

}  // namespace brendosta::cli
