// The final response's header lines, gathered as libcurl hands them over one
// at a time, in the form "GetAllResponseHeaders" gives: lines joined by CR LF,
// no status line.
#pragma once

#include <string_view>
#include <vector>

#include "text/text.h"

namespace http {

class ResponseHeaderLines {
  public:
    // One line as it came, line end included. A status line starts a new
    // response (after a redirect or an interim 1xx answer), so only the final
    // one's lines stay. The joined block is text whose CR LF must be the only
    // line breaks: a CR, LF or NUL inside a line becomes a space, and a lead
    // byte left without its second byte at the end of a line becomes "?", as
    // it would otherwise pair with the CR after it and join two lines.
    void take(std::string_view raw);
    void clear() { lines_.clear(); }
    text::Text joined() const;

  private:
    std::vector<text::Text> lines_;
};

}  // namespace http
