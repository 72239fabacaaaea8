#include "ui/files/path_dialog.h"

#include <algorithm>
#include <atomic>

#include "base/ascii.h"
#include "base/gcc_warnings.h"
#include "platform/path_ops.h"
#include "ui/i18n/lookup.h"

namespace brendosta::ui {
namespace {

std::string join(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Letters without case, runs of digits by their value ("Page 2" before "Page 10"); -1, 0 or 1.
int natural_compare(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && is_digit(a[ei]))
                ++ei;
            while (ej < b.size() && is_digit(b[ej]))
                ++ej;
            // Leading zeros aside, the longer run is the larger number.
            std::size_t zi = i, zj = j;
            while (zi + 1 < ei && a[zi] == '0')
                ++zi;
            while (zj + 1 < ej && b[zj] == '0')
                ++zj;
            if (ei - zi != ej - zj) return ei - zi < ej - zj ? -1 : 1;
            if (const int c = a.substr(zi, ei - zi).compare(b.substr(zj, ej - zj)); c != 0)
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const char ca = base::ascii_lower(a[i]), cb = base::ascii_lower(b[j]);
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool name_before(const PathEntry& a, const PathEntry& b) {
    if (a.folder != b.folder) return a.folder;
    if (const int c = natural_compare(a.name, b.name); c != 0) return c < 0;
    return a.name < b.name;
}

bool type_lets_through(const PathDialog& d, const PathEntry& e) {
    if (e.folder) return true;
    if (d.kind == DialogKind::folder) return false;
    if (d.filter >= d.filters.size() || d.filters[d.filter].extensions.empty()) return true;
    const std::optional<std::string> ext = file_extension(e.name);
    if (!ext) return false;
    const std::string lower = base::ascii_lowered(*ext);
    const auto& allowed = d.filters[d.filter].extensions;
    return std::any_of(allowed.begin(), allowed.end(),
                       [&](const std::string& a) { return base::ascii_lowered(a) == lower; });
}

bool is_hidden(const PathEntry& e) {
    return e.name.starts_with('.');
}

// Listing versions are unique across dialogs: what the drawing keeps for one dialog's list (in widget
// memory, which outlives the dialog) must never be taken for the next dialog's.
std::uint64_t next_listing_version() {
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void show_listed(PathDialog& d) {
    d.entries.clear();
    d.nothing_shown = true;
    for (const PathEntry& e : d.listed) {
        if (!d.show_hidden && is_hidden(e)) continue;
        d.nothing_shown = false;
        if (type_lets_through(d, e)) d.entries.push_back(e);
    }
    std::sort(d.entries.begin(), d.entries.end(), name_before);
    d.shown_version = next_listing_version();
    d.selected.reset();
    d.anchor.reset();
    d.marked.clear();
    d.list_active = false;
}

void insert_marked(std::vector<std::size_t>& marked, std::size_t index) {
    const auto at = std::lower_bound(marked.begin(), marked.end(), index);
    if (at == marked.end() || *at != index) marked.insert(at, index);
}

void answer(PathDialog& d, std::vector<std::string> paths) {
    if (!d.answer) d.answer = std::move(paths);
}

// The folder's writability is checked here, where the user can still choose another place.
void save_to(PathDialog& d, const std::string& target) {
    const auto info = platform::stat_path(target);
    if (info && info->is_folder) {
        enter_folder(d, target);
        return;
    }
    if (info) {
        d.replace = target;
        d.error.reset();
        return;
    }
    if (!platform::folder_writable(parent_folder(target))) {
        d.error = std::string(i18n::tr_or_key("You can't save files in this folder."));
        return;
    }
    answer(d, {target});
}

void save_by_name(PathDialog& d) {
    if (auto problem = file_name_problem(d.name)) {
        d.error = std::move(*problem);
        return;
    }
    std::string name = d.name;
    // The name of a folder here opens it.
    if (const auto info = platform::stat_path(join(d.folder, name)); info && info->is_folder) {
        enter_folder(d, join(d.folder, name));
        return;
    }
    // Like the system dialogs: a name without an extension gets the chosen type's first one.
    if (!file_extension(name) && d.filter < d.filters.size() && !d.filters[d.filter].extensions.empty())
        name += "." + d.filters[d.filter].extensions.front();
    save_to(d, join(d.folder, name));
}

// Opening, the folder holds the file that makes it a choice.
bool marked_folder(const PathDialog& d, const std::string& folder) {
    if (d.folder_marker.empty() || d.kind == DialogKind::save || d.kind == DialogKind::folder) return false;
    const auto info = platform::stat_path(join(folder, d.folder_marker));
    return info && info->is_file;
}

// The path field holds something other than the folder: go there, or take the file it names.
void follow_location(PathDialog& d) {
    auto resolved = resolve_typed_path(d.location, d.folder, d.home);
    if (!resolved) {
        d.error = resolved.error();
        return;
    }
    const auto info = platform::stat_path(*resolved);
    if (info && info->is_folder && marked_folder(d, *resolved)) {
        answer(d, {*resolved});
        return;
    }
    if (info && info->is_folder) {
        enter_folder(d, *resolved);
        return;
    }
    switch (d.kind) {
        case DialogKind::open_one:
        case DialogKind::open_many:
            if (info) {
                answer(d, {*resolved});
                return;
            }
            break;
        case DialogKind::save: {
            // A full path to save to: its folder must exist.
            const std::string parent = parent_folder(*resolved);
            const auto up = platform::stat_path(parent);
            if (up && up->is_folder) {
                if (parent != d.folder && !enter_folder(d, parent)) return;
                d.name = resolved->substr(resolved->rfind('/') + 1);
                d.location = d.folder;
                save_by_name(d);
                return;
            }
            break;
        }
        case DialogKind::folder:
            break;
    }
    d.error = i18n::tr_format("No such file or folder: {path}", {{"path", *resolved}});
}

}  // namespace

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
tl::expected<std::string, std::string> resolve_typed_path(std::string_view typed, std::string_view folder,
                                                          std::string_view home) {
    if (typed.find('\0') != std::string_view::npos)
        return tl::unexpected(std::string(i18n::tr_or_key("A path can't contain a NUL character.")));
    std::string full;
    if (typed.empty())
        full = std::string(folder);
    else if (typed.front() == '/')
        full = std::string(typed);
    else if (typed == "~" || typed.starts_with("~/"))
        full = join(home.empty() ? std::string_view("/") : home,
                    typed.substr(std::min<std::size_t>(2, typed.size())));
    else
        full = join(folder, typed);
    std::vector<std::string_view> parts;
    std::string_view rest = full;
    while (!rest.empty()) {
        const std::size_t cut = rest.find('/');
        const std::string_view part = rest.substr(0, cut);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    std::string out;
    for (std::string_view p : parts) {
        out += '/';
        out += p;
    }
    if (out.empty()) out = "/";
    if (out.size() > kPathLengthLimit)
        return tl::unexpected(std::string(i18n::tr_or_key("That path is too long.")));
    return out;
}
PELTO_GCC12_END

std::string parent_folder(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::optional<std::string> file_name_problem(std::string_view name) {
    if (name.empty()) return std::string(i18n::tr_or_key("Type a name for the file."));
    if (name.find('/') != std::string_view::npos)
        return std::string(i18n::tr_or_key("A file name can't contain \u201c/\u201d."));
    if (name.find('\0') != std::string_view::npos)
        return std::string(i18n::tr_or_key("A path can't contain a NUL character."));
    if (name == "." || name == "..")
        return i18n::tr_format("\u201c{name}\u201d can't be used as a file name.", {{"name", name}});
    if (name.size() > 255) return std::string(i18n::tr_or_key("That name is too long."));
    return std::nullopt;
}

PathDialog open_path_dialog(DialogKind kind, std::string title, std::string default_name,
                            std::vector<PathFilter> filters, const std::string& start_folder,
                            const std::string& home, std::size_t list_limit) {
    PathDialog d;
    d.kind = kind;
    d.title = std::move(title);
    d.filters = std::move(filters);
    d.home = home;
    d.list_limit = list_limit;
    if (kind == DialogKind::save) d.name = std::move(default_name);
    // The first folder that can be listed: the one asked for, home, the root.
    for (const std::string& start : {start_folder, home, std::string("/")}) {
        if (start.empty() || start.front() != '/') continue;
        auto resolved = resolve_typed_path(start, "/", home);
        if (resolved && enter_folder(d, *resolved)) break;
    }
    d.error.reset();
    return d;
}

bool enter_folder(PathDialog& d, const std::string& folder) {
    auto listing = platform::list_folder_entries(folder, d.list_limit);
    if (!listing) {
        d.error = i18n::tr_format("Couldn't open {folder}: {error}",
                                  {{"folder", folder}, {"error", listing.error().message}});
        return false;
    }
    d.folder = folder;
    d.location = folder;
    d.listed.clear();
    for (platform::FolderEntry& e : listing->entries)
        d.listed.push_back(PathEntry{std::move(e.name), e.is_folder});
    d.more = listing->more;
    d.error.reset();
    d.replace.reset();
    show_listed(d);
    return true;
}

void go_up(PathDialog& d) {
    if (d.folder == "/") return;
    enter_folder(d, parent_folder(d.folder));
}

void set_filter(PathDialog& d, std::size_t filter) {
    if (filter >= d.filters.size() || filter == d.filter) return;
    d.filter = filter;
    // Saving: the name follows the type, as a system dialog's does.
    if (d.kind == DialogKind::save && !d.filters[filter].extensions.empty())
        if (const std::optional<std::string> ext = file_extension(d.name)) {
            const std::string& now = d.filters[filter].extensions.front();
            d.name = d.name.substr(0, d.name.size() - ext->size()) + now;
        }
    show_listed(d);
}

void select_entry(PathDialog& d, std::size_t index) {
    if (index >= d.entries.size()) return;
    d.selected = index;
    d.anchor = index;
    d.marked.clear();
    d.list_active = true;
    d.reveal = true;
    d.error.reset();
    if (d.kind == DialogKind::save && !d.entries[index].folder) d.name = d.entries[index].name;
}

void toggle_entry(PathDialog& d, std::size_t index) {
    if (index >= d.entries.size() || (d.kind == DialogKind::open_many && d.entries[index].folder)) return;
    if (d.kind != DialogKind::open_many) {
        select_entry(d, index);
        return;
    }
    // The row selected before the first Ctrl+click is one of the files chosen together.
    if (d.marked.empty() && d.selected && *d.selected != index && *d.selected < d.entries.size() &&
        !d.entries[*d.selected].folder)
        d.marked.push_back(*d.selected);
    const auto at = std::find(d.marked.begin(), d.marked.end(), index);
    if (at == d.marked.end())
        insert_marked(d.marked, index);
    else
        d.marked.erase(at);
    d.selected = index;
    d.anchor = index;
    d.list_active = true;
    d.error.reset();
}

void extend_selection(PathDialog& d, std::size_t index, bool add) {
    if (index >= d.entries.size()) return;
    if (d.kind != DialogKind::open_many || !d.anchor || *d.anchor >= d.entries.size()) {
        select_entry(d, index);
        return;
    }
    // Ctrl+Shift keeps what was chosen, the selected file among it as with a Ctrl+click.
    std::vector<std::size_t> marked;
    if (add) {
        marked = d.marked;
        if (marked.empty() && d.selected && *d.selected < d.entries.size() && !d.entries[*d.selected].folder)
            marked.push_back(*d.selected);
    }
    const auto [low, high] = std::minmax(*d.anchor, index);
    for (std::size_t i = low; i <= high; ++i)
        if (!d.entries[i].folder) insert_marked(marked, i);
    d.marked = std::move(marked);
    d.selected = index;
    d.list_active = true;
    d.reveal = true;
    d.error.reset();
}

void move_selection(PathDialog& d, int delta, bool extend) {
    if (d.entries.empty()) return;
    const auto last = static_cast<long>(d.entries.size()) - 1;
    const long at = d.selected ? static_cast<long>(*d.selected) + delta : (delta > 0 ? 0 : last);
    const auto to = static_cast<std::size_t>(std::clamp(at, 0L, last));
    if (extend && d.selected)
        extend_selection(d, to);
    else
        select_entry(d, to);
}

void set_show_hidden(PathDialog& d, bool show) {
    if (d.show_hidden == show) return;
    const std::optional<std::string> kept = d.selected && *d.selected < d.entries.size()
                                                ? std::optional(d.entries[*d.selected].name)
                                                : std::nullopt;
    d.show_hidden = show;
    show_listed(d);
    if (!kept) return;
    for (std::size_t i = 0; i < d.entries.size(); ++i)
        if (d.entries[i].name == *kept) {
            d.selected = i;
            d.anchor = i;
            d.reveal = true;
            break;
        }
}

void activate_entry(PathDialog& d, std::size_t index) {
    if (index >= d.entries.size()) return;
    const PathEntry e = d.entries[index];
    if (e.folder) {
        enter_folder(d, join(d.folder, e.name));
        return;
    }
    select_entry(d, index);
    if (d.kind == DialogKind::save)
        save_by_name(d);
    else
        answer(d, {join(d.folder, e.name)});
}

void name_edited(PathDialog& d) {
    d.list_active = false;
    d.error.reset();
    // A whole name typed over the selected stem leaves the kept extension after the typed one: a name
    // that already ended in the type's extension is kept as typed.
    if (d.kind != DialogKind::save || d.filter >= d.filters.size()) return;
    for (const std::string& ext : d.filters[d.filter].extensions) {
        const std::size_t one = ext.size() + 1;
        if (ext.empty() || d.name.size() <= 2 * one) continue;
        const std::string_view tail = std::string_view(d.name).substr(d.name.size() - 2 * one);
        if (tail[0] == '.' && tail[one] == '.' && base::ascii_iequal(tail.substr(1, ext.size()), ext) &&
            base::ascii_iequal(tail.substr(one + 1), ext)) {
            d.name.resize(d.name.size() - one);
            return;
        }
    }
}

void confirm_path_dialog(PathDialog& d) {
    if (d.answer) return;
    if (d.replace) {
        answer_overwrite(d, true);
        return;
    }
    if (d.location != d.folder) {
        follow_location(d);
        return;
    }
    const PathEntry* chosen =
        d.selected && *d.selected < d.entries.size() ? &d.entries[*d.selected] : nullptr;
    switch (d.kind) {
        case DialogKind::open_one:
        case DialogKind::open_many:
            if (!d.marked.empty()) {
                std::vector<std::string> paths;
                for (std::size_t i : d.marked)
                    paths.push_back(join(d.folder, d.entries[i].name));
                answer(d, std::move(paths));
                return;
            }
            if (chosen && chosen->folder && marked_folder(d, join(d.folder, chosen->name))) {
                answer(d, {join(d.folder, chosen->name)});
                return;
            }
            if (!chosen && marked_folder(d, d.folder)) {
                answer(d, {d.folder});
                return;
            }
            if (!chosen) {
                d.error = std::string(i18n::tr_or_key("Choose a file."));
                return;
            }
            activate_entry(d, *d.selected);
            return;
        case DialogKind::save:
            if (chosen && chosen->folder && d.list_active) {
                activate_entry(d, *d.selected);
                return;
            }
            save_by_name(d);
            return;
        case DialogKind::folder:
            answer(d, {chosen && chosen->folder ? join(d.folder, chosen->name) : d.folder});
            return;
    }
}

void answer_overwrite(PathDialog& d, bool replace) {
    if (!d.replace) return;
    if (replace)
        answer(d, {*d.replace});
    else
        d.replace.reset();
}

void cancel_path_dialog(PathDialog& d) {
    answer(d, {});
}

std::string_view path_dialog_action(DialogKind kind) {
    switch (kind) {
        case DialogKind::save:
            return i18n::tr_key("Save");
        case DialogKind::folder:
            return i18n::tr_key("Choose");
        case DialogKind::open_one:
        case DialogKind::open_many:
            break;
    }
    return i18n::tr_key("Open");
}

InAppPathDialog::InAppPathDialog(PathDialog dialog, std::shared_ptr<PathDialogMemory> memory)
    : dialog_(std::move(dialog)), memory_(std::move(memory)) {
    if (memory_) set_show_hidden(dialog_, memory_->show_hidden);
}

std::optional<std::vector<std::string>> InAppPathDialog::poll() {
    if (dialog_.answer && memory_) {
        memory_->folder = dialog_.folder;
        memory_->show_hidden = dialog_.show_hidden;
    }
    return dialog_.answer;
}

PathDialog* InAppPathDialog::in_app_dialog() {
    return dialog_.answer ? nullptr : &dialog_;
}

PathDialog* pending_in_app_dialog(const AppState& app) {
    if (!app.pending_dialog || !app.pending_dialog->handle) return nullptr;
    auto* source = dynamic_cast<DrawnDialogSource*>(app.pending_dialog->handle.get());
    return source ? source->in_app_dialog() : nullptr;
}

json::Json path_dialog_report(const PathDialog* d) {
    if (!d) return nullptr;
    constexpr std::string_view kKinds[] = {"openMany", "open", "save", "folder"};
    auto or_null = [](const std::optional<std::string>& s) {
        return s ? json::Json(*s) : json::Json(nullptr);
    };
    return json::Json{
        {"kind", std::string(kKinds[static_cast<std::size_t>(d->kind)])},
        {"title", d->title},
        {"folder", d->folder},
        {"location", d->location},
        {"name", d->name},
        {"entries", json::json_uint(d->entries.size())},
        {"more", d->more},
        {"marked", json::json_uint(d->marked.size())},
        {"hidden", d->show_hidden},
        {"selected", d->selected && *d->selected < d->entries.size()
                         ? json::Json(d->entries[*d->selected].name)
                         : json::Json(nullptr)},
        {"error", or_null(d->error)},
        {"replace", or_null(d->replace)},
    };
}

}  // namespace brendosta::ui
