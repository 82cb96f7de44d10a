// What --host takes: the search site as a host, host:port or an http:// URL
// of the site's root, made the host:port the lookup puts after "http://".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stdcheck {

// "127.0.0.1:8080" for "127.0.0.1:8080", "http://127.0.0.1:8080/" and
// "HTTP://127.0.0.1:8080"; nullopt with `why` set for an https:// URL (the
// lookup speaks plain HTTP only), another scheme, a path, a bad port or a
// character no host holds.
std::optional<std::string> host_option(std::string_view value, std::string& why);

}  // namespace stdcheck
