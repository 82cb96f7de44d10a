// A register re-checked on a schedule: the systemd user timer and service
// that run `stdcheck batch` on it, written, read back and removed. Only files
// here; systemctl.h tells the user manager.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace stdcheck::schedule {

struct Schedule {
    std::string file;   // the register's absolute path
    std::string every;  // as given: "30d", "7d", "12h"
    bool annotate = false;
    std::string name;      // the units' name without suffix: "stdcheck-recheck-<hash>"
    std::string next_run;  // as systemctl tells it; "" when unknown
    // What each run is given, as the schedule was made: "" (none: the
    // run's defaults) or the value for --host, --store and --max-age; the
    // sheets for --sheet, in order.
    std::string host{};   // host:port
    std::string store{};  // an absolute path
    std::vector<std::string> sheets{};
    std::string max_age{};  // as --max-age takes it: "12h", "0"
};

inline constexpr const char* kDefaultEvery = "30d";

// The OnCalendar= expression for --every, or nullopt for one that is not
// offered: 1h to 12h dividing a day, 1d to 28d, 30d (monthly), 90d
// (quarterly), 365d (yearly). 7d is every Monday, as systemd's own "weekly";
// the other day counts start again on the 1st of each month.
std::optional<std::string> calendar_of(const std::string& every);
// The one Chinese line that says what --every takes.
std::string every_message(const std::string& every);

// $XDG_CONFIG_HOME/systemd/user, else ~/.config/systemd/user.
std::string unit_folder();

// The register's path as the schedule names it: absolute, "." and ".."
// and links resolved as far as they exist.
std::string absolute_file(const std::string& file);

// "stdcheck-recheck-" and a hash of the absolute path: one schedule per file,
// a name systemd takes whatever the path holds.
std::string unit_name(const std::string& absolute);

// FILE_DIR/NAME（查新报告）.html, beside the register.
std::string report_path(const std::string& absolute);

// One ExecStart= argument quoted as systemd reads it: in double quotes, with
// \ and " escaped, % and $ doubled so that no specifier or variable is read.
std::string exec_quote(const std::string& arg);

// The units' texts; `program` is this program's absolute path.
std::string service_text(const Schedule& s, const std::string& program);
std::string timer_text(const Schedule& s);

// Writes NAME.service and NAME.timer into `folder` (made as needed), each
// whole or not at all. "" or the one-line reason. A file path with a line
// break or another control character is refused: a unit line cannot hold it.
std::string write_units(const std::string& folder, const Schedule& s, const std::string& program);

// Every schedule whose units are in `folder`, by file; next_run left "".
std::vector<Schedule> read_schedules(const std::string& folder);

// Deletes the units of `name`; false when there were none.
bool remove_units(const std::string& folder, const std::string& name);

}  // namespace stdcheck::schedule
