/*
 * Runs a list of commands on a session in order, feeding earlier results into later parameters.
 * References in a step's parameters are replaced by values from the results so far, and the step's
 * own result is then appended, so a result's position is its step index. The tabs are recorded
 * before the first step: a failure puts those records back, and success swaps the steps' undo
 * entries for a single one. A command can itself be a batch, so this code is re-entered through
 * the dispatcher, with a count per thread limiting the depth.
 */
#include "engine/batch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "engine/tab_state.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kBatch = "command.batch";

tl::unexpected<EngineError> ref_error(std::string message) {
    return invalid_params(kBatch, std::move(message));
}

// Looks up one reference; without `field` it takes `id`, so `{"$step": 0}` gives
// `results[0]["id"]`. `completed` must not exceed the size of `results`, as the check against it
// is what keeps the index in range.
EngineResult<json::Json> resolve_ref(const json::Json& ref, const std::vector<json::Json>& results,
                                     std::size_t completed, std::size_t step) {
    for (const auto& [key, v] : ref.items())
        if (key != "$step" && key != "field")
            return ref_error(
                fmt::format("step {}: a `$step` reference takes only `field`, not `{}`", step, key));
    const json::Json& target = ref["$step"];
    if (!target.is_number_unsigned() && !(target.is_number_integer() && target.get<std::int64_t>() >= 0))
        return ref_error(fmt::format("step {}: `$step` must be a step index (0, 1, …)", step));
    std::uint64_t n = target.get<std::uint64_t>();
    std::string field = "id";
    if (auto it = ref.find("field"); it != ref.end()) {
        if (!it->is_string()) return ref_error(fmt::format("step {}: `field` must be a string", step));
        field = it->get<std::string>();
    }
    if (n >= completed) {
        // Step 0 is told apart because `step - 1` would wrap round on an unsigned zero. Step 3
        // naming step 3 is told the range is 0 to 2.
        std::string range =
            step == 0 ? std::string("there is none before step 0") : fmt::format("0 to {}", step - 1);
        return ref_error(fmt::format("step {}: `$step` {} must be an earlier step ({})", step, n, range));
    }
    const json::Json& result = results[n];
    if (!result.is_object() || !result.contains(field))
        return ref_error(fmt::format("step {}: step {}'s result has no `{}`", step, n, field));
    return result[field];
}

// Whether the command is a `file.import` whose parameters pass `test`, or a batch with such a step at any
// depth.
template <class Test>
bool any_import_step(std::string_view id, const json::Json& params, std::size_t depth, const Test& test) {
    // The depth check bounds the recursion on deeply nested parameters; past it the answer is
    // false.
    if (depth > json::kMaxNesting || !params.is_object()) return false;
    if (id == "file.import") return test(params);
    if (id != kBatch) return false;
    auto cmds = params.find("commands");
    if (cmds == params.end() || !cmds->is_array()) return false;
    for (const auto& c : *cmds) {
        if (!c.is_object()) continue;
        auto name = c.find("command");
        if (name == c.end() || !name->is_string()) continue;
        // A step without parameters runs with an empty object. Both sides are kept values, so that the
        // step's parameters (an import's data, perhaps megabytes) are not copied.
        static const json::Json kNoParams = json::Json::object();
        auto p = c.find("params");
        const json::Json& step = p == c.end() || p->is_null() ? kNoParams : *p;
        if (any_import_step(name->get_ref<const std::string&>(), step, depth + 1, test)) return true;
    }
    return false;
}

struct TabRecord {
    std::uint64_t id = 0;
    Snapshot document;
    std::vector<NodeId> selection;
    NodeId page = 0;
    History history;
};

// How many batches are running on this thread, one inside another; run_batch raises it around its
// steps.
thread_local std::size_t batch_nesting = 0;

}  // namespace

EngineResult<json::Json> resolve_step_refs(const json::Json& value, const std::vector<json::Json>& results,
                                           std::size_t completed, std::size_t step, std::size_t depth) {
    // The outermost value has depth 0, so a value at depth 64 still passes and one at 65 is
    // refused.
    if (depth > kMaxStepRefDepth)
        return ref_error(fmt::format("step {}: params nest deeper than {} levels", step, kMaxStepRefDepth));
    if (value.is_array()) {
        json::Json out = json::Json::array();
        for (const auto& e : value) {
            auto r = resolve_step_refs(e, results, completed, step, depth + 1);
            if (!r) return r;
            out.push_back(std::move(*r));
        }
        return out;
    }
    if (value.is_object()) {
        // The whole object gives way to the value found, which is not searched again: with
        // `results[0]` being `{"id": 7}`, `{"parent": {"$step": 0}}` becomes `{"parent": 7}`.
        if (value.contains("$step")) return resolve_ref(value, results, completed, step);
        json::Json out = json::Json::object();
        for (const auto& [key, v] : value.items()) {
            auto r = resolve_step_refs(v, results, completed, step, depth + 1);
            if (!r) return r;
            out[key] = std::move(*r);
        }
        return out;
    }
    return value;
}

