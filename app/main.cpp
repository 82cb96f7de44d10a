#include "app/startup.h"
#include "cli/command_line.h"

int main(int argc, char** argv) {
    // Options with no command (`stdcheck --host H`) open the window with them.
    if (argc > 1 && stdcheck::apply_window_options(argc, argv)) app::run(1, argv);
    app::run(argc, argv);
}
