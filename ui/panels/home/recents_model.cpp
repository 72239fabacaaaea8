/*
 * Keeps the recent files on the Home screen in step with the disk and turns them into sorted rows,
 * labels, layouts and actions. recents_data_pass is the main path: it marks old facts for
 * rereading, files the reader's answers, prunes, sends new requests and builds the rows.
 * RecentsState holds one entry per path, whose flags and stamps keep the same question from being
 * asked twice. Previews are requested separately through recents_preview_request, which needs the
 * file's facts first, and their answers return through the same pass. A request that could not be
 * sent must be reported to the matching dropped function, or the file would wait for an answer
 * that never comes.
 */
#include "ui/panels/home/recents_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/unicode.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

using json::Json;

// Unknown text is accepted: any unrecognised column means modified and any order but "asc" means
// descending, so unusable settings show the newest files first.
RecentsSortPref read_recents_sort(std::string_view sort, std::string_view order) {
    RecentsSortPref p;
    p.column = sort == "name"      ? RecentsSortColumn::name
               : sort == "created" ? RecentsSortColumn::created
                                   : RecentsSortColumn::modified;
    p.descending = order != "asc";
    return p;
}

// Gives the text that read_recents_sort reads back as the same column; the two must change
// together.
std::string_view recents_sort_key(RecentsSortColumn c) {
    switch (c) {
        case RecentsSortColumn::name:
            return "name";
        case RecentsSortColumn::created:
            return "created";
        case RecentsSortColumn::modified:
            break;
    }
    return "modified";
}

std::string_view recents_sort_label(RecentsSortColumn c) {
    switch (c) {
        case RecentsSortColumn::name:
            return tr("Alphabetical");
        case RecentsSortColumn::created:
            return tr("Date created");
        case RecentsSortColumn::modified:
            break;
    }
    return tr("Last modified");
}

std::string_view recents_column_title(RecentsSortColumn c) {
    switch (c) {
        case RecentsSortColumn::name:
            return tr("Name");
        case RecentsSortColumn::created:
            return tr("Created");
        case RecentsSortColumn::modified:
            break;
    }
    return tr("Last modified");
}

std::vector<std::string> recents_pass_paths(std::span<const std::string> recent_files,
                                            std::string_view query) {
    // A search covers the whole list, otherwise only the first kHomeRecents files count. Because
    // recents_data_pass prunes by this result, ending a search also drops the entries beyond that
    // limit.
    const std::size_t n = query.empty() ? std::min(recent_files.size(), kHomeRecents) : recent_files.size();
    return {recent_files.begin(), recent_files.begin() + static_cast<std::ptrdiff_t>(n)};
}

bool recents_refresh(RecentsState& s, std::uint64_t pass, double t, bool focus_gained, bool focused) {
    // A gap in the pass numbers means the screen was away: pass 10 after pass 8 counts as coming
    // back, 9 after 8 does not.
    const bool came_back = s.last_pass && pass > *s.last_pass + 1;
    // Focus is checked both as an event and as a change since the last pass, so either signal
    // alone causes a refresh.
    const bool due = !s.refreshed_once || came_back || focus_gained || (focused && !s.was_focused) ||
                     t - s.last_refresh >= kRecentsRefreshSeconds;
    if (due) {
        // Only fresh is cleared. The old facts stay on show until new ones arrive, and
        // meta_pending still blocks a second request while one is under way.
        for (auto& [path, e] : s.entries)
            e.fresh = false;
        s.last_refresh = t;
        s.refreshed_once = true;
    }
    // Recorded on every pass, due or not, since the next call compares against the pass just
    // before it.
    s.last_pass = pass;
    s.was_focused = focused;
    return due;
}

