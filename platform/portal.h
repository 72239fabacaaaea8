#pragma once
// The desktop's portal over the session bus (libdbus-1): its file chooser, asked on the calling thread and
// waited for there (run it off the UI thread), and its "open a link" call; and the file manager's "show
// these items". Every failure to reach them is an error text, so that the caller can fall back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace brendosta::platform {

struct PortalFilter {
    std::string label;
    std::vector<std::string> extensions;  // without dots
};

struct PortalDialog {
    enum class Kind { open, open_many, save, folder };
    Kind kind = Kind::open;
    std::string title;
    std::string current_name;  // save: the proposed file name
    std::vector<PortalFilter> filters;
};

// The chosen paths (empty: cancelled), or why the portal could not be asked. `bus` is the session bus's
// address; none: the session bus of the environment.
tl::expected<std::vector<std::string>, std::string> portal_file_dialog(
    const PortalDialog& dialog, const std::optional<std::string>& bus = {});
tl::expected<void, std::string> portal_open_uri(std::string_view uri,
                                                const std::optional<std::string>& bus = {});
tl::expected<void, std::string> file_manager_show_items(std::string_view path,
                                                        const std::optional<std::string>& bus = {});

// A file:// URI as a local path (percent escapes decoded); none for another scheme, a host other than
// empty or "localhost", or an escape that decodes to a NUL byte.
std::optional<std::string> file_uri_path(std::string_view uri);
// The local path as a file:// URI, every byte outside the unreserved set and "/" percent-escaped.
std::string path_file_uri(std::string_view path);

}  // namespace brendosta::platform
