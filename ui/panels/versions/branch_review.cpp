/*
 * Holds the logic behind a branch review: opening one, keeping its report up to date, and carrying
 * out what the user picks. refresh_branch_review runs the engine's branch.review command, turns
 * the JSON answer into a BranchReviewReport and caches it with the snapshots it was made from. The
 * footer, labels and compared layer are derived from that report and the user's choices.
 * apply_review_action changes the review state directly or runs an update or merge with those
 * choices. Engine commands run with the review's main tab made active for the duration.
 */
#include "ui/panels/versions/branch_review.h"

#include <algorithm>

#include "engine/cmd/branch/branch_commands.h"
#include "engine/cmd/proto/flow_commands.h"
#include "engine/registry.h"
#include "ui/panels/dev/dev_compare.h"
#include "ui/state/app_state.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

using json::Json;

namespace {

// Gives an empty string when `o` is no object, the key is absent or its value is not a string, so
// callers can read optional fields without checking.
std::string text_of(const Json& o, std::string_view key) {
    if (!o.is_object()) return {};
    const auto it = o.find(std::string(key));
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Accepts only an unsigned number; a negative, fractional or textual id counts as no id.
std::optional<engine::NodeId> id_of(const Json& o) {
    if (!o.is_object()) return std::nullopt;
    const auto it = o.find("id");
    if (it == o.end() || !it->is_number_unsigned()) return std::nullopt;
    return it->get<engine::NodeId>();
}

// Takes both spellings of each word; any other word, the empty one included, counts as changed.
ReviewChange change_of(std::string_view word) {
    if (word == "added" || word == "Added") return ReviewChange::added;
    if (word == "removed" || word == "Removed") return ReviewChange::removed;
    return ReviewChange::changed;
}

// Reads one side of the answer leniently: a missing or mistyped part leaves its default, so a null
// `o` gives a side without changes.
ReviewSide side_of(const Json& o) {
    ReviewSide side;
    if (!o.is_object()) return side;
    if (auto it = o.find("layers"); it != o.end() && it->is_array())
        for (const Json& l : *it) {
            ReviewLayerChange c;
            c.name = text_of(l, "name");
            c.id = id_of(l).value_or(0);
            // The depth is capped at 1048576 while still 64 bits wide, since narrowing first would
            // wrap: 4294967297 would turn into 1.
            if (auto d = l.find("depth"); d != l.end() && d->is_number_unsigned())
                c.depth =
                    static_cast<std::uint32_t>(std::min<std::uint64_t>(d->get<std::uint64_t>(), 1u << 20));
            c.kind = text_of(l, "type");
            c.change = change_of(text_of(l, "change"));
            // A property row may be a plain string or an object with a "text" member; rows that
            // yield no text are dropped.
            if (auto p = l.find("properties"); p != l.end() && p->is_array())
                for (const Json& row : *p) {
                    std::string t = row.is_string() ? row.get<std::string>() : text_of(row, "text");
                    if (!t.empty()) c.properties.push_back(std::move(t));
                }
            side.layers.push_back(std::move(c));
        }
    if (auto it = o.find("document"); it != o.end() && it->is_array())
        for (const Json& d : *it)
            side.document.push_back({text_of(d, "what"), change_of(text_of(d, "change"))});
    if (auto it = o.find("truncated"); it != o.end() && it->is_boolean()) side.truncated = it->get<bool>();
    return side;
}

const engine::BranchRecord* find_branch(const engine::DocumentTab& main, std::string_view id) {
    for (const engine::BranchRecord& b : main.branches)
        if (b.id == id) return &b;
    return nullptr;
}

struct ReviewDocuments {
    engine::Snapshot base, head, main;
};

// Gathers the three documents a review compares. Gives nothing when the main tab is closed or no
// longer lists the branch, which refresh_branch_review reports as false.
std::optional<ReviewDocuments> review_documents(engine::Session& s, const BranchReviewState& state) {
    const engine::DocumentTab* main = engine::tab_by_id(s, state.main_tab_id);
    if (!main) return std::nullopt;
    const engine::BranchRecord* record = find_branch(*main, state.branch_id);
    if (!record) return std::nullopt;
    ReviewDocuments d{record->base, record->document, engine::effective_snapshot(*main)};
    // A branch open in its own tab is reviewed as it stands there; the record's document serves
    // only while no such tab is found.
    for (const engine::DocumentTab& t : s.tabs)
        if (t.branch_of && t.branch_of->tab == main->id && t.branch_of->branch == record->id)
            d.head = engine::effective_snapshot(t);
    return d;
}

// The engine finds branches through the active tab's main file: the review's main tab is made active
// while its command runs, and the tab shown before comes back unless the command switched tabs itself.
class MainTabActive {
  public:
    MainTabActive(engine::Session& s, std::uint64_t main) : s_(s), before_(s.active) {
        for (std::size_t i = 0; i < s.tabs.size(); ++i)
            if (s.tabs[i].id == main) s.active = i;
        // Kept so the destructor can tell whether the command moved to another tab: if `active`
        // differs from it by then, that switch is left alone.
        set_ = s.active;
        shown_ = before_ < s.tabs.size() ? s.tabs[before_].id : 0;
    }
    ~MainTabActive() {
        if (s_.active != set_) return;
        // The earlier tab is looked up by id because its index may have shifted while the command
        // ran. If it is gone, `active` stays as it is.
        for (std::size_t i = 0; i < s_.tabs.size(); ++i)
            if (s_.tabs[i].id == shown_) s_.active = i;
    }
    MainTabActive(const MainTabActive&) = delete;
    MainTabActive& operator=(const MainTabActive&) = delete;

  private:
    engine::Session& s_;
    std::size_t before_, set_ = 0;
    std::uint64_t shown_ = 0;
};

}  // namespace

// Only an answer that is no object is refused. Missing fields fall back to empty values, so a
// partial answer still gives a report.
std::optional<BranchReviewReport> branch_review_report(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    BranchReviewReport r;
    r.name = text_of(answer, "name");
    const std::string state = text_of(answer, "state");
    // A missing state counts as active; any word other than "active" makes the branch inactive,
    // which disables the footer's buttons.
    r.active = state.empty() || state == "active";
    // The key is tested first because reading an absent key from a const object is not allowed;
    // the null passed instead becomes an empty side.
    r.branch = side_of(answer.contains("branch") ? answer["branch"] : Json());
    r.main = side_of(answer.contains("main") ? answer["main"] : Json());
    if (auto it = answer.find("conflicts"); it != answer.end() && it->is_array())
        for (const Json& c : *it) {
            ReviewConflict rc;
            rc.key = text_of(c, "key");
            // Stays empty when the conflict names no layer, and review_compared_layer then passes
            // over it.
            rc.layer = id_of(c);
            rc.name = text_of(c, "name");
            rc.property = text_of(c, "property");
            rc.branch_value = text_of(c, "branch");
            rc.main_value = text_of(c, "main");
            const std::string by = text_of(c, "deletedBy");
            rc.deleted_by = by == "branch" ? DeletedBy::branch
                            : by == "main" ? DeletedBy::main
                                           : DeletedBy::neither;
            r.conflicts.push_back(std::move(rc));
        }
    return r;
}

// Builds the "resolutions" object of the update and merge commands, conflict key to side, such as
// {"k1": "branch", "k2": "main"}. No choices give an empty object, not null.
Json resolutions_to_json(const std::map<std::string, ConflictChoice, std::less<>>& choices) {
    Json out = Json::object();
    for (const auto& [key, choice] : choices)
        out[key] = choice == ConflictChoice::branch ? "branch" : "main";
    return out;
}

// Removes choices whose key matches no conflict of the new report, so they are not sent along with
// a later update or merge. Choices for conflicts that remain are kept.
void drop_vanished_resolutions(std::map<std::string, ConflictChoice, std::less<>>& choices,
                               const BranchReviewReport& report) {
    std::erase_if(choices, [&](const auto& entry) {
        return std::none_of(report.conflicts.begin(), report.conflicts.end(),
                            [&](const ReviewConflict& c) { return c.key == entry.first; });
    });
}

// Counts conflicts without a choice rather than subtracting sizes, so a choice for an unknown key
// changes nothing: conflicts a, b and c with choices for a, b and x leave 1.
std::size_t unresolved_conflicts(const BranchReviewReport& report,
                                 const std::map<std::string, ConflictChoice, std::less<>>& choices) {
    return static_cast<std::size_t>(
        std::count_if(report.conflicts.begin(), report.conflicts.end(),
                      [&](const ReviewConflict& c) { return !choices.contains(c.key); }));
}

// An inactive branch takes the status text whatever its conflicts. With two conflicts and one
// choice, u is 1: the status reads "1 conflict to resolve", the warning is on, and both buttons
// are off.
ReviewFooter review_footer(const BranchReviewReport& report,
                           const std::map<std::string, ConflictChoice, std::less<>>& choices) {
    ReviewFooter f;
    const std::size_t u = unresolved_conflicts(report, choices);
    if (!report.active)
        f.status = std::string(tr("This branch was merged or archived."));
    else if (u > 0)
        f.status = tr_plural("{n} conflict to resolve", "{n} conflicts to resolve", u);
    else if (!report.conflicts.empty())
        f.status = std::string(tr("Every conflict has a choice."));
    else
        f.status = std::string(tr("No conflicts."));
    f.warning = u > 0;
    f.merge_enabled = report.active && u == 0;
    // Updating also needs something to bring over, so it stays off while main has no layer or
    // document changes, even where merging is allowed.
    f.update_enabled =
        report.active && u == 0 && (!report.main.layers.empty() || !report.main.document.empty());
    return f;
}

// Leaves a margin of 64 across and 96 down within fixed limits: a 1000 by 600 screen gives 936 by
// 504, and 1920 by 1080 gives the largest size, 1120 by 700.
ReviewWindowSize review_window_size(float screen_width, float screen_height) {
    return {std::clamp(screen_width - 64, 560.0f, 1120.0f), std::clamp(screen_height - 96, 320.0f, 700.0f)};
}

// The user's selection wins; without one, the first conflict that names a layer, then the branch's
// first changed layer, then main's. Nothing is returned when the report has none of these.
std::optional<engine::NodeId> review_compared_layer(const BranchReviewReport& report,
                                                    std::optional<engine::NodeId> selection) {
    if (selection) return selection;
    for (const ReviewConflict& c : report.conflicts)
        if (c.layer) return c.layer;
    if (!report.branch.layers.empty()) return report.branch.layers.front().id;
    if (!report.main.layers.empty()) return report.main.layers.front().id;
    return std::nullopt;
}

// A deletion concerns the whole layer, so its label says where it was deleted instead of naming a
// property.
std::string conflict_row_label(const ReviewConflict& c) {
    if (c.deleted_by == DeletedBy::branch)
        return tr_format("{name} · deleted on the branch", {{"name", c.name}});
    if (c.deleted_by == DeletedBy::main) return tr_format("{name} · deleted on main", {{"name", c.name}});
    return c.name + " \u00b7 " + c.property;
}

std::string review_section_title(std::string_view title, std::size_t count) {
    return std::string(title) + " \u00b7 " + std::to_string(count);
}

std::size_t review_listed_layers(const ReviewSide& side) {
    return std::min(side.layers.size(), kMaxReviewLayerRows);
}

// True when the engine already cut the list or when the row limit used by review_listed_layers
// leaves layers out; a list exactly at the limit is complete.
bool review_side_truncated(const ReviewSide& side) {
    return side.truncated || side.layers.size() > kMaxReviewLayerRows;
}

// Returns text to show in place of the comparison, or nothing when the frame is on both sides. The
// case of neither side is tested first, so the two tests after it can each speak of one missing
// side.
std::optional<std::string> frame_comparison_message(const std::optional<FrameComparison>& comparison) {
    if (!comparison || (!comparison->on_main && !comparison->on_branch))
        return std::string(tr("No layer changes to show."));
    if (!comparison->on_main) return std::string(tr("This frame is new on the branch."));
    if (!comparison->on_branch) return std::string(tr("This frame isn't on the branch."));
    return std::nullopt;
}

// Only updating and merging are engine commands. Selecting, choosing a side and closing give
// nothing, as apply_review_action handles them in the state itself.
std::optional<Command> review_action_command(const BranchReviewState& state, const ReviewAction& action) {
    const auto params = [&] {
        return Json{{"id", state.branch_id}, {"resolutions", resolutions_to_json(state.resolutions)}};
    };
    switch (action.kind) {
        case ReviewAction::Kind::update_from_main:
            return Command{"branch.updateFromMain", params()};
        case ReviewAction::Kind::merge:
            return Command{"branch.merge", params()};
        default:
            return std::nullopt;
    }
}

// Everything but the two ids starts at its default, so no choices, selection or cached report
// carry over from a review opened before.
BranchReviewState fresh_branch_review(std::string branch_id, std::uint64_t main_tab_id) {
    BranchReviewState s;
    s.branch_id = std::move(branch_id);
    s.main_tab_id = main_tab_id;
    return s;
}

// Finds the branch by name, then by id, so a name equal to another branch's id wins. Of several
// branches with the same name, the first in the list is taken.
tl::expected<void, std::string> open_branch_review_named(AppState& app, std::string_view branch) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return tl::unexpected(std::string("no open document"));
    const engine::DocumentTab* main = tab;
    // From a branch tab the search moves to its main file's tab; if that one is not open, the
    // tab's own list is searched.
    if (tab->branch_of)
        if (const engine::DocumentTab* m = engine::tab_by_id(app.session, tab->branch_of->tab)) main = m;
    const engine::BranchRecord* found = nullptr;
    for (const engine::BranchRecord& b : main->branches)
        if (b.name == branch && !found) found = &b;
    if (!found) found = find_branch(*main, branch);
    if (!found) return tl::unexpected(std::string("no branch named \u201c") + std::string(branch) + "\u201d");
    app.branch_review = fresh_branch_review(found->id, main->id);
    return {};
}

