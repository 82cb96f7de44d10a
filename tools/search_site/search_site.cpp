/*
 * Runs a local HTTP server on civetweb that answers like a standards search site. /s.jsp returns a
 * GBK result table built from the fixture editions, /detail/N.html a detail page, and other paths
 * serve helpers: counts, redirects, cookies, echo, status codes and generated bodies. Each request
 * goes through on_request to handle, which records it and routes it by path. A search then passes
 * the hold, the fault lookup, the throttle and the token bucket under mutex_, waits out the
 * latency in pause_for, and is answered by serve_fault. Setters change that state under the same
 * mutex while the server runs, and stopping_ with stopping_cv_ lets the destructor cut every wait
 * short.
 */
#include "tools/search_site/search_site.h"

#include <civetweb.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "text/codepage.h"

namespace search_site {

namespace {

// A page in another Chinese charset, as a misconfigured mirror would send it.
std::string utf8_to_big5(const std::string& utf8) {
    // Never closed: the module stays loaded while server threads come and go.
    static const iconv_t kept_loaded = iconv_open("BIG5//TRANSLIT", "UTF-8");
    (void)kept_loaded;
    // A fresh descriptor is opened on each call, since an iconv descriptor carries conversion
    // state and calls may come from several server threads at once. The static one above only
    // keeps the module loaded.
    iconv_t cd = iconv_open("BIG5//TRANSLIT", "UTF-8");
    // When the converter cannot be opened, the page goes out unchanged in UTF-8.
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
    std::string in = utf8;
    // Output room is twice the input plus 16 bytes.
    std::string out(in.size() * 2 + 16, '\0');
    char* src = in.data();
    std::size_t src_left = in.size();
    char* dst = out.data();
    std::size_t dst_left = out.size();
    // On an illegal sequence one input byte is dropped and conversion resumes. Any other error,
    // such as full output or incomplete input at the end, ends the loop with what was converted so
    // far.
    while (src_left > 0 &&
           iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1)) {
        if (errno != EILSEQ || dst_left == 0) break;
        ++src;  // a character Big5 lacks is left out
        --src_left;
    }
    iconv_close(cd);
    // dst_left is the unused tail of out, so the string shrinks to the bytes written.
    out.resize(out.size() - dst_left);
    return out;
}

// ASCII case-insensitive equality, as HTTP header names are compared.
bool iequals(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Maps a status word to a font colour: 现行 black, 即将实施 blue, 废止 grey.
std::string status_colour(const std::string& status) {
    if (status == "现行") return "#000000";
    if (status == "即将实施") return "#0000FF";
    if (status == "废止") return "#808080";
    return "#FF0000";  // 作废, 被代替 and any other word
}

// The current cell is exactly the site's; the others differ only in colour and word.
std::string status_cell(const std::string& status) {
    return "<td ><font color=\"" + status_colour(status) + "\">" + status + "</font></td>";
}

// The constructor gives every fixture a positive id, so place is used only for an edition whose id
// is still 0 or less. serve_detail passes 0 for place.
std::string detail_link(const Edition& e, int place) {
    return "/detail/" + std::to_string(e.id > 0 ? e.id : place) + ".html";
}

// Bodies written in pieces of this size, so a large body never sits in memory whole.
constexpr std::size_t kWritePiece = 1u << 20;
// A generated body ("/chunked/N", "/sized/N") is at most this long.
constexpr unsigned long long kMaxGeneratedBody = 1ull << 30;

// request_method may be null, so it is checked before the comparison.
bool is_head(mg_connection* conn) {
    const char* method = mg_get_request_info(conn)->request_method;
    return method != nullptr && std::strcmp(method, "HEAD") == 0;
}

// The status line and headers, with a Content-Length of `announced`. A HEAD
// answer stops there: body bytes after it would be read as the next answer on
// a kept-alive connection.
void send_head(mg_connection* conn, int status, std::size_t announced,
               const std::string& extra_headers = "") {
    // mg_get_response_code_text supplies the reason phrase. Each line in extra_headers must end in
    // CRLF, and the last CRLF here closes the header block.
    mg_printf(conn,
              "HTTP/1.1 %d %s\r\nContent-Type: text/html; charset=GBK\r\nContent-Length: %zu\r\n"
              "%s\r\n",
              status, mg_get_response_code_text(conn, status), announced, extra_headers.c_str());
}

void send_response(mg_connection* conn, int status, const std::string& body,
                   const std::string& extra_headers = "") {
    send_head(conn, status, body.size(), extra_headers);
    // A HEAD answer still announces the body's length in Content-Length, but no body is written.
    if (!is_head(conn)) mg_write(conn, body.data(), body.size());
}

// What a refused request gets: no result row in it.
std::string error_page(int status) {
    return "<html><body><h1>" + std::to_string(status) + "</h1></body></html>\n";
}

// A negative number of seconds means no Retry-After header is sent.
std::string retry_after_line(int seconds) {
    return seconds < 0 ? std::string() : "Retry-After: " + std::to_string(seconds) + "\r\n";
}

// The answer ends without completing: the connection must not carry another.
void close_after_this(mg_connection* conn) {
    // With keep-alive disabled, civetweb closes the connection after this handler rather than
    // reading whatever follows as a new request.
    mg_disable_connection_keep_alive(conn);
}

// `count` bytes of "x", with a Content-Length or in chunks.
void send_generated_body(mg_connection* conn, unsigned long long count, bool chunked) {
    // One 1 MiB piece is reused for every write, so memory stays at one piece whatever count is.
    // For example, a count of 2500000 goes out as 1048576, 1048576 and 402848 bytes.
    const std::string piece(kWritePiece, 'x');
    if (chunked) {
        mg_printf(conn, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    } else {
        mg_printf(conn, "HTTP/1.1 200 OK\r\nContent-Length: %llu\r\n\r\n", count);
    }
    for (unsigned long long left = count; left > 0;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<unsigned long long>(left, piece.size()));
        const int written = chunked ? mg_send_chunk(conn, piece.data(), static_cast<unsigned>(n))
                                    : mg_write(conn, piece.data(), n);
        // A write that fails or writes nothing means the client is gone. The connection is closed
        // and the rest is not sent.
        if (written <= 0) {
            close_after_this(conn);
            return;
        }
        left -= n;
    }
    // The zero-length chunk ends a chunked body.
    if (chunked) mg_printf(conn, "0\r\n\r\n");
}

// A number from a path part; false for anything else or more than `limit`.
bool parse_count(const std::string& s, unsigned long long limit, unsigned long long& out) {
    // Rejects an empty part, a sign, trailing characters and any value above limit.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty() && out <= limit;
}

// Shuts down every connection the site on `port` accepted that is still open in
// this process. A worker thread waiting for the next request on an idle
// keep-alive connection then returns at once; otherwise stopping the server
// would wait out its 2 s poll. The descriptor is duplicated before it is
// looked at, so a number that was closed and reused meanwhile is never shut.
void shut_down_accepted_connections(int port) {
    // Collects the number of every open descriptor of the process from /proc/self/fd, except the
    // descriptor of the directory being read.
    std::vector<int> fds;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir)) {
            int fd = -1;
            const char* name = entry->d_name;
            const auto [end, ec] = std::from_chars(name, name + std::strlen(name), fd);
            if (ec == std::errc() && *end == '\0' && fd != ::dirfd(dir)) fds.push_back(fd);
        }
        ::closedir(dir);
    }
    for (const int fd : fds) {
        const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        // A number that is no longer open fails to duplicate and is skipped.
        if (own < 0) continue;
        sockaddr_in local{};
        socklen_t length = sizeof local;
        int listening = 1;
        socklen_t flag_length = sizeof listening;
        // Only an IPv4 socket whose local port is the site's and which is not listening is shut
        // down, which leaves the listening socket alone. SHUT_RDWR wakes a thread blocked reading
        // from it.
        if (::getsockname(own, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
            local.sin_family == AF_INET && ntohs(local.sin_port) == port &&
            ::getsockopt(own, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flag_length) == 0 &&
            listening == 0) {
            ::shutdown(own, SHUT_RDWR);
        }
        ::close(own);
    }
}

