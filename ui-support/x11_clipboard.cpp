#include "ui-support/x11_clipboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

// Last: its macros (None, Status, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace brendosta::ui_support {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for the next event of the connection until `deadline`; false when none came.
bool next_event(Display* d, XEvent& e, Clock::time_point deadline) {
    while (!XPending(d)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::min<long long>(left, 100))) < 0) return false;
    }
    XNextEvent(d, &e);
    return true;
}

// The time a requestor gets to take each INCR chunk before its transfer is dropped.
constexpr std::chrono::seconds kTransferPatience{30};

using Formats = std::map<std::string, std::string>;

// One transfer in INCR chunks to a requestor's property; it holds the offer it sends from, which a new
// offer does not end.
struct Transfer {
    Window requestor = 0;
    Atom property = 0, type = 0;
    std::shared_ptr<const Formats> offer;
    const std::string* data = nullptr;
    std::size_t sent = 0;
    Clock::time_point last{};
};

class Owner final : public X11ClipboardOwner {
  public:
    explicit Owner(Display* d) : d_(d) {
        window_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(d_, "CLIPBOARD", False);
        targets_ = XInternAtom(d_, "TARGETS", False);
        incr_ = XInternAtom(d_, "INCR", False);
        XFlush(d_);
        if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
        thread_ = std::thread([this] { loop(); });
    }
    ~Owner() override {
        stopping_.store(true);
        poke();
        if (thread_.joinable()) thread_.join();
        XDestroyWindow(d_, window_);
        XCloseDisplay(d_);
        for (int fd : wake_)
            if (fd >= 0) ::close(fd);
    }
    void offer(Formats formats) override {
        {
            std::lock_guard lock(mutex_);
            offered_ = std::make_shared<const Formats>(std::move(formats));
            pending_ = true;
        }
        poke();
    }
    bool owning() const override { return owning_.load(); }
    std::shared_ptr<const Formats> offered() const override {
        std::lock_guard lock(mutex_);
        return offered_;
    }