// An id that is missing or no string is passed on as absent, leaving the choice of branch to the
// engine. Failures return the engine's own error texts and leave a review that is already open
// untouched.
tl::expected<void, std::string> open_branch_review(AppState& app, const Json& params) {
    constexpr std::string_view command = "branch.review";
    std::optional<std::string> id;
    if (params.is_object())
        if (auto it = params.find("id"); it != params.end() && it->is_string()) id = it->get<std::string>();
    if (active_tab(app) == nullptr)
        return tl::unexpected(engine::EngineError(engine::NoOpenDocument{}).text());
    const auto at = engine::find_branch(app.session, command, id);
    if (!at) return tl::unexpected(at.error().text());
    const engine::DocumentTab& main = app.session.tabs[at->main];
    const engine::BranchRecord& record = main.branches[at->branch];
    // Only an active branch can be opened this way; open_branch_review_named does not look at the
    // state.
    if (record.state != engine::BranchState::active)
        return tl::unexpected(
            engine::unavailable(command, "the branch was already merged or archived").value().text());
    app.branch_review = fresh_branch_review(record.id, main.id);
    return {};
}

// Null when there is no such version or the layer is not in it, so a caller must check before
// drawing. The compare report passed on is empty, as this shows one version by itself.
std::shared_ptr<const CompareSide> branch_review_preview(const engine::Snapshot& version,
                                                         engine::NodeId layer) {
    if (!version || !version->nodes.find(layer)) return nullptr;
    return compare_snapshot(*version, layer, engine::CompareReport{}, false);
}

