#pragma once
// The state of the one close flow: where it is, the documents it still asks about and what it does when
// done (ui/shell/closing).

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace brendosta::ui {

struct AppState;

enum class UnsavedChoice : std::uint8_t { save = 0, dont_save = 1, cancel = 2 };

enum class CloseState : std::uint8_t { checking, asking, idle };

struct CloseTabsOnly {
    bool operator==(const CloseTabsOnly&) const = default;
};
struct CloseWindowWhenDone {
    std::uint64_t window = 0;  // 0: the main window
    bool operator==(const CloseWindowWhenDone&) const = default;
};
struct QuitWhenDone {
    bool operator==(const QuitWhenDone&) const = default;
};
using CloseEndAction = std::variant<CloseTabsOnly, CloseWindowWhenDone, QuitWhenDone>;

// How the flow saves a document it was told to save; the background saver replaces the foreground one.
struct CloseSaves {
    // Saves the active tab (in the background, or through Save as for a file without a path); empty:
    // `file.save` in the foreground.
    std::function<void(AppState&)> save_current_file;
    // A save of the document is still running or deferred, or a file dialog is open for it.
    std::function<bool(const AppState&, std::uint64_t document)> save_pending;
};

struct CloseFlow {
    CloseState state = CloseState::idle;
    std::uint64_t asked = 0;
    std::optional<std::uint64_t> awaited_save;
    CloseEndAction end_action;
    std::deque<std::uint64_t> queue;
    // Documents whose save succeeded; the savers append, the flow takes an entry once.
    std::vector<std::uint64_t> saved_documents;
    CloseSaves saves;
    // What the answer to the question does: set by the flow's starter (ui/shell/closing), called by the
    // dialog that asks.
    std::function<void(AppState&, UnsavedChoice)> answer;
};

// The window that shows the document: its record's id, else the main window (0).
std::uint64_t window_showing(const AppState& app, std::uint64_t document);

}  // namespace brendosta::ui
