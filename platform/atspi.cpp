/*
 * Serves a tree of user interface nodes to assistive tools over D-Bus, following AT-SPI. A
 * provider registers a private connection, then a thread of its own embeds the root in the
 * registry and dispatches incoming calls until it is told to stop or the bus goes away. Each call
 * is answered from the snapshot published last, so the tree can be replaced from another thread
 * while the bus is served. The code that builds replies knows nothing of the connection, and
 * atspi_answer runs it on marshalled bytes alone. Object paths and node indices are converted both
 * ways, and the two directions must agree.
 */
#include "platform/atspi.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/dbus_bus.h"
#include "platform/threads.h"

namespace brendosta::platform {
namespace {

constexpr std::string_view kPathPrefix = "/org/a11y/atspi/accessible/";
constexpr std::string_view kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kComponent = "org.a11y.atspi.Component";
constexpr const char* kAction = "org.a11y.atspi.Action";
constexpr const char* kValue = "org.a11y.atspi.Value";
constexpr const char* kApplication = "org.a11y.atspi.Application";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// What one call is answered from. The tree and the callback are held by reference, so both must
// outlive the answer; on_message sees to that for the tree by keeping the shared pointer in a
// local.
struct Context {
    const AtspiTree& tree;
    std::string bus_name;
    const AtspiAction& act;
    std::optional<std::pair<std::string, std::string>> parent_of_root;  // the registry's socket
};

std::string_view role_name(AtspiRole role) {
    switch (role) {
        case AtspiRole::check_box:
            return "check box";
        case AtspiRole::check_menu_item:
            return "check menu item";
        case AtspiRole::frame:
            return "frame";
        case AtspiRole::list_item:
            return "list item";
        case AtspiRole::menu_item:
            return "menu item";
        case AtspiRole::page_tab:
            return "page tab";
        case AtspiRole::panel:
            return "panel";
        case AtspiRole::push_button:
            return "push button";
        case AtspiRole::radio_button:
            return "radio button";
        case AtspiRole::spin_button:
            return "spin button";
        case AtspiRole::status_bar:
            return "status bar";
        case AtspiRole::application:
            return "application";
        case AtspiRole::entry:
            return "entry";
        case AtspiRole::link:
            return "link";
        case AtspiRole::tree_item:
            return "tree item";
        case AtspiRole::grouping:
            return "grouping";
    }
    return "unknown";
}

// libdbus takes the address of a pointer to a terminated string, and a view need not be
// terminated. It copies the text into the message, so the local copy may go when this returns.
// Text with a zero byte inside is cut there.
void append_string(DBusMessageIter* it, std::string_view s) {
    const std::string copy(s);
    const char* p = copy.c_str();
    dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &p);
}

// Writes the "(so)" pair by which AT-SPI names an object: the bus name of its owner and its path.
// The path must go in as an object path rather than a string, or the struct would not match the
// "(so)" signature the callers declare for their arrays and variants.
void append_ref(DBusMessageIter* it, std::string_view bus, std::string_view path) {
    DBusMessageIter st;
    dbus_message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &st);
    append_string(&st, bus);
    const std::string p(path);
    const char* pp = p.c_str();
    dbus_message_iter_append_basic(&st, DBUS_TYPE_OBJECT_PATH, &pp);
    dbus_message_iter_close_container(it, &st);
}

// The number a node's path carries. Without an object table it is the index itself, so node 5 has
// path number 5; with a table it is the node's own number, so node 5 with object 900 has 900. The
// root is 0 either way, and 0 for another index means that node has no number to be addressed by.
std::uint64_t object_of(const AtspiTree& tree, std::uint32_t index) {
    if (index == 0 || tree.objects.empty()) return index;
    return index < tree.nodes.size() ? tree.nodes[index].object : 0;
}

// The number 0 means the root only for index 0. Without this check a node that has no number would
// be written with the root's path, and a client walking down the tree would find itself back at
// the top.
void append_node_ref(DBusMessageIter* it, const Context& c, std::uint32_t index) {
    const std::uint64_t object = object_of(c.tree, index);
    if (index != 0 && object == 0)
        append_ref(it, c.bus_name, "/org/a11y/atspi/null");
    else
        append_ref(it, c.bus_name, atspi_path(object));
}

// The null reference AT-SPI uses for "no object".
void append_null_ref(DBusMessageIter* it, const Context& c) {
    append_ref(it, c.bus_name, "/org/a11y/atspi/null");
}

// libdbus reads as many bytes through the pointer as the D-Bus type has, so T must have exactly
// that size. This is why callers cast to dbus_int32_t and pass dbus_bool_t, which is four bytes
// wide, instead of bool.
template <class T>
void append_basic(DBusMessageIter* it, int type, T value) {
    dbus_message_iter_append_basic(it, type, &value);
}

void append_variant_string(DBusMessageIter* it, std::string_view s) {
    DBusMessageIter v;
    dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "s", &v);
    append_string(&v, s);
    dbus_message_iter_close_container(it, &v);
}

