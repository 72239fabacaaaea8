#include "engine/dispatcher.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "base/same_text.h"
#include "engine/batch.h"
#include "engine/branch_sync.h"
#include "engine/components/component_cycles.h"
#include "engine/guard.h"
#include "engine/history.h"
#include "engine/instance_rules.h"
#include "engine/library_guard.h"
#include "engine/live/live.h"
#include "engine/registry.h"
#include "engine/sync.h"

// GCC 12 at -O2 reports the error variant inside tl::expected as maybe uninitialised where it is
// returned; it is always constructed first (a known false positive of that compiler).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace brendosta::engine {
namespace {

bool is_any(std::string_view id, std::initializer_list<std::string_view> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void roll_back(Session& s, const std::optional<BeforeState>& before) {
    if (!before) return;
    DocumentTab* tab = tab_by_id(s, before->tab);
    if (!tab) return;
    tab->document = before->document;
    tab->selection = before->selection;
    tab->page = before->page;
}

// The first changed layer whose transform or size is not finite; layers shared with the before
// document are not judged.
std::optional<std::string> out_of_range_layer(const model::Document& doc, const model::Document& before) {
    std::optional<std::string> bad;
    doc.nodes.diff(before.nodes, [&](std::uint64_t, const model::Node* now, const model::Node*) {
        if (!now) return true;
        const auto& t = now->transform;
        bool finite = std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
                      std::isfinite(t.e) && std::isfinite(t.f) && std::isfinite(now->width) &&
                      std::isfinite(now->height);
        if (finite) return true;
        bad = now->name;
        return false;
    });
    return bad;
}

// Equal in all the document holds, the in-memory images and published library included.
bool same_document(const model::Document& a, const model::Document& b) {
    return a.published_library == b.published_library && a.images == b.images && same_saved_content(a, b);
}

std::optional<std::string> file_extension_lower(std::string_view path) {
    std::string ext = std::filesystem::path(std::string(path)).extension().string();
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

}  // namespace

json::Json ok_result() {
    return json::Json{{"ok", true}};
}

bool save_leaves_preview(const Session& s, std::string_view id, const json::Json& params) {
    std::optional<std::string> path;
    if (params.is_object()) {
        auto it = params.find("path");
        if (it != params.end() && it->is_string()) path = it->get<std::string>();
    }
    if (!path && id == "file.save") {
        if (auto tab = current_tab(s)) {
            const DocumentTab* t = *tab;
            if (t->branch_of) {
                for (const auto& other : s.tabs)
                    if (other.id == t->branch_of->tab) t = &other;
            }
            path = t->path;
        }
    }
    if (!path) return false;
    return file_extension_lower(*path) != "fig";
}

EngineResult<void> validate_component_edits(const Session& s, std::string_view id,
                                            const BeforeState* before) {
    if (!before) return {};
    auto it =
        std::find_if(s.tabs.begin(), s.tabs.end(), [&](const DocumentTab& t) { return t.id == before->tab; });
    if (it == s.tabs.end() || it->document == before->document) return {};
    const model::Document& was = *before->document;
    const model::Document& now = *it->document;
    // A repeat is judged as the command it repeats; the refusal still names the repeat.
    std::string_view rule_id = id == "edit.repeat" && s.repeat ? std::string_view(s.repeat->command) : id;
    if (auto refusal = library_edit_guard(rule_id, was, now)) return unavailable(id, std::string(*refusal));
    if (auto refusal = instance_rule_refusal(was, now, s.rebuilt_in_instances))
        return unavailable(id, std::move(*refusal));
    if (new_component_cycle(was, now))
        return fail(InvalidParams{std::string(id), std::string(kComponentCycleRefusal)});
    return {};
}

namespace {

// What a command found on the tab it began on, kept where a failure thrown by the dispatcher's own steps
// (the checks, synchronisation, the undo step) can put it back: `document` stays when the before-state's
// snapshot has gone to the undo step.
struct Taken {
    std::optional<BeforeState> before;
    Snapshot document;
    bool selection_held = false;
};

// `owned`, when set, holds `params`; the repeat memory and the journal keep it instead of a copy.
CommandResult run_steps(Session& s, std::string_view id, const json::Json& params, SharedParams owned,
                        FileBytes file, Taken& taken) {
    const CommandRecord* record = find_command(s, id);
    if (!record) return fail(UnknownCommand{std::string(id)});
    if (file && !takes_given_file(id, params)) file.reset();

    if (id == "file.revert" && collab_state(s).shared_tab)
        return unavailable(id, "leave the live session before reverting to the saved file");

    sync_open_branches(s);
    apply_remembered_toggles(s);

    // A refused preview leaves the earlier one on show; a failing one has put the document back itself.
    if (id == "text.preview" || id == "text.endPreview")
        return call_handler_with_file(*record, s, params, nullptr);

    // Nothing before the handler opens, closes or switches tabs: the active one is looked up once.
    std::optional<BeforeState>& before = taken.before;
    if (s.active < s.tabs.size()) {
        DocumentTab& t = s.tabs[s.active];
        cancel_text_preview(t);
        bool always = is_any(
            id, {"file.revert", "file.saveVersion", "file.duplicate", "file.close", "version.restore"});
        bool save = (id == "file.save" || id == "file.saveAs") && save_leaves_preview(s, id, params);
        if (always || save) discard_preview(t);
        before = BeforeState{t.document, t.selection, t.page, t.id};
        taken.document = t.document;
        taken.selection_held = true;
    }

    s.rebuilt_in_instances.clear();
    auto result = call_handler_with_file(*record, s, params, file);
    if (!result) {
        roll_back(s, before);
        return result;
    }

    DocumentTab* tab = before ? tab_by_id(s, before->tab) : nullptr;
    auto refuse = [&](EngineError e) -> CommandResult {
        roll_back(s, before);
        return fail(std::move(e));
    };
    if (auto ok = validate_component_edits(s, id, before ? &*before : nullptr); !ok)
        return refuse(ok.error());
    bool changed = tab && tab->document != before->document;
    if (changed && tab->preview && id != "version.preview")
        return refuse(Unavailable{std::string(id), std::string(kEarlierVersionReason)});
    if (changed) {
        if (auto reason = edit_block_reason(s, tab->id))
            return refuse(Unavailable{std::string(id), std::string(*reason)});
        if (auto name = out_of_range_layer(*tab->document, *before->document))
            return refuse(InvalidParams{
                std::string(id),
                fmt::format("\"{}\" would get a position or size beyond the number range", *name)});
    }

    if (tab) {
        if (!changed) {
            normalize_selection(*tab);
            ++tab->revision;
        } else {
            // A snapshot that needs nothing (an undo's, a restored version's) keeps its identity, so going
            // back to the saved state reads as unchanged.
            if (id != "file.save" && id != "file.saveAs" && sync_needed(*tab->document, *before->document)) {
                model::Document& doc = document_make_mut(tab->document);
                sync_document_after_edit(doc, *before->document);
                if (doc.sync_refusal) return refuse(Message{*std::exchange(doc.sync_refusal, std::nullopt)});
                // Instance-swap values and library copies give instances their mains only here.
                if (new_component_cycle(*before->document, doc))
                    return refuse(InvalidParams{std::string(id), std::string(kComponentCycleRefusal)});
            }
            // A command that ends where it began (the same name again, a binding to the same variable)
            // keeps the snapshot it found and leaves no step that undoes nothing.
            const bool same = same_document(*tab->document, *before->document);
            if (same) tab->document = before->document;
            normalize_selection(*tab);
            ++tab->revision;
            if (!tab->gesture && !same) {
                std::optional<std::string_view> label;
                if (record->mutates) label = record->title;
                taken.selection_held = false;
                record_undo_step(s, tab->id, label, std::move(before->document), std::move(before->selection),
                                 before->page);
            }
        }
    } else if (!before) {
        if (auto now = current_tab(s)) ++(*now)->revision;
    }

    // An edit of a copy whose live session was cut reaches nobody: the answer says so.
    if (tab && changed && result->is_object() && cut_session_for_tab(s, tab->id)) (*result)["live"] = false;

    apply_remembered_toggles(s);
    // A file given beside the parameters is inline data as much as Base64 in them: never journalled.
    const bool inline_data = file || carries_import_data(id, params);
    if (record->mutates && id != "edit.repeat") {
        if (!owned) owned = std::make_shared<const json::Json>(params);
        s.repeat = JournalEntry{std::string(id), owned, 0, std::move(file)};
    }
    if (!inline_data) {
        if (owned)
            journal_command(s, id, std::move(owned));
        else
            journal_command(s, id, params);
    }
    return result;
}

// Every step of a command under the guard, the handler's own run included: whatever throws ends the
// command with `Internal` and the tab it began on as it was.
CommandResult run_command(Session& s, std::string_view id, const json::Json& params, SharedParams owned,
                          FileBytes file) {
    Taken taken;
    try {
        return run_steps(s, id, params, std::move(owned), std::move(file), taken);
    } catch (...) {
        if (taken.before)
            if (DocumentTab* tab = tab_by_id(s, taken.before->tab)) {
                tab->document = taken.document;
                tab->page = taken.before->page;
                if (taken.selection_held) tab->selection = std::move(taken.before->selection);
            }
        return internal_error_from_current_exception(id);
    }
}

const SharedParams& null_params() {
    static const SharedParams kNull = std::make_shared<const json::Json>();
    return kNull;
}

// Queries mostly come without parameters: their entries share one empty object instead of a copy each.
const SharedParams& empty_object_params() {
    static const SharedParams kEmpty = std::make_shared<const json::Json>(json::Json::object());
    return kEmpty;
}

using base::same_text;

// `a` and `b` are of one type.
bool same_scalar(const json::Json& a, const json::Json& b) {
    using T = json::Json::value_t;
    switch (a.type()) {
        case T::string:
            return same_text(*a.get_ptr<const std::string*>(), *b.get_ptr<const std::string*>());
        case T::boolean:
            return *a.get_ptr<const bool*>() == *b.get_ptr<const bool*>();
        case T::number_unsigned:
            return *a.get_ptr<const std::uint64_t*>() == *b.get_ptr<const std::uint64_t*>();
        case T::number_integer:
            return *a.get_ptr<const std::int64_t*>() == *b.get_ptr<const std::int64_t*>();
        case T::number_float:
            return std::bit_cast<std::uint64_t>(*a.get_ptr<const double*>()) ==
                   std::bit_cast<std::uint64_t>(*b.get_ptr<const double*>());
        case T::null:
            return true;
        default:
            return false;
    }
}

// The same value to the bit (so 0 and -0, 1 and 1.0 differ), walked on a small stack; a value nested too
// deep for it counts as different, which costs only a copy.
bool same_params(const json::Json& a, const json::Json& b) {
    constexpr std::size_t kNear = 32;
    // Left unset until pushed: clearing the whole stack costs more than most comparisons.
    struct Pair {
        const json::Json* x;
        const json::Json* y;
    };
    Pair pending[kNear];
    std::size_t n = 0;
    pending[n++] = {&a, &b};
    auto same_member = [&](const json::Json& x, const json::Json& y) {
        if (x.type() != y.type()) return false;
        // Texts, most members, without the call.
        if (x.is_string())
            return same_text(*x.get_ptr<const std::string*>(), *y.get_ptr<const std::string*>());
        if (!x.is_structured()) return same_scalar(x, y);
        if (n == kNear) return false;
        pending[n++] = {&x, &y};
        return true;
    };
    while (n > 0) {
        auto [x, y] = pending[--n];
        if (x->type() != y->type()) return false;
        if (x->is_object()) {
            const auto& xs = x->get_ref<const json::Json::object_t&>();
            const auto& ys = y->get_ref<const json::Json::object_t&>();
            if (xs.size() != ys.size()) return false;
            auto yi = ys.begin();
            for (const auto& [key, v] : xs) {
                if (!same_text(key, yi->first) || !same_member(v, yi->second)) return false;
                ++yi;
            }
        } else if (x->is_array()) {
            const auto& xs = x->get_ref<const json::Json::array_t&>();
            const auto& ys = y->get_ref<const json::Json::array_t&>();
            if (xs.size() != ys.size()) return false;
            for (std::size_t i = 0; i < xs.size(); ++i)
                if (!same_member(xs[i], ys[i])) return false;
        } else if (!same_scalar(*x, *y)) {
            return false;
        }
    }
    return true;
}

JournalEntry fresh_journal_entry(std::string_view id, const json::Json& params, SharedParams owned) {
    std::size_t bytes = json_size_estimate(params, kJournalEntryByteLimit);
    JournalEntry entry{std::string(id), null_params(), 0};
    if (bytes <= kJournalEntryByteLimit) {
        if (owned)
            entry.params = std::move(owned);
        else if (params.is_object() && params.empty())
            entry.params = empty_object_params();
        else if (!params.is_null())
            entry.params = std::make_shared<const json::Json>(params);
    }
    entry.bytes = id.size() + std::min(bytes, kJournalEntryByteLimit + 1);
    if (bytes > kJournalEntryByteLimit) entry.bytes = id.size() + 16;
    return entry;
}

void add_journal_entry(Session& s, std::string_view id, const json::Json& params, SharedParams owned) {
    // A command repeated with the same parameters (a button pressed again) shares the last entry's copy.
    const bool repeated = !owned && !s.journal.empty() && same_text(s.journal.back().command, id) &&
                          same_params(*s.journal.back().params, params);
    if (repeated)
        s.journal.push_back(s.journal.back());
    else
        s.journal.push_back(fresh_journal_entry(id, params, std::move(owned)));
    s.journal_bytes += s.journal.back().bytes;
    if (s.journal.size() > kJournalLimit) {
        for (std::size_t i = 0; i < kJournalTrim; ++i) {
            s.journal_bytes -= s.journal.front().bytes;
            s.journal.pop_front();
        }
    }
    while (s.journal_bytes > kJournalByteLimit && s.journal.size() > 1) {
        s.journal_bytes -= s.journal.front().bytes;
        s.journal.pop_front();
    }
}

}  // namespace

CommandResult execute_command(Session& s, std::string_view id, const json::Json& params) {
    return run_command(s, id, params, nullptr, nullptr);
}

CommandResult execute_command(Session& s, std::string_view id, json::Json&& params) {
    return execute_command(s, id, std::move(params), nullptr);
}

CommandResult execute_command(Session& s, std::string_view id, const json::Json& params, FileBytes file) {
    return run_command(s, id, params, nullptr, std::move(file));
}

CommandResult execute_command(Session& s, std::string_view id, json::Json&& params, FileBytes file) {
    auto owned = std::make_shared<const json::Json>(std::move(params));
    const json::Json& held = *owned;
    return run_command(s, id, held, std::move(owned), std::move(file));
}

CommandResult call_handler_with_file(const CommandRecord& record, Session& s, const json::Json& params,
                                     FileBytes file) {
    // The guard catches whatever the handler throws, so the outer file is always put back.
    FileBytes outer = std::exchange(s.given_file, std::move(file));
    CommandResult result = call_handler_guarded(record, s, params);
    s.given_file = std::move(outer);
    return result;
}

std::size_t json_size_estimate(const json::Json& v, std::size_t cap) {
    std::size_t total = 0;
    // Most parameters are a few small values: the walk keeps its first values on the call stack and
    // only spills to the heap past them (the total does not depend on the order of the walk).
    constexpr std::size_t kNear = 32;
    const json::Json* near[kNear];
    std::size_t near_size = 0;
    std::vector<const json::Json*> spill;
    auto push = [&](const json::Json* value) {
        if (near_size < kNear)
            near[near_size++] = value;
        else
            spill.push_back(value);
    };
    push(&v);
    while ((near_size > 0 || !spill.empty()) && total <= cap) {
        const json::Json* at = nullptr;
        if (!spill.empty()) {
            at = spill.back();
            spill.pop_back();
        } else {
            at = near[--near_size];
        }
        total += 16;
        if (at->is_string()) {
            total += at->get_ref<const std::string&>().size();
        } else if (at->is_object()) {
            for (const auto& [key, value] : at->items()) {
                total += key.size();
                push(&value);
            }
        } else if (at->is_array()) {
            for (const auto& e : *at)
                push(&e);
        }
    }
    return std::min(total, cap + 1);
}

void journal_command(Session& s, std::string_view id, const json::Json& params) {
    add_journal_entry(s, id, params, nullptr);
}

void journal_command(Session& s, std::string_view id, SharedParams params) {
    const json::Json& held = *params;
    add_journal_entry(s, id, held, std::move(params));
}

}  // namespace brendosta::engine
