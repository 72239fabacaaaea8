#pragma once
// Runs a program as a real process for the benchmarks that time it end to end: the console program
// (brendosta-cli next to the benchmark's build folder, or $BRENDOSTA_CLI) or a command-line peer.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace brendosta::bench {

inline std::string cli_path() {
    namespace fs = std::filesystem;
    if (const char* given = std::getenv("BRENDOSTA_CLI")) return given;
    fs::path self = fs::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "apps" / "brendosta-cli" / "brendosta-cli").string();
}

struct ProcessRun {
    double seconds = 0;
    double cpu_seconds = 0;  // user and system time of the process and its threads
    long peak_kib = 0;
    std::size_t output_bytes = 0;
    int status = -1;
};

// Spawns a program (looked up in PATH when the name has no slash), with standard input from `input`
// when given, reads its standard output to the end and waits for it.
inline ProcessRun run_program(const std::string& program, const std::vector<std::string>& args,
                              const std::string& input = {}) {
    std::vector<char*> argv;
    std::string name = program;
    argv.push_back(name.data());
    std::vector<std::string> owned = args;
    for (auto& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ProcessRun r;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return r;
    }
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        r.output_bytes += static_cast<std::size_t>(n);
    }
    ::close(out[0]);
    struct rusage usage {};
    ::wait4(pid, &r.status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_kib = usage.ru_maxrss;
    r.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return r;
}

// Runs the console program (see cli_path).
inline ProcessRun run_cli(const std::vector<std::string>& args) {
    return run_program(cli_path(), args);
}

}  // namespace brendosta::bench