namespace {

std::array<std::uint8_t, 4> premultiplied(const format::PreviewColor& c) {
    std::array<double, 4> v{};
    for (std::size_t i = 0; i < 4; ++i) {
        // NaN would survive the clamp and make the byte cast undefined, so a channel that is not
        // finite becomes 0.
        const double x = std::isfinite(c[i]) ? c[i] : 0.0;
        // Channels become whole bytes before the alpha is applied: an alpha of 0.5 rounds to 128,
        // and a full red channel then becomes 255 * 128 / 255 = 128.
        v[i] = std::round(std::clamp(x * 255.0, 0.0, 255.0));
    }
    std::array<std::uint8_t, 4> out{};
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = static_cast<std::uint8_t>(v[3] == 255 ? v[i] : std::round(v[i] * v[3] / 255.0));
    out[3] = static_cast<std::uint8_t>(v[3]);
    return out;
}

// Requires exactly four bytes per pixel and a size above zero; the product is computed in size_t
// rather than in the image's own width type.
bool well_formed(const format::PreviewImage& image) {
    return image.width > 0 && image.height > 0 &&
           image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4;
}

}  // namespace

void apply_recents_answers(RecentsState& s, std::vector<RecentTimes> times,
                           std::vector<RecentPreview> previews, double t, const RecentsUpload& upload) {
    for (RecentTimes& facts : times) {
        const auto it = s.entries.find(facts.path);
        // The file left the list while its answer was on the way; adding it again here would undo
        // the pruning.
        if (it == s.entries.end()) continue;
        it->second.meta = std::move(facts);
        // fresh is left alone. If a refresh cleared it while this request was pending,
        // recents_meta_requests asks once more in the same pass, because this answer may predate
        // the refresh.
        it->second.meta_pending = false;
    }
    for (RecentPreview& answer : previews) {
        const auto it = s.entries.find(answer.path);
        if (it == s.entries.end()) continue;
        RecentFileEntry& e = it->second;
        // Only the latest request's answer counts.
        if (!e.requested_stamp || *e.requested_stamp != answer.modified) continue;
        std::shared_ptr<void> texture;
        std::optional<std::array<std::uint8_t, 4>> background;
        // An answer without a preview still sets the stamp below, so the file shows a placeholder
        // and is not asked for again until its modified time changes.
        if (answer.preview) {
            if (answer.preview->image && well_formed(*answer.preview->image) && upload)
                texture = upload(answer.path, *answer.preview->image);
            if (answer.preview->background) background = premultiplied(*answer.preview->background);
        }
        // Must come before preview_stamp is set, since it tells a first preview from a
        // replacement. The first fades in from t; a replacement gets minus infinity, which
        // recents_fade reads as fully shown.
        e.preview_time = e.preview_stamp ? -std::numeric_limits<double>::infinity() : t;
        e.preview_stamp = answer.modified;
        e.texture = std::move(texture);
        e.background = background;
    }
}

// Dropping an entry also releases its hold on the texture. A selected file that left the list is
// deselected, so the selection never names a path outside it.
void prune_recents(RecentsState& s, std::span<const std::string> paths) {
    std::erase_if(s.entries, [&](const auto& kv) {
        return std::find(paths.begin(), paths.end(), kv.first) == paths.end();
    });
    if (s.selected && std::find(paths.begin(), paths.end(), *s.selected) == paths.end()) s.selected.reset();
}

std::vector<std::string> recents_meta_requests(RecentsState& s, std::span<const std::string> paths) {
    std::vector<std::string> out;
    for (const std::string& path : paths) {
        // The lookup creates the entry for a path seen for the first time, with no facts yet.
        RecentFileEntry& e = s.entries[path];
        if (e.fresh || e.meta_pending) continue;
        // Marked as asked before anything is sent, so the caller must send every returned path or
        // hand it to recents_request_dropped.
        e.fresh = e.meta_pending = true;
        out.push_back(path);
    }
    return out;
}

// Undoes the marks of recents_meta_requests, which makes the next pass ask for the path again.
void recents_request_dropped(RecentsState& s, std::string_view path) {
    if (const auto it = s.entries.find(path); it != s.entries.end())
        it->second.fresh = it->second.meta_pending = false;
}

