// The user's systemd manager, asked through `systemctl --user` run as a
// child process (never through a shell).
#pragma once

#include <string>
#include <vector>

namespace stdcheck::schedule {

struct Ran {
    bool started = false;  // the program could be run at all
    int code = -1;         // its exit code; -1 when it did not exit normally
    std::string out;       // its standard output
    bool ok() const { return started && code == 0; }
};

// Runs `systemctl --user ARGS...`, standard error discarded.
Ran systemctl(const std::vector<std::string>& args);

// A user manager answers: daemon-reload succeeds.
bool reload_user_manager();

// Reloads, then enables and starts NAME.timer and starts one run of
// NAME.service now (a calendar timer's first run may be weeks away). False
// when no user manager answers or it refused.
bool enable_schedule(const std::string& name);

// Stops and disables NAME.timer, then reloads once its files are gone.
void disable_schedule(const std::string& name);

// When NAME.timer next runs, as systemctl says it; "" when it cannot tell.
std::string next_run(const std::string& name);

}  // namespace stdcheck::schedule
