// `stdcheck batch`: import a list file, check every row, print the list.
#pragma once

#include <string>

#include "core/batch_run.h"

namespace core {

struct BatchCommand {
    std::string file;   // as given; "-" is standard input
    std::string speed;  // as typed, read as the window reads 编辑框3
    BatchOptions options;
};

// Checks what can be checked before anything runs (the file) and takes over
// Ctrl+C. Returns 0 to go on, or the exit code after a one-line message.
int prepare_batch_command(const BatchCommand& command);

// Runs the batch and prints the list; the exit code.
int run_batch_command(const BatchCommand& command);

}  // namespace core
