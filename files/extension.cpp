/*
 * Finds the last dot after the last slash and returns the rest, with only ASCII capitals lowered.
 */
#include "files/extension.h"

namespace stdcheck {

std::string lowered_extension(std::string_view path) {
    // A dot in a folder name, as in "/a.b/c", thus gives no extension.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string extension(name.substr(dot + 1));
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

}  // namespace stdcheck
