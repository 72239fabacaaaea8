#include "platform/system_language.h"

#include <map>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file_lock.h"
#include "platform/tests/env_lookup_fixture.h"

namespace brendosta::platform {
namespace {

using testing::env_of;

TEST(SystemLanguage, LocaleVariablesInTheLibraryOrder) {
    struct Case {
        std::map<std::string, std::string> vars;
        const char* want;  // none: no language
    };
    const Case cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, "de-DE"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}}, "fr-FR"},
        {{{"LANG", "de_DE"}, {"LC_ALL", "pt_BR.utf8@euro"}}, "pt-BR"},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ja:en"}}, "ja"},
        {{{"LANG", "C"}, {"LANGUAGE", "ja:en"}}, nullptr},  // the C locale ignores LANGUAGE
        {{{"LANG", "POSIX"}}, nullptr},
        {{{"LC_ALL", ""}, {"LANG", "es_MX"}}, "es-MX"},  // an empty variable is skipped
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        auto got = system_language(env_of(c.vars));
        if (c.want) {
            ASSERT_TRUE(got.has_value()) << c.want;
            EXPECT_EQ(*got, c.want);
        } else {
            EXPECT_FALSE(got.has_value()) << (got ? *got : "");
        }
    }
}

TEST(FileLock, OneHolderAtATimeAndReleasedWithTheDescriptor) {
    const std::string path = ::testing::TempDir() + "pelto-lock-" + std::to_string(::getpid());
    {
        auto first = lock_file_exclusive(path);
        ASSERT_TRUE(first.has_value());
        auto second = lock_file_exclusive(path);
        ASSERT_FALSE(second.has_value());
        EXPECT_EQ(second.error().refusal, LockRefusal::held);
    }
    EXPECT_TRUE(lock_file_exclusive(path).has_value());
    auto missing = lock_file_exclusive("/nonexistent-folder-pelto/lock");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().refusal, LockRefusal::failed);
    ::unlink(path.c_str());
}

}  // namespace
}  // namespace brendosta::platform
