// Ctrl+C, SIGTERM and SIGHUP for a command that should end cleanly: the
// first of them calls `on_first` with the signal (from a thread of its own,
// not from a signal handler); a second one ends the process at once with exit
// code 128 + that signal, removing any temporary file.
#pragma once

#include <functional>

#include "pool/worker_pool.h"

namespace stdcheck {

// Takes SIGINT, SIGTERM and SIGHUP for the rest of the process. Call before
// any other thread is started, so that every thread inherits them blocked and
// only the watcher's sigwait receives them. When no thread can be had for the
// watcher, they are left unblocked with their default action: the first ends
// the process at once and `on_first` is never called.
// `starter` starts the watcher's thread (empty: std::thread).
void watch_interrupts(std::function<void(int signal)> on_first,
                      const pool::ThreadStarter& starter = {});

// The command's work is done and `code` is its exit code: from now on a
// signal ends the process at once with that code, whatever it waits on (a
// desktop notification, a bus that never answers), and no longer as stopped.
void decide_exit_code(int code);

// The first stop signal taken so far; 0 while none has come.
int first_interrupt();

// Calls `wake` from the watcher's thread when the first stop signal comes, or
// at once when it has come already, so that a wait for something else (a
// desktop notification) ends there too. One at a time: it replaces the one
// before, and an empty one leaves none.
void wake_on_interrupt(std::function<void()> wake);

// Exit code of a command ended by Ctrl+C.
constexpr int kInterruptedExitCode = 130;

}  // namespace stdcheck
