/*
 * Keeps two small JSON files in the configuration folder, one for the main window's maximised flag
 * and one for the places of the tool windows. Loading turns a failed open, read or parse into a
 * default, so callers get a usable value and no error. Writing makes the folder first, then hands
 * the whole content to the staging write. The per-frame save goes through the record's last state,
 * which keeps unchanged frames off the disk.
 */
#include "apps/brendosta/window_state.h"

#include <fcntl.h>

#include "format/staging_write.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "platform/files.h"

namespace brendosta::app {

std::string window_json_text(bool maximized) {
    return maximized ? "{\"maximized\":true}\n" : "{\"maximized\":false}\n";
}

bool load_window_maximized(const std::optional<std::string>& folder) {
    if (!folder) return true;
    auto fd = platform::open_path(*folder + "/" + std::string(kWindowFile), O_RDONLY | O_CLOEXEC);
    if (!fd) return true;
    // One byte past the limit is requested so that a file of exactly 4096 bytes passes while a
    // longer one is seen as too large.
    auto bytes = platform::read_regular_file(fd->get(), kWindowFileLimit + 1);
    if (!bytes || bytes->size() > kWindowFileLimit) return true;
    auto value = json::json_value_from_text(*bytes);
    if (!value || !value->is_object()) return true;
    auto it = value->find("maximized");
    // Only a JSON boolean counts: 0 or "false" in quotes still answers maximised.
    if (it == value->end() || !it->is_boolean()) return true;
    return it->get<bool>();
}

json::Json load_tool_window_places(const std::optional<std::string>& folder) {
    if (!folder) return json::Json::object();
    auto fd = platform::open_path(*folder + "/" + std::string(kToolWindowsFile), O_RDONLY | O_CLOEXEC);
    if (!fd) return json::Json::object();
    auto bytes = platform::read_regular_file(fd->get(), kWindowFileLimit + 1);
    if (!bytes || bytes->size() > kWindowFileLimit) return json::Json::object();
    auto value = json::json_value_from_text(*bytes);
    if (!value || !value->is_object()) return json::Json::object();
    // Only the outer object is checked here; its members reach the caller unvalidated.
    return std::move(*value);
}

bool write_tool_window_places(const std::string& folder, const json::Json& places) {
    if (!platform::make_folders(folder)) return false;
    return format::staging_path_next_to(folder + "/" + std::string(kToolWindowsFile),
                                        json::json_to_compact_text(places) + "\n")
        .has_value();
}

bool write_window_file(const std::string& folder, std::string_view bytes) {
    if (!platform::make_folders(folder)) return false;
    return format::staging_path_next_to(folder + "/" + std::string(kWindowFile), bytes).has_value();
}

void save_window_maximized(WindowStateRecord& record, std::optional<bool> maximized) {
    if (!maximized) return;
    const LastWindowState now = *maximized ? LastWindowState::maximized : LastWindowState::restored;
    if (now == record.last) return;
    // The first report is compared with the file: with no file the load answers true, so a window
    // that starts maximised writes nothing, while a restored one writes false.
    if (record.last == LastWindowState::unknown && load_window_maximized(record.folder) == *maximized) {
        record.last = now;
        return;
    }
    // A failed write is tried again at the next change.
    if (record.folder && record.writer) record.writer(*record.folder, window_json_text(*maximized));
    // Set whatever the writer returned, otherwise a folder that can't be written would be tried on
    // every frame.
    record.last = now;
}

}  // namespace brendosta::app