void sort_recent_rows(std::vector<RecentFileRow>& rows, const RecentsSortPref& sort) {
    if (sort.column == RecentsSortColumn::name) {
        // Lower-cased names are prepared once, so the comparisons need not lower them again.
        // Indexes are sorted instead of rows, which keeps each key matched to its row.
        std::vector<std::pair<std::string, std::size_t>> keys;
        keys.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            keys.emplace_back(base::to_lower(rows[i].name), i);
        std::vector<std::size_t> order(rows.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            // The path settles equal names, so files of the same name in different folders keep a
            // fixed order. Descending reverses this tie-break too.
            const auto ka = std::tie(keys[a].first, rows[a].path), kb = std::tie(keys[b].first, rows[b].path);
            return sort.descending ? kb < ka : ka < kb;
        });
        std::vector<RecentFileRow> sorted;
        sorted.reserve(rows.size());
        // Rows may be moved out only after the sort has ended, as its comparison reads their
        // paths.
        for (std::size_t i : order)
            sorted.push_back(std::move(rows[i]));
        rows = std::move(sorted);
        return;
    }
    const bool created = sort.column == RecentsSortColumn::created;
    auto key = [&](const RecentFileRow& r) -> std::optional<std::int64_t> {
        if (!r.facts) return std::nullopt;
        return created ? r.facts->created : r.facts->modified;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const RecentFileRow& a, const RecentFileRow& b) {
        const auto ka = key(a), kb = key(b);
        // Comes before the direction test so that rows without a time go last either way. Times 5,
        // none and 9 become 9, 5, none when descending and 5, 9, none when ascending. Two rows
        // without a time keep their order.
        if (!ka || !kb) return ka.has_value() && !kb.has_value();
        return sort.descending ? *ka > *kb : *ka < *kb;
    });
}

std::vector<RecentFileRow> recents_rows(const RecentsState& s, std::span<const std::string> paths,
                                        const RecentsSortPref& sort, std::string_view query,
                                        std::span<const std::string> open_paths) {
    std::vector<std::string> shown;
    shown.reserve(paths.size());
    for (const std::string& path : paths) {
        // The query, already lower-cased, is sought in the whole path, so a folder name matches
        // too. Files that are open are left out only during a search.
        if (!query.empty() && (base::to_lower(path).find(query) == std::string::npos ||
                               std::find(open_paths.begin(), open_paths.end(), path) != open_paths.end()))
            continue;
        shown.push_back(path);
    }
    std::vector<RecentFileRow> rows =
        recent_file_rows(shown, [&](std::string_view path) -> std::optional<RecentTimes> {
            // An entry whose facts have not been read yet gives none, and the row is still listed.
            if (const auto it = s.entries.find(path); it != s.entries.end()) return it->second.meta;
            return std::nullopt;
        });
    sort_recent_rows(rows, sort);
    return rows;
}

// The order matters: answers are applied before new requests are chosen, so a finished file may be
// asked again, and pruning comes before both requests and rows. Answers are taken before the sends
// below, so a new request shows its result in a later pass at the earliest.
std::vector<RecentFileRow> recents_data_pass(RecentsState& s, RecentsReader& reader,
                                             const RecentsPassInput& in, const RecentsUpload& upload) {
    const std::vector<std::string> paths = recents_pass_paths(in.recent_files, in.query);
    recents_refresh(s, in.pass, in.t, in.focus_gained, in.focused);
    apply_recents_answers(s, reader.take(), reader.take_previews(), in.t, upload);
    prune_recents(s, paths);
    std::vector<std::string> asks = recents_meta_requests(s, paths);
    // Read in place, the interface thread takes a bounded share each pass; the rest wait for the next.
    const bool in_place = reader.state() != RecentsReaderState::running;
    for (std::size_t i = 0; i < asks.size(); ++i) {
        if (in_place && i >= kRecentsInPlacePerPass) {
            // Clearing the marks is what makes the rest wait: otherwise they would count as asked
            // and be skipped next time.
            recents_request_dropped(s, asks[i]);
            continue;
        }
        if (!reader.send(asks[i])) recents_request_dropped(s, asks[i]);
    }
    return recents_rows(s, paths, in.sort, in.query, in.open_paths);
}

bool any_created_time(std::span<const RecentFileRow> rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [](const RecentFileRow& r) { return r.facts && r.facts->created; });
}

// Returns a request at most once for each modified time. With a preview from time 100 and a file
// now at 200, the first visible call asks for 200 and the next returns none. A hidden file records
// nothing, so it is asked for once it comes into view.
std::optional<RecentPreviewRequest> recents_preview_request(RecentsState& s, std::string_view path,
                                                            bool visible) {
    const auto it = s.entries.find(path);
    if (it == s.entries.end() || !it->second.meta || !it->second.meta->exists) return std::nullopt;
    RecentFileEntry& e = it->second;
    const Stamp modified = e.meta->modified;
    const bool stale = !e.preview_stamp || *e.preview_stamp != modified;
    if (!stale || !visible || (e.requested_stamp && *e.requested_stamp == modified)) return std::nullopt;
    e.requested_stamp = modified;
    return RecentPreviewRequest{std::string(path), modified};
}

