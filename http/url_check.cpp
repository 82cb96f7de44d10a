/*
 * Rejects CR, LF and NUL first, then leaves every other decision to libcurl's URL parser.
 */
#include "http/url_check.h"

#include <curl/curl.h>

namespace http {

bool url_can_be_sent(const text::Text& url) {
    // Length 3 keeps the NUL in the set.
    if (url.find_first_of(std::string("\r\n\0", 3)) != text::Text::npos) return false;
    CURLU* parsed = curl_url();
    const bool valid =
        parsed != nullptr && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    curl_url_cleanup(parsed);
    return valid;
}

}  // namespace http