// The keyword as it arrives: the raw query less "keyword=" and the last "&pageNum=...".
std::string keyword_of(const std::string& query) {
    // For example, keyword=GB50016&pageNum=2 gives GB50016. A query without the keyword= prefix is
    // kept whole, up to its last &pageNum=.
    std::string k = query.rfind("keyword=", 0) == 0 ? query.substr(8) : query;
    const std::size_t page = k.rfind("&pageNum=");
    return page == std::string::npos ? k : k.substr(0, page);
}

// The keyword with its %XX escapes decoded, as the site reads a title a
// browser's form sent; a '%' not followed by two hex digits stays.
std::string percent_decoded(const std::string& keyword) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        // i + 2 < size makes sure both hex digits are present. For example, %41%42 becomes AB,
        // while a final 50% stays as it is.
        if (keyword[i] == '%' && i + 2 < keyword.size() && hex(keyword[i + 1]) >= 0 &&
            hex(keyword[i + 2]) >= 0) {
            out += static_cast<char>(hex(keyword[i + 1]) * 16 + hex(keyword[i + 2]));
            i += 2;
        } else {
            out += keyword[i];
        }
    }
    return out;
}

}  // namespace

// The first header whose name matches wins. A missing header gives an empty string, which
// has_header tells apart from an empty value.
std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [n, v] : headers) {
        if (iequals(n, name)) return v;
    }
    return {};
}

