// The command line: the window's handlers over an in-memory form, on the
// plain event pump (no toolkit is started).
//   stdcheck query NUMBER                          the report the 查询 tab would show
//   stdcheck batch FILE [--speed N] [--retries N] [--format F] [--output OUT]
//                                                  imports FILE, checks every row, writes the list
//   stdcheck history NUMBER                        every kept check of a standard
//   stdcheck schedule FILE | --list | --remove FILE  re-checks by a systemd user timer
//   --host HOST (or STDCHECK_HOST), --help, --version
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "cli/notify.h"
#include "pool/worker_pool.h"

namespace stdcheck {

// Runs a command; returns the exit code (cli/exit_codes.h). `starter`, when
// given, starts every thread the command makes (the pool's, the Ctrl+C
// watcher's): a test's stand-in for a system without threads to spare.
// `notifier` sends batch --notify's one desktop notification; empty where the
// program has no desktop to tell.
int run_command_line(int argc, char** argv, pool::ThreadStarter starter = {},
                     Notifier notifier = {});

// What the window takes from options given with no command
// (`stdcheck --store F --speed 4`): each one given is set in the window as if
// chosen there, over its kept setting.
struct WindowOptions {
    std::optional<int> speed;
    std::optional<int> retries;
    std::optional<std::chrono::seconds> max_age;
    std::optional<std::string> store;  // --store PATH
    bool no_store = false;
    std::string host;  // --host; "": the site's own (or STDCHECK_HOST)
};

// For options with no command, which open the window: what they set. nullopt, applying nothing,
// when the arguments name a command, ask for --help or --version, hold an option the window has no
// use for (--format, --output, --annotate, --literal) or do not read: run_command_line answers
// those.
std::optional<WindowOptions> window_options(int argc, char** argv);

}  // namespace stdcheck
