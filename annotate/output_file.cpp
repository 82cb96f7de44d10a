/*
 * Replaces a file's contents whole. write_file_whole resolves the path through realpath and checks
 * what is already there. It then writes the bytes to a hidden temporary file in the same
 * directory, syncs it to disk and renames it over the target. The helpers in the unnamed namespace
 * build a one-line error text and loop write() until every byte is out. Failures come back as a
 * message rather than an exception, and success returns an empty string.
 */
#include "annotate/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace annotate {
namespace {

constexpr char kTempSuffix[] = ".tmp-XXXXXX";
// Keeps the temporary name within the file system's limit of 255 bytes.
constexpr std::size_t kMaxTempStem = 200;
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kNewFileMode = 0644;

std::string one_line(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        // Control characters, DEL included, become '?', so a path or a strerror text can never
        // split the message across lines.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return out;
}

std::string failure(const std::string& path, std::string_view why) {
    return "cannot write " + one_line(path) + ": " + one_line(why);
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            // A short write drops only the bytes written and loops. EINTR retries the same call;
            // any other error returns false with errno left set for the caller.
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string write_file_whole(const std::string& path, std::string_view bytes) {
    if (path.empty()) return failure(path, "no file name given");
    // A symbolic link stays; the file it names is replaced.
    std::string target = path;
    // realpath fails when the file does not exist yet. target then stays the path as given, and
    // stat below reports ENOENT.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    mode_t mode = kNewFileMode;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return failure(path, std::strerror(EISDIR));
        if (!S_ISREG(st.st_mode)) return failure(path, "not a regular file");
        if (::access(target.c_str(), W_OK) != 0) return failure(path, std::strerror(errno));
        // An existing file's permission bits, setuid and sticky bits included, carry over to the
        // replacement; a new file gets 0644.
        mode = st.st_mode & kPermissionBits;
    } else if (errno != ENOENT) {
        return failure(path, std::strerror(errno));
    }

    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return failure(path, std::strerror(EISDIR));
    // The temporary file goes in the target's own directory so rename stays on one file system.
    // For example, /d/report.xlsx gives /d/.report.xlsx.tmp-XXXXXX, and mkostemp fills in the six
    // X's.
    std::string temp = dir + "." + name.substr(0, kMaxTempStem) + kTempSuffix;
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return failure(path, std::strerror(errno));

    int error = 0;
    // Only the first failing step's errno is kept. fsync runs before rename so the bytes are on
    // disk before the name points at them.
    if (::fchmod(fd, mode) != 0 || !write_all(fd, bytes) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    // rename runs only when every earlier step succeeded, and it replaces the target in one step.
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return failure(path, std::strerror(error));
    }
    return {};
}

}  // namespace annotate
