#include "http/curl_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "http/body_buffer.h"
#include "http/easy_handle_pool.h"
#include "http/response_header_lines.h"
#include "http/wire_header.h"

namespace http {

long overall_limit_ms(int resolve_ms, int connect_ms, int send_ms, int receive_ms) {
    const int largest = std::max({resolve_ms, connect_ms, send_ms, receive_ms});
    return largest > 0 ? 2L * largest : kPlatformOverallLimitMs;
}

namespace {

using Clock = std::chrono::steady_clock;

class CurlRequest final : public RequestObject {
  public:
    explicit CurlRequest(CURL* easy) : easy_(easy) {}
    ~CurlRequest() override {
        curl_slist_free_all(header_list_);
        release_easy_handle(easy_);
    }

    bool set_timeouts(int resolve_ms, int connect_ms, int send_ms, int receive_ms) override {
        // Name resolution and connecting share libcurl's connect time-out;
        // sending and receiving are watched as stalls in the progress callback.
        connect_ms_ = std::max(resolve_ms, connect_ms);
        send_ms_ = send_ms;
        receive_ms_ = receive_ms;
        overall_ms_ = overall_limit_ms(resolve_ms, connect_ms, send_ms, receive_ms);
        return true;
    }

    bool set_proxy(int setting, const Text& proxy) override {
        if (setting != 2) return false;
        return curl_easy_setopt(easy_, CURLOPT_PROXY, proxy.c_str()) == CURLE_OK;
    }

    bool open(const Text& method, const Text& url, bool async) override {
        // A new Open starts a new request on the same object: nothing of the
        // previous one's header lines or redirect setting carries over.
        opened_ = false;
        curl_slist_free_all(header_list_);
        header_list_ = nullptr;
        follow_redirects_ = true;
        // libcurl's URL parser judges the URL now, as "Open" would.
        if (async || !url_fit_to_open(url) ||
            curl_easy_setopt(easy_, CURLOPT_URL, url.c_str()) != CURLE_OK) {
            return false;
        }
        method_ = method;
        opened_ = true;
        return true;
    }

    bool set_option(int index, int value) override {
        if (index == 6) {
            follow_redirects_ = value != 0;
            return true;
        }
        if (index == 4) {
            ignore_certificate_errors_ = value != 0;
            return true;
        }
        return false;
    }

    bool set_request_header(const Text& name, const Text& value) override {
        if (!opened_) return false;
        const std::optional<std::string> line = wire_header_line(name, value);
        if (!line) return false;
        curl_slist* grown = curl_slist_append(header_list_, line->c_str());
        if (grown == nullptr) return false;
        header_list_ = grown;
        return true;
    }

    bool send(const Bytes& body) override { return perform(body.str()); }
    bool send(const Text& body) override { return perform(body); }

    Bytes response_body() override { return Bytes(body_.copy()); }
    Bytes take_response_body() override { return Bytes(body_.take()); }

    Text all_response_headers() override { return header_lines_.joined(); }

    int status() override { return status_; }

    TransferFailure failure() const override { return failure_; }

  private:
    // Why curl_easy_perform gave no response, in the terms a user is told.
    TransferFailure failure_of(CURLcode rc) const {
        switch (rc) {
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_COULDNT_CONNECT:
                return TransferFailure::kCannotConnect;
            case CURLE_TOO_MANY_REDIRECTS:
                return TransferFailure::kTooManyRedirects;
            case CURLE_FILESIZE_EXCEEDED:
            case CURLE_WRITE_ERROR:  // the body callback refused what passed the cap
                return TransferFailure::kTooLarge;
            case CURLE_PARTIAL_FILE:
                return TransferFailure::kIncomplete;
            default:
                break;
        }
        long redirects = 0;
        curl_easy_getinfo(easy_, CURLINFO_REDIRECT_COUNT, &redirects);
        if (rc == CURLE_UNSUPPORTED_PROTOCOL && redirects > 0)
            return TransferFailure::kRedirectElsewhere;
        // A time-out before any connection stood is one more way of not
        // reaching the site; after it, the site took the request and kept quiet.
        // A connection kept from an earlier request shows no connect time:
        // that the request went out tells it stood.
        curl_off_t connected_us = 0;
        curl_easy_getinfo(easy_, CURLINFO_CONNECT_TIME_T, &connected_us);
        long request_bytes = 0;
        curl_easy_getinfo(easy_, CURLINFO_REQUEST_SIZE, &request_bytes);
        if (connected_us == 0 && request_bytes == 0) return TransferFailure::kCannotConnect;
        // A reply that does not end in time (a stall, a trickle) is no reply.
        if (rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_ABORTED_BY_CALLBACK)
            return TransferFailure::kNoReply;
        return !reply_started_ ? TransferFailure::kNoReply : TransferFailure::kIncomplete;
    }

