// The command line: the window's handlers over an in-memory form, on the
// plain event pump (no toolkit is started).
//   stdcheck query NUMBER                          the report the 查询 tab would show
//   stdcheck batch FILE [--speed N] [--retries N] [--format F] [--output OUT]
//                                                  imports FILE, checks every row, writes the list
//   --host HOST (or STDCHECK_HOST), --help, --version
#pragma once

namespace stdcheck {

// Runs a command; returns the exit code (cli/exit_codes.h).
int run_command_line(int argc, char** argv);

// For options with no command (`stdcheck --host H`), which open the window:
// applies the settings the window has (the host) and returns true. False,
// applying nothing, when the arguments name a command, ask for --help or
// --version, or do not read: run_command_line answers those.
bool apply_window_options(int argc, char** argv);

}  // namespace stdcheck
