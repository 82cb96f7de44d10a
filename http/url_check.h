// Whether the request routine can send a URL at all: one the request object's
// "Open" refuses never reaches the network, so asking again is pointless.
#pragma once

#include "text/text.h"

namespace http {

// False for a URL holding CR, LF or NUL, or one libcurl's URL parser rejects.
bool url_can_be_sent(const text::Text& url);

}  // namespace http
