/*
 * Keeps a file's branches as records in the main document's tab and pairs them with the tabs that
 * show them. Creating a branch stores the current main snapshot as its base and a renamed copy as
 * its head, then opens that head in a tab. An open tab and its record are linked by the main tab's
 * id and the branch id, not by position. While a branch tab is open its edits live in that tab;
 * gathering the records for a save puts those heads into copies of the records.
 */
#include "engine/cmd/branch/branch_commands.h"

#include <chrono>

#include <fmt/format.h>

#include "base/unicode.h"
#include "base/unix_time.h"
#include "engine/cmd/branch/branch_rows.h"
#include "engine/live/live.h"
#include "engine/params/params.h"
#include "engine/reports/listings.h"
#include "engine/snapshots.h"
#include "engine/tabs/branch_tabs.h"

namespace brendosta::engine {

using json::Json;

namespace {

std::int64_t now_millis() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    // A clock set before 1970 gives 0, so the cast to unsigned in new_branch_id can't wrap to a
    // huge number.
    return ms < 0 ? 0 : ms;
}

// Takes the time in milliseconds as lower-case hex and counts up until no branch of this tab has
// it: with `18f` taken the next try is `190`. The id is therefore unique within one main tab, not
// across tabs.
std::string new_branch_id(const DocumentTab& tab) {
    std::uint64_t n = static_cast<std::uint64_t>(now_millis());
    auto taken = [&](const std::string& id) {
        return std::any_of(tab.branches.begin(), tab.branches.end(),
                           [&](const BranchRecord& b) { return b.id == id; });
    };
    std::string id = fmt::format("{:x}", n);
    while (taken(id))
        id = fmt::format("{:x}", ++n);
    return id;
}

CommandResult branch_create(Session& s, const Json& params) {
    constexpr std::string_view command = "branch.create";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& main = **tab;
    if (main.branch_of) return unavailable(command, "this tab is a branch: make branches from the main file");
    if (live_entry_for_tab(s, main.id))
        return unavailable(command, "branches aren't available in a live session");
    if (main.branches.size() >= kMaxFileBranches)
        return unavailable(command,
                           fmt::format("the file has the most branches it can keep ({})", kMaxFileBranches));
    std::string name;
    // Trimmed before it is cut, so leading blanks don't use up the length limit. A name that is
    // missing or all blanks becomes `Branch 3` when two records exist. Names may repeat, as
    // lookups go by id.
    if (auto text = text_param(params, "name"))
        name = std::string(base::char_substr(base::trim_white_space(*text), 0, kMaxBranchNameChars));
    if (name.empty()) name = fmt::format("Branch {}", main.branches.size() + 1);
    const Snapshot base = effective_snapshot(main);
    // The new client number is one above the base's own, the highest found in the base and those
    // of the existing records: with 3, 5 and 7 it is 8. The largest value is refused before the
    // increment, which would wrap to 0.
    std::uint32_t client = std::max(base->client_id, model::highest_client_id(*base));
    for (const BranchRecord& b : main.branches)
        client = std::max(client, b.client);
    if (client == std::numeric_limits<std::uint32_t>::max())
        return unavailable(command, "no id space left for a new branch");
    ++client;
    model::Document head = *base;
    head.name = name;
    model::enter_client_id_space(head, client);
    BranchRecord record;
    record.id = new_branch_id(main);
    record.name = name;
    record.document = make_snapshot(std::move(head));
    record.base = base;
    record.time = base::unix_seconds();
    record.client = client;
    main.extra_dirty = true;
    main.branches.push_back(record);
    // Copied out because open_branch_tab appends to `s.tabs`, after which `main` may dangle;
    // `record` is a local copy and stays usable.
    const std::uint64_t main_id = main.id;
    auto index = open_branch_tab(s, main_id, record.id);
    if (!index) return fail(index.error());
    return Json{{"id", record.id}, {"index", *index}, {"name", record.name}};
}

CommandResult branch_list(Session& s, const Json&) {
    auto m = main_tab_index(s, "branch.list");
    if (!m) return fail(m.error());
    const DocumentTab& main = s.tabs[*m];
    Json out = Json::array();
    for (const BranchRecord& b : main.branches) {
        Json o = Json::object();
        o["id"] = b.id;
        o["name"] = b.name;
        o["state"] = branch_state_to_value(b.state);
        o["time"] = json::json_uint(b.time);
        if (auto i = branch_tab_index(s, main.id, b.id)) o["index"] = *i;
        out.push_back(std::move(o));
    }
    return out;
}

CommandResult branch_open(Session& s, const Json& params) {
    auto at = find_branch(s, "branch.open", text_param(params, "id"));
    if (!at) return fail(at.error());
    const std::uint64_t main = s.tabs[at->main].id;
    const std::string id = s.tabs[at->main].branches[at->branch].id;
    auto index = open_branch_tab(s, main, id);
    if (!index) return fail(index.error());
    return Json{{"index", *index}};
}

CommandResult branch_archive(Session& s, const Json& params) {
    constexpr std::string_view command = "branch.archive";
    auto at = find_branch(s, command, text_param(params, "id"));
    if (!at) return fail(at.error());
    DocumentTab& main = s.tabs[at->main];
    BranchRecord& record = main.branches[at->branch];
    if (record.state != BranchState::active)
        return unavailable(command, "the branch was already merged or archived");
    main.extra_dirty = true;
    // The record stays in the list, so an archived branch still counts toward kMaxFileBranches.
    record.state = BranchState::archived;
    const std::string id = record.id;
    close_branch_tabs(s, main.id, id);
    return Json{{"archived", true}};
}

}  // namespace