bool RecordedRequest::has_header(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return iequals(h.first, name); });
}

bool parse_fault(const std::string& spec, Fault& out, std::string& error) {
    // status:CODE is read first because what follows its colon is a status, not milliseconds.
    if (spec.rfind("status:", 0) == 0) {
        // An error page with that status, and no result row.
        const std::string code = spec.substr(7);
        Fault f;
        f.kind = FaultKind::kStatus;
        const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), f.status);
        if (code.empty() || ec != std::errc() || end != code.data() + code.size() ||
            f.status < 100 || f.status > 599) {
            error = "--fault status takes :CODE, an HTTP status from 100 to 599";
            return false;
        }
        out = f;
        return true;
    }
    // takes_ms marks the kinds that accept :MS; a :MS given to any other kind is an error.
    struct Kind {
        const char* name;
        FaultKind kind;
        bool takes_ms;
    };
    static constexpr Kind kKinds[] = {
        {"stall", FaultKind::kStall, false},
        {"reset", FaultKind::kReset, false},
        {"truncated", FaultKind::kTruncated, false},
        {"nul", FaultKind::kNulByte, false},
        {"huge", FaultKind::kHuge, false},
        {"not-gbk", FaultKind::kNotGbk, false},
        {"status500", FaultKind::kStatus500, false},
        {"broken-chunks", FaultKind::kBrokenChunks, false},
        {"redirect-loop", FaultKind::kRedirectLoop, false},
        {"redirect-ftp", FaultKind::kRedirectFtp, false},
        {"empty", FaultKind::kEmpty, false},
        {"utf16", FaultKind::kUtf16, false},
        {"big5", FaultKind::kBig5, false},
        {"other-layout", FaultKind::kOtherLayout, false},
        {"no-page-count", FaultKind::kNoPageCount, false},
        {"maintenance", FaultKind::kMaintenance, false},
        {"error-page-200", FaultKind::kErrorPage200, false},
        {"delay", FaultKind::kDelay, true},
        {"trickle", FaultKind::kTrickle, true},
        {"trickle-chunked", FaultKind::kTrickleChunked, true},
    };
    const std::size_t colon = spec.find(':');
    // The name is everything before the first colon, or the whole spec when it has none. A kind
    // given without :MS keeps the delay_ms of a default Fault.
    const std::string name = spec.substr(0, colon);
    for (const Kind& k : kKinds) {
        if (name != k.name) continue;
        Fault f;
        f.kind = k.kind;
        if (colon != std::string::npos) {
            const std::string ms = spec.substr(colon + 1);
            const auto [end, ec] = std::from_chars(ms.data(), ms.data() + ms.size(), f.delay_ms);
            // Empty, non-numeric, trailing or negative milliseconds are refused, and so is any :MS
            // for a kind that takes none.
            if (!k.takes_ms || ms.empty() || ec != std::errc() || end != ms.data() + ms.size() ||
                f.delay_ms < 0) {
                error = "--fault " + name +
                        (k.takes_ms ? " takes :MS, whole milliseconds" : " takes no :MS");
                return false;
            }
        }
        out = f;
        return true;
    }
    error =
        "--fault takes stall, reset, truncated, nul, huge, not-gbk, status500, "
        "broken-chunks, redirect-loop, redirect-ftp, empty, utf16, big5, other-layout, "
        "no-page-count, maintenance, error-page-200, status:CODE, delay:MS, trickle[:MS] or "
        "trickle-chunked[:MS]";
    return false;
}

bool parse_throttle(const std::string& spec, Throttle& out, std::string& error) {
    // Each part is parsed as a non-negative int as it is split off, so a bad part is reported
    // before the count of parts is checked.
    std::vector<int> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = spec.find(':', start);
        const std::string part = spec.substr(start, colon - start);
        int value = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || ec != std::errc() || end != part.data() + part.size() || value < 0) {
            error = "--throttle takes EVERY:REFUSED[:STATUS[:RETRY_AFTER]], whole numbers";
            return false;
        }
        parts.push_back(value);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    if (parts.size() < 2 || parts.size() > 4) {
        error = "--throttle takes EVERY:REFUSED[:STATUS[:RETRY_AFTER]]";
        return false;
    }
    Throttle t;
    t.every = parts[0];
    t.refused = parts[1];
    // STATUS and RETRY_AFTER keep Throttle's defaults when they are left out.
    if (parts.size() > 2) t.status = parts[2];
    if (parts.size() > 3) t.retry_after_s = parts[3];
    // For example, 5:2 refuses the first two of every five searches. REFUSED equal to EVERY
    // refuses all of them, and 0 refuses none.
    if (t.every < 1 || t.refused > t.every) {
        error = "--throttle: EVERY must be 1 or more and REFUSED at most EVERY";
        return false;
    }
    if (t.status < 100 || t.status > 599) {
        error = "--throttle: STATUS must be an HTTP status, 100 to 599";
        return false;
    }
    out = t;
    return true;
}

