// Paths an automation client names, checked against a read root and a write root that hold folders,
// files and links (one leading out, one inside, one nowhere). The first byte picks the mode and how the
// path is written (below a root, relative from the working folder, or as given). No accepted path leaves
// every root or holds a NUL, and the opens below a root, through openat2 and through the walk that
// stands in for it, never reach anything outside that root.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "engine/file_access.h"
#include "fuzz/fuzz_check.h"
#include "platform/files.h"

using namespace brendosta;
namespace fs = std::filesystem;

namespace {

// Made once per process and removed at its exit.
struct Tree {
    std::string base;  // canonical
    std::string read_root;
    std::string write_root;
    std::string outside;
    std::string from_cwd;  // the read root relative to the working folder
    int read_fd = -1;
    int write_fd = -1;

    Tree() {
        char tmpl[] = "/tmp/pelto-fuzz-paths-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        FUZZ_CHECK(made != nullptr, "a scratch folder");
        base = fs::canonical(made).string();
        read_root = base + "/read";
        write_root = base + "/write";
        outside = base + "/outside";
        for (const std::string& d : {read_root + "/sub/deeper", write_root + "/out", outside})
            fs::create_directories(d);
        for (const std::string& f : {read_root + "/a.pelto", read_root + "/sub/b.json", outside + "/secret"})
            ::close(::open(f.c_str(), O_CREAT | O_WRONLY, 0600));
        fs::create_symlink(outside, read_root + "/out-link");
        fs::create_symlink(outside + "/secret", write_root + "/secret-link");
        fs::create_symlink("sub", read_root + "/in-link");
        fs::create_symlink(base + "/missing", read_root + "/dangling");
        fs::create_symlink("../../outside", read_root + "/sub/up-link");
        // libFuzzer keeps its files relative to the working folder, so paths reach the roots from it.
        from_cwd = fs::relative(read_root, fs::current_path()).string();
        read_fd = ::open(read_root.c_str(), O_RDONLY | O_DIRECTORY);
        write_fd = ::open(write_root.c_str(), O_RDONLY | O_DIRECTORY);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    ~Tree() {
        ::close(read_fd);
        ::close(write_fd);
        std::error_code ec;
        fs::remove_all(base, ec);
    }
};

const Tree& tree() {
    static const Tree t;
    return t;
}

bool inside(const std::string& root, std::string_view path) {
    return path == root || (path.starts_with(root) && path.size() > root.size() && path[root.size()] == '/');
}

std::string fd_path(int fd) {
    char buf[PATH_MAX + 1];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf, PATH_MAX);
    FUZZ_CHECK(n > 0, "an open descriptor has a path");
    return std::string(buf, static_cast<std::size_t>(n));
}

void open_below(int dir, const std::string& root, std::string_view relative) {
    for (bool walk : {false, true}) {
        auto fd = walk ? platform::open_beneath_by_walk(dir, relative, O_RDONLY)
                       : platform::open_beneath(dir, relative, O_RDONLY);
        if (!fd) continue;
        FUZZ_CHECK(relative.find('\0') == std::string_view::npos, "no name with a NUL is opened");
        FUZZ_CHECK(inside(root, fd_path(fd->get())), "an open below a root stays in it");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Tree& t = tree();
    const std::string_view tail(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto mode = (data[0] & 1) != 0 ? engine::AccessMode::write : engine::AccessMode::read;
    std::string path;
    switch ((data[0] >> 1) % 3) {
        case 0:
            path = ((data[0] & 8) != 0 ? t.write_root : t.read_root) + "/" + std::string(tail);
            break;
        case 1:
            path = t.from_cwd + "/" + std::string(tail);
            break;
        default:
            path = std::string(tail);
            break;
    }
    engine::AccessGuard guard;
    guard.read_roots = {t.read_root};
    guard.write_roots = {t.write_root};

    auto checked = engine::check_automation_path(guard, path, mode);
    if (checked) {
        FUZZ_CHECK(checked->find('\0') == std::string::npos, "an accepted path holds no NUL");
        const bool in_write = inside(t.write_root, *checked);
        const bool in_read = inside(t.read_root, *checked);
        FUZZ_CHECK(in_write || (mode == engine::AccessMode::read && in_read),
                   "an accepted path is in its root");
        if (in_write || in_read) {
            const std::string& root = in_write ? t.write_root : t.read_root;
            const std::string relative =
                checked->size() > root.size() ? checked->substr(root.size() + 1) : "";
            open_below(in_write ? t.write_fd : t.read_fd, root, relative);
        }
    } else {
        FUZZ_CHECK(checked.error().starts_with("automation path rejected: "), "a refusal says so");
    }
    // Any name at all below each root, whether or not the check would have let it through.
    open_below(t.read_fd, t.read_root, tail);
    open_below(t.write_fd, t.write_root, tail);
    return 0;
}
