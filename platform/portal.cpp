/*
 * Talks to the desktop over the session bus: file dialogs and opening a URI through the portal,
 * and showing an item in the file manager. Each of these calls opens its own connection, sends one
 * request message and closes the connection on return. For a dialog the reply only names a
 * request; the chosen files come later in a Response signal, so the subscription is made before
 * the call and a loop then waits for the signal. Two helpers translate between paths and the file
 * URIs used on the bus.
 */
#include "platform/portal.h"

#include <dbus/dbus.h>

#include <atomic>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "platform/dbus_bus.h"

namespace brendosta::platform {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
// Bounds the wait for a method's reply, not the time a person spends in the dialog.
constexpr int kCallTimeoutMs = 10000;

std::atomic<std::uint64_t> g_token{0};

std::string take_error(DBusError& e, std::string_view fallback) {
    std::string text = dbus_error_is_set(&e) && e.message ? std::string(e.message) : std::string(fallback);
    dbus_error_free(&e);
    return text;
}

// Owns one private connection. Moving empties the source, whose destructor then does nothing;
// libdbus wants such a connection closed before its last reference is dropped.
class Bus {
  public:
    Bus() = default;
    explicit Bus(DBusConnection* c) : c_(c) {}
    Bus(Bus&& o) noexcept : c_(std::exchange(o.c_, nullptr)) {}
    Bus& operator=(Bus&&) = delete;
    ~Bus() {
        if (!c_) return;
        dbus_connection_close(c_);
        dbus_connection_unref(c_);
    }
    DBusConnection* get() const { return c_; }

  private:
    DBusConnection* c_ = nullptr;
};

// Owns one reference to a message, possibly null, so get() is tested after creating one. It can be
// neither copied nor moved, which keeps the reference from being dropped twice.
class Message {
  public:
    explicit Message(DBusMessage* m) : m_(m) {}
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    ~Message() {
        if (m_) dbus_message_unref(m_);
    }
    DBusMessage* get() const { return m_; }

  private:
    DBusMessage* m_;
};

tl::expected<Bus, std::string> connect(const std::optional<std::string>& address) {
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* c = open_private_bus(address, DBUS_BUS_SESSION, err);
    if (!c) return tl::unexpected(take_error(err, "no session bus"));
    return Bus(c);
}

void append_string(DBusMessageIter* it, const std::string& s) {
    // libdbus takes the address of the pointer, not the pointer itself, and copies the text into
    // the message.
    const char* p = s.c_str();
    dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &p);
}

// One entry of an a{sv} options dictionary; `fill` appends the variant's value.
template <class Fill>
void dict_entry(DBusMessageIter* dict, const char* key, const char* signature, Fill fill) {
    DBusMessageIter entry, variant;
    // Containers nest as entry, then variant, and must be closed in the reverse order; the outer
    // iterator may not be appended to while an inner one is open.
    dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
    fill(&variant);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(dict, &entry);
}

void dict_string(DBusMessageIter* dict, const char* key, const std::string& value) {
    dict_entry(dict, key, "s", [&](DBusMessageIter* v) { append_string(v, value); });
}

void dict_bool(DBusMessageIter* dict, const char* key, bool value) {
    dict_entry(dict, key, "b", [&](DBusMessageIter* v) {
        // dbus_bool_t is 32 bits wide, and libdbus reads that many from the address; a C++ bool is
        // too small.
        const dbus_bool_t b = value ? TRUE : FALSE;
        dbus_message_iter_append_basic(v, DBUS_TYPE_BOOLEAN, &b);
    });
}

void append_filter(DBusMessageIter* it, const PortalFilter& f) {
    DBusMessageIter filter, patterns;
    // Builds one (sa(us)): the label, then a pair for each extension, so "png" becomes (0,
    // "*.png").
    dbus_message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &filter);
    append_string(&filter, f.label);
    dbus_message_iter_open_container(&filter, DBUS_TYPE_ARRAY, "(us)", &patterns);
    for (const std::string& e : f.extensions) {
        DBusMessageIter pattern;
        dbus_message_iter_open_container(&patterns, DBUS_TYPE_STRUCT, nullptr, &pattern);
        const dbus_uint32_t glob = 0;
        dbus_message_iter_append_basic(&pattern, DBUS_TYPE_UINT32, &glob);
        append_string(&pattern, "*." + e);
        dbus_message_iter_close_container(&patterns, &pattern);
    }
    dbus_message_iter_close_container(&filter, &patterns);
    dbus_message_iter_close_container(it, &filter);
}