std::string render_page(const std::vector<Edition>& rows, bool gbk) {
    // The crumb gives the number of records and a page count rounded up at 20 rows a page: 21 rows
    // make 2 pages and no rows make 0.
    std::string page =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
        "<title>标准搜索</title></head><body>\n<div class=\"crumb\">您的位置：<a "
        "href=\"/\">首页</a> &gt; 标准搜索 &gt; 共 " +
        std::to_string(rows.size()) + " 条记录 第1页/共" + std::to_string((rows.size() + 19) / 20) +
        "页</div>\n<table width=\"100%\">\n"
        "<tr><th>标准编号</th><th>标准名称</th><th>发布部门</th><th>实施日期</th><th>状态</th></"
        "tr>\n";
    int n = 0;
    for (const Edition& e : rows) {
        // Rows are numbered from 1. The number sets the row colour, white for odd and grey for
        // even, and is the link's fallback when an edition has no id.
        const std::string link = detail_link(e, ++n);
        // An edition without an implementation date shows its release date in that column.
        const std::string implemented = e.implement_date.empty() ? e.date : e.implement_date;
        page += "<tr bgcolor=\"" + std::string(n % 2 ? "#FFFFFF" : "#F5F5F5") +
                "\" title=\"编号：" + e.number + "&#13;标题：" + e.title + "&#13;发布日期：" +
                e.date + "&#13;发布部门：" + e.publisher + "&#13;\" onclick=\"mClk('" + link +
                "')\" style=\"cursor:pointer\"><td><a href=\"" + link +
                "\" target=\"_blank\"><font color=\"#0000FF\">" + e.number +
                "</font></a></td><td>" + e.title + "</td><td>" + e.publisher + "</td><td>" +
                implemented + "</td>" + status_cell(e.status) + "</tr>\n";
    }
    // An empty result still gets the table, with one row saying nothing was found.
    if (rows.empty()) page += "<tr><td colspan=\"5\">没有找到相关标准</td></tr>\n";
    page += "</table></body></html>\n";
    // The page is built in UTF-8 and converted at the end. gbk false keeps it UTF-8 for the
    // answers that need another encoding.
    return gbk ? text::utf8_to_gbk(page) : page;
}

std::string render_detail_page(const Edition& e) {
    const std::string implemented = e.implement_date.empty() ? e.date : e.implement_date;
    auto field = [](const std::string& label, const std::string& value) {
        return "<tr><td class=\"label\">" + label + "：</td><td>" + value + "</td></tr>\n";
    };
    const std::string page =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
        "<title>" +
        e.number + " " + e.title + "</title></head><body>\n<table class=\"detail\">\n" +
        field("标准编号", e.number) + field("标准名称", e.title) + field("发布部门", e.publisher) +
        field("发布日期", e.date) + field("实施日期", implemented) +
        field("标准状态",
              "<font color=\"" + status_colour(e.status) + "\">" + e.status + "</font>") +
        field("替代情况", e.replacement) + "</table></body></html>\n";
    // Detail pages always go out in GBK.
    return text::utf8_to_gbk(page);
}

SearchSite::SearchSite() : SearchSite(Options{}) {}