// `sig` and `type` must name the same type, such as "i" with DBUS_TYPE_INT32: the first declares
// the variant's content and the second writes it.
template <class T>
void append_variant_basic(DBusMessageIter* it, int type, const char* sig, T value) {
    DBusMessageIter v;
    dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, sig, &v);
    append_basic(&v, type, value);
    dbus_message_iter_close_container(it, &v);
}

// Both the GetInterfaces reply and the check before a property is read use this list, so what a
// node announces and what its properties answer to stay in step. The Application interface belongs
// to the root alone.
std::vector<std::string_view> interfaces_of(const AtspiNode& n, std::uint32_t index) {
    std::vector<std::string_view> out = {kAccessible, kComponent};
    if (n.actionable) out.push_back(kAction);
    if (n.value) out.push_back(kValue);
    if (index == 0) out.push_back(kApplication);
    return out;
}

bool supports(const AtspiNode& n, std::uint32_t index, std::string_view iface) {
    const auto all = interfaces_of(n, index);
    return std::find(all.begin(), all.end(), iface) != all.end();
}

DBusMessage* error(DBusMessage* call, const char* name, const std::string& text) {
    return dbus_message_new_error(call, name, text.c_str());
}

// A property's value as a variant; false when the interface has no such property.
bool append_property(DBusMessageIter* it, const Context& c, std::uint32_t index, std::string_view iface,
                     std::string_view prop) {
    // The index is not checked here, answer has done that. Nothing has been appended to `it` when
    // the result is false. The returns below use the comma operator to write the variant first and
    // then yield true.
    const AtspiNode& n = c.tree.nodes[index];
    if (iface == kAccessible) {
        if (prop == "Name") return append_variant_string(it, n.name), true;
        if (prop == "Description") return append_variant_string(it, n.description), true;
        if (prop == "HelpText") return append_variant_string(it, ""), true;
        if (prop == "Locale") return append_variant_string(it, ""), true;
        if (prop == "AccessibleId") return append_variant_string(it, std::to_string(n.widget)), true;
        if (prop == "ChildCount")
            return append_variant_basic(it, DBUS_TYPE_INT32, "i",
                                        static_cast<dbus_int32_t>(n.children.size())),
                   true;
        if (prop == "Parent") {
            DBusMessageIter v;
            dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "(so)", &v);
            // A node whose parent is unset or out of range is treated as the top of the tree: its
            // parent is the registry's socket once the registry has told it, and the null
            // reference until then. The variant is opened before the choice because all three
            // cases write the same "(so)" content.
            if (n.parent && *n.parent < c.tree.nodes.size())
                append_node_ref(&v, c, *n.parent);
            else if (c.parent_of_root)
                append_ref(&v, c.parent_of_root->first, c.parent_of_root->second);
            else
                append_null_ref(&v, c);
            dbus_message_iter_close_container(it, &v);
            return true;
        }
        return false;
    }
    if (iface == kAction && n.actionable) {
        if (prop == "NActions") return append_variant_basic(it, DBUS_TYPE_INT32, "i", dbus_int32_t{1}), true;
        return false;
    }
    if (iface == kValue && n.value) {
        if (prop == "CurrentValue") return append_variant_basic(it, DBUS_TYPE_DOUBLE, "d", *n.value), true;
        if (prop == "MinimumValue") return append_variant_basic(it, DBUS_TYPE_DOUBLE, "d", -1e300), true;
        if (prop == "MaximumValue") return append_variant_basic(it, DBUS_TYPE_DOUBLE, "d", 1e300), true;
        if (prop == "MinimumIncrement") return append_variant_basic(it, DBUS_TYPE_DOUBLE, "d", 0.0), true;
        if (prop == "Text") return append_variant_string(it, n.value_text), true;
        return false;
    }
    if (iface == kApplication && index == 0) {
        if (prop == "ToolkitName") return append_variant_string(it, c.tree.toolkit_name), true;
        if (prop == "Version") return append_variant_string(it, "1"), true;
        if (prop == "AtspiVersion") return append_variant_string(it, "2.1"), true;
        if (prop == "Id") return append_variant_basic(it, DBUS_TYPE_INT32, "i", dbus_int32_t{0}), true;
        return false;
    }
    return false;
}

// GetAll walks these tables and doesn't look at append_property's result, so each name listed must
// have a case there under the same interface. A name without one would leave a dictionary entry
// with a key and no value, which is not a valid message.
constexpr std::array<std::string_view, 7> kAccessibleProps = {
    "Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId", "HelpText"};
constexpr std::array<std::string_view, 1> kActionProps = {"NActions"};
constexpr std::array<std::string_view, 5> kValueProps = {"CurrentValue", "MinimumValue", "MaximumValue",
                                                         "MinimumIncrement", "Text"};
constexpr std::array<std::string_view, 4> kApplicationProps = {"ToolkitName", "Version", "AtspiVersion",
                                                               "Id"};

