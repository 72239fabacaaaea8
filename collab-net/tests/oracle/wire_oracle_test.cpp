// The wire against an encoder and decoder written separately from its description (tests/peer/wire.py):
// our frames decode there to values that encode back to the same frames, and its frames of random
// values decode here to values it reads back as equal.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "collab-net/tests/wire_samples.h"
#include "collab-net/wire.h"
#include "platform/programs.h"

namespace brendosta::collab_net {
namespace {

namespace fs = std::filesystem;

const std::string kPython = "/usr/bin/python3";
const std::string kScript = std::string(PELTO_TEST_PEERS) + "/wire.py";

// Writes two lower-case digits a byte. Going through unsigned char keeps bytes from 0x80 up from
// turning into negative indexes: 0xAC gives digits[10] and digits[12], "ac".
std::string hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
// Undoes hex(). Testing i + 1 < size, not i < size - 1, keeps empty text from wrapping below zero,
// and a lone last digit is left unread.
std::string unhex(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
    return out;
}

struct Line {
    std::string kind;
    std::string frame;
};
// Reads pairs of words separated by white space, so a kind without its data ends the reading. Data
// starting with "fail:" is kept as it stands, because it is the script's message and not hex; the
// caller must test for it before decoding.
std::vector<Line> lines_of(const std::string& text) {
    std::vector<Line> out;
    std::istringstream in(text);
    std::string kind, data;
    while (in >> kind >> data)
        out.push_back({kind, data.starts_with("fail:") ? data : unhex(data)});
    return out;
}

// Runs the script through a shell (for the redirection of its input), its output captured.
std::string run_script(const std::string& args) {
    // The arguments reach the shell unquoted, which is what makes "< file" work; a path among them
    // must therefore hold no spaces or shell characters.
    auto run = platform::run_program("/bin/sh", {"-c", "exec " + kPython + " " + kScript + " " + args}, 60,
                                     64u << 20);
    // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value. A run
    // that gave no result yields "", which the callers then notice as a wrong number of lines.
    EXPECT_TRUE(run && run->exit_status == 0);
    return run ? run->output : "";
}

class WireOracle : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so the bodies may take the
        // interpreter and dir_ for granted.
        if (!fs::exists(kPython)) GTEST_SKIP() << "needs /usr/bin/python3";
        folder_.emplace("pelto-wire");
        dir_ = folder_->path();
    }
    // Optional so that the folder is made in SetUp, after the check for the interpreter, and not
    // with the fixture.
    std::optional<base::testing::TempFolder> folder_;
    fs::path dir_;
};

TEST_F(WireOracle, OurFramesReadAndWriteTheSameThere) {
    std::vector<Line> ours;
    // The size is tested between seeds, so a seed's messages go in whole: 73 messages a seed make
    // 438 after six seeds and 511 after the seventh.
    for (std::uint64_t seed = 0; ours.size() < 500; ++seed) {
        for (const ClientMessage& m : testing::sample_client_messages(seed))
            ours.push_back({"client", *encode_client_message(m)});
        for (const ServerMessage& m : testing::sample_server_messages(seed))
            ours.push_back({"server", *encode_server_message(m)});
    }
    {
        // The block closes the file, and so flushes it, before the script reads it.
        std::ofstream out(dir_ / "ours.txt");
        for (const Line& l : ours)
            out << l.kind << ' ' << hex(l.frame) << '\n';
    }
    const std::vector<Line> theirs = lines_of(run_script("roundtrip < " + (dir_ / "ours.txt").string()));
    // Must hold before the loop, which indexes both lists with the same i.
    ASSERT_EQ(theirs.size(), ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        ASSERT_FALSE(theirs[i].frame.starts_with("fail:"))
            << i << ": " << theirs[i].frame << " for " << hex(ours[i].frame);
        // JSON texts may differ in how numbers are written; the values they hold may not.
        if (ours[i].kind == "client") {
            // The limit of 1 GiB keeps the size check out of this comparison.
            auto m = decode_client_message(theirs[i].frame, 1u << 30);
            ASSERT_TRUE(m) << i << ": " << collab::fmt_collab_error(m.error());
            // Compares after decoding and encoding again here, which brings the script's way of
            // writing numbers back to ours.
            EXPECT_EQ(hex(*encode_client_message(*m)), hex(ours[i].frame)) << i;
        } else {
            auto m = decode_server_message(theirs[i].frame, 1u << 30);
            ASSERT_TRUE(m) << i << ": " << collab::fmt_collab_error(m.error());
            EXPECT_EQ(hex(*encode_server_message(*m)), hex(ours[i].frame)) << i;
        }
    }
}

TEST_F(WireOracle, ItsRandomFramesDecodeHereToTheSameValues) {
    const std::string generated = run_script("generate 500 7");
    {
        // The script's text is stored unchanged, so that its check later compares our frames with
        // exactly what it generated.
        std::ofstream out(dir_ / "theirs.txt");
        out << generated;
    }
    std::ofstream back(dir_ / "back.txt");
    std::size_t count = 0;
    for (const Line& l : lines_of(generated)) {
        std::string frame;
        if (l.kind == "client") {
            auto m = decode_client_message(l.frame, 1u << 30);
            ASSERT_TRUE(m) << collab::fmt_collab_error(m.error()) << " in " << hex(l.frame);
            frame = *encode_client_message(*m);
        } else {
            auto m = decode_server_message(l.frame, 1u << 30);
            ASSERT_TRUE(m) << collab::fmt_collab_error(m.error()) << " in " << hex(l.frame);
            frame = *encode_server_message(*m);
        }
        back << l.kind << ' ' << hex(frame) << '\n';
        ++count;
    }
    // Closed by hand because the script reads this file while the stream is still in scope.
    back.close();
    // Catches a failed or shortened generation, for which the loop above would run too few times
    // and report nothing.
    EXPECT_EQ(count, 500u);
    EXPECT_EQ(run_script("check " + (dir_ / "theirs.txt").string() + " " + (dir_ / "back.txt").string()),
              "equal 500 of 500\n");
}

}  // namespace
}  // namespace brendosta::collab_net