SearchSite::SearchSite(Options options)
    : options_(std::move(options)),
      latency_ms_(options_.latency_ms),
      throttle_(options_.throttle),
      bucket_(options_.rate_limit, now()) {
    // Keywords are converted to GBK once, index for index with the fixtures, because searches
    // compare against the raw bytes of the query. An edition with no id gets its place counted
    // from 1.
    int place = 0;
    for (Edition& e : options_.fixtures) {
        gbk_keywords_.push_back(text::utf8_to_gbk(e.keyword));
        if (e.id <= 0) e.id = place + 1;
        ++place;
    }
    // mg_init_library runs once per process, however many sites are made.
    static const unsigned init = mg_init_library(0);
    (void)init;
    // begin_request sends every request to handle, and init_connection counts connections.
    mg_callbacks callbacks{};
    callbacks.begin_request = &SearchSite::on_request;
    callbacks.init_connection = &SearchSite::on_new_connection;
    const std::string ports = "127.0.0.1:" + std::to_string(options_.port);
    // A negative keep-alive setting is clamped to 0.
    const std::string keep_alive_ms = std::to_string(std::max(options_.keep_alive_ms, 0));
    // The server listens only on the loopback address, with 64 worker threads.
    const char* config[] = {"listening_ports", ports.c_str(), "num_threads", "64",
                            "enable_keep_alive", "yes", "keep_alive_timeout_ms",
                            keep_alive_ms.c_str(), "linger_timeout_ms", "0",
                            // A head and its body go out as two writes; on a
                            // kept-alive connection the second would wait for
                            // the client's delayed acknowledgement of the first.
                            "tcp_nodelay", "1", nullptr};
    context_ = mg_start(&callbacks, this, config);
    // If the port cannot be bound, the constructor throws and no server is left running.
    if (context_ == nullptr) throw std::runtime_error("search-site: cannot listen on " + ports);
    mg_server_port bound[4] = {};
    // port_ then holds the first port civetweb reports as bound.
    if (mg_get_server_ports(context_, 4, bound) > 0) port_ = bound[0].port;
}

// stopping_ is set first so that every pause_for and every held search wakes and returns. This
// frees the worker threads that mg_stop waits for.
SearchSite::~SearchSite() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopping_cv_.notify_all();
    if (context_ == nullptr) return;
    // The server's listening thread polls in 2 s quanta and mg_stop waits for
    // it; connecting to the port wakes it, and shutting down the connections
    // left open wakes their threads, so a stop takes milliseconds.
    std::atomic<bool> stopped{false};
    // The waker has to run beside mg_stop, which blocks. It connects once and shuts leftover
    // connections every 20 ms until stopped is set after mg_stop returns.
    std::thread waker([this, &stopped] {
        while (!stopped) {
            shut_down_accepted_connections(port_);
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<std::uint16_t>(port_));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    mg_stop(context_);
    stopped = true;
    waker.join();
}

void SearchSite::set_latency(int ms) {
    std::lock_guard lock(mutex_);
    latency_ms_ = ms;
}

// For example, nth 3 serves the next two searches and holds the third and every one after it until
// release_searches. Each hold gets its own number, so a later hold needs a later release. An nth
// below 1 counts as 1.
void SearchSite::hold_searches_from(long long nth) {
    std::lock_guard lock(mutex_);
    hold_from_ = std::max(nth, 1LL);
    searches_since_hold_ = 0;
    ++hold_number_;
}

void SearchSite::release_searches() {
    {
        std::lock_guard lock(mutex_);
        hold_from_ = 0;
        released_through_ = hold_number_;
    }
    // The notify comes after the lock is released. Each held search checks released_through_ again
    // when woken.
    stopping_cv_.notify_all();
}

void SearchSite::set_fault(const std::string& keyword, Fault fault) {
    std::lock_guard lock(mutex_);
    // Keyed by the keyword as it arrives in the query, before percent-decoding. A keyword's fault
    // takes the place of the fault for all searches.
    faults_[keyword] = fault;
}

void SearchSite::set_fault_for_all(Fault fault) {
    std::lock_guard lock(mutex_);
    fault_for_all_ = fault;
}

void SearchSite::set_detail_fault(Fault fault) {
    std::lock_guard lock(mutex_);
    detail_fault_ = fault;
}

void SearchSite::clear_faults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
    // A default-constructed Fault stands for no fault.
    fault_for_all_ = {};
    detail_fault_ = {};
}

void SearchSite::set_throttle(Throttle throttle) {
    std::lock_guard lock(mutex_);
    throttle_ = throttle;
    // The count restarts, so the new pattern begins with its refused searches.
    searches_under_throttle_ = 0;
}

void SearchSite::set_rate_limit(RateLimit limit) {
    std::lock_guard lock(mutex_);
    // The new bucket starts full at the current time.
    bucket_ = TokenBucket(limit, now());
}

SearchCounts SearchSite::search_counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

std::chrono::steady_clock::time_point SearchSite::now() const {
    // When options_.now is set it replaces the steady clock for the token bucket. Request arrival
    // times still use the steady clock.
    return options_.now ? options_.now() : std::chrono::steady_clock::now();
}

std::vector<RecordedRequest> SearchSite::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void SearchSite::clear_requests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// Waits ms milliseconds, or less if the site stops; returns true when the time passed without a
// stop. An ms of 0 or less does not wait and only reports whether the site is still running.
bool SearchSite::pause_for(int ms) {
    std::unique_lock lock(mutex_);
    if (ms <= 0) return !stopping_;
    return !stopping_cv_.wait_for(lock, std::chrono::milliseconds(ms),
                                  [this] { return stopping_; });
}