// Brings the cached report and the frame comparison in line with the current documents. Returns
// false only when the main tab or the branch is gone; a failed review still returns true, with its
// error text as the outcome.
bool refresh_branch_review(engine::Session& session, BranchReviewState& state) {
    const std::optional<ReviewDocuments> docs = review_documents(session, state);
    if (!docs) return false;
    // The command runs again only when one of the three documents differs from those cached. An
    // error is cached the same way, so a failing review is not retried until a document changes.
    const bool same = state.review && state.review->base == docs->base && state.review->head == docs->head &&
                      state.review->main == docs->main;
    if (!same) {
        ReviewCache cache{docs->base, docs->head, docs->main, std::string()};
        const engine::CommandRecord* review = engine::find_command(session, "branch.review");
        if (!review || !review->handler) {
            cache.outcome = std::string("branch.review is not available");
        } else {
            // Lives only for this block, so the tab shown before is active again by the time the
            // answer is stored.
            const MainTabActive scope(session, state.main_tab_id);
            const engine::CommandResult r = review->handler(session, Json{{"id", state.branch_id}});
            if (!r)
                cache.outcome = r.error().text();
            else if (auto report = branch_review_report(*r))
                cache.outcome = std::move(*report);
            else
                cache.outcome = std::string("the review has no report");
        }
        if (const auto* report = std::get_if<BranchReviewReport>(&cache.outcome))
            drop_vanished_resolutions(state.resolutions, *report);
        state.review = std::move(cache);
        // The comparison holds the old snapshots, so it must go whenever the documents change; the
        // check on the frame alone further down relies on this.
        state.frame_comparison.reset();
    }
    const auto* report = std::get_if<BranchReviewReport>(&state.review->outcome);
    if (!report) return true;
    const std::optional<engine::NodeId> layer = review_compared_layer(*report, state.selection);
    std::optional<engine::NodeId> frame;
    if (layer) {
        // Main is searched first, so a layer found in both documents is shown in its frame on
        // main. A layer added on the branch is found only in head and takes its frame from there.
        for (const engine::Snapshot* d : {&docs->main, &docs->head})
            if (!frame && *d && (*d)->nodes.find(*layer)) frame = engine::top_level_frame_of(**d, *layer);
    }
    if (!frame) {
        state.frame_comparison.reset();
        return true;
    }
    // An unchanged frame keeps its comparison, so selecting another layer inside the same frame
    // rebuilds nothing.
    if (state.frame_comparison && state.frame_comparison->frame == *frame) return true;
    FrameComparison c;
    c.frame = *frame;
    c.main = docs->main;
    c.branch = docs->head;
    c.on_main = docs->main && docs->main->nodes.find(*frame);
    c.on_branch = docs->head && docs->head->nodes.find(*frame);
    state.frame_comparison = std::move(c);
    return true;
}

