/*
 * Backs the schedule command. schedule_usage checks a ScheduleCommand before anything is touched.
 * add_schedule turns it into a schedule::Schedule with absolute paths, writes the systemd user
 * units and enables them. remove_schedule disables and deletes those units. schedule_lines
 * describes each kept schedule. run_schedule_command picks one path and maps its ScheduleOutcome
 * to an exit code: problems go to stderr, results to stdout.
 */
#include "cli/schedule_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/standard_output.h"
#include "lists/list_file.h"
#include "schedule/schedule.h"
#include "schedule/systemctl.h"
#include "text/escape.h"
#include "text/one_line.h"

namespace stdcheck {

namespace {

// The running program's own file: the service runs it again, wherever the
// caller's PATH points.
std::string program_path() {
    // readlink adds no terminating NUL, and a result that fills the buffer may be cut off, so that
    // counts as failure and "" is returned.
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(n));
    return path;
}

void say(const std::string& line) {
    std::fprintf(stderr, "stdcheck: %s\n", text::one_line(line).c_str());
}

int print_lines(const std::string& text) {
    std::string why = write_standard_output(text::escape_report(text));
    // Standard output is closed here too, so a write that fails only on flush still returns
    // kExitWriteFailed.
    if (why.empty()) why = close_standard_output();
    if (why.empty()) return kExitOk;
    say(why);
    return kExitWriteFailed;
}

}  // namespace

// "" when the command may run. The checks go in order: --list takes nothing else, a file is
// required, --remove takes only the file. After that come the interval, a regular file, a list
// --annotate can write back, and sheets the workbook has.
std::string schedule_usage(const ScheduleCommand& command) {
    const bool run_options = command.annotate || !command.host.empty() || !command.store.empty() ||
                             !command.sheets.empty() || !command.max_age.empty();
    if (command.list) {
        if (command.remove || !command.file.empty() || run_options)
            return "schedule --list 不接受别的参数";
        return {};
    }
    if (command.file.empty())
        return command.remove ? "schedule --remove 需要清单文件 FILE"
                              : "schedule 需要清单文件 FILE";
    if (command.remove) return run_options ? "schedule --remove 只接受清单文件 FILE" : "";
    if (!schedule::calendar_of(command.every)) return schedule::every_message(command.every);
    struct stat info {};
    // A directory or other non-regular path is reported the same as a missing file.
    if (::stat(command.file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return "找不到清单文件 " + text::shown_path(command.file);
    if (command.annotate && !can_write_back(command.file))
        return "--annotate 只能写回 .xlsx、.csv、.tsv 清单或 .docx 文档，不能写回 " +
               text::shown_path(command.file);
    // A sheet the workbook does not have would fail every run, unseen.
    if (!command.sheets.empty()) {
        if (const ListRead read = read_list_file(command.file, nullptr, command.sheets); !read.ok())
            return describe(read, command.file);
    }
    return {};
}

ScheduleOutcome add_schedule(const ScheduleCommand& command) {
    schedule::Schedule s;
    // add_schedule and remove_schedule both derive the unit name from the absolute path, so each
    // finds the units the other names.
    s.file = schedule::absolute_file(command.file);
    s.every = command.every;
    s.annotate = command.annotate;
    s.name = schedule::unit_name(s.file);
    s.host = command.host;
    // The timer's runs start elsewhere than here.
    if (!command.store.empty()) s.store = schedule::absolute_file(command.store);
    s.sheets = command.sheets;
    s.max_age = command.max_age;
    const std::string program = program_path();
    // Nothing is written without the program's path; done=false makes run_schedule_command exit
    // kExitWriteFailed.
    if (program.empty())
        return {false, false, "无法得知本程序的路径（/proc/self/exe），未写定时任务"};
    const std::string folder = schedule::unit_folder();
    if (const std::string why = schedule::write_units(folder, s, program); !why.empty())
        return {false, false, text::one_line(why)};
    // Units written but not enabled come back as done but not enabled, which exits kExitOk.
    if (!schedule::enable_schedule(s.name)) {
        return {true, false,
                text::one_line("没有运行中的 systemd 用户管理器，定时任务未启用；已写好 " + folder +
                               "/" + s.name + ".timer，登录后运行 systemctl --user enable --now " +
                               s.name + ".timer 即可启用")};
    }
    return {true, true,
            text::one_line("已安排每 " + s.every + " 复查 " + text::shown_path(s.file) + "（" +
                           s.name + ".timer）")};
}

ScheduleOutcome remove_schedule(const std::string& file_given) {
    const std::string file = schedule::absolute_file(file_given);
    const std::string name = schedule::unit_name(file);
    const std::string folder = schedule::unit_folder();
    struct stat info {};
    // Either unit file left on disk is enough to count as scheduled; with neither, done=false
    // gives kExitUsage.
    if (::stat((folder + "/" + name + ".timer").c_str(), &info) != 0 &&
        ::stat((folder + "/" + name + ".service").c_str(), &info) != 0)
        return {false, false, "没有 " + text::shown_path(file) + " 的定期复查"};
    // Disabled before its files are deleted, then the manager reloads so it drops the removed
    // units.
    schedule::disable_schedule(name);
    schedule::remove_units(folder, name);
    schedule::reload_user_manager();
    return {true, true, "已取消 " + text::shown_path(file) + " 的定期复查"};
}

std::vector<std::string> schedule_lines() {
    std::vector<std::string> lines;
    for (const schedule::Schedule& s : schedule::read_schedules(schedule::unit_folder())) {
        // One line per schedule, tab-separated, with only the options it holds; sheet names are
        // joined by 、.
        std::string line = text::shown_path(s.file) + "\t每 " + s.every;
        if (s.annotate) line += "\t结果写回清单";
        if (!s.host.empty()) line += "\t网站 " + s.host;
        if (!s.sheets.empty()) {
            line += "\t工作表 ";
            for (std::size_t i = 0; i < s.sheets.size(); ++i)
                line += (i == 0 ? "" : "、") + text::one_line(s.sheets[i]);
        }
        if (!s.store.empty()) line += "\t本地记录 " + text::shown_path(s.store);
        if (!s.max_age.empty()) line += "\t沿用 " + s.max_age + " 内的记录";
        // The next run is shown only when it comes back non-empty.
        if (const std::string next = schedule::next_run(s.name); !next.empty())
            line += "\t下次 " + next;
        lines.push_back(line);
    }
    if (lines.empty()) lines.push_back("没有定期复查");
    return lines;
}

int run_schedule_command(const ScheduleCommand& command) {
    if (command.list) {
        std::string text;
        for (const std::string& line : schedule_lines())
            text += line + "\n";
        return print_lines(text);
    }
    const ScheduleOutcome outcome =
        command.remove ? remove_schedule(command.file) : add_schedule(command);
    // Written but not enabled is told on stderr, and is no failure: the
    // files wait for the next login's manager.
    if (!outcome.done || !outcome.enabled) {
        say(outcome.message);
        // A failed removal is a usage error; a failed add could not write its units.
        if (!outcome.done) return command.remove ? kExitUsage : kExitWriteFailed;
        return kExitOk;
    }
    return print_lines(outcome.message + "\n");
}

}  // namespace stdcheck
