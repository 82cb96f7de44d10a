/*
 * Locates the running program through /proc/self/exe, compares paths by file identity, and reads a
 * whole file into memory.
 */
#include "files/files.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>
#include <system_error>

#include "text/codepage.h"

namespace stdcheck {

std::filesystem::path run_directory() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // A result that fills the whole buffer may have been cut short, so it counts as unknown.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    // For "/prog", slash is 0, and the path becomes "/" rather than empty.
    path.resize(slash == 0 ? 1 : slash);  // the root keeps its "/"
    return path;
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, error) && !error;
}

text::Bytes read_file(const text::Text& path) {
    if (path.empty()) return {};
    // The GBK path is turned into UTF-8 before opening, and opening at the end lets tellg give the
    // size.
    std::ifstream in(text::gbk_to_utf8(path), std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > kMaxReadFile) return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return {};
    return text::Bytes(std::move(bytes));
}

}  // namespace stdcheck