// Without an id the active tab must itself be a branch tab. The result holds positions, which can
// go stale once tabs are opened or closed.
EngineResult<BranchAt> find_branch(Session& s, std::string_view command,
                                   const std::optional<std::string>& id) {
    auto m = main_tab_index(s, command);
    if (!m) return fail(m.error());
    std::string wanted;
    if (id) {
        wanted = *id;
    } else {
        const DocumentTab& shown = s.tabs[s.active];
        if (!shown.branch_of) return invalid_params(command, "pass the branch `id`");
        wanted = shown.branch_of->branch;
    }
    const auto& list = s.tabs[*m].branches;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == wanted) return BranchAt{*m, i};
    return invalid_params(command, fmt::format("no branch `{}`", wanted));
}

// Both parts must match, since two main files can hold branches with the same id.
std::optional<std::size_t> branch_tab_index(const Session& s, std::uint64_t main, std::string_view branch) {
    for (std::size_t i = 0; i < s.tabs.size(); ++i)
        if (s.tabs[i].branch_of && s.tabs[i].branch_of->tab == main && s.tabs[i].branch_of->branch == branch)
            return i;
    return std::nullopt;
}

EngineResult<std::size_t> open_branch_tab(Session& s, std::uint64_t main, std::string_view branch) {
    // A tab already open is just made active; building another from the record could show an older
    // head than the one being edited.
    if (auto open = branch_tab_index(s, main, branch)) {
        s.active = *open;
        return *open;
    }
    DocumentTab* owner = tab_by_id(s, main);
    if (!owner) return fail(NoOpenDocument{});
    BranchRecord* record = nullptr;
    for (BranchRecord& b : owner->branches)
        if (b.id == branch) {
            record = &b;
            break;
        }
    if (!record) return invalid_params("branch.open", fmt::format("no branch `{}`", branch));
    model::Document head = *record->document;
    model::enter_client_id_space(head, record->client);
    DocumentTab tab = tab_with_versions(new_tab_from_document(std::move(head)), record->versions);
    tab.branch_of = BranchLink{main, std::string(branch)};
    // Makes the record share the snapshot the tab starts from. It has to happen before the push:
    // `record` points into `s.tabs`, which may reallocate, and `tab` is moved from.
    record->document = tab.document;
    s.tabs.push_back(std::move(tab));
    s.active = s.tabs.size() - 1;
    return s.active;
}

std::vector<BranchRecord> branch_records_for_save(const std::vector<DocumentTab>& tabs, std::uint64_t main) {
    const DocumentTab* owner = nullptr;
    for (const DocumentTab& t : tabs)
        if (t.id == main) owner = &t;
    if (!owner) return {};
    // Works on copies, so the main tab's own records keep their stored heads.
    std::vector<BranchRecord> out = owner->branches;
    for (const DocumentTab& t : tabs) {
        if (!t.branch_of || t.branch_of->tab != main) continue;
        for (BranchRecord& r : out)
            if (r.id == t.branch_of->branch) {
                r.document = effective_snapshot(t);
                // A branch tab without the flag leaves the record's versions as they are.
                if (t.extra_dirty) r.versions = t.versions;
                break;
            }
    }
    return out;
}

std::vector<CommandRecord> branch_commands() {
    return {
        {"branch.create", "Create branch", kBranchCreateParams, branch_create, false},
        {"branch.list", "List branches", kBranchListParams, branch_list, false},
        {"branch.open", "Open branch", kBranchOpenParams, branch_open, false},
        {"branch.archive", "Archive branch", kBranchArchiveParams, branch_archive, false},
    };
}

}  // namespace brendosta::engine