    bool perform(const std::string& body) {
        body_.clear();
        header_lines_.clear();
        status_ = 0;
        failure_ = TransferFailure::kNone;
        if (!opened_) return false;

        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, follow_redirects_ ? 1L : 0L);
        curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 10L);
        // A redirect leads to another web page or nowhere: never to FTP or a file.
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, ignore_certificate_errors_ ? 0L : 1L);
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, ignore_certificate_errors_ ? 0L : 2L);
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_ms_));
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, overall_ms_);
        // An announced body above the cap fails before any of it is read.
        curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(kMaxResponseBody));
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, header_list_);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlRequest::on_body);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlRequest::on_header);
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &CurlRequest::on_progress);
        curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);

        // The handle may have carried another method before.
        curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(easy_, CURLOPT_NOBODY, 0L);
        if (method_ == "HEAD") {
            curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
        } else if (method_ == "GET" && body.empty()) {
            curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
        } else {
            if (!body.empty() || method_ == "POST") {
                curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(body.size()));
                curl_easy_setopt(easy_, CURLOPT_COPYPOSTFIELDS, body.data());
            }
            if (method_ != "POST") curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method_.c_str());
        }

        last_activity_ = Clock::now();
        last_down_ = last_up_ = 0;
        body_started_ = false;
        reply_started_ = false;
        const CURLcode rc = curl_easy_perform(easy_);
        if (rc != CURLE_OK) {
            failure_ = failure_of(rc);
            body_.clear();
            header_lines_.clear();
            return false;
        }
        long code = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
        status_ = static_cast<int>(code);
        return true;
    }

    // Returning less than it was given makes libcurl end the transfer with a write error.
    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self_ptr) {
        auto* self = static_cast<CurlRequest*>(self_ptr);
        const std::size_t n = size * count;
        if (!self->body_started_) {
            // Only the final response's body reaches here, so its announced
            // length is the one to reserve for.
            self->body_started_ = true;
            curl_off_t announced = -1;
            if (curl_easy_getinfo(self->easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
                    CURLE_OK &&
                announced >= 0 && !self->body_.expect(static_cast<std::size_t>(announced))) {
                return 0;
            }
        }
        if (!self->body_.append(std::string_view(data, n))) return 0;
        self->last_activity_ = Clock::now();
        return n;
    }

    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self_ptr) {
        auto* self = static_cast<CurlRequest*>(self_ptr);
        const std::size_t n = size * count;
        self->reply_started_ = true;
        self->header_lines_.take(std::string_view(data, n));
        self->last_activity_ = Clock::now();
        return n;
    }

    // Ends a transfer that has stalled longer than its send or receive time-out.
    static int on_progress(void* self_ptr, curl_off_t, curl_off_t now_down, curl_off_t,
                           curl_off_t now_up) {
        auto* self = static_cast<CurlRequest*>(self_ptr);
        const auto now = Clock::now();
        const bool sending = now_up != self->last_up_;
        if (now_down != self->last_down_ || sending) self->last_activity_ = now;
        self->last_down_ = now_down;
        self->last_up_ = now_up;
        const int limit = sending ? self->send_ms_ : self->receive_ms_;
        if (limit <= 0) return 0;
        const auto idle =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - self->last_activity_);
        return idle.count() > limit ? 1 : 0;
    }

    CURL* easy_;
    curl_slist* header_list_ = nullptr;
    Text method_ = "GET";
    bool opened_ = false;
    bool follow_redirects_ = true;
    bool ignore_certificate_errors_ = false;
    // Until set_timeouts: the platform's own time-outs (no stall limit).
    int connect_ms_ = kPlatformConnectTimeoutMs;
    int send_ms_ = 0;
    int receive_ms_ = 0;
    long overall_ms_ = kPlatformOverallLimitMs;

    BodyBuffer body_{kMaxResponseBody};
    ResponseHeaderLines header_lines_;
    int status_ = 0;
    TransferFailure failure_ = TransferFailure::kNone;
    bool body_started_ = false;
    bool reply_started_ = false;  // a line of the response came
    Clock::time_point last_activity_;
    curl_off_t last_down_ = 0;
    curl_off_t last_up_ = 0;
};

}  // namespace

void platform_http_start() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::shared_ptr<RequestObject> make_curl_request() {
    platform_http_start();
    CURL* easy = acquire_easy_handle();
    if (easy == nullptr) return nullptr;
    return std::make_shared<CurlRequest>(easy);
}

RequestObjectFactory& request_object_factory() {
    static RequestObjectFactory factory = make_curl_request;
    return factory;
}

}  // namespace http
