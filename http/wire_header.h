// What the libcurl request object lets onto the wire: the URL that "Open"
// takes and the one header line each name and value become. Kept apart from
// the object so that exactly these decisions can be fuzzed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace http {

// No CR, LF or NUL, and libcurl's URL parser takes it.
bool url_fit_to_open(std::string_view url);

// "Name: value", or "Name;" (libcurl's form for an empty value, which a value
// of blanks alone also gets, since libcurl would read "Name: " as "remove
// this header"). Nothing for an empty name, a name holding ":", or a name or
// value holding CR, LF or NUL: no line of ours may split into two.
std::optional<std::string> wire_header_line(std::string_view name, std::string_view value);

}  // namespace http
