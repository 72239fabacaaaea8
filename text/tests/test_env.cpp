#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Installed fonts stay out of every test; the tests that scan give their own folders.
class NoSystemFonts : public ::testing::Environment {
  public:
    void SetUp() override { setenv("BRENDOSTA_NO_SYSTEM_FONTS", "1", 1); }
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new NoSystemFonts);

}  // namespace
