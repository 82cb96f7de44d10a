#include "cli/host_option.h"

#include <algorithm>
#include <cctype>

namespace stdcheck {

namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";
constexpr std::string_view kSchemeEnd = "://";
constexpr std::size_t kMaxPortDigits = 5;
constexpr long kMaxPort = 65535;

bool starts_ignoring_case(std::string_view s, std::string_view start) {
    return s.size() >= start.size() &&
           std::equal(start.begin(), start.end(), s.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

// Letters, digits, '-', '.', '_' and the brackets of an IPv6 address.
bool host_character(char c) {
    // ':' is allowed so that a bare or bracketed IPv6 address passes as a name.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_' ||
           c == '[' || c == ']' || c == ':';
}

bool valid_port(std::string_view port) {
    // At most five digits keeps std::stol from throwing on overflow.
    if (port.empty() || port.size() > kMaxPortDigits ||
        !std::all_of(port.begin(), port.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
        return false;
    const long n = std::stol(std::string(port));
    // "0" and "70000" fail; "08080" reads as 8080 and passes.
    return n >= 1 && n <= kMaxPort;
}

}  // namespace

std::optional<std::string> host_option(std::string_view value, std::string& why) {
    why.clear();
    if (starts_ignoring_case(value, kHttps)) {
        why = "--host：不支持 https://，查询只用 HTTP";
        return std::nullopt;
    }
    if (starts_ignoring_case(value, kHttp)) {
        value.remove_prefix(kHttp.size());
    } else if (value.find(kSchemeEnd) != std::string_view::npos) {
        why = "--host 只接受主机名、主机名:端口或 http:// 地址";
        return std::nullopt;
    }
    // Only one slash goes: "host/path" and "host//" keep a '/', which host_character then refuses.
    if (!value.empty() && value.back() == '/') value.remove_suffix(1);
    // The port follows the last colon outside an IPv6 address's brackets.
    const std::size_t bracket = value.rfind(']');
    std::size_t colon = value.rfind(':');
    if (colon != std::string_view::npos && bracket != std::string_view::npos && colon < bracket)
        colon = std::string_view::npos;
    // For "::1" the first colon is not the last, so the whole value is the name; for "host:80"
    // they coincide and "80" is the port; "[::1]:8080" keeps its port.
    if (bracket == std::string_view::npos && colon != std::string_view::npos &&
        value.find(':') != colon)
        colon = std::string_view::npos;  // a bare IPv6 address: no port can be told from it
    const std::string_view name = value.substr(0, colon);
    if (name.empty() || !std::all_of(name.begin(), name.end(), host_character) ||
        (colon != std::string_view::npos && !valid_port(value.substr(colon + 1)))) {
        why = "--host 只接受主机名、主机名:端口或 http:// 地址";
        return std::nullopt;
    }
    return std::string(value);
}

}  // namespace stdcheck
