#pragma once
// The editor's process: the start-up, the window and its frame hooks, the exit status.

namespace brendosta::app {

int run_editor_main(int argc, char** argv);

}  // namespace brendosta::app
