// The program without its window, for builds that leave the window out (the
// ThreadSanitizer build): the command line is the whole program.
#include <cstdio>
#include <cstdlib>

#include "cli/command_line.h"

int main(int argc, char** argv) {
    int code = 1;
    if (argc > 1) {
        code = stdcheck::run_command_line(argc, argv);
    } else {
        std::fprintf(stderr,
                     "stdcheck: this build has no window; 'stdcheck query' and 'stdcheck batch' "
                     "work without one\n");
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);  // tasks still running end with the process
}
