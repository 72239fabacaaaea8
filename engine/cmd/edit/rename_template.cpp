/*
 * Turns one replacement template into text for one match. A single left-to-right pass copies
 * stretches without a dollar sign whole and replaces each "$" code with a piece of the match data,
 * so inserted text is not scanned for codes again.
 */
#include "engine/cmd/edit/rename_template.h"

#include <algorithm>

#include <fmt/format.h>

namespace brendosta::engine {

void expand_rename_template(std::string_view templ, const RenameMatch& m, std::string& out,
                            std::size_t max_bytes) {
    std::size_t i = 0;
    // The limit is tested between pieces only, so the last piece can take `out` past `max_bytes`.
    while (i < templ.size() && out.size() < max_bytes) {
        if (templ[i] != '$') {
            std::size_t next = templ.find('$', i);
            if (next == std::string_view::npos) next = templ.size();
            out.append(templ.substr(i, next - i));
            i = next;
            continue;
        }
        if (i + 1 >= templ.size()) {
            out += '$';
            ++i;
            continue;
        }
        const char code = templ[i + 1];
        if (code == '$') {
            out += '$';
            i += 2;
        } else if (code == '&') {
            out.append(m.match);
            i += 2;
        } else if (code == '`') {
            out.append(m.before);
            i += 2;
        } else if (code == '\'') {
            out.append(m.after);
            i += 2;
        } else if (code >= '1' && code <= '9') {
            const auto g = static_cast<std::size_t>(code - '0');
            // A number past the last group stays as written, and so does every group number in a
            // plain-text find; a group that took no part expands to nothing.
            if (m.groups && g <= m.groups->size()) {
                if (const auto& text = (*m.groups)[g - 1]) out.append(*text);
            } else {
                out.append(templ.substr(i, 2));
            }
            i += 2;
        } else if (code == 'n' || code == 'N') {
            std::size_t run = 0;
            // Counts one letter only: with `up` at 7, "$nnn" gives 007 and "$nN" gives 7 followed
            // by a literal N.
            while (i + 1 + run < templ.size() && templ[i + 1 + run] == code)
                ++run;
            out += fmt::format("{:0{}}", code == 'n' ? m.up : m.down, std::min(run, kMaxRenamePadding));
            i += 1 + run;
        } else {
            // The character after the "$" is read again as an ordinary one.
            out += '$';
            ++i;
        }
    }
}

}  // namespace brendosta::engine