// An interface without a table, such as Component, has an empty list, and GetAll then answers with
// an empty dictionary. The spans point at constants, so they stay valid after the return.
std::span<const std::string_view> properties_of(std::string_view iface) {
    if (iface == kAccessible) return kAccessibleProps;
    if (iface == kAction) return kActionProps;
    if (iface == kValue) return kValueProps;
    if (iface == kApplication) return kApplicationProps;
    return {};
}

// Extents are x, y, width and height relative to the window. For screen coordinates the window's
// origin is added: a node at (10, 20) in a window at (100, 50) is reported at (110, 70). The size
// never changes, and any other coordinate type gets the stored values as they are.
std::array<std::int32_t, 4> extents_in(const AtspiTree& tree, const AtspiNode& n, std::uint32_t coords) {
    std::array<std::int32_t, 4> e = n.extents;
    if (coords == 0) {  // screen
        e[0] += tree.window_origin[0];
        e[1] += tree.window_origin[1];
    }
    return e;
}

// The right and bottom edges are outside: a node at x 5 with width 10 covers 5 to 14. Two nodes
// side by side therefore never both claim the border between them, and a node of zero width or
// height contains no point.
bool inside(const std::array<std::int32_t, 4>& e, std::int32_t x, std::int32_t y) {
    return x >= e[0] && y >= e[1] && x < e[0] + e[2] && y < e[1] + e[3];
}