  private:
    void poke() {
        if (wake_[1] >= 0) {
            const char c = 1;
            (void)!::write(wake_[1], &c, 1);
        }
    }
    void take_offer() {
        std::lock_guard lock(mutex_);
        if (!pending_) return;
        pending_ = false;
        current_ = offered_;
        atoms_.clear();
        if (current_)
            for (const auto& [mime, bytes] : *current_)
                atoms_[XInternAtom(d_, mime.c_str(), False)] = &bytes;
        XSetSelectionOwner(d_, clipboard_, window_, CurrentTime);
        owning_.store(XGetSelectionOwner(d_, clipboard_) == window_);
        XFlush(d_);
    }
    void loop() {
        while (!stopping_.load()) {
            take_offer();
            drop_stale_transfers();
            if (!XPending(d_)) {
                pollfd p[2] = {{ConnectionNumber(d_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
                ::poll(p, wake_[0] >= 0 ? 2 : 1, 200);
                if (p[1].revents & POLLIN) {
                    char buffer[64];
                    (void)!::read(wake_[0], buffer, sizeof buffer);
                }
                if (!XPending(d_)) continue;
            }
            XEvent e;
            XNextEvent(d_, &e);
            if (e.type == SelectionClear) {
                owning_.store(false);
                current_.reset();
                atoms_.clear();
                std::lock_guard lock(mutex_);
                if (!pending_) offered_.reset();
            } else if (e.type == SelectionRequest) {
                answer(e.xselectionrequest);
            } else if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) {
                continue_transfer(e.xproperty.window, e.xproperty.atom);
            } else if (e.type == DestroyNotify) {
                // A requestor that went away takes no more chunks.
                std::erase_if(transfers_,
                              [&](const Transfer& t) { return t.requestor == e.xdestroywindow.window; });
            }
        }
    }
    void drop_stale_transfers() {
        const auto now = Clock::now();
        std::erase_if(transfers_, [&](const Transfer& t) { return now - t.last > kTransferPatience; });
    }
    // A requestor may be gone by the time its answer is sent: the X error that makes is logged by the
    // process's error handler, and the answer is lost with the window.
    void answer(const XSelectionRequestEvent& r) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = r.display;
        reply.requestor = r.requestor;
        reply.selection = r.selection;
        reply.target = r.target;
        reply.time = r.time;
        // Old clients name no property: the target stands for it.
        const Atom property = r.property == None ? r.target : r.property;
        reply.property = None;
        if (r.target == targets_) {
            std::vector<Atom> list{targets_};
            for (const auto& [atom, bytes] : atoms_)
                list.push_back(atom);
            XChangeProperty(d_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list.data()),
                            static_cast<int>(list.size()));
            reply.property = property;
        } else if (auto it = atoms_.find(r.target); it != atoms_.end()) {
            const std::string& bytes = *it->second;
            if (bytes.size() <= kSelectionChunk) {
                XChangeProperty(d_, r.requestor, property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
            } else {
                // INCR: the size first; the chunks follow each time the requestor deletes the property.
                XSelectInput(d_, r.requestor, PropertyChangeMask | StructureNotifyMask);
                const long size = static_cast<long>(bytes.size());
                XChangeProperty(d_, r.requestor, property, incr_, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                transfers_.push_back(
                    Transfer{r.requestor, property, r.target, current_, &bytes, 0, Clock::now()});
            }
            reply.property = property;
        }
        XSendEvent(d_, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(d_);
    }
    void continue_transfer(Window w, Atom property) {
        for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
            if (it->requestor != w || it->property != property) continue;
            const std::size_t n = std::min(kSelectionChunk, it->data->size() - it->sent);
            XChangeProperty(d_, w, property, it->type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(it->data->data() + it->sent),
                            static_cast<int>(n));
            it->sent += n;
            it->last = Clock::now();
            XFlush(d_);
            // The last, empty chunk ends the transfer.
            if (n == 0) transfers_.erase(it);
            return;
        }
    }

    Display* d_;
    Window window_ = 0;
    Atom clipboard_ = 0, targets_ = 0, incr_ = 0;
    // The owner thread's: the offer it serves and its formats by atom.
    std::shared_ptr<const Formats> current_;
    std::map<Atom, const std::string*> atoms_;
    std::vector<Transfer> transfers_;
    mutable std::mutex mutex_;
    std::shared_ptr<const Formats> offered_;  // the last offer, until the clipboard is taken
    bool pending_ = false;                    // not yet taken by the owner thread
    std::atomic<bool> owning_{false};
    std::atomic<bool> stopping_{false};
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

bool ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

Display* open_display(const std::optional<std::string>& name) {
    return XOpenDisplay(name ? name->c_str() : nullptr);
}

}  // namespace

std::unique_ptr<X11ClipboardOwner> X11ClipboardOwner::open(const std::optional<std::string>& display) {
    Display* d = open_display(display);
    if (!d) return nullptr;
    return std::make_unique<Owner>(d);
}

std::map<std::string, std::string> text_clipboard_formats(std::string_view text) {
    std::map<std::string, std::string> out{{"UTF8_STRING", std::string(text)},
                                           {"text/plain;charset=utf-8", std::string(text)}};
    if (ascii(text))
        for (const char* old : {"STRING", "TEXT", "text/plain"})
            out[old] = std::string(text);
    return out;
}

namespace {

// One connection and window asking the clipboard's owner for values, all before one deadline.
class Reader {
  public:
    Reader(Display* d, Clock::time_point deadline) : d_(d), deadline_(deadline) {
        w_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(d, "CLIPBOARD", False);
        property_ = XInternAtom(d, "PELTO_CLIPBOARD", False);
        incr_ = XInternAtom(d, "INCR", False);
        XSelectInput(d, w_, PropertyChangeMask);
    }
    ~Reader() {
        XDestroyWindow(d_, w_);
        XCloseDisplay(d_);
    }
    bool has_owner() const { return XGetSelectionOwner(d_, clipboard_) != None; }
    Atom atom(std::string_view name) const { return XInternAtom(d_, std::string(name).c_str(), False); }
    // The owner's value for the target: none when it lacks it, doesn't answer in time or passes the limit.
    // After a timeout nothing more is asked: a late answer would be taken for the next one's.
    std::optional<std::string> convert(Atom target) {
        if (timed_out_) return std::nullopt;
        XDeleteProperty(d_, w_, property_);
        XConvertSelection(d_, clipboard_, target, property_, w_, CurrentTime);
        XFlush(d_);
        XEvent e;
        for (;;) {
            if (!next_event(d_, e, deadline_)) {
                timed_out_ = true;
                return std::nullopt;
            }
            if (e.type == SelectionNotify && e.xselection.requestor == w_) break;
        }
        if (e.xselection.property == None) return std::nullopt;
        Atom type = 0;
        auto first = take(type);
        if (!first) return std::nullopt;
        if (type != incr_) return first;
        std::string value;
        for (;;) {
            if (!next_event(d_, e, deadline_)) {
                timed_out_ = true;
                return std::nullopt;
            }
            if (e.type != PropertyNotify || e.xproperty.window != w_ || e.xproperty.atom != property_ ||
                e.xproperty.state != PropertyNewValue)
                continue;
            auto chunk = take(type);
            if (!chunk) return std::nullopt;
            if (chunk->empty()) return value;
            if (value.size() + chunk->size() > kMaxSelectionBytes) return std::nullopt;
            value += *chunk;
        }
    }

  private:
    // Reads the property whole and deletes it (which asks an INCR owner for the next chunk).
    std::optional<std::string> take(Atom& type) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d_, w_, property_, 0, static_cast<long>(kMaxSelectionBytes / 4), True,
                               AnyPropertyType, &type, &format, &count, &after, &data) != Success)
            return std::nullopt;
        std::string out;
        if (data) {
            const std::size_t unit = format == 32 ? sizeof(long) : format == 16 ? 2 : 1;
            out.assign(reinterpret_cast<const char*>(data), count * unit);
            XFree(data);
        }
        if (after > 0) return std::nullopt;  // past the limit
        return out;
    }