// The object path the portal will give the request (the sender's unique name without its colon, dots as
// underscores, then the token), so that its answer can be listened for before the call returns.
std::string request_path(DBusConnection* c, const std::string& token) {
    // ":1.42" with the token "pelto0" gives /org/freedesktop/portal/desktop/request/1_42/pelto0.
    std::string sender = dbus_bus_get_unique_name(c) ? dbus_bus_get_unique_name(c) : "";
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (char& ch : sender)
        if (ch == '.') ch = '_';
    return fmt::format("{}/request/{}/{}", kPortalPath, sender, token);
}

void listen_to(DBusConnection* c, const std::string& path) {
    DBusError err;
    dbus_error_init(&err);
    const std::string rule =
        fmt::format("type='signal',interface='{}',member='Response',path='{}'", kRequestInterface, path);
    // Passing an error makes libdbus wait for the bus to answer, so the rule is not still on its
    // way when this returns.
    dbus_bus_add_match(c, rule.c_str(), &err);
    dbus_error_free(&err);
}

// The "uris" of a Response's results.
std::vector<std::string> response_paths(DBusMessage* m, dbus_uint32_t& response) {
    // Expects a number and then an a{sv} dictionary. response is written only when the number is
    // there, so the caller's starting value survives a malformed signal. Types are tested before
    // values are read, because get_basic writes by the actual type into whatever it is given.
    std::vector<std::string> out;
    DBusMessageIter it;
    if (!dbus_message_iter_init(m, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_UINT32)
        return out;
    dbus_message_iter_get_basic(&it, &response);
    if (!dbus_message_iter_next(&it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY) return out;
    DBusMessageIter dict;
    dbus_message_iter_recurse(&it, &dict);
    for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
        DBusMessageIter entry, variant, list;
        dbus_message_iter_recurse(&dict, &entry);
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        // The step to the entry's value happens inside the condition, so the recursion below lands
        // on the variant.
        if (std::string_view(key) != "uris" || !dbus_message_iter_next(&entry)) continue;
        dbus_message_iter_recurse(&entry, &variant);
        if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY) continue;
        dbus_message_iter_recurse(&variant, &list);
        for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRING; dbus_message_iter_next(&list)) {
            const char* uri = nullptr;
            dbus_message_iter_get_basic(&list, &uri);
            // A URI that is no local file is dropped, so the result can be shorter than the list.
            if (auto path = file_uri_path(uri)) out.push_back(std::move(*path));
        }
    }
    return out;
}

