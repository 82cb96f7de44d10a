// A bare loopback HTTP client on one connection: sends request bytes as given
// and reads answers byte for byte, to see what a server does with the
// connection itself (kept open, closed, reset). Every read gives up after
// kReadBound, so a server that never answers fails the test instead of hanging it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace testsupport {

class RawClient {
  public:
    static constexpr int kReadBoundSeconds = 10;

    explicit RawClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval bound{kReadBoundSeconds, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawClient() { ::close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }

    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    // A plain GET of `target` with a Host line.
    bool get(const std::string& target) {
        return send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }

    // One answer: the head and as many body bytes as its Content-Length
    // announces, or what came before the connection closed or the bound passed.
    std::string read_answer() {
        std::string got;
        while (got.find("\r\n\r\n") == std::string::npos) {
            if (!read_some(got)) return got;
        }
        const std::size_t body_start = got.find("\r\n\r\n") + 4;
        const std::size_t length_at = got.find("Content-Length: ");
        if (length_at == std::string::npos || length_at > body_start) return got;
        const std::size_t length = std::strtoull(got.c_str() + length_at + 16, nullptr, 10);
        while (got.size() < body_start + length) {
            if (!read_some(got)) break;
        }
        return got;
    }

    // What arrives until `marker` is in it, the connection closes or the bound passes.
    std::string read_until(const std::string& marker) {
        std::string got;
        while (got.find(marker) == std::string::npos && read_some(got)) {
        }
        return got;
    }

    // Everything up to the server's close (or reset). False when the
    // connection was still open after the bound.
    bool read_until_closed(std::string& got) {
        while (read_some(got)) {
        }
        return closed_;
    }

    // True once the server closed or reset the connection.
    bool closed() const { return closed_; }

  private:
    // Appends what one recv gives; false at the close, a reset or the bound.
    bool read_some(std::string& into) {
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        closed_ = n == 0 || errno == ECONNRESET;
        return false;
    }

    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

}  // namespace testsupport
