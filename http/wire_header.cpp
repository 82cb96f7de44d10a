/*
 * Checks the URL and builds each header line before anything reaches libcurl, refusing any input
 * that could split one line into two.
 */
#include "http/wire_header.h"

#include <curl/curl.h>

namespace http {

namespace {

bool has_line_break_or_nul(std::string_view t) {
    // The explicit length 3 puts NUL in the set; a plain literal would end before it.
    return t.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

bool url_fit_to_open(std::string_view url) {
    if (has_line_break_or_nul(url)) return false;
    CURLU* parsed = curl_url();
    const bool valid = parsed != nullptr && curl_url_set(parsed, CURLUPART_URL,
                                                         std::string(url).c_str(), 0) == CURLUE_OK;
    curl_url_cleanup(parsed);
    return valid;
}

std::optional<std::string> wire_header_line(std::string_view name, std::string_view value) {
    if (name.empty() || name.find(':') != std::string_view::npos || has_line_break_or_nul(name) ||
        has_line_break_or_nul(value)) {
        return std::nullopt;
    }
    std::string line(name);
    // A value of blanks alone, or an empty one, becomes "Name;", not "Name: ".
    if (value.find_first_not_of(" \t") == std::string_view::npos) {
        line += ';';
    } else {
        line += ": ";
        line += value;
    }
    return line;
}

}  // namespace http
