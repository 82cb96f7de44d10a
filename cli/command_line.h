// The command line: the window's handlers over an in-memory form, on the
// plain event pump (no toolkit is started).
//   stdcheck query NUMBER                          the report the 查询 tab would show
//   stdcheck batch FILE [--speed N] [--retries N]  imports FILE, checks every row, prints the list
//   --host HOST (or STDCHECK_HOST), --help, --version
#pragma once

namespace stdcheck {

// Runs a command; returns the exit code (2 for a usage error or an unreadable
// FILE, 130 for a batch ended by Ctrl+C).
int run_command_line(int argc, char** argv);

}  // namespace stdcheck
