#pragma once
// Files and folders to remove when the process is ended by SIGINT, SIGTERM or SIGHUP: a staging file half
// written when the user presses Ctrl-C must not stay behind next to the target, nor a staging folder with
// the folders made to hold it. The handler removes the registered names (files first, then staging
// folders with their files, then empty folders, deepest first) and lets the signal end the process as it
// would have.

#include <string_view>

namespace brendosta::platform {

// Installs the handler for SIGINT, SIGTERM and SIGHUP (once; later calls do nothing). Programs call
// it at start; a library that registers files never installs it by itself.
void install_termination_cleanup();

// Whether a handled signal is ending the process: a writer into a staging folder checks it before each
// new file, so that the handler can empty the folder while the writer's thread still runs.
bool termination_started();

// While alive, `name` in the open folder `dir` is removed if a handled signal ends the process. The
// folder must stay open for the registration's life. When every slot is taken (many writes at once)
// the registration holds nothing: the file is then only left behind as before.
class TerminationCleanup {
  public:
    enum class Kind {
        file,
        staging_folder,  // its files (one level), then the folder
        empty_folder,    // removed only when empty by then
    };
    TerminationCleanup(int dir, std::string_view name, Kind kind = Kind::file);
    ~TerminationCleanup();
    TerminationCleanup(const TerminationCleanup&) = delete;
    TerminationCleanup& operator=(const TerminationCleanup&) = delete;
    bool registered() const { return slot_ >= 0; }

  private:
    int slot_ = -1;
};

}  // namespace brendosta::platform
