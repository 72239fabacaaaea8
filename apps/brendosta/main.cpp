/*
 * Starts the editor and returns its result as exit code.
 */
#include "apps/brendosta/editor.h"

int main(int argc, char** argv) {
    return brendosta::app::run_editor_main(argc, argv);
}
