#include "ui/canvas/pending_open.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "base/gcc_warnings.h"
#include "engine/session.h"
#include "model/node_geometry.h"
#include "platform/files.h"
#include "platform/threads.h"
#include "ui-support/galley_shaping.h"
#include "ui/canvas/canvas_dispatch.h"
#include "ui/i18n/lookup.h"
#include "ui/widgets/dialog_rows.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

namespace {

json::Json finite_or_null(double v) {
    return std::isfinite(v) ? json::Json(v) : json::Json(nullptr);
}

class ThreadLoad final : public PendingLoad {
  public:
    // Handed over once, moved: a copy of the bytes would cost the UI thread a frame.
    std::optional<LoadOutcome> poll() override {
        std::lock_guard lock(mutex);
        return std::exchange(outcome, std::nullopt);
    }
    // The file's name shaped for the notice, handed over once; none until the reader has shaped it.
    std::shared_ptr<const ui_support::ShapedGalleyText> take_shaped_name() {
        std::lock_guard lock(mutex);
        return std::exchange(shaped_name, nullptr);
    }
    std::mutex mutex;
    std::optional<LoadOutcome> outcome;
    std::shared_ptr<const ui_support::ShapedGalleyText> shaped_name;
};

// The interface fonts the opening notice was last prepared with, on the UI thread: a file dropped after
// has its name shaped under them by its reader.
ui_support::SharedFontSet& notice_fonts() {
    static ui_support::SharedFontSet fonts;
    return fonts;
}

// The file's bytes read by the system straight into one buffer of the size the file has (one character
// at a time, a 20 MB image kept the reader busy several times longer and grew the buffer over and over).
// The buffer grows a block at a time before each read: a block small enough to stay in the processor's
// cache, so that its zeroing never reaches memory, which the UI thread shares; at the file's size it does
// not grow until a read past the end finds more, as a file that grows while it is read is read to its end.
bool read_whole_file(const std::string& path, model::ImageBytes& bytes) {
    const platform::OsResult<platform::Fd> file = platform::open_path(path, O_RDONLY);
    if (!file) return false;
    const int fd = file->get();
    if (const auto info = platform::stat_fd(fd)) bytes.reserve(static_cast<std::size_t>(info->size));
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    constexpr std::size_t kBlock = std::size_t{128} << 10;
    std::array<std::uint8_t, 4096> past_end;
    for (;;) {
        const std::size_t at = bytes.size();
        const std::size_t room = std::min(bytes.capacity() - at, kBlock);
        std::uint8_t* into = past_end.data();
        if (room > 0) {
            bytes.resize(at + room);
            into = bytes.data() + at;
        }
        const ssize_t n = ::read(fd, into, room > 0 ? room : past_end.size());
        if (room > 0) bytes.resize(at + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        if (room == 0) bytes.insert(bytes.end(), past_end.begin(), past_end.begin() + n);
    }
}

std::string read_name(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? std::string("dropped.png") : name;
}

engine::DocumentTab* tab_with_id(AppState& app, std::uint64_t id) {
    for (engine::DocumentTab& t : app.session.tabs)
        if (t.id == id) return &t;
    return nullptr;
}

// g++ 12: members of an engaged optional taken for unset where it is inlined.
PELTO_GCC12_QUIET_UNSET
std::optional<std::size_t> tab_index(const AppState& app, std::uint64_t id) {
    for (std::size_t i = 0; i < app.session.tabs.size(); ++i)
        if (app.session.tabs[i].id == id) return i;
    return std::nullopt;
}
PELTO_GCC12_END

bool has_page(const engine::DocumentTab& tab, model::NodeId page) {
    if (!tab.document) return false;
    const auto& pages = tab.document->pages;
    return std::find(pages.begin(), pages.end(), page) != pages.end();
}

json::Json id_list(const std::vector<engine::NodeId>& ids) {
    json::Json out = json::Json::array();
    for (engine::NodeId id : ids)
        out.push_back(json::json_uint(id));
    return out;
}

// One import into its destination, as one undo step: the drop page is selected for it and the user's
// page and selection are given back in the same batch; the tab the user was on is active again after.
// `file` goes with the import alone (in a batch, the dispatcher hands it to that step only).
std::optional<json::Json> run_import(AppState& app, const PendingOpen& record, const json::Json& params,
                                     const engine::FileBytes& file, const PendingRunner& run) {
    const PendingOpenDestination& d = *record.destination;
    engine::DocumentTab* tab = tab_with_id(app, d.tab_id);
    if (!tab) {
        set_error_status(
            app, std::string(i18n::tr_or_key("The destination document was closed. Nothing was imported.")));
        return std::nullopt;
    }
    if (!has_page(*tab, d.page_id)) {
        set_error_status(
            app, std::string(i18n::tr_or_key("The destination page was removed. Nothing was imported.")));
        return std::nullopt;
    }
    const std::optional<std::uint64_t> user_tab = app.session.active < app.session.tabs.size()
                                                      ? std::optional(app.session.tabs[app.session.active].id)
                                                      : std::nullopt;
    const model::NodeId user_page = tab->page;
    const std::vector<engine::NodeId> user_selection = tab->selection;
    const bool switch_tab = user_tab != d.tab_id;
    if (switch_tab)
        if (!run(app, "doc.switch", json::Json{{"index", json::json_uint(*tab_index(app, d.tab_id))}},
                 nullptr))
            return std::nullopt;
    std::optional<json::Json> result;
    if (user_page == d.page_id) {
        result = run(app, record.command, params, file);
        if (result) store_import_report(app, record.command, params, *result);
    } else {
        json::Json steps = json::Json::array();
        steps.push_back(
            json::Json{{"command", "page.select"}, {"params", {{"id", json::json_uint(d.page_id)}}}});
        steps.push_back(json::Json{{"command", record.command}, {"params", params}});
        steps.push_back(
            json::Json{{"command", "page.select"}, {"params", {{"id", json::json_uint(user_page)}}}});
        steps.push_back(
            json::Json{{"command", "select.set"}, {"params", {{"ids", id_list(user_selection)}}}});
        if (auto batch = run(app, "command.batch",
                             json::Json{{"label", "Import"}, {"commands", std::move(steps)}}, file);
            batch && batch->is_array() && batch->size() > 1) {
            result = (*batch)[1];
            store_import_report(app, record.command, params, *result);
        }
    }
    if (switch_tab && user_tab)
        if (const auto back = tab_index(app, *user_tab))
            (void)run(app, "doc.switch", json::Json{{"index", json::json_uint(*back)}}, nullptr);
    return result;
}

// Readers of dropped files, kept once started: a thread started per file cost the drop's frame a thread
// start each. A file goes to a reader that waits for work, else to a new one, so a slow file never holds
// up the others. Readers are detached and hold what they share: the exit never waits on a stalled read.
class OpenReaders {
  public:
    void send(std::shared_ptr<ThreadLoad> load, std::string path, std::function<void()> wake,
              ui_support::SharedFontSet name_fonts) {
        bool start = false;
        {
            std::lock_guard lock(shared_->mutex);
            shared_->jobs.push_back(
                {std::move(load), std::move(path), std::move(wake), std::move(name_fonts)});
            start = shared_->jobs.size() > shared_->idle;
        }
        if (start)
            std::thread(loop, shared_).detach();
        else
            shared_->ready.notify_one();
    }

  private:
    // Readers kept waiting for work once the drops they read are done.
    static constexpr std::size_t kKept = 4;
    struct Job {
        std::shared_ptr<ThreadLoad> load;
        std::string path;
        std::function<void()> wake;
        ui_support::SharedFontSet name_fonts;  // none: the notice shapes the name itself
    };
    struct Shared {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<Job> jobs;  // not yet taken by a reader
        std::size_t idle = 0;  // readers waiting for a job
    };

    static void loop(std::shared_ptr<Shared> s) {
        platform::set_current_thread_name("brendosta-open");
        // The reader yields to the UI thread: the notice's frames must not wait on it.
        platform::lower_current_thread_priority();
        for (;;) {
            Job job;
            {
                std::unique_lock lock(s->mutex);
                if (s->jobs.empty() && s->idle >= kKept) return;
                ++s->idle;
                s->ready.wait(lock, [&] { return !s->jobs.empty(); });
                --s->idle;
                job = std::move(s->jobs.front());
                s->jobs.pop_front();
            }
            // The name first: the notice shows it from the frame after the drop, long before the bytes
            // are in, and that frame then only places its glyphs.
            if (job.name_fonts) {
                auto shaped =
                    std::make_shared<const ui_support::ShapedGalleyText>(ui_support::shape_galley_text(
                        ui_support::GalleyKey{.text = read_name(job.path), .size = kUiFontSize},
                        std::move(job.name_fonts)));
                std::lock_guard lock(job.load->mutex);
                job.load->shaped_name = std::move(shaped);
            }
            LoadOutcome out;
            auto bytes = std::make_shared<model::ImageBytes>();
            if (read_whole_file(job.path, *bytes))
                out.bytes = std::move(bytes);
            else
                out.error = i18n::tr_format("Couldn't read {name}.", {{"name", read_name(job.path)}});
            {
                std::lock_guard lock(job.load->mutex);
                job.load->outcome = std::move(out);
            }
            if (job.wake) job.wake();
        }
    }

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace

std::shared_ptr<PendingLoad> start_file_load(std::string path, std::function<void()> wake) {
    static OpenReaders readers;
    auto load = std::make_shared<ThreadLoad>();
    readers.send(load, std::move(path), std::move(wake), notice_fonts());
    return load;
}

std::shared_ptr<const ui_support::ShapedGalleyText> take_shaped_name(PendingLoad& load) {
    auto* read = dynamic_cast<ThreadLoad*>(&load);
    return read ? read->take_shaped_name() : nullptr;
}

void queue_dropped_files(AppState& app, const std::vector<std::string>& paths,
                         std::optional<std::pair<double, double>> point, double now,
                         const std::function<std::shared_ptr<PendingLoad>(const std::string& path)>& load) {
    for (const std::string& path : paths) {
        std::error_code ec;
        const bool on_disk = std::filesystem::is_regular_file(path, ec);
        const std::string name = read_name(path);
        if (!on_disk) {
            set_error_status(app, "Couldn't read " + name + ".");
            continue;
        }
        if (!is_openable_file(path)) {
            set_error_status(app, "Drop a .pelto, .fig, .json, .svg or image file.");
            continue;
        }
        PendingOpen record;
        record.name = name;
        record.queued_at = now;
        const engine::DocumentTab* tab = active_tab(app);
        // On the Home screen a drop opens the file, as with no document at all.
        if (!tab || app.home_shown) {
            // Opened by path, so the document keeps its file (and a variables file beside it).
            record.command = "file.open";
            record.params = json::Json{{"path", path}};
        } else {
            record.command = "file.import";
            const auto [x, y] = point.value_or(std::pair{0.0, 0.0});
            record.params = json::Json{{"name", name}, {"x", finite_or_null(x)}, {"y", finite_or_null(y)}};
            record.destination = PendingOpenDestination{tab->document ? tab->document->name : std::string(),
                                                        tab->id, tab->page};
            record.loader = load(path);
        }
        app.pending_opens.push_back(std::move(record));
    }
}

namespace {

std::string adding_title(std::string_view document_name) {
    return i18n::tr_format("Adding to {name}", {{"name", document_name}});
}

std::string opening_title(std::size_t files) {
    return tr_plural("Opening {n} file as a new file", "Opening {n} files as new files", files);
}

}  // namespace

std::string pending_notice_title(const AppState& app) {
    if (app.pending_opens.empty()) return {};
    const PendingOpen& first = app.pending_opens.front();
    if (first.command == "file.import") {
        std::string name;
        if (first.destination)
            name = first.destination->document_name;
        else if (const engine::DocumentTab* tab = active_tab(app); tab && tab->document)
            name = tab->document->name;
        return adding_title(name);
    }
    return opening_title(app.pending_opens.size());
}

std::string drop_notice_title(const AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || app.home_shown) return opening_title(1);
    return adding_title(tab->document ? tab->document->name : std::string());
}

void process_pending_opens(AppState& app, double now, const PendingRunner& run,
                           const std::function<void(const std::string&)>& notice) {
    std::vector<std::string> errors;
    bool loading = false;
    std::erase_if(app.pending_opens, [&](PendingOpen& r) {
        if (!r.loader) return false;
        if (std::optional<LoadOutcome> out = r.loader->poll()) {
            r.loader.reset();
            if (!out->error.empty() || !out->bytes) {
                errors.push_back(!out->error.empty()
                                     ? std::move(out->error)
                                     : i18n::tr_format("Couldn't read {name}.", {{"name", r.name}}));
                return true;
            }
            r.bytes = std::move(out->bytes);
            return false;
        }
        // A reader that never finishes holds nobody back for long.
        if (now - r.queued_at > kPendingLoadTimeout) {
            errors.push_back(i18n::tr_format("Couldn't read {name}.", {{"name", r.name}}));
            return true;
        }
        loading = true;
        return false;
    });
    for (std::string& e : errors)
        set_error_status(app, std::move(e));
    if (app.pending_opens.empty()) {
        app.pending_open_frames = 0;
        return;
    }
    if (app.toolkit) app.toolkit->request_repaint(app.current_window);
    if (app.pending_open_frames < 2 || loading) {
        if (app.pending_open_frames < 255) ++app.pending_open_frames;
        if (notice) notice(pending_notice_title(app));
        return;
    }
    app.pending_open_frames = 0;
    std::vector<PendingOpen> batch = std::move(app.pending_opens);
    app.pending_opens.clear();
    std::optional<double> anchor;
    for (PendingOpen& record : batch) {
        json::Json params = std::move(record.params);
        // The read bytes go with this record's command alone, as they are; once it ran only what keeps
        // them (the repeat memory, the document's image) holds them.
        const engine::FileBytes file = std::move(record.bytes);
        const bool placed = record.command == "file.import" && params.is_object() && params.contains("x");
        if (placed && anchor) params["x"] = finite_or_null(*anchor);
        std::optional<json::Json> result;
        if (!record.destination) {
            if (record.command == "file.import") {
                set_error_status(app, std::string(i18n::tr_or_key(
                                          "The destination document is unavailable. Nothing was imported.")));
                continue;
            }
            result = run(app, record.command, params, file);
            if (result) store_import_report(app, record.command, params, *result);
        } else {
            result = run_import(app, record, params, file, run);
        }
        if (result && record.command == "file.open") app.home_shown = false;
        if (!result || !placed || !record.destination || !result->is_object()) continue;
        const auto id = result->find("id");
        if (id == result->end() ||
            !(id->is_number_unsigned() || (id->is_number_integer() && id->get<std::int64_t>() >= 0)))
            continue;
        const engine::DocumentTab* tab = tab_with_id(app, record.destination->tab_id);
        if (!tab || !tab->document) continue;
        const std::array<engine::NodeId, 1> placed_id{id->get<std::uint64_t>()};
        if (auto bounds = model::nodes_page_bounds(*tab->document, placed_id)) anchor = bounds->x1 + 20;
    }
}

namespace {

std::string_view closing_line() {
    return i18n::tr_or_key("Opening the file\u2026");
}

// Rasterises each glyph of the galley at every sub-pixel phase, as building a galley would at any pen
// position: a text laid out later from the same glyphs and size rasterises none of its own.
void place_glyphs_at_every_phase(const ui_support::Galley& galley, ui_support::GlyphAtlas& atlas) {
    if (!galley.layout) return;
    const float ppp = std::isfinite(galley.key.ppp) && galley.key.ppp > 0 ? galley.key.ppp : 1.0f;
    for (const text::LayoutGlyph& g : galley.layout->glyphs)
        if (const text::FontFace* face = g.face())
            for (int phase = 0; phase < ui_support::kSubpixelPhases; ++phase)
                (void)atlas.glyph(*face, g.font->coords, g.glyph_id, static_cast<float>(g.font_size() * ppp),
                                  phase);
}

// The characters file names are mostly made of, each on its own (a neighbour can make a face choose
// another glyph), the ligatures the interface face makes of letters and the forms it gives marks beside
// capitals and figures.
constexpr std::string_view kNameCharacters =
    "! \" # $ % & ' ( ) * + , - . / 0 1 2 3 4 5 6 7 8 9 : ; < = > ? @ A B C D E F G H I J K L M N O"
    " P Q R S T U V W X Y Z [ \\ ] ^ _ ` a b c d e f g h i j k l m n o p q r s t u v w x y z { | } ~"
    " ff fi fl ffi ffl"
    " X-X 0-0 X:0 (X) [X] {X} (0) [0] {0} X@X X/0 X\\0 X|0 X+0 X=0 X*0 X<0 X>0 X~0 X_0";

}  // namespace

void prepare_opening_files_body(ui_support::Ui& ui, const std::string& title) {
    notice_fonts() = ui.galleys().fonts();
    // The same layouts the body asks for: its title row and its closing line.
    (void)ui.text(title, kNoticeTitleSize, ui_support::FontFamily::semibold, kOpeningNoticeWidth);
    (void)ui.text(closing_line(), kUiFontSize);
    // The files' names are known only at the drop: their usual characters are shaped now and their glyphs
    // rasterised wherever on a row they may fall, so the drop frame's names find them made.
    place_glyphs_at_every_phase(*ui.text(kNameCharacters, kUiFontSize), ui.galleys().atlas());
}

namespace {

// A waiting file's row as the body drew it last: its name laid out whole and, for a name too long for the
// row, the elided text made for the fonts and scale it was made under, with its layout.
struct NoticeRowLook {
    ui_support::GalleyMemo whole;
    std::string elided_from;
    std::uint64_t elided_generation = 0;
    float elided_ppp = 0;
    std::string elided;
    ui_support::GalleyMemo elided_layout;
};

// What the body draws alike from frame to frame: found again by the memos without a look-up, or with one
// where the text or the cache has changed.
struct NoticeLook {
    ui_support::GalleyMemo title, closing;
    std::vector<NoticeRowLook> rows;
};

NoticeLook& notice_look(ui_support::WidgetMemory& memory) {
    static const ui_support::WidgetId id = ui_support::key_id("pending_open_look");
    return memory.find_or_add<NoticeLook>(id);
}

// The row's name laid out to fit the row's text width, as elided_text_to_width would make it.
const ui_support::SharedGalley& row_name(ui_support::Ui& ui, NoticeRowLook& row, const std::string& name,
                                         float max_width) {
    const ui_support::SharedGalley& whole = ui.text(row.whole, name, kUiFontSize);
    if (max_width >= whole->width) return whole;
    if (row.elided_from != name || row.elided_generation != ui.galleys().generation() ||
        row.elided_ppp != ui.ppp()) {
        row.elided = elide_text_to_width(ui, name, kUiFontSize, max_width);
        row.elided_from = name;
        row.elided_generation = ui.galleys().generation();
        row.elided_ppp = ui.ppp();
    }
    return ui.text(row.elided_layout, row.elided, kUiFontSize);
}

}  // namespace

void opening_files_body(ui_support::Ui& ui, const std::string& title, const std::vector<PendingOpen>& queue,
                        ui_support::Colour muted) {
    const auto& t = ui.tokens();
    NoticeLook& look = notice_look(ui.memory());
    look.rows.resize(queue.size());
    const float width = kOpeningNoticeWidth;
    const auto spinner = [&](ui_support::Rect r, float size) {
        const ui_support::Point c{r.x0 + size / 2, (r.y0 + r.y1) / 2};
        const float radius = size / 2 - 1.5f;
        const float start = static_cast<float>(std::fmod(ui.now() * 4.0, 2 * M_PI));
        std::array<ui_support::Point, 13> arc;
        for (std::size_t i = 0; i < arc.size(); ++i) {
            const float a = start + static_cast<float>(i) * 0.4f;
            arc[i] = {c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
        }
        ui.painter().polyline(arc, t[14], 2, false);
    };
    dialog_text(ui, look.title, title, width, t[5], kNoticeTitleSize, ui_support::FontFamily::semibold);
    dialog_space(ui, width, 12);
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const PendingOpen& r = queue[i];
        // A name its reader has shaped is only placed here; one it has not is shaped below, alike.
        if (r.loader)
            if (const auto shaped = take_shaped_name(*r.loader))
                ui_support::adopt_shaped_galley(ui.galleys(), *shaped, ui.tokens()[5], ui.ppp());
        const ui_support::Rect row = ui.allocate(width, 22);
        spinner(row, 16);
        const ui_support::SharedGalley& g = row_name(ui, look.rows[i], r.name, width - 24);
        ui.painter().galley(g, {row.x0 + 24, (row.y0 + row.y1) / 2 - g->height / 2}, t[5]);
    }
    dialog_space(ui, width, 16);
    const ui_support::Rect last = ui.allocate(width, 18);
    spinner(last, 12);
    const ui_support::SharedGalley& g = ui.text(look.closing, closing_line(), kUiFontSize);
    ui.painter().galley(g, {last.x0 + 20, (last.y0 + last.y1) / 2 - g->height / 2}, muted);
}

}  // namespace brendosta::ui