// Without an open review this does nothing. The first three kinds end inside the switch; updating
// and merging go on to run a command.
void apply_review_action(AppState& app, const ReviewAction& action) {
    if (!app.branch_review) return;
    BranchReviewState& state = *app.branch_review;
    switch (action.kind) {
        case ReviewAction::Kind::select_layer:
            state.selection = action.layer;
            return;
        case ReviewAction::Kind::set_resolution:
            state.resolutions[action.key] = action.choice;
            return;
        case ReviewAction::Kind::close:
            app.branch_review.reset();
            return;
        case ReviewAction::Kind::update_from_main:
        case ReviewAction::Kind::merge:
            break;
    }
    // Id and parameters are built before the command runs, so they no longer depend on the review
    // state, which the command may change.
    const std::optional<Command> c = review_action_command(state, action);
    if (!c) return;
    const bool merge = action.kind == ReviewAction::Kind::merge;
    bool ok = false;
    {
        const MainTabActive scope(app.session, state.main_tab_id);
        ok = run_ui_command(app, c->id, c->params).has_value();
    }
    // A failed command leaves the review open with its choices intact, so the user can try again.
    if (!ok) return;
    set_status(app, tr(merge ? "Branch merged" : "Branch updated from main"));
    // A merge ends the review. An update keeps it open but clears the choices just sent, so
    // conflicts in the next report start undecided. The review is tested again because the command
    // itself may have closed it.
    if (merge)
        app.branch_review.reset();
    else if (app.branch_review)
        app.branch_review->resolutions.clear();
}