int SearchSite::on_new_connection(const mg_connection* conn, void** connection_data) {
    *connection_data = nullptr;
    // The user data given to mg_start is the site itself.
    auto* self = static_cast<SearchSite*>(mg_get_user_data(mg_get_context(conn)));
    if (self != nullptr) ++self->connections_;
    return 0;
}

int SearchSite::on_request(mg_connection* conn) {
    auto* self = static_cast<SearchSite*>(mg_get_request_info(conn)->user_data);
    return self->handle(conn);
}

int SearchSite::handle(mg_connection* conn) {
    const mg_request_info* info = mg_get_request_info(conn);
    // The whole request, body included, is recorded before routing, so requests() shows it even
    // when the answer is a fault or never comes.
    RecordedRequest request;
    request.arrived = std::chrono::steady_clock::now();
    request.method = info->request_method ? info->request_method : "";
    request.target = info->request_uri ? info->request_uri : "";
    const std::string query = info->query_string ? info->query_string : "";
    if (info->query_string) request.target += "?" + query;
    for (int i = 0; i < info->num_headers; ++i) {
        request.headers.emplace_back(info->http_headers[i].name, info->http_headers[i].value);
    }
    char buffer[4096];
    // Reads the body until mg_read returns 0 or an error.
    for (int n; (n = mg_read(conn, buffer, sizeof buffer)) > 0;)
        request.body.append(buffer, static_cast<std::size_t>(n));
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }

    // Route on the path, also for a proxy's absolute target.
    std::string path = info->request_uri ? info->request_uri : "";
    // A proxy sends the full URL. The path starts at the first slash after the scheme, or is /
    // when there is none.
    if (path.rfind("http://", 0) == 0) {
        const std::size_t slash = path.find('/', 7);
        path = slash == std::string::npos ? "/" : path.substr(slash);
    }
    if (path == "/s.jsp") {
        // searches_now_ counts searches in progress. The loop raises most_at_once_ to that count
        // and retries when compare_exchange_weak fails, stopping once the stored value is at least
        // as large.
        const int now = ++searches_now_;
        for (int seen = most_at_once_;
             now > seen && !most_at_once_.compare_exchange_weak(seen, now);) {
        }
        serve_search(conn, keyword_of(query));
        // This runs after every return from serve_search, including early ones.
        --searches_now_;
    } else if (path.rfind("/detail/", 0) == 0) {
        serve_detail(conn, path);
    } else if (path == "/counts") {
        const SearchCounts c = search_counts();
        send_response(
            conn, 200,
            "served " + std::to_string(c.served) + "\nrefused " + std::to_string(c.refused) + "\n");
    } else if (path == "/redirect") {
        // Without to=, the redirect points to /echo.
        const std::string to = query.rfind("to=", 0) == 0 ? query.substr(3) : "/echo";
        send_response(conn, 302, "moved", "Location: " + to + "\r\n");
    } else if (path == "/cookies") {
        send_response(conn, 200, "cookies",
                      "Set-Cookie: a=1; Path=/; Expires=Wed, 21 Oct 2037 07:28:00 GMT\r\n"
                      "Set-Cookie: b=2\r\nset-cookie: c=3\r\n");
    } else if (path == "/echo") {
        send_response(conn, 200, request.method + "\n" + request.body);
    } else if (path.rfind("/status/", 0) == 0) {
        // atoi gives 0 when no number follows /status/.
        send_response(conn, std::atoi(path.c_str() + 8), "status page");
    } else if (path.rfind("/chunked/", 0) == 0 || path.rfind("/sized/", 0) == 0) {
        // The second character tells /chunked/ from /sized/.
        const bool chunked = path[1] == 'c';
        unsigned long long count = 0;
        // The count is whatever follows the second slash. More than 1 GiB, or anything that is not
        // a number, gets a 404.
        if (parse_count(path.substr(path.find('/', 1) + 1), kMaxGeneratedBody, count)) {
            send_generated_body(conn, count, chunked);
        } else {
            send_response(conn, 404, "not found");
        }
    } else {
        send_response(conn, 404, "not found");
    }
    // Returning 1 tells civetweb that the request has been answered here.
    return 1;
}

