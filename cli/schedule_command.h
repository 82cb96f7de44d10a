// `stdcheck schedule`: a register re-checked by a systemd user timer, its
// schedules listed and removed.
#pragma once

#include <string>

namespace stdcheck {

struct ScheduleCommand {
    std::string file;   // the register; "" with --list
    std::string every;  // --every, "30d" when not given
    bool annotate = false;
    bool list = false;
    bool remove = false;
};

// Why the command cannot run as given ("" when it can): a usage error.
std::string schedule_usage(const ScheduleCommand& command);

// Writes, lists or removes; the exit code (cli/exit_codes.h).
int run_schedule_command(const ScheduleCommand& command);

}  // namespace stdcheck
