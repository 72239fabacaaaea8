/*
 * Compares a branch with its main file and carries changes between them. Three snapshots feed the
 * work: the base the branch remembers, the branch's head and main as it is now; a three-way diff
 * turns them into operations per side and conflicts. Review turns that diff into JSON and hands
 * out a key for each conflict. Merging and updating share one routine that takes those keys back
 * with a chosen side and applies one side's operations to the other document. A merge ends the
 * branch, while an update gives it a new base and keeps it active.
 */
#include "engine/cmd/branch/branch_merge.h"

#include <fmt/format.h>

#include "collab/branch_merge.h"
#include "engine/cmd/branch/branch_commands.h"
#include "engine/cmd/branch/branch_rows.h"
#include "engine/cmd/file/version_commands.h"
#include "engine/dev/compare_report.h"
#include "engine/history.h"
#include "engine/live/live.h"
#include "engine/params/params.h"
#include "engine/reports/document_compare.h"
#include "engine/reports/listings.h"
#include "engine/sync.h"
#include "engine/tabs/branch_tabs.h"
#include "engine/values/text_cutting.h"
#include "json/value.h"
#include "model/json/entry_values.h"
#include "model/json/node_codec.h"

namespace brendosta::engine {

using json::Json;

namespace {

struct BranchSnapshots {
    Snapshot base, head, main;
};

// Takes the head from the branch's open tab when there is one, since the record's own document
// doesn't follow edits made there. Gives none for positions out of range or when the base or the
// head is missing.
std::optional<BranchSnapshots> branch_snapshots(const Session& s, const BranchAt& at) {
    if (at.main >= s.tabs.size() || at.branch >= s.tabs[at.main].branches.size()) return std::nullopt;
    const DocumentTab& main = s.tabs[at.main];
    const BranchRecord& record = main.branches[at.branch];
    Snapshot head = record.document;
    if (auto i = branch_tab_index(s, main.id, record.id)) head = effective_snapshot(s.tabs[*i]);
    if (!record.base || !head) return std::nullopt;
    return BranchSnapshots{record.base, head, effective_snapshot(main)};
}

// Every capital becomes a blank and the lower-case letter: `childLayout` reads "child layout".
std::string words_of(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') {
            out += ' ';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

// The value a layer's key holds when the document writer leaves it out, for the keys left out at their
// defaults (a layer at the origin has no `transform`); null for the others.
Json omitted_value(std::string_view key) {
    if (key == "transform")
        return Json::array({json::json_f64(1), json::json_f64(0), json::json_f64(0), json::json_f64(1),
                            json::json_f64(0), json::json_f64(0)});
    if (key == "visible") return true;
    if (key == "locked") return false;
    if (key == "opacity") return json::json_f64(1);
    if (key == "blend") return "passThrough";
    if (key == "fills" || key == "strokes" || key == "effects") return Json::array();
    return nullptr;
}

// The properties of one layer whose stored values differ, on both sides: a text as it is, any other
// value as its JSON text.
std::vector<ComparedProperty> node_value_diff(const model::Document& first, const model::Document& second,
                                              NodeId id) {
    const model::Node* a = first.nodes.find(id);
    const model::Node* b = second.nodes.find(id);
    // A layer found on one side alone gives no rows, and equal layers skip the cost of writing
    // both out as JSON.
    if (!a || !b || *a == *b) return {};
    Json va = model::json::node_to_value(*a), vb = model::json::node_to_value(*b);
    std::vector<ComparedProperty> rows;
    std::set<std::string> keys;
    for (auto it = va.begin(); it != va.end(); ++it)
        keys.insert(it.key());
    for (auto it = vb.begin(); it != vb.end(); ++it)
        keys.insert(it.key());
    for (const std::string& key : keys) {
        // Place in the tree is left to place_in_layers, so a child added to a frame gives the
        // frame no row here.
        if (key == "children" || key == "parent") continue;
        // A missing key stands for its default: an `opacity` of 0.5 against none is shown against
        // 1, and a stored `visible` of true against none gives no row.
        const Json x = va.contains(key) ? va[key] : omitted_value(key);
        const Json y = vb.contains(key) ? vb[key] : omitted_value(key);
        auto shown = [](const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); };
        if (x != y) rows.push_back({key, shown(x), shown(y)});
    }
    return rows;
}

// The words people read for an entry's kind; dev snapshots and images have none.
std::string_view entry_kind_word(const model::json::EntryKey& key) {
    using namespace model::json;
    if (std::holds_alternative<StyleEntry>(key)) return "style";
    if (std::holds_alternative<CommentEntry>(key)) return "comment";
    if (std::holds_alternative<CollectionEntry>(key)) return "variable collection";
    if (std::holds_alternative<VariableEntry>(key)) return "variable";
    return {};
}

// The entry's name: from the value given, else from the entry in the document; its `name`, else its
// `text`; the first 60 characters.
std::string entry_label_name(const model::Document& doc, const model::json::EntryKey& key,
                             const Json* value) {
    // Declared outside the block so that `value` can point into it until the function returns.
    std::optional<Json> stored;
    if (!value) {
        stored = model::json::entry_value_of(doc, key);
        if (stored) value = &*stored;
    }
    if (!value || !value->is_object()) return {};
    // A `name` that isn't text is passed over and `text` is tried next.
    for (const char* member : {"name", "text"})
        if (auto it = value->find(member); it != value->end() && it->is_string())
            return take_chars(it->get<std::string>(), 60);
    return {};
}

// "Added" for a put of an entry the base lacks, "Removed" for a removal, else "Changed".
std::string_view op_change_kind(const collab::ChangeOp& op, const model::Document& base) {
    if (const auto* put = std::get_if<collab::PutOp>(&op))
        return model::json::entry_value_of(base, put->entry) ? "Changed" : "Added";
    if (std::holds_alternative<collab::RemoveOp>(op)) return "Removed";
    return "Changed";
}

const model::json::EntryKey* op_entry(const collab::ChangeOp& op) {
    if (const auto* put = std::get_if<collab::PutOp>(&op)) return &put->entry;
    if (const auto* rm = std::get_if<collab::RemoveOp>(&op)) return &rm->entry;
    return nullptr;
}

// A removal carries no value, and the null makes entry_label_name look the entry up in the
// document instead.
const Json* op_value(const collab::ChangeOp& op) {
    if (const auto* put = std::get_if<collab::PutOp>(&op)) return &put->value;
    return nullptr;
}

// One row per operation of the side on a document property or a labelled entry.
Json document_rows(const model::Document& base, const collab::ChangeBatch& ops) {
    Json rows = Json::array();
    for (const collab::ChangeOp& op : ops) {
        std::string what;
        if (const auto* set = std::get_if<collab::SetDocOp>(&op)) {
            // The property's enum value indexes the name table, and the words then get a capital
            // first: a name `childLayout` would become `Child layout`.
            what = words_of(model::json::kDocPropNames[static_cast<std::size_t>(set->prop)]);
            if (!what.empty() && what[0] >= 'a' && what[0] <= 'z')
                what[0] = static_cast<char>(what[0] - 'a' + 'A');
        } else if (const model::json::EntryKey* entry = op_entry(op)) {
            const std::string_view kind = entry_kind_word(*entry);
            if (kind.empty()) continue;
            // A put supplies its own value, so a renamed style shows its new name, while a removed
            // one is named from the base.
            what = fmt::format("{} \u201c{}\u201d", kind, entry_label_name(base, *entry, op_value(op)));
        } else {
            // Layer operations get no row here; side_json reports layers by comparing the two
            // documents.
            continue;
        }
        rows.push_back(Json{{"change", op_change_kind(op, base)}, {"what", std::move(what)}});
    }
    return rows;
}

// Joins two views of one side: layers come from comparing the documents, file properties and
// entries from the operations. `before` must be the base that `ops` were worked out from, or Added
// and Changed would be judged against the wrong document.
Json side_json(const model::Document& before, const model::Document& after, const collab::ChangeBatch& ops) {
    ChangeReport report = compare_documents(before, after, node_value_diff);
    Json layers = Json::array();
    // Indexed by the numeric value of `e.change`, so the words must stay in that enum's order.
    static constexpr std::string_view kChange[] = {"added", "removed", "changed"};
    for (const ChangeEntry& e : report.entries) {
        Json o = Json::object();
        o["change"] = kChange[static_cast<int>(e.change)];
        o["depth"] = e.depth;
        o["id"] = json::json_uint(e.id);
        o["layers"] = e.layers;
        o["name"] = e.name;
        o["type"] = e.kind_label;
        if (!e.rows.empty()) {
            Json props = Json::array();
            for (const ComparedProperty& r : e.rows)
                props.push_back(
                    property_change_to_value({"Layer", r.property, r.first, r.second,
                                              property_change_text(r.property, r.first, r.second)}));
            o["properties"] = std::move(props);
        }
        layers.push_back(std::move(o));
    }
    return Json{{"document", document_rows(before, ops)},
                {"layers", std::move(layers)},
                {"truncated", report.truncated}};
}

// Main's current name wins. A layer made on the branch is found in the head, one deleted on both
// sides in the base, and one in none of them shows its number.
std::string layer_name_in(const BranchSnapshots& snaps, NodeId id) {
    for (const Snapshot* d : {&snaps.main, &snaps.head, &snaps.base})
        if (const model::Node* n = (*d)->nodes.find(id)) return n->name;
    return std::to_string(id);
}

// Where the layer sits in each version: its parent's name when the parents differ, else its place among
// the children both parents share, counted from the top of the layers list.
std::optional<ComparedProperty> place_in_layers(const model::Document& first, const model::Document& second,
                                                NodeId id) {
    const model::Node* a = first.nodes.find(id);
    const model::Node* b = second.nodes.find(id);
    if (!a || !b) return std::nullopt;
    auto parent_name = [](const model::Document& d, std::optional<NodeId> p) {
        const model::Node* n = p ? d.nodes.find(*p) : nullptr;
        return n ? n->name : std::string();
    };
    // Different parents settle it at once, as positions under two parents can't be compared. A
    // parent that can't be found shows as an empty name.
    if (a->parent != b->parent)
        return ComparedProperty{"parent", parent_name(first, a->parent), parent_name(second, b->parent)};
    if (!a->parent) return std::nullopt;
    const model::Node* pa = first.nodes.find(*a->parent);
    const model::Node* pb = second.nodes.find(*b->parent);
    if (!pa || !pb) return std::nullopt;
    // Counts from the last child, the top of the list, past siblings the other version lacks, so
    // adding a layer doesn't look like a move. With children A, B, C against A, C, B, D, layer B
    // is at 1 in the first, below C, and at 0 in the second, where D is skipped; the row then
    // reads 2 and 1.
    auto position = [&](const model::Node& parent, const model::Node& other) -> std::optional<std::size_t> {
        std::size_t at = 0;
        for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it) {
            if (std::find(other.children.begin(), other.children.end(), *it) == other.children.end())
                continue;
            if (*it == id) return at;
            ++at;
        }
        return std::nullopt;
    };
    auto pos_a = position(*pa, *pb);
    auto pos_b = position(*pb, *pa);
    if (!pos_a || !pos_b || *pos_a == *pos_b) return std::nullopt;
    return ComparedProperty{"order", std::to_string(*pos_a + 1), std::to_string(*pos_b + 1)};
}

// The values of a layer property each side would leave: the branch's operations of the conflict applied
// to a copy of main, compared with main.
std::pair<std::string, std::string> layer_property_values(const collab::ThreeWayDiff& diff,
                                                          const collab::Conflict& c,
                                                          const model::Document& main, NodeId id) {
    const model::Document with_branch =
        collab::preview_side_changes(diff, main, collab::MergeSide::Branch, c.branch);
    // Main is the first document here, so in each row `first` is main's value and `second` the
    // branch's; the pair returned has the branch in front.
    std::vector<ComparedProperty> rows = node_value_diff(main, with_branch, id);
    if (auto place = place_in_layers(main, with_branch, id)) rows.insert(rows.begin(), std::move(*place));
    // With no difference to show, as when the layer is missing from one of the two documents, both
    // sides fall back to a plain word.
    if (rows.empty()) return {"changed", "changed"};
    std::vector<std::string> branch, ours;
    for (const ComparedProperty& r : rows) {
        branch.push_back(r.second);
        ours.push_back(r.first);
    }
    return {fmt::format("{}", fmt::join(branch, ", ")), fmt::format("{}", fmt::join(ours, ", "))};
}

Json conflict_json(const collab::ThreeWayDiff& diff, const collab::Conflict& c,
                   const BranchSnapshots& snaps) {
    Json o = Json::object();
    // This text is the key that `resolutions` must use when merging or updating; run_branch_merge
    // builds it the same way.
    o["key"] = model::json::entry_key_text(c.key);
    std::string branch = "changed", main = "changed";
    if (const auto* p = std::get_if<model::json::NodePropTarget>(&c.key)) {
        o["id"] = json::json_uint(p->id);
        o["name"] = layer_name_in(snaps, p->id);
        o["property"] = p->prop == model::json::NodeProp::parent
                            ? std::string("place in layers")
                            : words_of(model::json::kNodePropNames[static_cast<std::size_t>(p->prop)]);
        std::tie(branch, main) = layer_property_values(diff, c, *snaps.main, p->id);
    } else if (const auto* n = std::get_if<model::json::NodeTarget>(&c.key)) {
        o["id"] = json::json_uint(n->id);
        o["name"] = layer_name_in(snaps, n->id);
        o["property"] = "layer";
        // One side deleted the layer while the other edited it: a deletion by the branch reads
        // deleted for `branch` and edited for `main`. Without a deletion both keep the word
        // changed.
        if (c.deleted_by) {
            o["deletedBy"] = collab::merge_side_name(*c.deleted_by);
            branch = *c.deleted_by == collab::MergeSide::Branch ? "deleted" : "edited";
            main = *c.deleted_by == collab::MergeSide::Main ? "deleted" : "edited";
        }
    } else if (const auto* d = std::get_if<model::json::DocPropTarget>(&c.key)) {
        o["name"] = "File";
        o["property"] = words_of(model::json::kDocPropNames[static_cast<std::size_t>(d->prop)]);
    } else {
        const auto& entry = std::get<model::json::EntryTarget>(c.key).key;
        // A conflict stores positions in each side's operation list, not the operations, and the
        // first of each stands for its side. An empty list means that side has none, shown as
        // unchanged.
        const collab::ChangeOp* first_branch =
            c.branch.empty() ? nullptr : &diff.branch_ops[c.branch.front()];
        const collab::ChangeOp* first_main = c.main.empty() ? nullptr : &diff.main_ops[c.main.front()];
        const Json* value = first_branch ? op_value(*first_branch) : nullptr;
        // The label comes from the branch's value, then main's; with neither, entry_label_name
        // reads the entry in the base.
        if (!value && first_main) value = op_value(*first_main);
        const std::string_view kind = entry_kind_word(entry);
        o["name"] = kind.empty() ? std::string() : entry_label_name(*snaps.base, entry, value);
        o["property"] = kind.empty() ? std::string("entry") : std::string(kind);
        branch = first_branch ? std::string(op_change_kind(*first_branch, *snaps.base)) : "unchanged";
        main = first_main ? std::string(op_change_kind(*first_main, *snaps.base)) : "unchanged";
    }
    o["branch"] = branch;
    o["main"] = main;
    return o;
}

// The branch's state isn't checked, so a merged or archived branch can still be reviewed.
CommandResult branch_review(Session& s, const Json& params) {
    auto at = find_branch(s, "branch.review", text_param(params, "id"));
    if (!at) return fail(at.error());
    auto snaps = branch_snapshots(s, *at);
    if (!snaps) return fail(NoOpenDocument{});
    auto diff = collab::three_way_diff(*snaps->base, *snaps->head, *snaps->main);
    if (!diff) return fail(Message{collab::fmt_collab_error(diff.error())});
    const BranchRecord& record = s.tabs[at->main].branches[at->branch];
    Json conflicts = Json::array();
    for (const collab::Conflict& c : diff->conflicts)
        conflicts.push_back(conflict_json(*diff, c, *snaps));
    Json out = Json::object();
    // Both sides are set against the base rather than against each other, so an edit made in main
    // alone is listed under `main` and not as something the branch undid.
    out["branch"] = side_json(*snaps->base, *snaps->head, diff->branch_ops);
    out["conflicts"] = std::move(conflicts);
    out["id"] = record.id;
    out["main"] = side_json(*snaps->base, *snaps->main, diff->main_ops);
    out["name"] = record.name;
    out["state"] = branch_state_to_value(record.state);
    return out;
}

// The document goes in first because the selection and the page are then fitted to it; an open
// text edit is dropped, as it belonged to the previous content. A page the new document lacks
// gives way to its first page, or to 0 when it has none.
void show_document_in_tab(DocumentTab& tab, Snapshot doc) {
    tab.document = std::move(doc);
    tab.text_edit.reset();
    normalize_selection(tab);
    const auto& pages = tab.document->pages;
    if (std::find(pages.begin(), pages.end(), tab.page) == pages.end())
        tab.page = pages.empty() ? 0 : pages.front();
    ++tab.revision;
}

// With `merge` the branch's operations go into main, otherwise main's go into the branch head. The
// checks that can refuse come before the first write of a merged document or record, so a refusal
// leaves both as they were, apart from a preview on the main tab, which is discarded early.
CommandResult run_branch_merge(Session& s, std::string_view command, const Json& params, bool merge) {
    auto at = find_branch(s, command, text_param(params, "id"));
    if (!at) return fail(at.error());
    const std::string branch_id = s.tabs[at->main].branches[at->branch].id;
    if (s.tabs[at->main].branches[at->branch].state != BranchState::active)
        return unavailable(command, "the branch was merged or archived");
    if (s.tabs[at->main].preview) discard_preview(s.tabs[at->main]);
    if (live_entry_for_tab(s, s.tabs[at->main].id))
        return unavailable(command, "branches aren't available in a live session");
    // Null counts as not given. One wrong value refuses the whole command, but a key that matches
    // no conflict isn't reported.
    std::map<std::string, collab::MergeSide> table;
    if (const Json* r = param_value(params, "resolutions"); r && !r->is_null()) {
        if (!r->is_object())
            return invalid_params(command,
                                  "`resolutions` is an object: {<conflict key>: \"branch\" | \"main\"}");
        for (auto it = r->begin(); it != r->end(); ++it) {
            if (*it == "branch")
                table[it.key()] = collab::MergeSide::Branch;
            else if (*it == "main")
                table[it.key()] = collab::MergeSide::Main;
            else
                return invalid_params(
                    command, fmt::format("the resolution of `{}` is \"branch\" or \"main\"", it.key()));
        }
    }
    // The diff is made afresh rather than taken from an earlier review, so the choices are checked
    // against the conflicts of this moment, and one that has appeared since is reported as
    // unresolved.
    auto snaps = branch_snapshots(s, *at);
    if (!snaps) return fail(NoOpenDocument{});
    auto diff = collab::three_way_diff(*snaps->base, *snaps->head, *snaps->main);
    if (!diff) return fail(Message{collab::fmt_collab_error(diff.error())});
    std::vector<std::string> unresolved;
    for (const collab::Conflict& c : diff->conflicts) {
        std::string key = model::json::entry_key_text(c.key);
        if (!table.contains(key)) unresolved.push_back(std::move(key));
    }
    if (!unresolved.empty())
        return unavailable(
            command, fmt::format("resolve every conflict first (\"branch\" or \"main\" in `resolutions`): {}",
                                 fmt::join(unresolved, ", ")));
    // Say the branch set a layer's opacity to 0.5 and main renamed the layer: a merge gives main
    // the opacity and keeps its name, an update gives the branch head the new name and keeps its
    // opacity.
    const collab::MergeSide side = merge ? collab::MergeSide::Branch : collab::MergeSide::Main;
    const Snapshot& target = merge ? snaps->main : snaps->head;
    auto applied = collab::apply_side_changes(*diff, *target, side, collab::resolve_from_table(table));
    if (!applied)
        return fail(Message{fmt::format("can't merge: {}", collab::fmt_collab_error(applied.error()))});
    model::Document result = std::move(applied->doc);
    sync_document_after_edit(result, *target);
    // Emptied before the snapshot is made, so the new document doesn't start out with touched
    // entries from the merge.
    result.touched.clear();
    Snapshot merged = make_snapshot(std::move(result));
    // Counts the side's operations in the diff, whatever the resolutions decided about them.
    const std::size_t changes = merge ? diff->branch_ops.size() : diff->main_ops.size();
    const std::size_t conflicts = diff->conflicts.size();

    DocumentTab& main = s.tabs[at->main];
    BranchRecord& record = main.branches[at->branch];
    if (!merge) {
        if (auto i = branch_tab_index(s, main.id, branch_id)) {
            show_document_in_tab(s.tabs[*i], merged);
            // The stored steps lead back to the branch as it was before this update, while the
            // record's base moves on, so they are dropped rather than left to restore a head that
            // no longer fits the base.
            s.tabs[*i].history.undo.clear();
            s.tabs[*i].history.redo.clear();
        }
        main.extra_dirty = true;
        // Main as just taken in becomes the base, so the next diff counts edits made after this
        // update; with the old base main's changes would turn up again.
        record.base = snaps->main;
        record.document = merged;
        return Json{{"changes", changes}, {"conflicts", conflicts}, {"updated", true}};
    }
    // Saved before show_document_in_tab can alter them, since the undo step is recorded with the
    // selection and page of the old document.
    const std::vector<NodeId> selection = main.selection;
    const NodeId page = main.page;
    const std::string name = record.name;
    // The cheap test for the same snapshot runs before the contents are compared; a tab with no
    // mark counts as changed.
    const bool changed_since_autosave =
        !main.autosave_mark || (main.document != main.autosave_mark &&
                                !model::same_saved_content(*main.document, *main.autosave_mark));
    // Has to come before the merged document is shown, so the version is added while the tab still
    // holds main from before the merge.
    if (changed_since_autosave) add_version(main, "Autosave", "", true);
    show_document_in_tab(main, merged);
    add_version(main, fmt::format("Merged \u201c{}\u201d", name), "", false);
    main.extra_dirty = true;
    main.branches[at->branch].state = BranchState::merged;
    const std::uint64_t main_id = main.id;
    record_undo_step(s, main_id, "Merge branch", snaps->main, selection, page);
    // The tab is looked up by id and the top label checked, so the branch id isn't put on a step
    // of another kind if none was recorded.
    if (DocumentTab* t = tab_by_id(s, main_id);
        t && !t->history.undo.empty() && t->history.undo.back().label == "Merge branch")
        t->history.undo.back().merged_branch = branch_id;
    close_branch_tabs(s, main_id, branch_id);
    // Closing tabs can shift positions, so main is found again by id before it is made active.
    for (std::size_t i = 0; i < s.tabs.size(); ++i)
        if (s.tabs[i].id == main_id) s.active = i;
    return Json{{"changes", changes}, {"conflicts", conflicts}, {"index", s.active}, {"merged", true}};
}

CommandResult branch_update_from_main(Session& s, const Json& params) {
    return run_branch_merge(s, "branch.updateFromMain", params, false);
}

CommandResult branch_merge(Session& s, const Json& params) {
    return run_branch_merge(s, "branch.merge", params, true);
}

}  // namespace

std::vector<CommandRecord> branch_merge_commands() {
    return {
        {"branch.review", "Review branch", kBranchReviewParams, branch_review, false},
        {"branch.updateFromMain", "Update from main", kBranchUpdateFromMainParams, branch_update_from_main,
         false},
        {"branch.merge", "Merge branch", kBranchMergeParams, branch_merge, false},
    };
}

}  // namespace brendosta::engine
