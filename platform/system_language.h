#pragma once
// The user's first preferred language as a language tag ("de-DE"), from the locale variables in the
// order the C library consults them for messages: LANGUAGE (its first entry), LC_ALL, LC_MESSAGES, LANG.
// The codeset and modifier are dropped and "_" becomes "-"; the C and POSIX locales name no language.

#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "platform/app_data.h"

namespace brendosta::platform {

// The error says why there is none.
tl::expected<std::string, std::string> system_language(const EnvLookup& env = process_env());

}  // namespace brendosta::platform
