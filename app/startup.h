// Start-up and shutdown of the program, and its entry.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cli/command_line.h"

namespace app {

class MainWindow;

// The program: the window with no arguments, a command otherwise. Does not
// return: the process ends with the exit code once everything is released.
// `options` are what the window was started with (stdcheck --store F ...).
[[noreturn]] void run(int argc, char** argv, const stdcheck::WindowOptions& options = {});

// Why the window cannot be opened here ("" when it can be tried): no display
// to show it on. `env` reads one environment variable.
std::string window_unavailable_reason(const std::function<const char*(const char*)>& env);

// Start-up steps 2 to 4 on an application that exists: the runtime (the
// pool, the site at `host`, "" for the default), the window that owns it with
// its handlers bound, shown, and its created event run. The caller then runs
// the event loop and, once it ends, finish_program.
std::unique_ptr<MainWindow> start_program(const std::string& host = {});
void finish_program(std::unique_ptr<MainWindow> window);

}  // namespace app
