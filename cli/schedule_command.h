// `stdcheck schedule`: a register re-checked by a systemd user timer, its
// schedules listed and removed.
#pragma once

#include <string>
#include <vector>

namespace stdcheck {

struct ScheduleCommand {
    std::string file;   // the register; "" with --list
    std::string every;  // --every, "30d" when not given
    bool annotate = false;
    bool list = false;
    bool remove = false;
    // What every run of the schedule is given; "" and none: the run's own defaults.
    std::string host{};                 // --host, as host_option made it
    std::string store{};                // --store PATH, made absolute when the units are written
    std::vector<std::string> sheets{};  // --sheet NAME, in order
    std::string max_age{};              // --max-age, as store::max_age_text writes it
};

// Why the command cannot run as given ("" when it can): a usage error.
std::string schedule_usage(const ScheduleCommand& command);

// Writes, lists or removes; the exit code (cli/exit_codes.h).
int run_schedule_command(const ScheduleCommand& command);

// The steps the command and the window's 定期复查 share. Each message is one
// UTF-8 line saying what was done or why not.
struct ScheduleOutcome {
    bool done = false;     // the units were written (or removed)
    bool enabled = false;  // and a user manager took them up
    std::string message;
};
// Writes the units for a command that passed schedule_usage and enables them
// when a user manager runs; done with a message saying none does otherwise.
ScheduleOutcome add_schedule(const ScheduleCommand& command);
// Disables and deletes the schedule of `file`; not done when it had none.
ScheduleOutcome remove_schedule(const std::string& file);
// One line per schedule (file, how often, whether the results go back into
// it, the site, sheets, store and age its runs are given, when it runs
// next), or the one line "没有定期复查".
std::vector<std::string> schedule_lines();

}  // namespace stdcheck