void SearchSite::serve_search(mg_connection* conn, const std::string& keyword) {
    Fault fault;
    int latency = 0;
    bool refused = false;
    int status = 0;
    int retry_after_s = -1;
    {
        std::unique_lock lock(mutex_);
        // With a hold set, the nth search since it and every one after wait here, with the lock
        // released, until a release covers this hold or the site stops. A stopped site sends
        // nothing.
        if (hold_from_ > 0 && ++searches_since_hold_ >= hold_from_) {
            const long long hold = hold_number_;
            stopping_cv_.wait(lock, [&] { return released_through_ >= hold || stopping_; });
            if (stopping_) return;
        }
        const auto it = faults_.find(keyword);
        // A fault set for this exact keyword wins over the fault for all searches.
        fault = it != faults_.end() ? it->second : fault_for_all_;
        latency = latency_ms_;
        if (throttle_.every > 0) {
            // For example, with every 5 and refused 2, searches 0 and 1 of each five are refused
            // and searches 2 to 4 go on to the bucket.
            refused = searches_under_throttle_ % throttle_.every < throttle_.refused;
            ++searches_under_throttle_;
            status = throttle_.status;
            retry_after_s = throttle_.retry_after_s;
        }
        // A search the throttle already refused takes no token from the bucket.
        if (!refused) {
            retry_after_s = bucket_.take(now());
            refused = retry_after_s > 0;
            status = bucket_.status();
        }
        // Counts are decided under the lock before the latency, so /counts includes searches that
        // are still waiting.
        ++(refused ? counts_.refused : counts_.served);
    }
    // The latency applies to refusals too. A stop during it ends the search without an answer.
    if (!pause_for(latency)) return;
    if (refused) {
        send_response(conn, status, error_page(status), retry_after_line(retry_after_s));
        return;
    }

    // A number's keyword comes as it is; a title's words come percent-encoded.
    const std::string decoded = percent_decoded(keyword);
    std::vector<Edition> rows;
    for (std::size_t i = 0; i < options_.fixtures.size(); ++i) {
        // A fixture matches on the raw keyword or on its decoded form, so a title sent as
        // percent-encoded GBK matches its GBK fixture keyword.
        if (gbk_keywords_[i] == keyword || gbk_keywords_[i] == decoded)
            rows.push_back(options_.fixtures[i]);
    }
    // An empty rows still renders a page, with the not-found row.
    serve_fault(conn, fault, rows);
}

// Detail pages keep the site's latency but not its throttle or search faults;
// they have a fault of their own.
void SearchSite::serve_detail(mg_connection* conn, const std::string& path) {
    // Only the latency and the detail fault are read under the lock, and the page is looked up
    // after the wait.
    int latency = 0;
    Fault fault;
    {
        std::lock_guard lock(mutex_);
        latency = latency_ms_;
        fault = detail_fault_;
    }
    if (!pause_for(latency)) return;
    switch (fault.kind) {
        case FaultKind::kStall:
            close_after_this(conn);
            // Keep-alive is turned off, then the thread waits a day or until the site stops,
            // writing nothing, so the client gets no answer.
            pause_for(24 * 3600 * 1000);
            return;
        case FaultKind::kStatus500:
            send_response(conn, 500, error_page(500));
            return;
        case FaultKind::kDelay:
            if (!pause_for(fault.delay_ms)) return;
            break;
        default:
            break;
    }
    for (const Edition& e : options_.fixtures) {
        // The constructor gave every fixture an id, so place 0 is never used here. A dead link's
        // edition is skipped and its path gets a 404.
        if (!e.dead_link && detail_link(e, 0) == path) {
            send_response(conn, 200, render_detail_page(e));
            return;
        }
    }
    send_response(conn, 404, error_page(404));
}

