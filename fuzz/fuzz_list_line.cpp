// A list line, any bytes, on its way to the wire: normalization, the search
// keyword and URL, then the request routine's header block and the header
// lines the libcurl request object would send for it. No line on the wire may
// hold CR, LF or NUL, and no header but the four default ones may appear.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "http/headers.h"
#include "http/request.h"
#include "http/wire_header.h"
#include "lookup/normalize.h"
#include "lookup/search.h"

namespace {

using text::Bytes;
using text::Text;

bool clean_line(const std::string& line) {
    return line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// Makes the libcurl request object's own decisions (what "Open" takes, the
// line each header becomes) and keeps the lines instead of sending them.
class WireRecorder final : public http::RequestObject {
  public:
    bool opened = false;
    std::vector<std::string> lines;

    bool set_timeouts(int, int, int, int) override { return true; }
    bool set_proxy(int, const Text&) override { return false; }
    bool open(const Text&, const Text& url, bool async) override {
        lines.clear();
        opened = !async && http::url_fit_to_open(url);
        return opened;
    }
    bool set_option(int, int) override { return true; }
    bool set_request_header(const Text& name, const Text& value) override {
        if (!opened) return false;
        const std::optional<std::string> line = http::wire_header_line(name, value);
        if (line) lines.push_back(*line);
        return line.has_value();
    }
    bool send(const Bytes&) override { return opened; }
    bool send(const Text&) override { return opened; }
    Bytes response_body() override { return {}; }
    Text all_response_headers() override { return {}; }
    int status() override { return 0; }
};

std::shared_ptr<WireRecorder>& recorder() {
    static std::shared_ptr<WireRecorder> r;
    return r;
}

int set_up() {
    http::request_object_factory() = [] {
        recorder() = std::make_shared<WireRecorder>();
        return recorder();
    };
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int ready = set_up();
    (void)ready;
    const std::string line(reinterpret_cast<const char*>(data), size);

    Text normalized = line;
    lookup::normalize_number(normalized);
    Text number = line;
    const Text keyword = lookup::search_keyword(number);
    FUZZ_CHECK(number == normalized);
    static const lookup::Site site("127.0.0.1:8080");
    const Text url = site.search_url(keyword);

    // The seam itself: the block the routine completes and normalizes, line by
    // line as the request object would take it.
    const Text block = http::normalize_header_block(http::complete_default_headers(Text(), url, 0));
    for (const Text& piece : text::split_text(block, "\r\n")) {
        const std::optional<std::string> wire =
            http::wire_header_line(http::header_name(piece), http::header_value(piece));
        if (wire) FUZZ_CHECK(clean_line(*wire));
    }

    // The whole routine, as the lookup calls it.
    http::http_request(url, 0);
    const WireRecorder& sent = *recorder();
    if (!sent.opened) {
        FUZZ_CHECK(sent.lines.empty());
        return 0;
    }
    const std::vector<std::string> names = {"Accept", "Referer", "Accept-Language", "User-Agent"};
    FUZZ_CHECK(sent.lines.size() == names.size());
    for (std::size_t i = 0; i < sent.lines.size(); ++i) {
        FUZZ_CHECK(clean_line(sent.lines[i]));
        FUZZ_CHECK(sent.lines[i].rfind(names[i] + ":", 0) == 0 || sent.lines[i] == names[i] + ";");
    }
    return 0;
}
