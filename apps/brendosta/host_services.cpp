/*
 * Fills the interface's table of platform services with lambdas for file dialogs, the clipboard,
 * the browser, the file manager and the controllers. File dialogs and clipboard_read work on
 * detached threads, which leave their result in a mutex-guarded block shared with a pending object
 * that the interface polls. What HostPrograms found decides which route a dialog takes; the
 * lambdas hold copies of it, and those copies share one last_dialog. The clipboard lambdas share
 * one HostClipboard, and the reading ones ask it before they turn to the system.
 */
#include "apps/brendosta/host_services.h"

#include <map>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "base/log.h"
#include "platform/portal.h"
#include "platform/programs.h"
#include "platform/threads.h"
#include "render/codecs/format_decoders.h"
#include "render/codecs/image_decoder.h"
#include "render/codecs/image_encoders.h"
#include "ui-support/native_window.h"
#include "ui-support/x11_clipboard.h"
#include "ui/files/path_dialog.h"
#include "ui/menus/clipboard_copy.h"

namespace brendosta::app {
namespace {

// A dialog waits for a person; a day is as good as forever.
constexpr double kDialogTimeout = 24 * 3600;
// In seconds, like kDialogTimeout: both are handed to run_program as its time limit.
constexpr double kOpenerTimeout = 60;
constexpr std::chrono::milliseconds kClipboardWait{2000};
// zenity_arguments passes this to zenity and zenity_paths splits on it, so the two must agree. A
// control character is far less likely in a file name than zenity's default separator, the
// vertical bar.
constexpr std::string_view kZenitySeparator = "\x1f";
// Bits 0 to 16; gamepad_mask drops whatever lies above them.
constexpr std::uint32_t kGamepadButtonBits = 0x1FFFFu;  // the 17 buttons the player names

// The handle for a dialog whose answer comes from a worker thread. The worker ends by setting
// either `answer` or `in_app`; in the second case the fallback makes the editor's own dialog, and
// poll and in_app_dialog go to that one from then on. Shared is held by both sides, so the worker
// can still store its result after the handle is gone.
class ProgramDialog final : public ui::PendingPaths, public ui::DrawnDialogSource {
  public:
    struct Shared {
        std::mutex mutex;
        // None while the worker runs; an empty list means the dialog ended without a path.
        std::optional<std::vector<std::string>> answer;
        bool in_app = false;  // the host had no dialog: the interface draws its own
    };
    using Fallback = std::function<ui::DialogHandle()>;
    explicit ProgramDialog(std::shared_ptr<Shared> shared, Fallback fallback = {})
        : shared_(std::move(shared)), fallback_(std::move(fallback)) {}
    std::optional<std::vector<std::string>> poll() override {
        // own_dialog has released the mutex by the time it returns. That matters because
        // std::mutex is not recursive and the next lines lock it again.
        if (ui::PendingPaths* own = own_dialog()) return own->poll();
        std::lock_guard lock(shared_->mutex);
        // A copy, so polling again gives the same answer.
        return shared_->answer;
    }
    ui::PathDialog* in_app_dialog() override {
        // A dynamic_cast of null gives null, so the case without an own dialog needs no test of
        // its own.
        auto* own = dynamic_cast<ui::DrawnDialogSource*>(own_dialog());
        return own ? own->in_app_dialog() : nullptr;
    }