void SearchSite::serve_fault(mg_connection* conn, const Fault& fault,
                             const std::vector<Edition>& rows) {
    // Every kind but kNotGbk renders the page in GBK; kNotGbk sends the same page in UTF-8.
    std::string page = render_page(rows, fault.kind != FaultKind::kNotGbk);
    switch (fault.kind) {
        case FaultKind::kNone:
        case FaultKind::kNotGbk:
            send_response(conn, 200, page);
            return;
        case FaultKind::kDelay:
            // A stop during the delay sends nothing.
            if (pause_for(fault.delay_ms)) send_response(conn, 200, page);
            return;
        case FaultKind::kStall:
            close_after_this(conn);
            pause_for(24 * 3600 * 1000);
            return;
        case FaultKind::kStatus500:
            send_response(conn, 500, page);
            return;
        case FaultKind::kStatus:
            // with_page sends the result page under that status. A retry_after_s below 0 leaves
            // out Retry-After.
            send_response(conn, fault.status, fault.with_page ? page : error_page(fault.status),
                          retry_after_line(fault.retry_after_s));
            return;
        case FaultKind::kReset:
            close_after_this(conn);
            return;  // nothing written: the connection closes without an answer
        case FaultKind::kTruncated:
            close_after_this(conn);
            // Content-Length announces the whole page, but only its first half is written before
            // the connection closes.
            send_head(conn, 200, page.size(), "Connection: close\r\n");
            mg_write(conn, page.data(), page.size() / 2);
            return;
        case FaultKind::kRedirectLoop: {
            const mg_request_info* info = mg_get_request_info(conn);
            const std::string again =
                std::string(info->request_uri ? info->request_uri : "/") +
                (info->query_string ? "?" + std::string(info->query_string) : std::string());
            // Redirects to the very target just asked for, so a client that follows redirects
            // never reaches an answer.
            send_response(conn, 302, "moved", "Location: " + again + "\r\n");
            return;
        }
        case FaultKind::kRedirectFtp:
            send_response(conn, 302, "moved", "Location: ftp://127.0.0.1/s.jsp\r\n");
            return;
        case FaultKind::kBrokenChunks: {
            close_after_this(conn);
            const std::size_t half = page.size() / 2;
            // Announces a chunk of half the page and sends it, then writes a size line that is not
            // hex, so chunked decoding fails at the second chunk.
            mg_printf(conn,
                      "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=GBK\r\n"
                      "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n%zx\r\n",
                      half);
            mg_write(conn, page.data(), half);
            mg_printf(conn, "\r\nzz\r\n");
            return;
        }
        case FaultKind::kNulByte:
            // A NUL byte goes just before the first <table.
            page.insert(page.find("<table"), 1, '\0');
            send_response(conn, 200, page);
            return;
        case FaultKind::kEmpty:
            send_response(conn, 200, "");
            return;
        case FaultKind::kUtf16: {
            // The page is rendered in UTF-8, passed through multibyte_to_wide, and sent after the
            // byte-order mark FF FE.
            const text::Bytes wide = text::multibyte_to_wide(render_page(rows, false));
            // Without the terminating zero unit.
            send_response(conn, 200, "\xFF\xFE" + std::string(wide.data(), wide.size() - 2));
            return;
        }
        case FaultKind::kBig5:
            send_response(conn, 200, utf8_to_big5(render_page(rows, false)));
            return;
        case FaultKind::kOtherLayout:
            // The page has a table row that is not a result row, as a restricted-access page has.
            send_response(conn, 200,
                          text::utf8_to_gbk("<html><body><h1>访问受限</h1><table><tr "
                                            "bgcolor=\"#FFFFFF\"><td>系统维护中，现行标准查询暂停"
                                            "</td></tr></table></body></html>\n"));
            return;
        case FaultKind::kNoPageCount: {
            // The crumb counts the records but not the pages.
            const std::string count = text::utf8_to_gbk(" 第1页/共");
            // Cuts from the page count up to the closing </div>, keeping the record count: 共 3 条记录
            // 第1页/共1页 becomes 共 3 条记录.
            const std::size_t at = page.find(count);
            if (at != std::string::npos) page.erase(at, page.find("</div>", at) - at);
            send_response(conn, 200, page);
            return;
        }
        case FaultKind::kMaintenance:
            send_response(conn, 200,
                          text::utf8_to_gbk("<html><head><title>标准搜索</title></head><body>"
                                            "<p>网站维护中，请稍后再试。</p></body></html>\n"));
            return;
        case FaultKind::kErrorPage200:
            send_response(conn, 200,
                          "<html><body><h1>Internal Server Error</h1><p>java.lang."
                          "NullPointerException</p></body></html>\n");
            return;
        case FaultKind::kHuge: {
            close_after_this(conn);
            // 65 MiB are announced and written in 1 MiB pieces. pause_for(0) only checks that the
            // site is still running, and a failed write ends the body early.
            const std::size_t total = 65u << 20;
            const std::string chunk(kWritePiece, 'x');
            send_head(conn, 200, total);
            for (std::size_t sent = 0; sent < total && pause_for(0); sent += chunk.size()) {
                if (mg_write(conn, chunk.data(), chunk.size()) <= 0) break;
            }
            return;
        }
        case FaultKind::kTrickle:
        case FaultKind::kTrickleChunked: {
            close_after_this(conn);
            const bool chunked = fault.kind == FaultKind::kTrickleChunked;
            // A delay of 0 or less falls back to the default interval.
            const int interval = fault.delay_ms > 0 ? fault.delay_ms : kTrickleDefaultIntervalMs;
            if (chunked) {
                mg_printf(conn,
                          "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=GBK\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n");
            } else {
                mg_printf(conn,
                          "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=GBK\r\n"
                          "Content-Length: %lld\r\n\r\n",
                          kTrickleAnnouncedBytes);
            }
            // Sends one space per interval until the site stops or a write fails, so the announced
            // length or the chunked body is never completed.
            while (pause_for(interval)) {
                const int written = chunked ? mg_send_chunk(conn, " ", 1) : mg_write(conn, " ", 1);
                if (written <= 0) break;
            }
            return;
        }
    }
}

}  // namespace search_site
