#pragma once
// What the notices say of the libraries and fonts the programs carry, generated from data/notices/ and the
// fonts' manifest (scripts/gen-notices.py).

#include <span>
#include <string_view>

#include "ui/dialogs/notices.h"

namespace brendosta::ui {

// Every library and font with its copyright line and licence.
std::string_view third_party_notice();
// The full text of every licence the notice names that the program's own documents do not already hold.
std::span<const NoticeDocument> third_party_licences();

}  // namespace brendosta::ui