bool carries_import_data(std::string_view id, const json::Json& params) {
    return any_import_step(id, params, 0, [](const json::Json& p) {
        auto data = p.find("data");
        return data != p.end() && !data->is_null();
    });
}

// A null `data` counts as absent, while `path` rules the file out by being there at all, even as
// null.
bool takes_given_file(std::string_view id, const json::Json& params) {
    return any_import_step(id, params, 0, [](const json::Json& p) {
        auto data = p.find("data");
        return !p.contains("path") && (data == p.end() || data->is_null());
    });
}

CommandResult run_batch_step(Session& s, const std::vector<json::Json>& results, std::size_t step,
                             std::string_view command, const json::Json& params, FileBytes file) {
    // A nested batch gets its parameters untouched: its `$step` numbers count its own steps, and
    // resolving them here would look them up among the outer results.
    if (command == kBatch) return execute_command(s, command, params, std::move(file));
    auto resolved = resolve_step_refs(params, results, results.size(), step, 0);
    if (!resolved) return fail(resolved.error());
    return execute_command(s, command, *resolved, std::move(file));
}

namespace {

// While a batch runs, its tabs' live sessions hold their local changes, so the whole batch goes out as
// one change when it ends.
class LiveHold {
  public:
    explicit LiveHold(Session& s) : s_(s) {
        for (auto& [id, e] : s_.live.entries)
            if (e.guest && e.shared_tab) {
                // At the top of its range the count stays put instead of wrapping to 0, which
                // would read as no hold.
                if (e.hold != std::numeric_limits<std::uint32_t>::max()) ++e.hold;
                held_.push_back(id);
            }
    }
    ~LiveHold() {
        // Looked up again by id, since an entry may be gone by the time the steps have run.
        for (std::uint64_t id : held_) {
            auto it = s_.live.entries.find(id);
            if (it != s_.live.entries.end() && it->second.hold > 0) --it->second.hold;
        }
    }
    LiveHold(const LiveHold&) = delete;
    LiveHold& operator=(const LiveHold&) = delete;

  private:
    Session& s_;
    std::vector<std::uint64_t> held_;
};

}  // namespace

EngineResult<std::vector<json::Json>> run_batch(Session& s, std::string_view label,
                                                const std::vector<BatchStep>& steps) {
    // Refused before anything is recorded or run, so the session is untouched. With 16 batches
    // under way on the thread, the next one inside them fails here.
    if (batch_nesting >= kMaxBatchNesting)
        return invalid_params(kBatch, fmt::format("batches nest deeper than {} levels", kMaxBatchNesting));
    std::vector<TabRecord> before;
    before.reserve(s.tabs.size());
    // The steps' own undo entries give way to one for the whole batch at its end; meanwhile they keep to
    // the history's usual limit, so that a long batch does not hold a document version for every step.
    for (auto& t : s.tabs)
        before.push_back(TabRecord{t.id, t.document, t.selection, t.page, t.history});
    std::size_t active_before = s.active;

    std::vector<json::Json> results;
    std::optional<EngineError> failure;
    {
        // The hold covers just the steps: it ends with this block, before the tabs are restored or
        // the undo step is recorded.
        LiveHold hold(s);
        ++batch_nesting;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            auto r = run_batch_step(s, results, i, steps[i].command, steps[i].params, steps[i].file);
            // The message counts steps from 1, while `$step` counts from 0: a failure at index 2
            // of five steps reads "step 3 of 5".
            if (!r) {
                // Which of many steps failed is told; a wait for the server stays one, to be tried again.
                failure =
                    r.error().is<WaitingForServer>()
                        ? std::move(r.error())
                        : EngineError(Message{fmt::format("step {} of {} (`{}`): {}", i + 1, steps.size(),
                                                          steps[i].command, r.error().text())});
                break;
            }
            results.push_back(std::move(*r));
        }
        --batch_nesting;
    }

    if (failure) {
        // Tabs without a record were opened by the batch and are dropped.
        std::erase_if(s.tabs, [&](const DocumentTab& t) {
            return std::none_of(before.begin(), before.end(),
                                [&](const TabRecord& r) { return r.id == t.id; });
        });
        for (const auto& r : before) {
            DocumentTab* t = tab_by_id(s, r.id);
            if (!t) continue;
            t->document = r.document;
            t->selection = r.selection;
            t->page = r.page;
            t->history = r.history;
            normalize_selection(*t);
        }
        s.active = std::min(active_before, s.tabs.size());
        return fail(std::move(*failure));
    }
    for (auto& r : before) {
        DocumentTab* t = tab_by_id(s, r.id);
        if (!t) continue;
        // The old history has to be back before the one undo step is recorded, or that step would
        // be overwritten with the rest. An inner batch's single entry disappears in the same way
        // when the outer one ends.
        t->history = std::move(r.history);
        auto changed = changed_tab_state(
            SavedTabState{std::move(r.selection), std::move(r.document), r.id, r.page}, s.tabs);
        if (changed)
            record_undo_step(s, changed->tab, label, std::move(changed->document),
                             std::move(changed->selection), changed->page);
    }
    return results;
}

}  // namespace brendosta::engine
