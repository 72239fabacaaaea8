#pragma once
// The accessibility provider for AT-SPI2 clients (screen readers): a snapshot of the window's
// accessible objects, the answers to the Accessible, Component, Action and Value calls on it, and the
// connection thread that embeds the application into the accessibility bus's registry and serves those
// calls. The snapshot is replaced at the end of each frame; actions go to a callback that posts them to
// the UI thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace brendosta::platform {

// AT-SPI role numbers.
enum class AtspiRole : std::uint32_t {
    check_box = 7,
    check_menu_item = 8,
    frame = 23,
    list_item = 32,
    menu_item = 35,
    page_tab = 37,
    panel = 39,
    push_button = 43,
    radio_button = 44,
    spin_button = 52,
    status_bar = 54,
    application = 75,
    entry = 79,
    link = 88,
    tree_item = 91,
    grouping = 99
};
// AT-SPI state numbers (bits of the two-word state set).
enum class AtspiState : std::uint32_t {
    checked = 4,
    enabled = 8,
    expandable = 9,
    expanded = 10,
    focusable = 11,
    focused = 12,
    pressed = 20,
    selectable = 22,
    selected = 23,
    sensitive = 24,
    showing = 25,
    visible = 30,
    indeterminate = 32,
    checkable = 41,
    has_popup = 42
};

struct AtspiNode {
    AtspiRole role = AtspiRole::panel;
    std::string name;
    std::string description;
    std::string value_text;
    std::optional<double> value;            // the Value interface
    std::uint64_t states = 0;               // 1 << AtspiState
    std::array<std::int32_t, 4> extents{};  // x, y, width, height in window pixels
    std::string shortcut;                   // the action's key binding
    std::vector<std::pair<std::string, std::string>> attributes;
    std::optional<std::uint32_t> parent;  // index; none for the application
    std::vector<std::uint32_t> children;
    std::uint64_t widget = 0;  // the toolkit id an action goes to
    // The number in its object path, the same for the same object in every snapshot: a client keeps
    // paths, and one that named a widget must not come to name another when the tree above it changes.
    std::uint64_t object = 0;
    bool actionable = false;  // offers the "click" action
    bool operator==(const AtspiNode&) const = default;
};

// Node 0 is the application; its children are the windows.
struct AtspiTree {
    std::vector<AtspiNode> nodes;
    // The roles' names in the interface's language, for GetLocalizedRoleName; a role without one is
    // named in English, as GetRoleName names every role.
    std::vector<std::pair<AtspiRole, std::string>> localized_roles;
    std::string toolkit_name = "Pelto";
    std::array<std::int32_t, 2> window_origin{};  // the window's position on the screen
    // (object, index) of every node but the application, by object; see index_objects. Without it the
    // paths number the nodes by their index (trees built by hand).
    std::vector<std::pair<std::uint64_t, std::uint32_t>> objects;
    bool operator==(const AtspiTree&) const = default;
};

void set_state(AtspiNode& node, AtspiState state, bool on = true);
bool has_state(const AtspiNode& node, AtspiState state);

// Fills `objects` from the nodes' object numbers; a node whose number is 0 or already taken gets none
// (its path answers no object) rather than another node's.
void index_objects(AtspiTree& tree);

// The object path of an object number ("/org/a11y/atspi/accessible/root" for 0, the application), and
// the number a path names.
std::string atspi_path(std::uint64_t object);
std::optional<std::uint64_t> atspi_object(std::string_view path);
// The node a path names in `tree`.
std::optional<std::uint32_t> atspi_index(const AtspiTree& tree, std::string_view path);

using AtspiAction = std::function<void(std::uint64_t widget, std::int32_t action)>;

// The answer to one marshalled D-Bus method call on the tree, marshalled; empty when the message is not
// a method call or cannot be read. `bus_name` names this connection in object references. An unknown
// member answers org.freedesktop.DBus.Error.UnknownMethod, wrong arguments InvalidArgs, an unknown path
// UnknownObject.
std::vector<std::uint8_t> atspi_answer(const AtspiTree& tree, std::span<const std::uint8_t> call,
                                       std::string_view bus_name, const AtspiAction& act);

// The provider: on its own connection to the accessibility bus (found through the session bus's
// org.a11y.Bus, or the address given), embedded in the registry, serving the last published tree.
class AtspiProvider {
  public:
    AtspiProvider() = default;
    ~AtspiProvider();
    AtspiProvider(const AtspiProvider&) = delete;
    AtspiProvider& operator=(const AtspiProvider&) = delete;

    // Starts the thread; false when no accessibility bus can be reached.
    bool start(AtspiAction act, const std::optional<std::string>& bus_address = std::nullopt);
    void stop();
    void publish(AtspiTree tree);
    void publish(std::shared_ptr<const AtspiTree> tree);
    // Serving: started, and its bus still there.
    bool running() const { return running_ && !lost_; }

  private:
    void serve();

    std::mutex mutex_;
    std::shared_ptr<const AtspiTree> tree_ = std::make_shared<AtspiTree>();
    AtspiAction act_;
    void* connection_ = nullptr;  // DBusConnection, whose headers stay in the source
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> lost_{false};
};

// Whether the session bus's accessibility status says a client is listening (IsEnabled or
// ScreenReaderEnabled), and whether a screen reader runs.
struct AccessibilityStatus {
    bool enabled = false;
    bool screen_reader = false;
};
std::optional<AccessibilityStatus> read_accessibility_status(
    const std::optional<std::string>& session_address);

}  // namespace brendosta::platform
