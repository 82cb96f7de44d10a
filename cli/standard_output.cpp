/*
 * Writes standard output with a raw write loop, so short writes and EINTR are retried and any
 * other error becomes a one-line reason. A duplicate of the descriptor is closed to learn what
 * closing standard output would report.
 */
#include "cli/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/system_reason.h"

namespace stdcheck {

namespace {

std::string failure(int error) {
    return "无法写入标准输出：" + text::system_reason(error);
}

}  // namespace

std::string write_standard_output(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure(errno);
        // A write that takes no bytes and reports no error would loop forever, so it is turned
        // into an EIO failure.
        if (n == 0) return failure(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::string close_standard_output() {
    // Closing a duplicate reports what closing standard output would.
    const int copy = ::dup(STDOUT_FILENO);
    if (copy < 0) return {};  // nothing open there to fail
    if (::close(copy) != 0 && errno != EINTR) return failure(errno);
    return {};
}

}  // namespace stdcheck