  private:
    // Made on the UI thread, the first time it is asked for after the worker gave up.
    ui::PendingPaths* own_dialog() {
        // own_ and fallback_ are not touched by the worker and need no lock; in_app is written by
        // it and does. Once own_ is set the mutex is no longer taken here.
        if (!own_ && fallback_) {
            std::lock_guard lock(shared_->mutex);
            if (shared_->in_app) own_ = fallback_();
        }
        return own_.get();
    }
    std::shared_ptr<Shared> shared_;
    Fallback fallback_;
    ui::DialogHandle own_;
};

// The switch has no default, so a compiler that checks enum switches can point out a new
// HostDialog value missing here. The return after it serves `folder`.
ui::DialogKind in_app_kind(HostDialog kind) {
    switch (kind) {
        case HostDialog::open:
            return ui::DialogKind::open_one;
        case HostDialog::open_many:
            return ui::DialogKind::open_many;
        case HostDialog::save:
            return ui::DialogKind::save;
        case HostDialog::folder:
            break;
    }
    return ui::DialogKind::folder;
}

// Nothing joins the thread, so `body` must own or share what it uses: the callers capture by value
// or through a shared_ptr. The name is copied into a string because the view may end before the
// thread reads it.
void run_detached(std::string_view name, std::function<void()> body) {
    try {
        std::thread([name = std::string(name), body = std::move(body)] {
            platform::set_current_thread_name(name);
            body();
        }).detach();
    } catch (const std::system_error&) {
        body();
    }
}

constexpr const char* kUtf8Text = "UTF8_STRING";

// The process's X11 clipboard owner, opened the first time something is copied.
class HostClipboard {
  public:
    // Null when no owner could be opened. The attempt is made once and its failure is remembered,
    // so later copies go straight to the toolkit's clipboard.
    ui_support::X11ClipboardOwner* get() {
        if (!tried_) {
            tried_ = true;
            owner_ = ui_support::X11ClipboardOwner::open();
        }
        return owner_.get();
    }
    // What this process offers while it holds the clipboard; null when another program holds it.
    std::shared_ptr<const std::map<std::string, std::string>> own() const {
        // Does not open an owner: before the first copy this is null, and the readers go on to the
        // system's clipboard.
        return owner_ ? owner_->offered() : nullptr;
    }

  private:
    bool tried_ = false;
    std::unique_ptr<ui_support::X11ClipboardOwner> owner_;
};

// A format that is offered but empty gives an empty string; none means that it is not offered.
std::optional<std::string> own_format(const std::map<std::string, std::string>& formats,
                                      std::string_view mime) {
    auto it = formats.find(std::string(mime));
    if (it == formats.end()) return std::nullopt;
    return it->second;
}

// Serves both the process's own formats and those read from another program, so a paste is put
// together the same way from either. A PNG that fails to decode or exceeds the limits leaves the
// image unset, and the other formats still count.
ui::ClipboardContents clipboard_contents(const std::map<std::string, std::string>& formats) {
    ui::ClipboardContents c;
    c.layers = own_format(formats, ui::kPeltoLayersTarget);
    c.html = own_format(formats, "text/html");
    c.text = own_format(formats, kUtf8Text);
    if (auto png = own_format(formats, "image/png")) c.image = clipboard_image_from_png(*png);
    return c;
}

// The answer for a clipboard this process holds itself: there is nothing to wait for, so the first
// poll has it. That poll moves the contents out, so a caller takes them once.
class ReadyClipboard final : public ui::PendingClipboard {
  public:
    explicit ReadyClipboard(ui::ClipboardContents contents) : contents_(std::move(contents)) {}
    std::optional<ui::ClipboardContents> poll() override { return std::move(contents_); }