// Builds the reply to one method call, or returns null for any other kind of message. The caller
// owns the reply and must unreference it. The path is resolved to a node first, then the interface
// and member choose a branch, and a call that no branch returns from ends in the error at the
// bottom.
DBusMessage* answer(const Context& c, DBusMessage* call) {
    if (dbus_message_get_type(call) != DBUS_MESSAGE_TYPE_METHOD_CALL) return nullptr;
    const char* path = dbus_message_get_path(call);
    const char* iface_c = dbus_message_get_interface(call);
    const char* member_c = dbus_message_get_member(call);
    if (!path || !member_c) return error(call, DBUS_ERROR_UNKNOWN_METHOD, "no member");
    const std::optional<std::uint32_t> found = atspi_index(c.tree, path);
    if (!found || *found >= c.tree.nodes.size())
        return error(call, DBUS_ERROR_UNKNOWN_OBJECT, std::string("no object ") + path);
    const std::uint32_t index = *found;
    const AtspiNode& n = c.tree.nodes[index];
    const std::string_view iface = iface_c ? iface_c : "";
    const std::string_view member = member_c;
    DBusError err;
    dbus_error_init(&err);
    // A failed dbus_message_get_args leaves its text in `err`, which has to be freed before
    // leaving.
    const auto invalid = [&] {
        dbus_error_free(&err);
        return error(call, DBUS_ERROR_INVALID_ARGS, "wrong arguments");
    };
    DBusMessage* reply = nullptr;
    DBusMessageIter it;
    // Branches call this only once their arguments have been read, so the wrong-arguments path has
    // no reply to release. After it, `it` appends to the body of `reply`.
    const auto start = [&] {
        reply = dbus_message_new_method_return(call);
        dbus_message_iter_init_append(reply, &it);
    };

    if (iface == kProperties) {
        const char* want_iface = nullptr;
        if (member == "Get") {
            const char* prop = nullptr;
            if (!dbus_message_get_args(call, &err, DBUS_TYPE_STRING, &want_iface, DBUS_TYPE_STRING, &prop,
                                       DBUS_TYPE_INVALID))
                return invalid();
            start();
            // The reply is already begun when the property turns out to be missing, so it is
            // dropped and an error takes its place. `prop` points into `call`, not into the reply,
            // and can still be used in the text.
            if (!supports(n, index, want_iface) || !append_property(&it, c, index, want_iface, prop)) {
                dbus_message_unref(reply);
                return error(call, DBUS_ERROR_UNKNOWN_PROPERTY, std::string("no property ") + prop);
            }
            return reply;
        }
        if (member == "GetAll") {
            if (!dbus_message_get_args(call, &err, DBUS_TYPE_STRING, &want_iface, DBUS_TYPE_INVALID))
                return invalid();
            start();
            DBusMessageIter dict;
            dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict);
            // An interface the node lacks gives an empty dictionary here, where Get answers with
            // an error.
            if (supports(n, index, want_iface))
                for (std::string_view prop : properties_of(want_iface)) {
                    DBusMessageIter entry;
                    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
                    append_string(&entry, prop);
                    append_property(&entry, c, index, want_iface, prop);
                    dbus_message_iter_close_container(&dict, &entry);
                }
            dbus_message_iter_close_container(&it, &dict);
            return reply;
        }
        return error(call, DBUS_ERROR_UNKNOWN_METHOD, std::string("no method ") + member_c);
    }

    // D-Bus lets a caller leave the interface out; such a call is looked up among the Accessible
    // methods only.
    if (iface == kAccessible || iface.empty()) {
        if (member == "GetChildAtIndex") {
            dbus_int32_t i = 0;
            if (!dbus_message_get_args(call, &err, DBUS_TYPE_INT32, &i, DBUS_TYPE_INVALID)) return invalid();
            start();
            // A negative index or one past the last child is answered with the null reference, not
            // with an error.
            if (i >= 0 && static_cast<std::size_t>(i) < n.children.size())
                append_node_ref(&it, c, n.children[static_cast<std::size_t>(i)]);
            else
                append_null_ref(&it, c);
            return reply;
        }
        if (member == "GetChildren") {
            start();
            DBusMessageIter arr;
            dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "(so)", &arr);
            for (std::uint32_t child : n.children)
                append_node_ref(&arr, c, child);
            dbus_message_iter_close_container(&it, &arr);
            return reply;
        }
        if (member == "GetIndexInParent") {
            // The answer stays -1 for a node without a usable parent and for one its parent
            // doesn't list. For a parent with children 4, 7 and 9, node 7 gets 1.
            dbus_int32_t at = -1;
            if (n.parent && *n.parent < c.tree.nodes.size()) {
                const auto& siblings = c.tree.nodes[*n.parent].children;
                const auto pos = std::find(siblings.begin(), siblings.end(), index);
                if (pos != siblings.end()) at = static_cast<dbus_int32_t>(pos - siblings.begin());
            }
            start();
            append_basic(&it, DBUS_TYPE_INT32, at);
            return reply;
        }
        if (member == "GetRelationSet") {
            start();
            DBusMessageIter arr;
            // The array is empty but still declares its full element type, because the reply's
            // signature is part of what the client checks.
            dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "(ua(so))", &arr);
            dbus_message_iter_close_container(&it, &arr);
            return reply;
        }
        if (member == "GetRole") {
            start();
            // The enumerator's value goes onto the bus unchanged, so the AtspiRole values must
            // equal AT-SPI's own role numbers.
            append_basic(&it, DBUS_TYPE_UINT32, static_cast<dbus_uint32_t>(n.role));
            return reply;
        }
        if (member == "GetRoleName" || member == "GetLocalizedRoleName") {
            start();
            std::string_view name = role_name(n.role);
            // The name from role_name stays when the tree has no translation for the role. The
            // loop doesn't stop at a match, so the last entry for a role wins.
            if (member == "GetLocalizedRoleName")
                for (const auto& [role, localized] : c.tree.localized_roles)
                    if (role == n.role) name = localized;
            append_string(&it, name);
            return reply;
        }
        if (member == "GetState") {
            start();
            DBusMessageIter arr;
            dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "u", &arr);
            // AT-SPI carries the state set as two 32-bit words, low word first: state 3 is bit 3
            // of the first word and state 33 is bit 1 of the second.
            append_basic(&arr, DBUS_TYPE_UINT32, static_cast<dbus_uint32_t>(n.states & 0xFFFFFFFFu));
            append_basic(&arr, DBUS_TYPE_UINT32, static_cast<dbus_uint32_t>(n.states >> 32));
            dbus_message_iter_close_container(&it, &arr);
            return reply;
        }
        if (member == "GetAttributes") {
            start();
            DBusMessageIter dict;
            dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{ss}", &dict);
            for (const auto& [k, v] : n.attributes) {
                DBusMessageIter entry;
                dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
                append_string(&entry, k);
                append_string(&entry, v);
                dbus_message_iter_close_container(&dict, &entry);
            }
            dbus_message_iter_close_container(&it, &dict);
            return reply;
        }
        if (member == "GetApplication") {
            start();
            append_node_ref(&it, c, 0);
            return reply;
        }
        if (member == "GetInterfaces") {
            start();
            DBusMessageIter arr;
            dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &arr);
            for (std::string_view name : interfaces_of(n, index))
                append_string(&arr, name);
            dbus_message_iter_close_container(&it, &arr);
            return reply;
        }
    }

    if (iface == kComponent) {
        if (member == "GetExtents" || member == "GetPosition") {
            dbus_uint32_t coords = 0;
            if (!dbus_message_get_args(call, &err, DBUS_TYPE_UINT32, &coords, DBUS_TYPE_INVALID))
                return invalid();
            const auto e = extents_in(c.tree, n, coords);
            start();
            DBusMessageIter st;
            dbus_message_iter_open_container(&it, DBUS_TYPE_STRUCT, nullptr, &st);
            const std::size_t count = member == "GetExtents" ? 4 : 2;
            for (std::size_t k = 0; k < count; ++k)
                append_basic(&st, DBUS_TYPE_INT32, dbus_int32_t{e[k]});
            dbus_message_iter_close_container(&it, &st);
            return reply;
        }
        if (member == "GetSize") {
            start();
            DBusMessageIter st;
            dbus_message_iter_open_container(&it, DBUS_TYPE_STRUCT, nullptr, &st);
            append_basic(&st, DBUS_TYPE_INT32, dbus_int32_t{n.extents[2]});
            append_basic(&st, DBUS_TYPE_INT32, dbus_int32_t{n.extents[3]});
            dbus_message_iter_close_container(&it, &st);
            return reply;
        }
        if (member == "Contains" || member == "GetAccessibleAtPoint") {
            dbus_int32_t x = 0, y = 0;
            dbus_uint32_t coords = 0;
            if (!dbus_message_get_args(call, &err, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_UINT32,
                                       &coords, DBUS_TYPE_INVALID))
                return invalid();
            start();
            if (member == "Contains") {
                const dbus_bool_t in = inside(extents_in(c.tree, n, coords), x, y);
                append_basic(&it, DBUS_TYPE_BOOLEAN, in);
                return reply;
            }
            // The deepest descendant under the point, one level per step; the walk is bounded by the
            // tree's size.
            std::optional<std::uint32_t> at;
            std::uint32_t here = index;
            // The step limit matters should the child lists ever form a loop, which would
            // otherwise keep this thread here for good. A child is found only if each node between
            // it and the start contains the point too.
            for (std::size_t steps = 0; steps < c.tree.nodes.size(); ++steps) {
                std::optional<std::uint32_t> next;
                // The search goes on after a hit, so among overlapping siblings the last in the
                // list is taken.
                for (std::uint32_t child : c.tree.nodes[here].children)
                    if (child < c.tree.nodes.size() &&
                        inside(extents_in(c.tree, c.tree.nodes[child], coords), x, y))
                        next = child;
                if (!next) break;
                at = here = *next;
            }
            // When no child of the node contains the point, the reply is the null reference, even
            // if the point lies within the node itself.
            if (at)
                append_node_ref(&it, c, *at);
            else
                append_null_ref(&it, c);
            return reply;
        }
        if (member == "GetLayer") {
            start();
            append_basic(&it, DBUS_TYPE_UINT32, dbus_uint32_t{3});  // a widget
            return reply;
        }
        if (member == "GetMDIZOrder") {
            start();
            append_basic(&it, DBUS_TYPE_INT16, dbus_int16_t{-1});
            return reply;
        }
        if (member == "GetAlpha") {
            start();
            append_basic(&it, DBUS_TYPE_DOUBLE, 1.0);
            return reply;
        }
        if (member == "GrabFocus") {
            const dbus_bool_t ok = n.actionable;
            // The callback runs on the thread that handles the call, which for a live bus is the
            // provider's own and not the one that started it. True in the reply says the node
            // takes such requests, not that the focus has moved.
            if (ok && c.act) c.act(n.widget, -1);  // -1: focus
            start();
            append_basic(&it, DBUS_TYPE_BOOLEAN, ok);
            return reply;
        }
    }

    // A node has at most one action, "click" at index 0. Other indices get empty strings or false.
    // For a node that isn't actionable the whole interface is skipped and the call ends as an
    // unknown method.
    if (iface == kAction && n.actionable) {
        if (member == "GetActions") {
            start();
            DBusMessageIter arr;
            dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "(sss)", &arr);
            DBusMessageIter st;
            dbus_message_iter_open_container(&arr, DBUS_TYPE_STRUCT, nullptr, &st);
            append_string(&st, "click");
            append_string(&st, "");
            append_string(&st, n.shortcut);
            dbus_message_iter_close_container(&arr, &st);
            dbus_message_iter_close_container(&it, &arr);
            return reply;
        }
        dbus_int32_t i = 0;
        // The member is compared with the known names before the arguments are read, so an unknown
        // method is reported as unknown and not as having wrong arguments.
        const bool indexed = member == "GetName" || member == "GetLocalizedName" ||
                             member == "GetDescription" || member == "GetKeyBinding" || member == "DoAction";
        if (indexed) {
            if (!dbus_message_get_args(call, &err, DBUS_TYPE_INT32, &i, DBUS_TYPE_INVALID)) return invalid();
            start();
            if (member == "DoAction") {
                const dbus_bool_t ok = i == 0;
                // Action 0 is the click, as opposed to the -1 that GrabFocus passes. The callback
                // returns before the reply is sent, so a slow one keeps the client waiting.
                if (ok && c.act) c.act(n.widget, 0);
                append_basic(&it, DBUS_TYPE_BOOLEAN, ok);
            } else if (member == "GetKeyBinding") {
                append_string(&it, i == 0 ? std::string_view(n.shortcut) : std::string_view());
            } else if (member == "GetDescription") {
                append_string(&it, "");
            } else {
                append_string(&it, i == 0 ? "click" : "");
            }
            return reply;
        }
    }
    dbus_error_free(&err);
    return error(call, DBUS_ERROR_UNKNOWN_METHOD,
                 std::string("no method ") + std::string(iface) + "." + std::string(member));
}

