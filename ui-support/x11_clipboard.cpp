#include "ui-support/x11_clipboard.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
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

// One transfer in INCR chunks to a requestor's property.
struct Transfer {
    Window requestor = 0;
    Atom property = 0, type = 0;
    std::string data;
    std::size_t sent = 0;
    bool done = false;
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
    void offer(std::map<std::string, std::string> formats) override {
        {
            std::lock_guard lock(mutex_);
            pending_ = std::move(formats);
        }
        poke();
    }
    bool owning() const override { return owning_.load(); }

  private:
    void poke() {
        if (wake_[1] >= 0) {
            const char c = 1;
            (void)!::write(wake_[1], &c, 1);
        }
    }
    void loop() {
        while (!stopping_.load()) {
            {
                std::lock_guard lock(mutex_);
                if (pending_) {
                    formats_.clear();
                    for (auto& [mime, bytes] : *pending_)
                        formats_[XInternAtom(d_, mime.c_str(), False)] = std::move(bytes);
                    pending_.reset();
                    XSetSelectionOwner(d_, clipboard_, window_, CurrentTime);
                    owning_.store(XGetSelectionOwner(d_, clipboard_) == window_);
                    XFlush(d_);
                }
            }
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
                formats_.clear();
            } else if (e.type == SelectionRequest) {
                answer(e.xselectionrequest);
            } else if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) {
                continue_transfer(e.xproperty.window, e.xproperty.atom);
            }
        }
    }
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
            for (const auto& [atom, bytes] : formats_)
                list.push_back(atom);
            XChangeProperty(d_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list.data()),
                            static_cast<int>(list.size()));
            reply.property = property;
        } else if (auto it = formats_.find(r.target); it != formats_.end()) {
            if (it->second.size() <= kSelectionChunk) {
                XChangeProperty(d_, r.requestor, property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(it->second.data()),
                                static_cast<int>(it->second.size()));
            } else {
                // INCR: the size first; the chunks follow each time the requestor deletes the property.
                XSelectInput(d_, r.requestor, PropertyChangeMask);
                const long size = static_cast<long>(it->second.size());
                XChangeProperty(d_, r.requestor, property, incr_, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                transfers_.push_back(Transfer{r.requestor, property, r.target, it->second, 0, false});
            }
            reply.property = property;
        }
        XSendEvent(d_, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(d_);
    }
    void continue_transfer(Window w, Atom property) {
        for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
            if (it->requestor != w || it->property != property) continue;
            const std::size_t n = std::min(kSelectionChunk, it->data.size() - it->sent);
            XChangeProperty(d_, w, property, it->type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(it->data.data() + it->sent),
                            static_cast<int>(n));
            it->sent += n;
            XFlush(d_);
            // The last, empty chunk ends the transfer.
            if (n == 0) transfers_.erase(it);
            return;
        }
    }

    Display* d_;
    Window window_ = 0;
    Atom clipboard_ = 0, targets_ = 0, incr_ = 0;
    std::map<Atom, std::string> formats_;  // the owner thread's
    std::vector<Transfer> transfers_;
    std::mutex mutex_;
    std::optional<std::map<std::string, std::string>> pending_;
    std::atomic<bool> owning_{false};
    std::atomic<bool> stopping_{false};
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

Display* open_display(const std::optional<std::string>& name) {
    return XOpenDisplay(name ? name->c_str() : nullptr);
}

}  // namespace

std::unique_ptr<X11ClipboardOwner> X11ClipboardOwner::open(const std::optional<std::string>& display) {
    Display* d = open_display(display);
    if (!d) return nullptr;
    return std::make_unique<Owner>(d);
}

std::optional<std::string> read_x11_clipboard(std::string_view mime, std::chrono::milliseconds timeout,
                                              const std::optional<std::string>& display) {
    Display* d = open_display(display);
    if (!d) return std::nullopt;
    struct Closer {
        Display* d;
        Window w;
        ~Closer() {
            XDestroyWindow(d, w);
            XCloseDisplay(d);
        }
    } closer{d, XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0)};
    const Window w = closer.w;
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom target = XInternAtom(d, std::string(mime).c_str(), False);
    const Atom property = XInternAtom(d, "PELTO_CLIPBOARD", False);
    const Atom incr = XInternAtom(d, "INCR", False);
    if (XGetSelectionOwner(d, clipboard) == None) return std::nullopt;
    XSelectInput(d, w, PropertyChangeMask);
    XConvertSelection(d, clipboard, target, property, w, CurrentTime);
    XFlush(d);
    const auto deadline = Clock::now() + timeout;
    XEvent e;
    for (;;) {
        if (!next_event(d, e, deadline)) return std::nullopt;
        if (e.type == SelectionNotify && e.xselection.requestor == w) break;
    }
    if (e.xselection.property == None) return std::nullopt;
    // Reads the property whole and deletes it (which asks an INCR owner for the next chunk).
    auto take = [&](Atom& type) -> std::optional<std::string> {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, w, property, 0, static_cast<long>(kMaxSelectionBytes / 4), True,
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
    };
    Atom type = 0;
    auto first = take(type);
    if (!first) return std::nullopt;
    if (type != incr) return first;
    std::string value;
    for (;;) {
        if (!next_event(d, e, deadline)) return std::nullopt;
        if (e.type != PropertyNotify || e.xproperty.window != w || e.xproperty.atom != property ||
            e.xproperty.state != PropertyNewValue)
            continue;
        auto chunk = take(type);
        if (!chunk) return std::nullopt;
        if (chunk->empty()) return value;
        if (value.size() + chunk->size() > kMaxSelectionBytes) return std::nullopt;
        value += *chunk;
    }
}

}  // namespace brendosta::ui_support