// Picks are checked in full before any is stored, so one bad value leaves the choices as they
// were. Valid picks are laid over existing choices, replacing those with the same key; with no
// review open they are accepted and ignored.
tl::expected<void, std::string> set_branch_review_picks(AppState& app, const Json& picks) {
    const std::string error = "branchReviewPicks: \"branch\" or \"main\"";
    if (!picks.is_object()) return tl::unexpected(error);
    std::map<std::string, ConflictChoice, std::less<>> chosen;
    for (auto it = picks.begin(); it != picks.end(); ++it) {
        if (*it == "branch")
            chosen[it.key()] = ConflictChoice::branch;
        else if (*it == "main")
            chosen[it.key()] = ConflictChoice::main;
        else
            return tl::unexpected(error);
    }
    if (!app.branch_review) return {};
    for (auto& [key, choice] : chosen)
        app.branch_review->resolutions[key] = choice;
    return {};
}

// Null while no review is open. The picks take the same form set_branch_review_picks accepts, so
// they can be passed back to it.
Json branch_review_report_json(const AppState& app) {
    if (!app.branch_review) return nullptr;
    const BranchReviewState& s = *app.branch_review;
    return Json{{"id", s.branch_id},
                {"mode", s.compare_mode == CompareMode::overlay ? "overlay" : "sideBySide"},
                {"picks", resolutions_to_json(s.resolutions)}};
}

}  // namespace brendosta::ui
