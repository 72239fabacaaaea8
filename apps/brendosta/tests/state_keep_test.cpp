/*
 * Checks that saving preferences doesn't destroy what can't be made again: a state file that
 * couldn't be read, the owner tokens of online files, and the key that seals them. The fixture
 * keeps state.json in a config folder and token.key in a data folder, and goes through
 * load_services and store_prefs. One Services is reused over several stores, since the first may
 * set the old file aside or make the key. The TokenSeal test works on single tokens without files.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "apps/brendosta/recovery.h"
#include "apps/brendosta/services.h"
#include "apps/brendosta/token_seal.h"
#include "base/base64.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

// SetUp makes just the config folder. The data folder is left out, so a key file there shows that
// a store made it.
class StateKeep : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pelto-keep-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config");
    }
    void TearDown() override { fs::remove_all(dir_); }
    void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The language callback is empty, as these tests don't look at it; the fourth argument is the
    // folder for the key.
    Services load() {
        return load_services(std::make_shared<RecoveryCell>(), (dir_ / "config").string(), {},
                             (dir_ / "data").string());
    }
    fs::path state() const { return dir_ / "config" / "state.json"; }
    fs::path bad() const { return dir_ / "config" / "state.json.bad"; }
    fs::path dir_;
};

TEST_F(StateKeep, AnUnreadableFileIsKeptAsBadBeforeTheFirstSave) {
    // Well-formed JSON whose theme has the wrong type, so the whole record is refused. Its recent
    // file would be lost if the next save simply wrote over it.
    const std::string broken = R"({"prefs":{"theme":3,"recent_files":["/a.pelto"]}})";
    put(bad(), "older");
    put(state(), broken);
    Services s = load();
    EXPECT_FALSE(s.prefs);
    Prefs p = default_prefs();
    p.theme = "dark";
    ::testing::internal::CaptureStderr();
    // The old file has to be moved before the new text is written, or the copy would hold the new
    // preferences.
    store_prefs(s, p);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(read(bad()), broken);  // the older one replaced
    EXPECT_NE(read(state()).find("\"dark\""), std::string::npos);
    EXPECT_NE(said.find("preferences: " + state().string() + " couldn't be read; kept as state.json.bad"),
              std::string::npos)
        << said;
    // Only the first save moves it: the second leaves state.json.bad alone, and says nothing.
    p.theme = "light";
    ::testing::internal::CaptureStderr();
    store_prefs(s, p);
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find("kept as"), std::string::npos);
    EXPECT_EQ(read(bad()), broken);
}

TEST_F(StateKeep, AReadableOrMissingFileIsNotSetAside) {
    put(state(), R"({"prefs":{"theme":"dark"}})");
    Services s = load();
    ASSERT_TRUE(s.prefs);
    store_prefs(s, *s.prefs);
    EXPECT_FALSE(fs::exists(bad()));
    // A missing file leaves prefs empty too, so empty prefs alone must not count as a file to set
    // aside.
    fs::remove(state());
    Services none = load();
    store_prefs(none, default_prefs());
    EXPECT_FALSE(fs::exists(bad()));
}

TEST_F(StateKeep, OwnerTokensAreSealedUnderTheUsersKey) {
    Services s = load();
    const fs::path key_file = dir_ / "data" / "token.key";
    // No key is made before there is a token to seal.
    EXPECT_FALSE(s.token_key);
    store_prefs(s, default_prefs());
    EXPECT_FALSE(fs::exists(key_file));
    Prefs p = default_prefs();
    engine::OnlineFile f;
    f.server = "wss://share.example/";
    f.file = "F1";
    f.edit = "https://share.example/f/F1";
    // Base64 alone turns 500 bytes into 668 characters, so a length limit has to apply to the
    // opened token, not to the sealed text.
    f.owner = std::string(500, 'k');  // sealed it is longer than a stored token may be
    p.online_files.push_back(f);
    store_prefs(s, p);
    ASSERT_TRUE(s.token_key);
    ASSERT_TRUE(fs::exists(key_file));
    const std::string text = read(state());
    EXPECT_EQ(text.find(std::string(500, 'k')), std::string::npos);
    // The p1: prefix marks a sealed token and tells it from a plain one when it is read.
    EXPECT_NE(text.find("\"owner\":\"p1:"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(key_file.c_str(), &st), 0);
    // The key opens the tokens in state.json, so its file is for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(fs::file_size(key_file), 32u);

    // The next run reads them back with the same key (loaded, not made again).
    Services again = load();
    ASSERT_TRUE(again.prefs);
    ASSERT_EQ(again.prefs->online_files.size(), 1u);
    EXPECT_EQ(again.prefs->online_files[0].owner, std::string(500, 'k'));
    EXPECT_EQ(again.token_key, s.token_key);
    // A token written before sealing reads plain; one sealed under another key reads as "", which no
    // online file may have, so the entry goes.
    auto plain = prefs_from_state(state_value_from_text(state_file_text(p)), s.token_key);
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->online_files.size(), 1u);
    EXPECT_EQ(plain->online_files[0].owner, std::string(500, 'k'));
    TokenKey other{};
    auto foreign = prefs_from_state(state_value_from_text(state_file_text(p, other)), s.token_key);
    // The record itself still loads; a token that can't be opened costs its own entry, not the
    // rest of the preferences.
    ASSERT_TRUE(foreign);
    EXPECT_TRUE(foreign->online_files.empty());
}

TEST(TokenSeal, PlainDamagedAndForeignTokens) {
    TokenKey key{}, other{};
    // Two different keys, so that opening with the wrong one can be tried.
    key.fill(7);
    other.fill(9);
    const std::string sealed = seal_token(key, "tok");
    ASSERT_TRUE(sealed.starts_with("p1:"));
    EXPECT_NE(seal_token(key, "tok"), sealed);  // a fresh nonce each time
    EXPECT_EQ(open_token(key, sealed), "tok");
    EXPECT_EQ(open_token(key, "plain-token"), "plain-token");
    EXPECT_EQ(open_token(std::nullopt, "plain-token"), "plain-token");
    EXPECT_EQ(open_token(other, sealed), "");
    EXPECT_EQ(open_token(std::nullopt, sealed), "");
    // Damaged input gives an empty token instead of an error: first text that isn't base64, then
    // five bytes that decode but are too few for a sealed token.
    EXPECT_EQ(open_token(key, "p1:not base64!"), "");
    EXPECT_EQ(open_token(key, "p1:" + base::base64_encode("short")), "");
    // Skips the three characters of p1:, decodes, flips one bit in byte 14 and encodes again. The
    // text is still well formed, so what refuses it is the authentication of the contents; without
    // that a changed token would come back as garbage.
    std::string flipped = *base::base64_decode(sealed.substr(3));
    flipped[14] ^= 1;
    EXPECT_EQ(open_token(key, "p1:" + base::base64_encode(flipped)), "");
    // An empty token stays empty and gets no prefix, so having no token looks the same with or
    // without a key.
    EXPECT_EQ(seal_token(key, ""), "");
}

// A new key in place of this file would make tokens sealed under the old one unreadable for good,
// so the nine bytes are left as they are and no key is returned.
TEST_F(StateKeep, AKeyFileOfTheWrongSizeIsNeverReplaced) {
    fs::create_directories(dir_ / "data");
    put(dir_ / "data" / "token.key", "too short");
    auto key = load_or_create_token_key((dir_ / "data").string());
    EXPECT_FALSE(key);
    EXPECT_EQ(read(dir_ / "data" / "token.key"), "too short");
    // Without a key tokens are written plain.
    Services s = load();
    EXPECT_FALSE(s.token_key);
    Prefs p = default_prefs();
    engine::OnlineFile f;
    f.server = "wss://share.example/";
    f.file = "F1";
    f.edit = "https://share.example/f/F1";
    f.owner = "tok";
    p.online_files.push_back(f);
    // The save still goes through without a key; refusing it would lose the preferences along with
    // the token.
    store_prefs(s, p);
    EXPECT_NE(read(state()).find("\"owner\":\"tok\""), std::string::npos);
}

}  // namespace
}  // namespace brendosta::app
