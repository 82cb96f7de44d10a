#include "files/files.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>

#include "text/codepage.h"

namespace stdcheck {

text::Text run_directory() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    path.resize(slash == 0 ? 1 : slash);  // the root keeps its "/"
    return text::utf8_to_gbk(path);
}

text::Bytes read_file(const text::Text& path) {
    if (path.empty()) return {};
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