    Display* d_;
    Clock::time_point deadline_;
    Window w_ = 0;
    Atom clipboard_ = 0, property_ = 0, incr_ = 0;
    bool timed_out_ = false;
};

}  // namespace

std::optional<std::string> read_x11_clipboard(std::string_view mime, std::chrono::milliseconds timeout,
                                              const std::optional<std::string>& display) {
    Display* d = open_display(display);
    if (!d) return std::nullopt;
    Reader reader(d, Clock::now() + timeout);
    if (!reader.has_owner()) return std::nullopt;
    return reader.convert(reader.atom(mime));
}

std::optional<std::map<std::string, std::string>> read_x11_clipboard_formats(
    const std::vector<std::string>& mimes, std::chrono::milliseconds timeout,
    const std::optional<std::string>& display) {
    Display* d = open_display(display);
    if (!d) return std::nullopt;
    Reader reader(d, Clock::now() + timeout);
    std::map<std::string, std::string> out;
    if (!reader.has_owner()) return out;
    // The targets first: a format the owner lacks is not asked for (some owners never answer those).
    std::vector<Atom> targets;
    if (auto list = reader.convert(reader.atom("TARGETS"))) {
        const std::size_t n = list->size() / sizeof(long);
        for (std::size_t i = 0; i < n; ++i) {
            long a = 0;
            std::memcpy(&a, list->data() + i * sizeof(long), sizeof(long));
            targets.push_back(static_cast<Atom>(a));
        }
    }
    for (const std::string& mime : mimes) {
        const Atom a = reader.atom(mime);
        if (!targets.empty() && std::find(targets.begin(), targets.end(), a) == targets.end()) continue;
        if (auto value = reader.convert(a)) out[mime] = std::move(*value);
    }
    return out;
}

}  // namespace brendosta::ui_support
