/*
 * Finds a program on PATH and runs it with its standard output collected in a string. The input
 * bytes go into a memory file whose descriptor the child inherits, and arguments equal to the
 * placeholder are replaced by its /dev/fd path. The call blocks until the child has closed its
 * output and exited.
 */
#pragma once
// Runs an installed command-line tool over bytes held in an anonymous memory file, so no file is written:
// the tool opens /dev/fd/N. Oracle tests use it and skip when the tool is not installed.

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

namespace brendosta::testing {

inline std::optional<std::string> find_tool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // Walks the colon-separated entries in order, so the first directory with an executable match
    // wins. The last entry ends at the string's size, which puts start one past it and stops the
    // loop.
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
    // Stays -1 when the tool could not be started or was ended by a signal; otherwise it is the
    // exit code.
    int status = -1;
    std::string out;
};

// `placeholder` in the arguments stands for the file holding `bytes`; stdout is captured, stderr dropped.
inline ToolRun run_tool(const std::string& program, std::vector<std::string> args, const std::string& bytes,
                        const std::string& placeholder) {
    ToolRun r;
    // Flags of 0 leave close-on-exec off; with it set, the descriptor would be gone in the child
    // and its path would not open.
    const int fd = ::memfd_create("tool-input", 0);
    if (fd < 0) return r;
    // A write may take only part of the bytes, so the loop continues from what was accepted.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            return r;
        }
        done += std::size_t(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    const std::string file = "/dev/fd/" + std::to_string(fd);
    for (auto& a : args)
        if (a == placeholder) a = file;
    // The pointers refer to the strings' own buffers, so prog and args must stay unchanged until
    // the spawn.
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
        // The parent's write end is closed by now, so read returns 0 once the child's copies are
        // gone. Reading comes before waitpid because a child blocked on a full pipe would never
        // exit.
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

}  // namespace brendosta::testing
