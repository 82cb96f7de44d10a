#include "app/startup.h"
#include "cli/command_line.h"

int main(int argc, char** argv) {
    // Options with no command (`stdcheck --host H`) open the window with them.
    if (const auto options = stdcheck::window_options(argc, argv)) app::run(1, argv, *options);
    // Nothing to open the window with but a STDCHECK_HOST that does not read:
    // the command line says why, as it does for a bad --host.
    if (argc == 1) return stdcheck::run_command_line(argc, argv);
    app::run(argc, argv);
}
