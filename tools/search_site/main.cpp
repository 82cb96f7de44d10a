// search-site --port N [--latency MS] [--fixtures FILE] [--throttle SPEC]
//             [--rate-limit RATE:BURST:BLOCK] [--fault KIND] [--fault-on KEYWORD=KIND]
// Serves the stand-in search site on 127.0.0.1 until interrupted; prints
// "listening on 127.0.0.1:PORT" once it accepts connections.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "text/codepage.h"
#include "tools/search_site/search_site.h"

namespace {

// Written by the signal handler and read by the wait loop at the end of main. sig_atomic_t is the
// type a handler may write.
volatile std::sig_atomic_t stop_requested = 0;

void on_signal(int) {
    stop_requested = 1;
}

constexpr const char* kUsage =
    "usage: search-site --port N [--latency MS] [--fixtures FILE]\n"
    "                   [--throttle EVERY:REFUSED[:STATUS[:RETRY_AFTER]]]\n"
    "                   [--rate-limit RATE:BURST:BLOCK] [--fault KIND[:MS]]\n"
    "                   [--fault-on KEYWORD=KIND[:MS]]... [--detail-fault KIND[:MS]]\n"
    "  --throttle  of every EVERY searches the first REFUSED get STATUS (503)\n"
    "              with Retry-After: RETRY_AFTER seconds (1) and no result row\n"
    "  --rate-limit  RATE searches a second (0.5: one every 2 s) after a burst of\n"
    "              BURST; a search over the limit gets 429 and every search is\n"
    "              refused for BLOCK seconds, with Retry-After: the seconds left.\n"
    "              GET /counts tells the searches served and refused\n"
    "  --fault     every search meets KIND: stall, reset, truncated, nul, huge,\n"
    "              not-gbk, status500, broken-chunks, redirect-loop, redirect-ftp,\n"
    "              empty, utf16, big5, other-layout, no-page-count, maintenance,\n"
    "              error-page-200, status:CODE (an error page), delay:MS, trickle[:MS] (a\n"
    "              gigabyte announced, then one space every MS, 1000) or\n"
    "              trickle-chunked[:MS] (the same in one-space chunks)\n"
    "  --fault-on  the searches for KEYWORD (as it arrives, e.g. GB50016) meet\n"
    "              KIND; may be given for several keywords\n"
    "  --detail-fault  every detail page meets KIND: status500, stall or delay:MS\n";

// Prints the message and the usage to stderr and returns exit status 2, which main passes on.
int usage_error(const char* message) {
    std::fprintf(stderr, "search-site: %s\n%s", message, kUsage);
    return 2;
}

// Accepts only a whole decimal number from 0 to 1000000. An empty value, trailing characters or a
// negative number is refused. strtol itself skips leading whitespace.
bool parse_int(const char* s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (end == s || *end != '\0' || v < 0 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    search_site::SearchSite::Options options;
    search_site::Fault fault;
    search_site::Fault detail_fault;
    std::vector<std::pair<std::string, search_site::Fault>> keyword_faults;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::printf("%s", kUsage);
            return 0;
        }
        // Every option takes a value, so an unknown word is rejected before an argument is
        // consumed as its value.
        if (arg != "--port" && arg != "--latency" && arg != "--fixtures" && arg != "--throttle" &&
            arg != "--rate-limit" && arg != "--fault" && arg != "--fault-on" &&
            arg != "--detail-fault")
            return usage_error(("unknown option " + arg).c_str());
        // The value is the next argument, and i is advanced past it so the loop does not read it
        // as an option.
        if (i + 1 >= argc) return usage_error((arg + " needs a value").c_str());
        const char* value = argv[++i];
        // A repeated --port or --latency overwrites the earlier value, while each --fault-on adds
        // one more keyword.
        if (arg == "--port" && !parse_int(value, options.port))
            return usage_error("--port takes a number");
        if (arg == "--latency" && !parse_int(value, options.latency_ms))
            return usage_error("--latency takes milliseconds");
        if (arg == "--throttle") {
            std::string error;
            if (!search_site::parse_throttle(value, options.throttle, error))
                return usage_error(error.c_str());
        }
        if (arg == "--rate-limit") {
            std::string error;
            if (!search_site::parse_rate_limit(value, options.rate_limit, error))
                return usage_error(error.c_str());
        }
        if (arg == "--fault") {
            std::string error;
            if (!search_site::parse_fault(value, fault, error)) return usage_error(error.c_str());
        }
        if (arg == "--detail-fault") {
            std::string error;
            if (!search_site::parse_fault(value, detail_fault, error))
                return usage_error(error.c_str());
        }
        if (arg == "--fault-on") {
            const std::string spec = value;
            const std::size_t equals = spec.find('=');
            search_site::Fault f;
            std::string error;
            // An '=' in first place would leave an empty keyword.
            if (equals == std::string::npos || equals == 0)
                return usage_error("--fault-on takes KEYWORD=KIND[:MS]");
            if (!search_site::parse_fault(spec.substr(equals + 1), f, error))
                return usage_error(error.c_str());
            // The keyword is converted to GBK because the site compares it with the keyword as it
            // arrives in the search query.
            keyword_faults.emplace_back(text::utf8_to_gbk(spec.substr(0, equals)), f);
        }
        if (arg == "--fixtures") {
            std::string error;
            // load_fixtures clears options.fixtures before filling it, so a second --fixtures
            // replaces the first. A bad line stops the program with its line number.
            if (!search_site::load_fixtures(value, options.fixtures, error))
                return usage_error(error.c_str());
        }
    }
    // The handlers go in only after parsing succeeds, just before the site starts.
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    try {
        search_site::SearchSite site(options);
        // A kind of kNone means the option was not given, and the site keeps its own fault
        // settings.
        if (fault.kind != search_site::FaultKind::kNone) site.set_fault_for_all(fault);
        if (detail_fault.kind != search_site::FaultKind::kNone) site.set_detail_fault(detail_fault);
        for (const auto& [keyword, f] : keyword_faults)
            site.set_fault(keyword, f);
        std::printf("listening on %s\n", site.host().c_str());
        std::fflush(stdout);
        // pause returns each time a signal is handled. The loop ends only once SIGINT or SIGTERM
        // has set the flag, and leaving the try block then destroys the site, which stops its
        // server.
        while (!stop_requested)
            pause();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
