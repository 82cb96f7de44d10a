// Runs a program as a child process: arguments, environment changes and
// standard input in; exit code, standard output and standard error out. Both
// outputs are read as they come, so neither pipe can fill up and stall it.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct Outcome {
    int code = -1;   // exit code; -1 when ended by a signal or killed at the time limit
    int signal = 0;  // the signal that ended it, if any
    bool timed_out = false;
    std::string out;
    std::string err;
};

struct RunOptions {
    // Variables to set; a value of nullopt removes the variable.
    std::map<std::string, std::optional<std::string>> env;
    std::string input;  // written to standard input, which is then closed
    std::chrono::milliseconds limit{60000};
    // SIGINT is sent once for each of these, in order, as soon as it holds
    // (tested every few milliseconds while the program runs).
    std::vector<std::function<bool()>> interrupts;
    int interrupt_signal = SIGINT;  // what each of `interrupts` sends
    // Standard output goes to this file (/dev/full, say) instead of a pipe.
    std::string stdout_file;
    // Standard output or error goes to a terminal (a pseudo-terminal the test
    // reads) instead of a pipe, for what a program does only on a terminal.
    // A terminal writes each LF as CR LF.
    bool stdout_terminal = false;
    bool stderr_terminal = false;
    std::string cwd;  // the program's working folder; "": the test's own
    // Run as the user nobody when the test runs as root, for whom no file
    // mode holds; as the test's own user otherwise.
    bool as_nobody = false;
};

// The user and group as_nobody runs as.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// The program where the user nobody can reach it: a folder of root's own
// (a checkout under /root, say) is closed to nobody, so a copy goes to a
// folder of its own under /tmp, made once per program. "" when none could be.
inline std::string reachable_by_nobody(const std::string& program) {
    static std::mutex mutex;
    static std::map<std::string, std::string> copies;
    // The copies go with the test program.
    static struct Folders {
        std::vector<std::string> made;
        ~Folders() {
            for (const std::string& dir : made) {
                std::error_code ignored;
                std::filesystem::remove_all(dir, ignored);
            }
        }
    } folders;
    std::lock_guard lock(mutex);
    if (const auto found = copies.find(program); found != copies.end()) return found->second;
    std::string dir = "/tmp/stdcheck-nobody-XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr) return {};
    folders.made.push_back(dir);
    if (::chmod(dir.c_str(), 0755) != 0) return {};
    const std::string copy = dir + "/" + program.substr(program.rfind('/') + 1);
    std::error_code error;
    std::filesystem::copy_file(program, copy, error);
    if (error || ::chmod(copy.c_str(), 0755) != 0) return {};
    return copies[program] = copy;
}

inline Outcome run_program(const std::string& given_program, std::vector<std::string> args,
                           const RunOptions& options = {}) {
    const std::string program =
        options.as_nobody && ::geteuid() == 0 ? reachable_by_nobody(given_program) : given_program;
    // A pipe, or a terminal whose master side [0] the test reads and whose
    // slave side [1] the program writes.
    auto open_channel = [](int fds[2], bool terminal) {
        if (!terminal) return ::pipe(fds) == 0;
        fds[0] = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (fds[0] < 0 || ::grantpt(fds[0]) != 0 || ::unlockpt(fds[0]) != 0) return false;
        fds[1] = ::open(::ptsname(fds[0]), O_RDWR | O_NOCTTY);
        return fds[1] >= 0;
    };
    int out_pipe[2], err_pipe[2], in_pipe[2];
    if (!open_channel(out_pipe, options.stdout_terminal) ||
        !open_channel(err_pipe, options.stderr_terminal) || ::pipe(in_pipe) != 0) {
        return {};
    }
    // The child's arguments and environment are made here: between fork and
    // exec the child may not allocate, since another thread of the test (a
    // stand-in site's, say) may have held the allocator's lock at the fork.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view line(*entry);
        const std::string name(line.substr(0, line.find('=')));
        if (options.env.find(name) == options.env.end()) environment.emplace_back(line);
    }
    for (const auto& [name, value] : options.env) {
        if (value) environment.push_back(name + "=" + *value);
    }
    std::vector<char*> envp;
    for (std::string& line : environment)
        envp.push_back(line.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in_pipe[0], 0);
        if (options.stdout_file.empty()) {
            ::dup2(out_pipe[1], 1);
        } else {
            const int fd = ::open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0) ::_exit(126);
            ::dup2(fd, 1);
            ::close(fd);
        }
        ::dup2(err_pipe[1], 2);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            ::close(fd);
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
        if (options.as_nobody && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0))
            ::_exit(126);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // Standard input goes in whole before the outputs are read; the inputs
    // the tests give fit in a pipe.
    ::signal(SIGPIPE, SIG_IGN);
    for (std::size_t sent = 0; sent < options.input.size();) {
        const ssize_t n =
            ::write(in_pipe[1], options.input.data() + sent, options.input.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    ::close(in_pipe[1]);

    Outcome o;
    const auto deadline = std::chrono::steady_clock::now() + options.limit;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&o.out, &o.err};
    int open_fds = 2;
    std::size_t sent_interrupts = 0;
    while (open_fds > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            o.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        std::size_t next_interrupt = 0;
        while (next_interrupt < options.interrupts.size() && sent_interrupts > next_interrupt)
            ++next_interrupt;
        if (next_interrupt < options.interrupts.size() && options.interrupts[next_interrupt]()) {
            ::kill(pid, options.interrupt_signal);
            ++sent_interrupts;
            continue;
        }
        const int wait_ms =
            next_interrupt < options.interrupts.size() ? 5 : static_cast<int>(left.count());
        if (::poll(fds, 2, wait_ms) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {  // a terminal's master reads EIO once the program has ended
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            }
        }
    }
    for (const pollfd& p : fds) {
        if (p.fd >= 0) ::close(p.fd);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) o.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
    return o;
}

}  // namespace testsupport