// The buffer comes from libdbus and must be released with dbus_free. The result is empty when
// marshalling fails.
std::vector<std::uint8_t> marshal(DBusMessage* m) {
    char* bytes = nullptr;
    int length = 0;
    std::vector<std::uint8_t> out;
    if (dbus_message_marshal(m, &bytes, &length)) {
        out.assign(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + length);
        dbus_free(bytes);
    }
    return out;
}

}  // namespace

void set_state(AtspiNode& node, AtspiState state, bool on) {
    // The enumerator's value is the bit's position and must be below 64. The one being shifted has
    // to be 64 bits wide, since shifting a plain int by 32 or more is undefined.
    const std::uint64_t bit = std::uint64_t{1} << static_cast<std::uint32_t>(state);
    node.states = on ? (node.states | bit) : (node.states & ~bit);
}

bool has_state(const AtspiNode& node, AtspiState state) {
    return (node.states >> static_cast<std::uint32_t>(state)) & 1;
}

// Builds the table of (number, index) pairs that atspi_index searches. It must run again whenever
// nodes or their numbers change, or paths would lead to the wrong nodes. The root is left out,
// having a fixed path, and so are nodes numbered 0. If no number remains, the table is empty and
// paths carry plain indices again.
void index_objects(AtspiTree& tree) {
    tree.objects.clear();
    tree.objects.reserve(tree.nodes.size());
    for (std::uint32_t i = 1; i < tree.nodes.size(); ++i)
        if (tree.nodes[i].object != 0) tree.objects.emplace_back(tree.nodes[i].object, i);
    // Sorting serves the binary search and also brings equal numbers together, so comparing
    // neighbours is enough to find the shared ones.
    std::sort(tree.objects.begin(), tree.objects.end());
    // A number two nodes share names neither.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> unique;
    unique.reserve(tree.objects.size());
    for (std::size_t k = 0; k < tree.objects.size(); ++k) {
        const std::uint64_t o = tree.objects[k].first;
        // Looks both ways so that every holder of a shared number loses it. With (7,2), (7,5),
        // (9,3) the first sees its successor and the second its predecessor, nodes 2 and 5 are set
        // to 0, and only (9,3) stays. The survivors go into a second vector because the comparison
        // still needs the full one.
        const bool shared = (k > 0 && tree.objects[k - 1].first == o) ||
                            (k + 1 < tree.objects.size() && tree.objects[k + 1].first == o);
        if (shared)
            tree.nodes[tree.objects[k].second].object = 0;
        else
            unique.push_back(tree.objects[k]);
    }
    tree.objects = std::move(unique);
}

