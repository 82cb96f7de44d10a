#include "store/damaged_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/system_reason.h"

namespace store {
namespace {

constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm"};
constexpr int kMostNameTries = 1000;

// Renames without ever replacing `to`: 0, or the errno.
int rename_no_replace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without RENAME_NOREPLACE: a hard link fails on an existing name too.
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    return unlink(from.c_str()) == 0 ? 0 : errno;
}

std::string stamp(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

}  // namespace

SetAside set_aside(const std::string& path, std::time_t now) {
    const std::string base = path + ".damaged-" + stamp(now);
    for (int attempt = 1; attempt <= kMostNameTries; ++attempt) {
        const std::string aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // A companion file left under this name by an earlier move also takes the name.
        bool taken = false;
        for (const char* suffix : kCompanionSuffixes)
            taken = taken || exists(aside + suffix);
        if (taken) continue;
        const int error = rename_no_replace(path, aside);
        if (error == EEXIST) continue;
        if (error != 0) return {"", text::system_reason(error)};
        for (const char* suffix : kCompanionSuffixes) {
            if (exists(path + suffix)) rename_no_replace(path + suffix, aside + suffix);
        }
        return {aside, ""};
    }
    return {"", "找不到可用的新文件名"};
}

}  // namespace store