tl::expected<Message, std::string> call(DBusConnection* c, DBusMessage* msg) {
    DBusError err;
    dbus_error_init(&err);
    // Blocks until the reply or the timeout; an error reply also gives null, with err set. Signals
    // that arrive meanwhile stay queued, which the dialog relies on for an early Response. The
    // caller keeps its reference to msg.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(c, msg, kCallTimeoutMs, &err);
    if (!reply) return tl::unexpected(take_error(err, "no answer"));
    return tl::expected<Message, std::string>(tl::in_place, reply);
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> file_uri_path(std::string_view uri) {
    constexpr std::string_view kScheme = "file://";
    if (!uri.starts_with(kScheme)) return std::nullopt;
    uri.remove_prefix(kScheme.size());
    const std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = uri.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::nullopt;
    uri.remove_prefix(slash);
    std::string out;
    out.reserve(uri.size());
    for (std::size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] != '%') {
            out += uri[i];
            continue;
        }
        // Both digits must lie inside the text: "/a%2" has size 4 and its percent sign at 2, and 2
        // + 2 >= 4 refuses it.
        if (i + 2 >= uri.size()) return std::nullopt;
        const int hi = hex_value(uri[i + 1]), lo = hex_value(uri[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        const char c = static_cast<char>(hi * 16 + lo);
        // An escaped NUL would end the path early in a C call that takes it.
        if (c == '\0') return std::nullopt;
        out += c;
        i += 2;
    }
    return out;
}

std::string path_file_uri(std::string_view path) {
    std::string out = "file://";
    // Bytes are taken as unsigned, so those above 127 print as two digits: UTF-8 "é" becomes
    // %C3%A9. The percent sign is escaped too, so file_uri_path gives back an absolute path
    // without NUL bytes unchanged; a relative one would have its first part read as the host.
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain)
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

// Blocks the calling thread until the dialog is answered or the bus is lost. Cancelling is no
// error: it gives an empty list, while an error text stands for a failed connection, message or
// call.
tl::expected<std::vector<std::string>, std::string> portal_file_dialog(
    const PortalDialog& dialog, const std::optional<std::string>& bus) {
    auto connected = connect(bus);
    if (!connected) return tl::unexpected(connected.error());
    DBusConnection* c = connected->get();
    const std::string token = fmt::format("pelto{}", g_token.fetch_add(1));
    const std::string expected_path = request_path(c, token);
    listen_to(c, expected_path);

    const bool save = dialog.kind == PortalDialog::Kind::save;
    Message msg(dbus_message_new_method_call(kPortal, kPortalPath, "org.freedesktop.portal.FileChooser",
                                             save ? "SaveFile" : "OpenFile"));
    if (!msg.get()) return tl::unexpected(std::string("out of memory"));
    DBusMessageIter args, dict;
    dbus_message_iter_init_append(msg.get(), &args);
    append_string(&args, "");
    append_string(&args, dialog.title);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
    dict_string(&dict, "handle_token", token);
    dict_bool(&dict, "modal", true);
    if (dialog.kind == PortalDialog::Kind::open_many) dict_bool(&dict, "multiple", true);
    if (dialog.kind == PortalDialog::Kind::folder) dict_bool(&dict, "directory", true);
    if (save && !dialog.current_name.empty()) dict_string(&dict, "current_name", dialog.current_name);
    // front() below needs this test; the first filter is also sent as the one selected at the
    // start.
    if (!dialog.filters.empty()) {
        dict_entry(&dict, "filters", "a(sa(us))", [&](DBusMessageIter* v) {
            DBusMessageIter list;
            dbus_message_iter_open_container(v, DBUS_TYPE_ARRAY, "(sa(us))", &list);
            for (const PortalFilter& f : dialog.filters)
                append_filter(&list, f);
            dbus_message_iter_close_container(v, &list);
        });
        dict_entry(&dict, "current_filter", "(sa(us))",
                   [&](DBusMessageIter* v) { append_filter(v, dialog.filters.front()); });
    }
    dbus_message_iter_close_container(&args, &dict);

    auto reply = call(c, msg.get());
    if (!reply) return tl::unexpected(reply.error());
    std::string handle = expected_path;
    if (const char* path = nullptr;
        dbus_message_get_args(reply->get(), nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID) &&
        path && handle != path) {
        // An older portal names the request itself.
        handle = path;
        listen_to(c, handle);
    }
    // A dialog waits for a person: no limit but the bus going away.
    while (dbus_connection_read_write(c, 1000)) {
        // Empties the queue on each turn, since signals may have been queued already during the
        // blocking call.
        while (DBusMessage* raw = dbus_connection_pop_message(c)) {
            Message m(raw);
            if (!dbus_message_is_signal(raw, kRequestInterface, "Response")) continue;
            const char* path = dbus_message_get_path(raw);
            if (!path || handle != path) continue;
            // A Response without a readable number leaves 2 here, which gives an empty list, like
            // every value but 0.
            dbus_uint32_t response = 2;
            std::vector<std::string> paths = response_paths(raw, response);
            if (response != 0) paths.clear();  // cancelled or ended otherwise
            return paths;
        }
    }
    return tl::unexpected(std::string("the session bus went away"));
}

// Success means that the portal answered the call, not that a program has opened the URI: the
// Response signal is not waited for.
tl::expected<void, std::string> portal_open_uri(std::string_view uri, const std::optional<std::string>& bus) {
    auto connected = connect(bus);
    if (!connected) return tl::unexpected(connected.error());
    Message msg(
        dbus_message_new_method_call(kPortal, kPortalPath, "org.freedesktop.portal.OpenURI", "OpenURI"));
    if (!msg.get()) return tl::unexpected(std::string("out of memory"));
    DBusMessageIter args, dict;
    dbus_message_iter_init_append(msg.get(), &args);
    append_string(&args, "");
    append_string(&args, std::string(uri));
    // The empty options dictionary still has to be there, as the method's signature ends in a{sv}.
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
    dbus_message_iter_close_container(&args, &dict);
    auto reply = call(connected->get(), msg.get());
    if (!reply) return tl::unexpected(reply.error());
    return {};
}

// The path must be absolute, since it is sent as a file URI, in a list of one. Success means that
// the call was answered without an error.
tl::expected<void, std::string> file_manager_show_items(std::string_view path,
                                                        const std::optional<std::string>& bus) {
    auto connected = connect(bus);
    if (!connected) return tl::unexpected(connected.error());
    Message msg(dbus_message_new_method_call("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                             "org.freedesktop.FileManager1", "ShowItems"));
    if (!msg.get()) return tl::unexpected(std::string("out of memory"));
    DBusMessageIter args, list;
    dbus_message_iter_init_append(msg.get(), &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &list);
    append_string(&list, path_file_uri(path));
    dbus_message_iter_close_container(&args, &list);
    append_string(&args, "");
    auto reply = call(connected->get(), msg.get());
    if (!reply) return tl::unexpected(reply.error());
    return {};
}

}  // namespace brendosta::platform
