// The program without its window, for builds that leave the window out (the
// ThreadSanitizer build): the command line is the whole program.
#include <cstdio>
#include <cstdlib>

#include "cli/command_line.h"

int main(int argc, char** argv) {
    int code = 1;
    // Options with no command would open the window, which this build lacks.
    if (!stdcheck::window_options(argc, argv)) {
        code = stdcheck::run_command_line(argc, argv);
    } else {
        std::fprintf(stderr,
                     "stdcheck: 这个版本没有窗口，需要给出命令，如 stdcheck query 或 stdcheck "
                     "batch\n");
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);  // tasks still running end with the process
}
