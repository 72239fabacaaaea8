#pragma once
// The editor's host services on a freedesktop system: file dialogs run off the UI thread (the desktop's
// portal, else zenity), the browser and the file manager through the session bus or xdg-open, the clipboard's
// image limits and the connected controllers' buttons as one mask. Every operation answers empty or does
// nothing on a failure; nothing reaches the interface as an error.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app_data.h"
#include "ui/files/path_dialog.h"
#include "ui/state/app_state.h"

namespace brendosta::app {

inline constexpr std::string_view kServicesTarget = "brendosta::services";

// One entry of a dialog's file-type list.
struct DialogFilter {
    std::string label;
    std::vector<std::string> extensions;
    bool operator==(const DialogFilter&) const = default;
};
enum class HostDialog : std::uint8_t { open, open_many, save, folder };
// An open dialog lists its extensions as "Supported files"; a save dialog the pair pelto, fig as
// "Pelto (.pelto)" and ".fig (experimental)", any other list as "File".
std::vector<DialogFilter> dialog_filters(HostDialog kind, const std::vector<std::string>& extensions);
// zenity's arguments for the dialog.
std::vector<std::string> zenity_arguments(HostDialog kind, std::string_view title,
                                          std::string_view default_name,
                                          const std::vector<std::string>& extensions);
// The chosen paths in zenity's output (one per line; several separated by its separator).
std::vector<std::string> zenity_paths(std::string_view output);

struct HostPrograms {
    std::optional<std::string> zenity, xdg_open;
    bool use_portal = false;                // a session bus is known: the desktop's portal is asked first
    std::optional<std::string> portal_bus;  // the portal's bus address; none: the environment's
    // For the editor's own dialog: the home folder, and what the last such dialog left (its folder,
    // whether it showed hidden entries).
    std::string home;
    std::shared_ptr<ui::PathDialogMemory> last_dialog = std::make_shared<ui::PathDialogMemory>();
};

// The editor's own file dialog, drawn by the interface; it starts where the last one ended, else at home,
// showing hidden entries when the last one did.
ui::DialogHandle start_in_app_dialog(const HostPrograms& programs, HostDialog kind, std::string title,
                                     std::string default_name, const std::vector<std::string>& extensions);
// A file dialog on a thread of its own: the desktop's portal, else zenity, else the editor's own dialog
// (at once when neither can be had).
ui::DialogHandle start_host_dialog(const HostPrograms& programs, HostDialog kind, std::string title,
                                   std::string default_name, std::vector<std::string> extensions);

// A clipboard image is taken only when both sides are set, it has at most 100,000,000 pixels and
// exactly four bytes each.
inline constexpr std::uint64_t kMaxClipboardPixels = 100'000'000;
bool clipboard_image_fits(std::uint32_t width, std::uint32_t height, std::uint64_t bytes);
// A PNG from the clipboard as straight RGBA, within the limits above.
std::optional<ui::ClipboardImage> clipboard_image_from_png(std::string_view png);

// The first controller's state as the toolkit reads it: the player's 17 buttons by bit (the triggers'
// bits 6 and 7 excluded), and the two triggers from 0 to 1.
struct ControllerReading {
    std::uint32_t buttons = 0;
    float left_trigger = 0, right_trigger = 0;
};
// The first controller's buttons, a trigger counting as pressed above 0.5 (bits 6 and 7); 0 without one.
std::uint32_t gamepad_mask(const std::optional<ControllerReading>& first);

HostPrograms find_host_programs(const platform::EnvLookup& env);

// The dialog operations of the interface's services (the portal, else zenity), the browser (the portal's
// OpenURI, else xdg-open), the file manager, the clipboard's text and the controllers.
void install_host_services(ui::PlatformServices& services, const HostPrograms& programs);
// The interface requests the host serves: "clipboard.writeText" puts its text on the system clipboard.
void install_host_request_hooks(ui::AppState& app);
// Opens the path's folder in the file manager; a failure is logged as "show in folder: {path}: {error}".
void reveal_in_folder(const HostPrograms& programs, const std::string& path);

}  // namespace brendosta::app