// Forgets the request so that the next visible call makes it again.
void recents_preview_dropped(RecentsState& s, std::string_view path) {
    if (const auto it = s.entries.find(path); it != s.entries.end()) it->second.requested_stamp.reset();
}

std::string_view recent_picture_name(RecentPicture p) {
    static constexpr std::array<std::string_view, 5> kNames = {"none", "loading", "picture", "page",
                                                               "placeholder"};
    // The names are indexed by the enum's value, so their order must follow RecentPicture.
    return kNames[static_cast<std::size_t>(p)];
}

RecentPicture recent_picture(const RecentsState& s, std::string_view path) {
    const auto it = s.entries.find(path);
    if (it == s.entries.end()) return RecentPicture::none;
    const RecentFileEntry& e = it->second;
    // Loading is shown only before the first answer. While a newer preview is on request, the old
    // picture stays.
    if (!e.preview_stamp) return e.requested_stamp ? RecentPicture::loading : RecentPicture::none;
    if (e.texture) return RecentPicture::picture;
    return e.background ? RecentPicture::page : RecentPicture::placeholder;
}

float recents_fade(const RecentFileEntry& e, double t, bool reduced_motion) {
    if (reduced_motion) return 1;
    const double f = (t - e.preview_time) / kRecentsFadeSeconds;
    // NaN counts as fully shown, because std::clamp would pass it through. A time before
    // preview_time gives 0.
    return static_cast<float>(std::isnan(f) ? 1.0 : std::clamp(f, 0.0, 1.0));
}

// The name stands alone until the facts arrive, so "File not found" is said only after the file
// was looked up.
std::string recent_item_label(const RecentFileRow& row, std::int64_t now) {
    if (!row.facts) return row.name;
    if (!row.facts->exists) return row.name + ", " + std::string(tr("File not found"));
    if (!row.facts->modified) return row.name;
    return row.name + ", " + recent_edited_text(now, *row.facts->modified);
}

RecentsGrid recents_grid(float width) {
    float w = std::isfinite(width) ? std::max(width, 1.0f) : 260.0f;
    // The fewest columns that keep cards within 360 with gaps of 32. Width 1000 gives 1032 / 392,
    // rounded up to 3, and cards of (1000 - 64) / 3 = 312.
    std::size_t n = static_cast<std::size_t>(std::clamp(std::ceil((w + 32) / 392), 1.0f, 64.0f));
    // Takes columns away while cards would be narrower than 260. Width 400 starts with 2 cards of
    // 184, drops to 1, and the limit below makes that card 360 wide.
    while (n > 1 && (w - static_cast<float>(n - 1) * 32) / static_cast<float>(n) < 260)
        --n;
    RecentsGrid g;
    g.columns = n;
    // In doubles from the whole width, so that a half-pixel height rounds as it should.
    const double card =
        std::min((static_cast<double>(w) - static_cast<double>(n - 1) * 32) / static_cast<double>(n), 360.0);
    g.card_width = static_cast<float>(card);
    // A card 312 wide gives 175.5, rounded to 176, and so a card height of 234.
    g.preview_height = static_cast<float>(std::round(card * 9 / 16));
    g.card_height = g.preview_height + 58;
    return g;
}

RecentsColumns recents_columns(float width, bool created) {
    RecentsColumns c;
    c.columns = {RecentsSortColumn::name, RecentsSortColumn::modified};
    if (created) c.columns.push_back(RecentsSortColumn::created);
    c.date_width = std::min(width * 0.25f, 180.0f);
    // The name takes what the dates leave: width 1000 with both dates gives 1000 - 2 * 180 = 640.
    c.name_width = std::max(0.0f, width - static_cast<float>(c.columns.size() - 1) * c.date_width);
    return c;
}

// A second click on the same column flips its direction. A newly chosen column starts from A for
// names and from the newest for dates.
RecentsSortPref recents_header_sort(const RecentsSortPref& current, RecentsSortColumn clicked) {
    if (clicked == current.column) return {clicked, !current.descending};
    return {clicked, clicked != RecentsSortColumn::name};
}

