// The command line: the window's handlers over an in-memory form, on the
// plain event pump (no toolkit is started).
//   stdcheck query NUMBER                          the report the 查询 tab would show
//   stdcheck batch FILE [--speed N] [--retries N] [--format F] [--output OUT]
//                                                  imports FILE, checks every row, writes the list
//   --host HOST (or STDCHECK_HOST), --help, --version
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace stdcheck {

// Runs a command; returns the exit code (cli/exit_codes.h).
int run_command_line(int argc, char** argv);

// What the window takes from options given with no command
// (`stdcheck --store F --speed 4`): each one given is set in the window as if
// chosen there, over its kept setting.
struct WindowOptions {
    std::optional<int> speed;
    std::optional<int> retries;
    std::optional<std::chrono::seconds> max_age;
    std::optional<std::string> store;  // --store PATH
    bool no_store = false;
};

// For options with no command, which open the window: applies the host and
// returns the rest. nullopt, applying nothing, when the arguments name a
// command, ask for --help or --version, hold an option the window has no use
// for (--format, --output, --annotate, --literal) or do not read:
// run_command_line answers those.
std::optional<WindowOptions> window_options(int argc, char** argv);

}  // namespace stdcheck