std::string atspi_path(std::uint64_t object) {
    return object == 0 ? std::string(kRootPath) : std::string(kPathPrefix) + std::to_string(object);
}

// The inverse of atspi_path. The root is tested first because its path has the prefix too, but
// "root" is no number.
std::optional<std::uint64_t> atspi_object(std::string_view path) {
    if (path == kRootPath) return 0;
    if (!path.starts_with(kPathPrefix)) return std::nullopt;
    const std::string_view digits = path.substr(kPathPrefix.size());
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // The whole rest of the path must be one number: "12x" stops early, an empty rest fails, and a
    // value beyond 64 bits is reported by from_chars. Zero is refused because the root is reached
    // only by its own path.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || v == 0)
        return std::nullopt;
    return v;
}

std::optional<std::uint32_t> atspi_index(const AtspiTree& tree, std::string_view path) {
    const std::optional<std::uint64_t> object = atspi_object(path);
    if (!object) return std::nullopt;
    if (*object == 0) return tree.nodes.empty() ? std::nullopt : std::optional<std::uint32_t>(0);
    // An empty table means the number in the path is the node's index, just as object_of writes
    // it.
    if (tree.objects.empty()) {
        if (*object >= tree.nodes.size()) return std::nullopt;
        return static_cast<std::uint32_t>(*object);
    }
    // Pairs compare by number first, and index 0 is the lowest, so this lands on the entry for the
    // number if there is one. Otherwise it lands on the next higher: looking for 8 among (7,2) and
    // (9,3) gives (9,3), which the comparison below turns away.
    const auto at = std::lower_bound(tree.objects.begin(), tree.objects.end(),
                                     std::pair<std::uint64_t, std::uint32_t>{*object, 0});
    if (at == tree.objects.end() || at->first != *object || at->second >= tree.nodes.size())
        return std::nullopt;
    return at->second;
}

// Answers one marshalled call without a connection. The result is empty when the input is empty,
// too long, not a valid message or not a method call. There is no registry here, so the root's
// parent is the null reference.
std::vector<std::uint8_t> atspi_answer(const AtspiTree& tree, std::span<const std::uint8_t> call,
                                       std::string_view bus_name, const AtspiAction& act) {
    // The limit is 128 MiB, the longest message D-Bus allows, and it also keeps the cast to int
    // below in range.
    if (call.empty() || call.size() > (1u << 27)) return {};
    DBusError err;
    dbus_error_init(&err);
    DBusMessage* m = dbus_message_demarshal(reinterpret_cast<const char*>(call.data()),
                                            static_cast<int>(call.size()), &err);
    dbus_error_free(&err);
    if (!m) return {};
    const Context c{tree, std::string(bus_name), act, std::nullopt};
    DBusMessage* reply = answer(c, m);
    std::vector<std::uint8_t> out;
    if (reply) {
        // D-Bus forbids a serial of zero. A connection would assign one on sending, but this reply
        // never passes through one.
        dbus_message_set_serial(reply, 1);
        out = marshal(reply);
        dbus_message_unref(reply);
    }
    dbus_message_unref(m);
    return out;
}

