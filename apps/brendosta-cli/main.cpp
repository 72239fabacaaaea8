/*
 * Passes the arguments to run_cli_main and returns its result as exit status.
 */
#include "apps/brendosta-cli/entry.h"

int main(int argc, char** argv) {
    return static_cast<int>(brendosta::cli::run_cli_main(argc, argv));
}
