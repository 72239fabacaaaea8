/*
 * Appends one rename placeholder to the pattern; an out-of-range token changes nothing.
 */
#include "ui/panels/design/dialog_controls.h"

namespace brendosta::ui {

void append_rename_token(std::string& pattern, std::size_t token) {
    if (token < kRenameTokens.size()) pattern += kRenameTokens[token];
}

}  // namespace brendosta::ui
