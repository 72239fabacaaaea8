/*
 * Implements the commands that save, list, rename, delete, preview, restore and duplicate the
 * versions of a tab's document. A handler finds the current tab, resolves `id` or `index` to a
 * position in `tab.versions`, acts, and answers with JSON. Named saves, autosaves and the copy
 * kept before a restore go through `add_version`, which enforces the limits. `autosave_mark` links
 * them: it holds the design last versioned or restored, so the same design is not stored again
 * automatically. While a version is previewed, the tab's real design is reached through
 * `own_design`.
 */
#include "engine/cmd/file/version_commands.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/live/live.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/tab_state.h"
#include "engine/ui_requests.h"
#include "json/value.h"
#include "model/comment_anchors.h"

namespace brendosta::engine {
namespace {

// Both limits count characters, not bytes.
constexpr std::size_t kNameChars = 200;
constexpr std::size_t kDescriptionChars = 2000;

// Cutting is done on decoded characters, so a multi-byte character is never split. A text of 201
// characters with a limit of 200 loses just its last one.
std::string cut_chars(std::string_view text, std::size_t most) {
    std::u32string chars = base::decode_utf8(text);
    if (chars.size() <= most) return std::string(text);
    chars.resize(most);
    return base::encode_utf8(chars);
}

std::string trimmed(std::string_view text) {
    return std::string(base::trim_white_space(text));
}

// `index` must be in range. `auto` appears only when true, while `description` is always there, as
// an empty string when the version has none.
json::Json version_record(const DocumentTab& tab, std::size_t index) {
    const SavedVersion& v = tab.versions[index];
    json::Json out = json::Json::object();
    out["id"] = v.id;
    out["index"] = json::json_uint(index);
    out["name"] = v.name;
    out["description"] = v.description.value_or("");
    out["time"] = json::json_uint(v.time);
    if (v.is_auto) out["auto"] = true;
    return out;
}

json::Json version_list(const DocumentTab& tab) {
    json::Json out = json::Json::array();
    for (std::size_t i = 0; i < tab.versions.size(); ++i) {
        json::Json e = version_record(tab, i);
        // Only the list marks the previewed version; the single records returned by other commands
        // don't carry this field.
        if (tab.preview && tab.preview->version == tab.versions[i].id) e["previewing"] = true;
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<std::size_t> position_of_version(const DocumentTab& tab, std::string_view id) {
    for (std::size_t i = 0; i < tab.versions.size(); ++i)
        if (tab.versions[i].id == id) return i;
    return std::nullopt;
}

// `id` wins when both are given, and an unknown `id` is an error even if `index` would fit. A null
// `index` counts as not given. Valid indexes end at size - 1: with three versions, 3 is refused.
EngineResult<std::size_t> version_param(const json::Json& params, std::string_view command,
                                        const DocumentTab& tab) {
    if (auto id = text_param(params, "id")) {
        if (auto at = position_of_version(tab, *id)) return *at;
        return invalid_params(command, fmt::format("no version `{}`", *id));
    }
    if (const json::Json* index = param_value(params, "index"); index && !index->is_null()) {
        auto n = required_count_param(command, params, "index");
        if (!n) return tl::unexpected(n.error());
        if (*n >= tab.versions.size())
            return invalid_params(command, fmt::format("no version at index {}", *n));
        return static_cast<std::size_t>(*n);
    }
    return invalid_params(command, "pass the version's `id` or `index`");
}

EngineResult<DocumentTab*> tab_of(Session& s) {
    return current_tab(s);
}

// The design of the tab, also while a version is on show.
const Snapshot& own_design(const DocumentTab& tab) {
    return tab.preview ? tab.preview->current : tab.document;
}

EngineResult<Snapshot> version_document(const SavedVersion& v) {
    if (!v.document)
        return fail(Message{fmt::format("version “{}” can't be read: {}", v.name, "no content")});
    return v.document;
}

// True when the design is not yet covered by a version. Without a mark nothing has been versioned,
// so it counts as different. Comparing the snapshots themselves comes first, as it spares the
// comparison of their contents in the common unchanged case.
bool differs_from_versioned(const DocumentTab& tab) {
    const Snapshot& design = own_design(tab);
    if (!tab.autosave_mark) return true;
    if (design == tab.autosave_mark) return false;
    return !model::same_saved_content(*design, *tab.autosave_mark);
}

// The copy is an autosave, so making it can push out an older autosave; `version_restore` has to
// allow for that.
void keep_design_before_restore(DocumentTab& tab) {
    if (differs_from_versioned(tab)) add_version(tab, "Autosave", "", true);
}

CommandResult file_save_version(Session& s, const json::Json& params) {
    auto tab = tab_of(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    auto full = [] {
        return unavailable("file.saveVersion",
                           fmt::format("the version history is full ({} versions): delete old versions first",
                                       kMaxVersionEntries));
    };
    // This has to come before `add_version`, which would make room by deleting autosaves. At the
    // limit a named save is refused instead.
    if (t.versions.size() >= kMaxVersionEntries) return full();
    std::string name = trimmed(text_param(params, "name").value_or(""));
    // The number follows the current count: with two versions stored the next is "Version 3".
    // After a deletion the same name can come up again.
    if (name.empty()) name = fmt::format("Version {}", t.versions.size() + 1);
    std::string description = trimmed(text_param(params, "description").value_or(""));
    auto record = add_version(t, std::move(name), std::move(description), false);
    if (!record) return full();
    return std::move(*record);
}

CommandResult file_version_history(Session& s, const json::Json&) {
    auto tab = tab_of(s);
    if (!tab) return fail(tab.error());
    json::Json list = version_list(**tab);
    emit_ui_event(s, "panel.versionHistory");
    return list;
}

CommandResult version_list_command(Session& s, const json::Json&) {
    auto tab = tab_of(s);
    if (!tab) return fail(tab.error());
    return version_list(**tab);
}

CommandResult version_rename(Session& s, const json::Json& params) {
    // The name is checked before the tab is looked up, so a bad name is reported even with no
    // document open.
    auto given = text_param(params, "name");
    if (!given) return invalid_params("version.rename", "`name` must be a string");
    std::string name = trimmed(*given);
    if (name.empty()) return invalid_params("version.rename", "`name` can't be empty");
    auto tab = tab_of(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    auto at = version_param(params, "version.rename", t);
    if (!at) return fail(at.error());
    // Set only after every check has passed, so a refused rename leaves the tab as it was.
    t.extra_dirty = true;
    auto description = text_param(params, "description");
    // The change goes through `edit` because views of the list rely on its revision moving. A
    // description that is left out keeps the old one, and clearing `is_auto` takes the version out
    // of the pruning in `add_version`.
    t.versions.edit(*at, [&](SavedVersion& v) {
        v.name = cut_chars(name, kNameChars);
        if (description) v.description = cut_chars(trimmed(*description), kDescriptionChars);
        v.is_auto = false;
    });
    return version_record(t, *at);
}

CommandResult version_delete(Session& s, const json::Json& params) {
    auto tab = tab_of(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    auto at = version_param(params, "version.delete", t);
    if (!at) return fail(at.error());
    t.extra_dirty = true;
    // Copied because the entry is gone after `erase`, and the id is still needed to see whether
    // this version is the one on show.
    const std::string id = t.versions[*at].id;
    t.versions.erase(*at);
    // A preview of the deleted version ends with it.
    if (t.preview && t.preview->version == id) discard_preview(t);
    return json::Json{{"ok", true}};
}

CommandResult version_preview(Session& s, const json::Json& params) {
    auto tab = tab_of(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    auto at = version_param(params, "version.preview", t);
    if (!at) return fail(at.error());
    const SavedVersion& v = t.versions[*at];
    auto doc = version_document(v);
    if (!doc) return fail(doc.error());
    json::Json record = version_record(t, *at);
    preview_version(t, v.id, v.name, *doc);
    return record;
}

CommandResult version_exit_preview(Session& s, const json::Json&) {
    auto tab = tab_of(s);
    if (!tab) return fail(tab.error());
    return json::Json{{"ended", discard_preview(**tab)}};
}

CommandResult version_restore(Session& s, const json::Json& params) {
    auto tab = tab_of(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    // Restoring changes the document, so it obeys the same block as other edits. The check comes
    // first, before anything is added to the history.
    if (auto reason = edit_block_reason_for_tab(s, t.id))
        return unavailable("version.restore", std::string(*reason));
    auto at = version_param(params, "version.restore", t);
    if (!at) return fail(at.error());
    // Both the id and the document are taken now, because the next step may prune an autosave.
    // That shifts the positions and can even remove the version being restored, after which `*at`
    // is no longer valid.
    const std::string id = t.versions[*at].id;
    auto version_doc = version_document(t.versions[*at]);
    if (!version_doc) return fail(version_doc.error());
    if (!t.branch_of) keep_design_before_restore(t);
    json::Json result = nullptr;
    // Looks the version up again by id. If an older autosave was pruned, a version at index 5 is
    // now at 4. If the version itself was pruned, the restore still goes on and the result is
    // null.
    if (auto again = position_of_version(t, id)) result = version_record(t, *again);

    // Refers into the snapshot that the tab is about to replace, so it must not be read after
    // `t.document` is assigned.
    const model::Document& current = *own_design(t);
    model::Document restored = **version_doc;
    // Name and comments belong to the file rather than to the version, so they are carried over
    // from the current design. The comments must be in place before their anchors are brought in
    // line.
    restored.name = current.name;
    restored.comments = current.comments;
    model::sync_comment_anchors(restored, current);
    restored.touched.clear();
    auto has_page = [&](NodeId p) {
        return std::find(restored.pages.begin(), restored.pages.end(), p) != restored.pages.end();
    };
    // Stays on the page the user is on if the version has it. Otherwise the version's own current
    // page is taken if it is among its pages, and failing that the first page.
    NodeId page = t.page;
    if (!has_page(page)) {
        if (restored.current_page && has_page(*restored.current_page))
            page = *restored.current_page;
        else if (!restored.pages.empty())
            page = restored.pages.front();
    }
    t.document = make_snapshot(std::move(restored));
    t.page = page;
    // The selection and any open text or vector edit refer to the replaced document, whose layers
    // may not exist in the restored one.
    t.selection.clear();
    t.text_edit.reset();
    t.vector_edit.reset();
    // Marks the restored design as already versioned, so an autosave or a second restore right
    // after adds no copy of it.
    t.autosave_mark = t.document;
    // Runs last, when the tab already holds the restored document and page.
    remember_restore_point(t);
    return result;
}

CommandResult version_duplicate(Session& s, const json::Json& params) {
    auto tab = tab_of(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    auto at = version_param(params, "version.duplicate", t);
    if (!at) return fail(at.error());
    auto doc = version_document(t.versions[*at]);
    if (!doc) return fail(doc.error());
    model::Document copy = **doc;
    // Uses the tab's own design for the name, also during a preview. "Home" with the version
    // "Before review" gives "Home (Before review)".
    copy.name = fmt::format("{} ({})", own_design(t)->name, t.versions[*at].name);
    copy.touched.clear();
    return json::Json::object(
        {{"index", json::json_uint(append_active_tab(s, new_tab_from_document(std::move(copy))))}});
}

CommandResult version_autosave(Session& s, const json::Json&) {
    auto tab = tab_of(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    // Nothing is checkpointed while a version is on show.
    if (t.preview) return json::Json{{"saved", false}};
    // With saving automatic the file keeps no unsaved state, so any change since opening counts.
    const bool changed = has_unsaved_changes(t) || (s.prefs.auto_save && t.revision > 1);
    // Being dirty is not enough: renaming or saving a version dirties the tab without changing its
    // design, and that must not create another autosave.
    if (changed && differs_from_versioned(t)) {
        if (auto record = add_version(t, "Autosave", "", true)) {
            json::Json out = json::Json::object();
            out["saved"] = true;
            out["version"] = std::move(*record);
            return out;
        }
    }
    return json::Json{{"saved", false}};
}

}  // namespace

// Appends the tab's own design as a version and returns its record, or nothing when the history is
// full of named versions. Only autosaves are deleted to make room, oldest first.
std::optional<json::Json> add_version(DocumentTab& tab, std::string name, std::string description,
                                      bool is_auto) {
    auto autos = [&] {
        return std::count_if(tab.versions.begin(), tab.versions.end(),
                             [](const SavedVersion& v) { return v.is_auto; });
    };
    // New versions are appended at the end, so the first autosave found is the oldest. False means
    // there is none left, which ends both loops below.
    auto drop_oldest_auto = [&] {
        auto it = std::find_if(tab.versions.begin(), tab.versions.end(),
                               [](const SavedVersion& v) { return v.is_auto; });
        if (it == tab.versions.end()) return false;
        tab.versions.erase(static_cast<std::size_t>(it - tab.versions.begin()));
        tab.extra_dirty = true;
        return true;
    };
    if (is_auto) {
        // Makes room for the one about to be added: with the limit of 20 reached, one is dropped
        // first, so there are 20 again afterwards.
        while (static_cast<std::size_t>(autos()) >= kMaxAutoVersions && drop_oldest_auto()) {
        }
    }
    // The limit on all versions together applies to named ones and autosaves alike.
    while (tab.versions.size() >= kMaxVersionEntries)
        if (!drop_oldest_auto()) return std::nullopt;

    Snapshot snapshot = own_design(tab);
    // The page on show is kept in the tab and may differ from the one in the document. It is
    // written into a copy, so the version remembers the page while the tab's own snapshot stays
    // unchanged.
    if (!tab.preview && snapshot && snapshot->current_page != std::optional<NodeId>(tab.page) &&
        tab.page != 0) {
        model::Document copy = *snapshot;
        copy.current_page = tab.page;
        snapshot = make_snapshot(std::move(copy));
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::uint64_t ms =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    // Ids are the time in milliseconds, written in hex, and must be unique in the list. If 1000
    // (3e8) is taken, the new version gets 1001 (3e9).
    while (position_of_version(tab, fmt::format("{:x}", ms)))
        ++ms;
    SavedVersion v;
    v.id = fmt::format("{:x}", ms);
    v.name = cut_chars(name, kNameChars);
    if (!description.empty()) v.description = cut_chars(description, kDescriptionChars);
    // Whole seconds, rounded down: 1999 ms is stored as 1.
    v.time = ms / 1000;
    v.document = snapshot;
    v.is_auto = is_auto;
    tab.versions.push_back(std::move(v));
    tab.extra_dirty = true;
    // The mark is the tab's own snapshot, not the copy with the changed page, so the quick
    // comparison in `differs_from_versioned` recognises an untouched design.
    tab.autosave_mark = own_design(tab);
    return version_record(tab, tab.versions.size() - 1);
}

// The handlers are local to this source file, so this table is how the rest of the program gets to
// them. The help texts state the parameters and results, and must change along with the handlers.
std::vector<CommandRecord> version_commands() {
    return {
        {"file.saveVersion", "Save to version history",
         "{name?, description?}  snapshot the document into the file's version history (on a branch tab: the "
         "branch's own history; kept when the file is saved); returns the version",
         file_save_version, false},
        {"file.versionHistory", "Show version history",
         "{}  opens the panel; returns the versions like `version.list`", file_version_history, false},
        {"version.list", "List versions",
         "{}  the version history, oldest first: [{id, index, name, description, time (Unix seconds), auto?, "
         "previewing?}]",
         version_list_command, false},
        {"version.restore", "Restore version",
         "{id | index}  replace the design with the version (one undo step; the file name and the comments "
         "stay; "
         "the design as it was is kept in the history first, unless a version of it was just saved or "
         "restored)",
         version_restore, true},
        {"version.rename", "Rename version",
         "{id | index, name, description?}  a titled autosave becomes a named version", version_rename,
         false},
        {"version.delete", "Delete version", "{id | index}", version_delete, false},
        {"version.preview", "View version",
         "{id | index}  show the version on the canvas in place of the document (read-only; "
         "`version.restore` "
         "keeps it, `version.exitPreview` goes back)",
         version_preview, false},
        {"version.autosave", "Autosave version",
         "{}  save an automatic checkpoint when the document has unsaved changes since the last version "
         "(with "
         "`pref.autoSave` on: changes made since it was opened); the app does this every 30 minutes; keeps "
         "the "
         "newest 20 autosaves → {saved, version?}",
         version_autosave, false},
        {"version.exitPreview", "Back to current version", "{}  end a version preview", version_exit_preview,
         false},
        {"version.duplicate", "Duplicate version",
         "{id | index}  open the version as a new document; returns its tab `index`", version_duplicate,
         false},
    };
}

}  // namespace brendosta::engine
