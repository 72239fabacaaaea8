#pragma once
// Runs an installed PDF tool (qpdf, poppler-utils) over PDF bytes held in an anonymous memory file, so
// no file is written: the tool opens /dev/fd/N. Tests skip when the tool is not installed.

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace brendosta::pdf::testing {

inline std::optional<std::string> find_tool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

struct ToolRun {
    int status = -1;
    std::string out;
};

// "{pdf}" in the arguments stands for the file.
inline ToolRun run_tool(const std::string& program, std::vector<std::string> args, const std::string& pdf) {
    ToolRun r;
    const int fd = ::memfd_create("pdf", 0);
    if (fd < 0) return r;
    for (std::size_t done = 0; done < pdf.size();) {
        const ssize_t n = ::write(fd, pdf.data() + done, pdf.size() - done);
        if (n <= 0) {
            ::close(fd);
            return r;
        }
        done += std::size_t(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    const std::string file = "/dev/fd/" + std::to_string(fd);
    for (auto& a : args)
        if (a == "{pdf}") a = file;
    std::vector<char*> argv;
    std::string prog = program;
    argv.push_back(prog.data());
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) {
        ::close(fd);
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned == 0) {
        char buf[65536];
        ssize_t n;
        while ((n = ::read(out[0], buf, sizeof buf)) > 0)
            r.out.append(buf, std::size_t(n));
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(out[0]);
    ::close(fd);
    return r;
}

// A binary PPM (P6) as written by pdftoppm.
struct Ppm {
    int width = 0, height = 0;
    std::string rgb;
    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * width + x) * 3;
        return {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
                static_cast<unsigned char>(rgb[i + 2])};
    }
};

inline std::optional<Ppm> parse_ppm(const std::string& data) {
    std::size_t at = 0;
    auto token = [&]() -> std::string {
        while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at])))
            ++at;
        const std::size_t s = at;
        while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at])))
            ++at;
        return data.substr(s, at - s);
    };
    if (token() != "P6") return std::nullopt;
    Ppm p;
    p.width = std::atoi(token().c_str());
    p.height = std::atoi(token().c_str());
    token();  // max value
    ++at;
    if (p.width <= 0 || p.height <= 0 || data.size() < at + std::size_t(p.width) * p.height * 3)
        return std::nullopt;
    p.rgb = data.substr(at, std::size_t(p.width) * p.height * 3);
    return p;
}

#define PELTO_REQUIRE_TOOL(var, name)                            \
    const auto var = ::brendosta::pdf::testing::find_tool(name); \
    if (!var) GTEST_SKIP() << name << " is not installed"

}  // namespace brendosta::pdf::testing