// None means the focus has nowhere to go. A list ignores left and right and moves by one; a grid
// moves up and down by a whole row, while left and right run on across row ends.
std::optional<std::size_t> recents_arrow_target(std::size_t focused, std::size_t count, std::size_t columns,
                                                bool grid, ArrowKey key) {
    if (focused >= count) return std::nullopt;
    const std::size_t step = grid ? std::max<std::size_t>(columns, 1) : 1;
    std::optional<std::size_t> to;
    switch (key) {
        case ArrowKey::right:
            if (grid) to = focused + 1;
            break;
        case ArrowKey::left:
            if (grid && focused > 0) to = focused - 1;
            break;
        case ArrowKey::down:
            to = focused + step;
            break;
        case ArrowKey::up:
            if (focused >= step) to = focused - step;
            break;
    }
    // Catches steps past the end: with 5 items in 3 columns, down from 1 reaches 4, but down from
    // 2 would be 5 and gives none.
    if (to && *to >= count) return std::nullopt;
    return to;
}

// "Show in folder" appears only once the file is known to exist. Without it "Remove from recents"
// moves from position 2 to 1, so a choice cannot be told by a fixed position.
std::vector<std::string_view> recent_item_menu(const RecentFileRow& row) {
    std::vector<std::string_view> out = {tr("Open")};
    if (row.facts && row.facts->exists) out.push_back(tr("Show in folder"));
    out.push_back(tr("Remove from recents"));
    return out;
}

std::string folder_url(std::string_view path) {
    // A file directly under the root has its slash at 0 and keeps "/" as its folder, where the
    // substring would be empty.
    const std::size_t slash = path.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view(".")
                                    : slash == 0                    ? std::string_view("/")
                                                                    : path.substr(0, slash);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    // Unsigned, so that bytes from 128 up index kHex within 0 to 15. Encoding goes byte by byte: a
    // space becomes %20 and a two-byte UTF-8 letter becomes two escapes.
    for (unsigned char c : folder) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Each of the three handled actions becomes a single step; any other value gives an empty list.
// Opening alone asks for a report, and revealing is a URL step, not a command.
std::vector<UiStep> recents_action_steps(const RecentsAction& action) {
    if (const auto* o = std::get_if<RecentsOpen>(&action))
        return {Command{"file.open", Json{{"path", o->path}}, CommandMode::with_report}};
    if (const auto* r = std::get_if<RecentsRemove>(&action))
        return {Command{"file.openRecent", Json{{"remove", r->path}}}};
    if (const auto* v = std::get_if<RecentsReveal>(&action)) return {OpenUrl{folder_url(v->path)}};
    return {};
}

// Describes the plain list without a search, even if one is typed. The sort is read first, so the
// report names the order in effect and not the raw setting. With no state, the files are still
// listed, each with the picture "none".
json::Json recents_report(const RecentsState* s, std::span<const std::string> recent_files, bool list_view,
                          std::string_view sort, std::string_view order) {
    const RecentsSortPref pref = read_recents_sort(sort, order);
    static const RecentsState kEmpty;
    const RecentsState& state = s ? *s : kEmpty;
    const std::vector<std::string> paths = recents_pass_paths(recent_files, "");
    const std::vector<RecentFileRow> rows = recents_rows(state, paths, pref, "", {});
    Json files = Json::array();
    for (const RecentFileRow& row : rows) {
        Json f = Json::object();
        f["path"] = row.path;
        f["name"] = row.name;
        // Null means the file has not been looked up yet, which differs from false, a file found
        // missing.
        f["exists"] = row.facts ? Json(row.facts->exists) : Json(nullptr);
        f["picture"] = std::string(recent_picture_name(recent_picture(state, row.path)));
        f["selected"] = state.selected && *state.selected == row.path;
        files.push_back(std::move(f));
    }
    Json out = Json::object();
    out["view"] = list_view ? "list" : "grid";
    out["sort"] = std::string(recents_sort_key(pref.column));
    out["order"] = pref.descending ? "desc" : "asc";
    out["files"] = std::move(files);
    return out;
}

}  // namespace brendosta::ui