namespace {

// The accessibility bus is separate from the session bus, and its address has to be asked for
// there. This blocks the caller for up to two seconds while waiting for the reply, and gives none
// on any failure.
std::optional<std::string> accessibility_bus_address(const std::optional<std::string>& session) {
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* bus = open_private_bus(session, DBUS_BUS_SESSION, err);
    dbus_error_free(&err);
    if (!bus) return std::nullopt;
    std::optional<std::string> out;
    DBusMessage* call =
        dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    dbus_error_init(&err);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 2000, &err);
    const char* address = nullptr;
    // `address` points into the reply, so it is copied before the reply is released.
    if (reply && dbus_message_get_args(reply, &err, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID) && address)
        out = address;
    dbus_error_free(&err);
    if (reply) dbus_message_unref(reply);
    dbus_message_unref(call);
    // libdbus requires a private connection to be closed before its last reference is dropped.
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return out;
}

// The data behind the message handler. It lives on serve()'s stack, so the handler must be
// unregistered before that function returns. The tree is a function rather than a pointer so that
// each call fetches the snapshot current at that moment.
struct Served {
    AtspiProvider* provider;
    std::function<std::shared_ptr<const AtspiTree>()> tree;
    AtspiAction act;
    std::string bus_name;
    std::optional<std::pair<std::string, std::string>> socket;
};

DBusHandlerResult on_message(DBusConnection* conn, DBusMessage* m, void* data) {
    auto* s = static_cast<Served*>(data);
    if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_METHOD_CALL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    // Holding the pointer for the length of the call keeps this snapshot alive when publish
    // replaces it meanwhile.
    const std::shared_ptr<const AtspiTree> tree = s->tree();
    const Context c{*tree, s->bus_name, s->act, s->socket};
    if (DBusMessage* reply = answer(c, m)) {
        dbus_connection_send(conn, reply, nullptr);
        // The connection keeps its own reference to a message it has queued, so ours is released
        // at once.
        dbus_message_unref(reply);
    }
    return DBUS_HANDLER_RESULT_HANDLED;
}

}  // namespace

AtspiProvider::~AtspiProvider() {
    // Joins the thread first, since destroying a std::thread that is still joinable ends the
    // program.
    stop();
}

bool AtspiProvider::start(AtspiAction act, const std::optional<std::string>& bus_address) {
    // While running, a second start changes nothing: the new callback and address are ignored.
    // This also holds after the bus was lost, because the serving loop leaves running_ set; stop()
    // has to come first to connect again.
    if (running_) return true;
    const std::optional<std::string> address =
        bus_address ? bus_address : accessibility_bus_address(std::nullopt);
    if (!address) return false;
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* conn = dbus_connection_open_private(address->c_str(), &err);
    // Registering gives the connection its unique name, which every object reference sent out must
    // carry.
    if (!conn || !dbus_bus_register(conn, &err)) {
        dbus_error_free(&err);
        if (conn) {
            dbus_connection_close(conn);
            dbus_connection_unref(conn);
        }
        return false;
    }
    // libdbus can end the whole process when a connection drops. With that off, a lost bus only
    // ends the serving loop.
    dbus_connection_set_exit_on_disconnect(conn, false);
    // Everything the thread reads is set before it starts, so these lines must stay above the
    // creation of the thread.
    connection_ = conn;
    act_ = std::move(act);
    stop_ = false;
    lost_ = false;
    running_ = true;
    thread_ = std::thread([this] { serve(); });
    return true;
}

void AtspiProvider::stop() {
    if (!running_) return;
    // The order matters: the thread uses the connection until it leaves its loop, so closing comes
    // after the join. The wait is normally one poll of at most 50 ms, longer if a call is being
    // answered.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    auto* conn = static_cast<DBusConnection*>(connection_);
    dbus_connection_close(conn);
    dbus_connection_unref(conn);
    connection_ = nullptr;
    running_ = false;
}

void AtspiProvider::publish(AtspiTree tree) {
    publish(std::make_shared<const AtspiTree>(std::move(tree)));
}

void AtspiProvider::publish(std::shared_ptr<const AtspiTree> tree) {
    // A null pointer is ignored and the previous tree stays, because on_message uses the tree
    // without checking it.
    if (!tree) return;
    const std::lock_guard lock(mutex_);
    tree_ = std::move(tree);
}

