// Peak memory of one request for a large body, in a fresh process:
//   body_memory chunked|sized BYTES
// fetches BYTES of body from the in-process stand-in site through the request
// routine and prints the process's resident memory before the request, its
// peak (VmHWM) after it, and both as multiples of the body held.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "http/request.h"
#include "tools/search_site/search_site.h"

namespace {

// A "Vm...:" figure of /proc/self/status, in bytes; -1 when it is missing.
long long status_bytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field)) * 1024;
    }
    return -1;
}

double mb(long long bytes) {
    return static_cast<double>(bytes) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "chunked") != 0 && std::strcmp(argv[1], "sized") != 0)) {
        std::fprintf(stderr, "usage: body_memory chunked|sized BYTES\n");
        return 2;
    }
    const std::string kind = argv[1];
    const long long bytes = std::atoll(argv[2]);
    search_site::SearchSite site;
    // One small request first, so that libcurl's and the site's own set-up is
    // in the "before" figure and not counted against the body.
    http::http_request("http://" + site.host() + "/sized/10", 0);

    const long long before = status_bytes("VmRSS:");
    int status = 0;
    const http::Bytes body =
        http::http_request("http://" + site.host() + "/" + kind + "/" + std::to_string(bytes), 0,
                           {}, nullptr, nullptr, nullptr, nullptr, &status);
    const long long peak = status_bytes("VmHWM:");

    std::printf("%s body: status %d, %lld bytes held (%.1f MB)\n", kind.c_str(), status,
                static_cast<long long>(body.size()), mb(static_cast<long long>(body.size())));
    std::printf("resident before the request: %.1f MB\n", mb(before));
    std::printf("peak resident: %.1f MB = %.2f x the body\n", mb(peak),
                body.empty() ? 0.0 : static_cast<double>(peak) / static_cast<double>(body.size()));
    std::printf(
        "peak above the start: %.1f MB = %.2f x the body\n", mb(peak - before),
        body.empty() ? 0.0 : static_cast<double>(peak - before) / static_cast<double>(body.size()));
    return status == 200 ? 0 : 1;
}