  private:
    ui::ClipboardContents contents_;
};

// Another program's clipboard, read on a thread of its own so that a slow owner holds no frame; without
// an X display the toolkit's text is read on the UI thread instead.
class ForeignClipboard final : public ui::PendingClipboard {
  public:
    // Written once by the reading thread: `contents` on success, else `no_display`. While neither
    // is set, poll answers none and the caller asks again.
    struct Shared {
        std::mutex mutex;
        std::optional<ui::ClipboardContents> contents;
        bool no_display = false;
    };
    std::optional<ui::ClipboardContents> poll() override {
        std::lock_guard lock(shared->mutex);
        // The toolkit's clipboard is read here, in poll, rather than by the worker, because this
        // runs on the polling thread. It yields text alone, without layers, HTML or image.
        if (shared->no_display) {
            ui::ClipboardContents c;
            c.text = ui_support::clipboard_text();
            return c;
        }
        return std::move(shared->contents);
    }
    // The reading thread holds a second reference, so it can store its result even when this
    // object was dropped meanwhile.
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
};

}  // namespace

// The hook looks up clipboard_set_text when a request arrives, not when it is installed, so the
// services may be filled in later. A request whose parameters are not an object with a string
// "text" is ignored.
void install_host_request_hooks(ui::AppState& app) {
    // What a panel copies goes to the system's clipboard as text.
    app.request_hooks["clipboard.writeText"] = [](ui::AppState& a, const json::Json& p) {
        if (!a.platform.clipboard_set_text || !p.is_object()) return;
        auto it = p.find("text");
        if (it != p.end() && it->is_string())
            a.platform.clipboard_set_text(it->get_ref<const std::string&>());
    };
}

namespace {

// An entry naming a whole file (it holds a dot) is no extension: in the dialog the editor draws, a folder
// holding that file is a choice itself (a plug-in's folder, by its manifest).
bool names_a_file(const std::string& entry) {
    return entry.find('.') != std::string::npos;
}

}  // namespace

// Entries with a dot are dropped first, so a list such as {"manifest.json"} leaves no extension
// and gives no filter, as a folder dialog does. {"png", "jpg"} becomes one filter holding both
// when opening or saving.
std::vector<DialogFilter> dialog_filters(HostDialog kind, const std::vector<std::string>& given) {
    std::vector<std::string> extensions;
    for (const std::string& e : given)
        if (!names_a_file(e)) extensions.push_back(e);
    if (kind == HostDialog::folder || extensions.empty()) return {};
    if (kind != HostDialog::save) return {DialogFilter{"Supported files", extensions}};
    // The comparison is by order as well: {"fig", "pelto"} does not match and becomes the single
    // "File" filter.
    if (extensions == std::vector<std::string>{"pelto", "fig"})
        return {DialogFilter{"Pelto (.pelto)", {"pelto"}}, DialogFilter{".fig (experimental)", {"fig"}}};
    return {DialogFilter{"File", extensions}};
}

// The result is a list of separate arguments, so a title or name with spaces needs no quoting. The
// default name is used when saving and ignored for the other kinds.
std::vector<std::string> zenity_arguments(HostDialog kind, std::string_view title,
                                          std::string_view default_name,
                                          const std::vector<std::string>& extensions) {
    std::vector<std::string> args{"--file-selection", fmt::format("--title={}", title)};
    if (kind == HostDialog::open_many) {
        args.push_back("--multiple");
        args.push_back(fmt::format("--separator={}", kZenitySeparator));
    }
    if (kind == HostDialog::save) {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
        if (!default_name.empty()) args.push_back(fmt::format("--filename={}", default_name));
    }
    if (kind == HostDialog::folder) args.push_back("--directory");
    // Each pattern brings its own leading space, which is why the format below has none after the
    // bar: opening {"png", "jpg"} gives "--file-filter=Supported files | *.png *.jpg".
    for (const DialogFilter& f : dialog_filters(kind, extensions)) {
        std::string patterns;
        for (const std::string& e : f.extensions)
            patterns += fmt::format(" *.{}", e);
        args.push_back(fmt::format("--file-filter={} |{}", f.label, patterns));
    }
    return args;
}

// Splits on kZenitySeparator after removing the line end that closes the output: "/a\x1f/b\n"
// gives "/a" and "/b". A newline inside a path is kept. Empty output gives an empty list, and
// empty pieces are skipped.
std::vector<std::string> zenity_paths(std::string_view output) {
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.remove_suffix(1);
    std::vector<std::string> out;
    while (!output.empty()) {
        const std::size_t cut = output.find(kZenitySeparator);
        std::string_view one = output.substr(0, cut);
        if (!one.empty()) out.emplace_back(one);
        // The last piece has no separator after it; without this break the removal below would
        // start from npos.
        if (cut == std::string_view::npos) break;
        output.remove_prefix(cut + kZenitySeparator.size());
    }
    return out;
}

// Gives none both for data that does not decode and for an image outside the limits, so callers
// cannot tell the two apart.
std::optional<ui::ClipboardImage> clipboard_image_from_png(std::string_view png) {
    render::DecodeLimits limits;
    limits.max_width = limits.max_height = 0;
    // Four bytes for each allowed pixel, 400,000,000 in all, handed to the decoder so that the
    // bound applies during decoding and not just to its result.
    limits.max_alloc = kMaxClipboardPixels * 4;
    auto raster =
        render::codecs::png_decode({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, limits);
    if (!raster) return std::nullopt;
    std::vector<std::uint8_t> rgba = render::raster_to_rgba(*raster);
    // Checked on the converted pixels, so the ClipboardImage returned has exactly width * height *
    // 4 bytes.
    if (!clipboard_image_fits(raster->width, raster->height, rgba.size())) return std::nullopt;
    return ui::ClipboardImage{raster->width, raster->height, std::move(rgba)};
}

bool clipboard_image_fits(std::uint32_t width, std::uint32_t height, std::uint64_t bytes) {
    if (width == 0 || height == 0) return false;
    // Widened before multiplying: 65536 by 65536 would wrap to 0 in 32 bits and pass the limit.
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
    // The limit is tested first, so pixels * 4 is at most 400,000,000 and cannot overflow. An
    // image of 2 by 3 must have 24 bytes.
    return pixels <= kMaxClipboardPixels && bytes == pixels * 4;
}

// The triggers' bits 6 and 7 are cleared first and then set from the analogue values alone.
// Buttons 0xC1 with the left trigger at 0.7 and the right at 0.5 give 0x41: bit 0 stays, bit 6 is
// set, and 0.5 is not above the threshold.
std::uint32_t gamepad_mask(const std::optional<ControllerReading>& first) {
    if (!first) return 0;
    std::uint32_t mask = first->buttons & kGamepadButtonBits & ~0x00C0u;
    if (first->left_trigger > 0.5f) mask |= 1u << 6;
    if (first->right_trigger > 0.5f) mask |= 1u << 7;
    return mask;
}

// Looks programs and variables up once; the result is then copied around, so a program installed
// later is not noticed. portal_bus is left at none.
HostPrograms find_host_programs(const platform::EnvLookup& env) {
    HostPrograms p;
    p.zenity = platform::find_program("zenity", env);
    p.xdg_open = platform::find_program("xdg-open", env);
    // The portal lives on the session bus; without one it is not asked.
    p.use_portal = env("DBUS_SESSION_BUS_ADDRESS").has_value() || env("XDG_RUNTIME_DIR").has_value();
    // Empty when HOME is not set.
    p.home = env("HOME").value_or("");
    return p;
}

void reveal_in_folder(const HostPrograms& programs, const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "/a/b.png" gives "/a", "/b.png" gives "/", and a bare "b.png" gives the current folder. The
    // root needs its own case because substr(0, 0) would be empty.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (!programs.xdg_open) {
        base::log(kServicesTarget, base::LogLevel::Warn,
                  fmt::format("show in folder: {}: xdg-open is not installed", path));
        return;
    }
    // On a thread because the opener may take up to kOpenerTimeout to return. `path` goes along
    // for the log message.
    run_detached("brendosta-reveal", [opener = *programs.xdg_open, folder, path] {
        auto ran = platform::run_program(opener, {folder}, kOpenerTimeout);
        if (!ran)
            base::log(kServicesTarget, base::LogLevel::Warn,
                      fmt::format("show in folder: {}: {}", path, ran.error()));
    });
}

// The extensions are used twice: dialog_filters takes the plain ones, and the loop further down
// picks the entries with a dot, which name a file that marks a folder as a choice. With several
// such entries the last one stays as folder_marker.
ui::DialogHandle start_in_app_dialog(const HostPrograms& programs, HostDialog kind, std::string title,
                                     std::string default_name, const std::vector<std::string>& extensions) {
    std::vector<ui::PathFilter> filters;
    for (DialogFilter& f : dialog_filters(kind, extensions))
        filters.push_back(ui::PathFilter{std::move(f.label), std::move(f.extensions)});
    const std::string start = programs.last_dialog ? programs.last_dialog->folder : std::string();
    ui::PathDialog dialog = ui::open_path_dialog(in_app_kind(kind), std::move(title), std::move(default_name),
                                                 std::move(filters), start, programs.home);
    for (const std::string& e : extensions)
        if (names_a_file(e)) dialog.folder_marker = e;
    // Passes on the shared memory itself, not a copy, so that what this dialog leaves there is
    // found by the next one, whichever copy of HostPrograms starts it.
    return std::make_shared<ui::InAppPathDialog>(std::move(dialog), programs.last_dialog);
}

// Returns at once with a handle to poll. The worker tries the portal, then zenity, and otherwise
// sets in_app so that the handle makes the editor's own dialog on the polling side.
ui::DialogHandle start_host_dialog(const HostPrograms& programs, HostDialog kind, std::string title,
                                   std::string default_name, std::vector<std::string> extensions) {
    if (!programs.use_portal && !programs.zenity)
        return start_in_app_dialog(programs, kind, std::move(title), std::move(default_name), extensions);
    auto shared = std::make_shared<ProgramDialog::Shared>();
    // Must be built before the worker's lambda: it copies title, default_name and extensions,
    // which that lambda then moves away.
    ProgramDialog::Fallback fallback = [programs, kind, title, default_name, extensions] {
        return start_in_app_dialog(programs, kind, title, default_name, extensions);
    };
    run_detached("brendosta-dialog", [shared, programs, kind, title = std::move(title),
                                      default_name = std::move(default_name),
                                      extensions = std::move(extensions)] {
        std::vector<std::string> paths;
        platform::PortalDialog dialog;
        // The cast takes the number over as it is, so PortalDialog::Kind must list its values in
        // the same order as HostDialog.
        dialog.kind = static_cast<platform::PortalDialog::Kind>(kind);
        dialog.title = title;
        dialog.current_name = default_name;
        for (const DialogFilter& f : dialog_filters(kind, extensions))
            dialog.filters.push_back(platform::PortalFilter{f.label, f.extensions});
        // Starts as an error, so that without a portal the code below goes on to zenity and the
        // log line has a reason to print.
        tl::expected<std::vector<std::string>, std::string> chosen =
            tl::unexpected(std::string("no session bus"));
        if (programs.use_portal) chosen = platform::portal_file_dialog(dialog, programs.portal_bus);
        // A list from the portal, even an empty one, settles the dialog; just an error leads on to
        // zenity.
        if (chosen) {
            paths = std::move(*chosen);
        } else if (programs.zenity) {
            auto ran = platform::run_program(
                *programs.zenity, zenity_arguments(kind, title, default_name, extensions), kDialogTimeout);
            // Cancelled (status 1) or failed: no path.
            if (ran && ran->exit_status == 0) paths = zenity_paths(ran->output);
        } else {
            base::log(kServicesTarget, base::LogLevel::Info,
                      fmt::format("file dialog: {}; zenity is not installed: the editor draws its own",
                                  chosen.error()));
            std::lock_guard lock(shared->mutex);
            shared->in_app = true;
            return;
        }
        // Locked only now, after the dialog has ended, so polls are not held up while it is open.
        // An empty list is stored too, since it tells the poller that waiting is over.
        std::lock_guard lock(shared->mutex);
        shared->answer = std::move(paths);
    });
    return std::make_shared<ProgramDialog>(shared, std::move(fallback));
}

// The lambdas own what they need, a copy of `programs` or a share of the clipboard owner, so they
// can outlive the arguments given here.
void install_host_services(ui::PlatformServices& services, const HostPrograms& programs) {
    services.pick_files_dialog = [programs](std::string_view title, const std::vector<std::string>& ext) {
        return start_host_dialog(programs, HostDialog::open_many, std::string(title), {}, ext);
    };
    services.pick_file_dialog = [programs](std::string_view title, const std::vector<std::string>& ext) {
        return start_host_dialog(programs, HostDialog::open, std::string(title), {}, ext);
    };
    services.save_file_dialog = [programs](std::string_view title, std::string_view name,
                                           const std::vector<std::string>& ext) {
        return start_host_dialog(programs, HostDialog::save, std::string(title), std::string(name), ext);
    };
    services.pick_folder_dialog = [programs](std::string_view title) {
        return start_host_dialog(programs, HostDialog::folder, std::string(title), {}, {});
    };
    services.reveal_in_folder = [programs](const std::string& path) { reveal_in_folder(programs, path); };
    // On X11 one owner of the process holds what it copies (text and images alike): the process reads
    // its own clipboard from it without a round trip; without X the toolkit's text clipboard serves.
    auto owner = std::make_shared<HostClipboard>();
    services.clipboard_set_text = [owner](std::string_view text) {
        if (auto* o = owner->get())
            o->offer(ui_support::text_clipboard_formats(text));
        else
            ui_support::set_clipboard_text(text);
    };
    // Another process of this program reads the layers first; every other program reads the text.
    services.clipboard_set_layers = [owner](std::string_view text, std::string_view layers) {
        if (auto* o = owner->get()) {
            std::map<std::string, std::string> formats = ui_support::text_clipboard_formats(text);
            // The layers are added to the text formats and both are offered in one call, so one
            // copy serves both kinds of reader. Without an owner the layers are left out and the
            // text alone is set.
            formats.emplace(std::string(ui::kPeltoLayersTarget), std::string(layers));
            o->offer(std::move(formats));
        } else {
            ui_support::set_clipboard_text(text);
        }
    };
    services.clipboard_text = [owner]() -> std::optional<std::string> {
        // While this process holds the clipboard its answer is final: after copying an image there
        // is no text, and the toolkit is not asked for any.
        if (auto own = owner->own()) return own_format(*own, kUtf8Text);
        return ui_support::clipboard_text();
    };
    services.clipboard_html = [owner]() -> std::optional<std::string> {
        if (auto own = owner->own()) return own_format(*own, "text/html");
        return ui_support::read_x11_clipboard("text/html", kClipboardWait);
    };
    services.clipboard_set_image = [owner](std::uint32_t width, std::uint32_t height,
                                           const std::vector<std::uint8_t>& rgba) {
        // Tested before encoding, so the encoder gets a buffer that matches the two sides.
        if (!clipboard_image_fits(width, height, rgba.size())) return;
        auto png = render::encode_png_rgba(rgba, width, height, std::nullopt, 6);
        if (!png) return;
        // Without an owner the image is not copied: the toolkit's clipboard is used here for text
        // alone.
        if (auto* o = owner->get()) o->offer({{"image/png", std::string(png->begin(), png->end())}});
    };
    // Reads on the calling thread, with kClipboardWait as the limit, unlike clipboard_read, which
    // leaves another program's clipboard to a worker.
    services.clipboard_image = [owner]() -> std::optional<ui::ClipboardImage> {
        std::optional<std::string> png;
        if (auto own = owner->own())
            png = own_format(*own, "image/png");
        else
            png = ui_support::read_x11_clipboard("image/png", kClipboardWait);
        if (!png) return std::nullopt;
        return clipboard_image_from_png(*png);
    };
    services.clipboard_read = [owner]() -> std::shared_ptr<ui::PendingClipboard> {
        // Answered without a thread, from the formats in memory; the PNG, if there is one, is
        // decoded during this call.
        if (auto own = owner->own()) return std::make_shared<ReadyClipboard>(clipboard_contents(*own));
        auto read = std::make_shared<ForeignClipboard>();
        run_detached("brendosta-clipboard", [shared = read->shared] {
            std::optional<std::map<std::string, std::string>> formats =
                ui_support::read_x11_clipboard_formats(
                    {std::string(ui::kPeltoLayersTarget), "text/html", kUtf8Text, "image/png"},
                    kClipboardWait);
            // Taken after the read, so a poll made in the meantime does not wait for a slow owner.
            std::lock_guard lock(shared->mutex);
            if (formats)
                shared->contents = clipboard_contents(*formats);
            else
                shared->no_display = true;
        });
        return read;
    };
    // Copies the toolkit's state into a ControllerReading, which keeps gamepad_mask free of
    // toolkit types.
    services.gamepad_buttons = [] {
        const std::optional<ui_support::ControllerState> c = ui_support::first_controller_state();
        if (!c) return gamepad_mask(std::nullopt);
        return gamepad_mask(ControllerReading{c->buttons, c->left_trigger, c->right_trigger});
    };
    // An open_url that was set before this call is kept.
    if (!services.open_url) {
        services.open_url = [programs](std::string_view url) {
            run_detached("brendosta-browser", [programs, url = std::string(url)] {
                // xdg-open is tried when the portal is not used or did not open the address. Its
                // result is dropped, and with neither route nothing happens.
                if (programs.use_portal && platform::portal_open_uri(url)) return;
                if (programs.xdg_open) (void)platform::run_program(*programs.xdg_open, {url}, kOpenerTimeout);
            });
        };
    }
}

}  // namespace brendosta::app