void AtspiProvider::serve() {
    set_current_thread_name("atspi");
    auto* conn = static_cast<DBusConnection*>(connection_);
    Served served{this,
                  [this] {
                      const std::lock_guard lock(mutex_);
                      return tree_;
                  },
                  act_, dbus_bus_get_unique_name(conn) ? dbus_bus_get_unique_name(conn) : "", std::nullopt};
    const DBusObjectPathVTable vtable{nullptr, on_message, nullptr, nullptr, nullptr, nullptr};
    // A fallback handler receives calls for this path and all paths below it, so nodes can come
    // and go without being registered one by one. Paths that name no node arrive too and are
    // refused in answer.
    dbus_connection_register_fallback(conn, "/org/a11y/atspi/accessible", &vtable, &served);
    // Embedding the application root in the registry makes clients find it.
    DBusMessage* embed = dbus_message_new_method_call(
        "org.a11y.atspi.Registry", std::string(kRootPath).c_str(), "org.a11y.atspi.Socket", "Embed");
    DBusMessageIter it;
    dbus_message_iter_init_append(embed, &it);
    append_ref(&it, served.bus_name, kRootPath);
    DBusPendingCall* pending = nullptr;
    // Sent without waiting, so the loop below goes on answering calls while the registry's reply
    // is on its way. `pending` can stay null when the connection is already gone, which is why it
    // is tested before use.
    dbus_connection_send_with_reply(conn, embed, &pending, 3000);
    dbus_message_unref(embed);
    // Each round waits at most 50 ms for traffic, which bounds how soon a change of stop_ is
    // noticed on an idle bus.
    while (!stop_) {
        // A bus that went away answers at once from now on: waiting on it again would spin.
        if (!dbus_connection_read_write_dispatch(conn, 50)) {
            lost_ = true;
            break;
        }
        // A timeout or a refusal completes the call as well, with an error message as its reply.
        // Such a message doesn't begin with a struct, so the check below skips it and the root
        // keeps the null reference as its parent.
        if (pending && dbus_pending_call_get_completed(pending)) {
            if (DBusMessage* r = dbus_pending_call_steal_reply(pending)) {
                DBusMessageIter ri, st;
                if (dbus_message_iter_init(r, &ri) &&
                    dbus_message_iter_get_arg_type(&ri) == DBUS_TYPE_STRUCT) {
                    dbus_message_iter_recurse(&ri, &st);
                    const char* name = nullptr;
                    const char* path = nullptr;
                    // The type is checked before each read because libdbus writes whatever type
                    // the message holds into the pointer given.
                    if (dbus_message_iter_get_arg_type(&st) == DBUS_TYPE_STRING)
                        dbus_message_iter_get_basic(&st, &name);
                    if (dbus_message_iter_next(&st) &&
                        dbus_message_iter_get_arg_type(&st) == DBUS_TYPE_OBJECT_PATH)
                        dbus_message_iter_get_basic(&st, &path);
                    // Both strings point into the reply, and emplace copies them before it is
                    // released. From here on the root reports this socket as its parent.
                    if (name && path) served.socket.emplace(name, path);
                }
                dbus_message_unref(r);
            }
            dbus_pending_call_unref(pending);
            pending = nullptr;
        }
    }
    if (pending) {
        // The loop can end before the registry has answered; the call is then cancelled so that
        // nothing waits for its reply any more.
        dbus_pending_call_cancel(pending);
        dbus_pending_call_unref(pending);
    }
    // `served` goes out of scope at the end of this function, so the handler holding its address
    // must be gone by then. The connection itself is left for stop() to close.
    dbus_connection_unregister_object_path(conn, "/org/a11y/atspi/accessible");
}

// Asks the session bus whether accessibility and a screen reader are switched on. It blocks for up
// to a second per property.
std::optional<AccessibilityStatus> read_accessibility_status(const std::optional<std::string>& session) {
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* bus = open_private_bus(session, DBUS_BUS_SESSION, err);
    dbus_error_free(&err);
    if (!bus) return std::nullopt;
    std::optional<AccessibilityStatus> out;
    // Gives none unless the reply is a variant holding a boolean, so an error, a timeout or
    // another type all count as no answer.
    const auto read = [&](const char* prop) -> std::optional<bool> {
        DBusMessage* call = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                                         "org.freedesktop.DBus.Properties", "Get");
        const char* iface = "org.a11y.Status";
        dbus_message_append_args(call, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &prop, DBUS_TYPE_INVALID);
        DBusError e;
        dbus_error_init(&e);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 1000, &e);
        dbus_message_unref(call);
        dbus_error_free(&e);
        std::optional<bool> value;
        DBusMessageIter it, v;
        if (reply && dbus_message_iter_init(reply, &it) &&
            dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
            dbus_message_iter_recurse(&it, &v);
            if (dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_BOOLEAN) {
                // libdbus writes four bytes for a boolean, so the target must be dbus_bool_t and
                // not bool.
                dbus_bool_t b = false;
                dbus_message_iter_get_basic(&v, &b);
                value = b != 0;
            }
        }
        if (reply) dbus_message_unref(reply);
        return value;
    };
    const std::optional<bool> enabled = read("IsEnabled");
    const std::optional<bool> reader = read("ScreenReaderEnabled");
    // One answer is enough, and the missing one counts as off: IsEnabled true with no
    // ScreenReaderEnabled gives {true, false}. With neither, the result is none, which callers can
    // tell from both being off.
    if (enabled || reader) out = AccessibilityStatus{enabled.value_or(false), reader.value_or(false)};
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return out;
}

}  // namespace brendosta::platform
