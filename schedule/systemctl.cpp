/*
 * Runs `systemctl --user --no-pager` with the caller's arguments as a child started by
 * posix_spawnp, its standard output read through a pipe, its standard input and error tied to
 * /dev/null. The result comes back as a Ran that tells whether the program started, its exit code
 * and its output. The other functions build on it: enable_schedule reloads the manager first, then
 * enables the timer and starts one run of the service; next_run reads the timer's next elapse time
 * from `show`.
 */
#include "schedule/systemctl.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace stdcheck::schedule {

Ran systemctl(const std::vector<std::string>& args) {
    Ran ran;
    // --no-pager keeps systemctl from starting a pager, which would hang on the captured output.
    std::vector<std::string> words = {"systemctl", "--user", "--no-pager"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int pipe_fds[2];
    // O_CLOEXEC keeps the read end out of the child; adddup2 clears the flag on the new standard
    // output, so the child still writes there. A failed pipe returns a Ran with started false.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return ran;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "systemctl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        return ran;
    }
    char buffer[4096];
    // Reads until end of file, which comes only because the parent closed its write end above;
    // EINTR retries, any other error ends the output.
    for (;;) {
        const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (n > 0) {
            ran.out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipe_fds[0]);
    int status = 0;
    // Reaps the child, retrying when a signal interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // posix_spawnp reports a missing program as exit 127 of the child.
    ran.started = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
    // A child ended by a signal gives -1, so ok() is false.
    ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

bool reload_user_manager() {
    return systemctl({"daemon-reload"}).ok();
}

bool enable_schedule(const std::string& name) {
    if (!reload_user_manager()) return false;
    if (!systemctl({"enable", "--now", name + ".timer"}).ok()) return false;
    // Its result is ignored: the timer is already enabled, and --no-block returns without waiting
    // for the run.
    systemctl({"start", "--no-block", name + ".service"});
    return true;
}

void disable_schedule(const std::string& name) {
    systemctl({"disable", "--now", name + ".timer"});
}

std::string next_run(const std::string& name) {
    const Ran ran =
        systemctl({"show", "--property=NextElapseUSecRealtime", "--value", name + ".timer"});
    if (!ran.ok()) return "";
    std::string when = ran.out;
    // Drops the trailing newline and spaces of systemctl's one value.
    while (!when.empty() && (when.back() == '\n' || when.back() == ' '))
        when.pop_back();
    // systemctl's "n/a" becomes "", as for any other unknown time.
    return when == "n/a" ? "" : when;
}

}  // namespace stdcheck::schedule
