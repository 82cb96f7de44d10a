// A stand-in for the standards search site on 127.0.0.1: serves GBK result
// pages from a fixture table over keep-alive connections, records every request
// as it arrived, counts connections, and injects latency, throttling, a rate
// limit and faults. Used in-process by tests and as the `search-site` program
// by the demo and the benchmarks.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tools/search_site/rate_limit.h"

struct mg_context;
struct mg_connection;

namespace search_site {

// One edition as the site lists it; texts in UTF-8, served as GBK. A `status`
// of "现行" gets the site's exact current cell, any other word a cell in a
// colour of its own (即将实施 blue, 作废 red, 废止 grey, the rest red).
struct Edition {
    std::string keyword;  // the search keyword that lists it, e.g. "GBT50001" or a title
    std::string number;
    std::string title;
    std::string date;  // 发布日期
    std::string publisher;
    std::string status;
    std::string implement_date{};  // 实施日期; "" shows the publication date
    std::string replacement{};     // 替代情况 as its detail page writes it, "" for none
    bool dead_link = false;        // its detail page answers 404
    // Its detail page is "/detail/ID.html"; 0: its place (from 1) in the
    // site's fixtures, or on the page for render_page alone.
    int id = 0;
};

std::vector<Edition> default_fixtures();
// Reads UTF-8 lines "keyword<TAB>number<TAB>title<TAB>date<TAB>publisher<TAB>status",
// optionally followed by "<TAB>实施日期", "<TAB>替代情况" and "<TAB>dead" (its
// detail link answers 404); blank lines and lines starting with "#" are
// skipped. False with `error` set on failure.
bool load_fixtures(const std::string& path, std::vector<Edition>& out, std::string& error);

// The result page for these editions, in GBK (in UTF-8 when `gbk` is false).
// Like the site's, every result page, with rows or without, has a crumb trail
// with the record count and the page count ("共 2 条记录 第1页/共1页").
// Each row: a title attribute "编号：…&#13;标题：…&#13;发布日期：…&#13;发布部门：…&#13;",
// then five cells: the number linked to its detail page, the title, the
// department, the 实施日期 and the status word.
std::string render_page(const std::vector<Edition>& rows, bool gbk = true);

// The edition's detail page in GBK: 标准编号, 标准名称, 发布部门, 发布日期,
// 实施日期, 标准状态 and 替代情况, one labelled table row each.
std::string render_detail_page(const Edition& edition);

enum class FaultKind {
    kNone,
    kDelay,           // answer after `delay_ms` more
    kStall,           // read the request, never answer (until the site stops)
    kStatus500,       // the normal page with status 500
    kReset,           // close the connection without an answer
    kTruncated,       // announce the whole page, send half of it, close
    kNulByte,         // a NUL byte before the result rows
    kHuge,            // a body of 65 MiB
    kNotGbk,          // the page in UTF-8, so no GBK marker matches
    kTrickle,         // announce 1,000,000,000 bytes, then one space every `delay_ms`
                      // (0: every second) until the site stops or the client leaves
    kTrickleChunked,  // the same without an announced length: one-space chunks
    kStatus,          // `status`, with `retry_after_s` and the normal page or an error page
    kBrokenChunks,    // a chunked body whose second chunk size is not hexadecimal, then close
    kRedirectLoop,    // 302 to the same search, again and again
    kRedirectFtp,     // 302 to an ftp:// address
    kEmpty,           // 200 with an empty body
    kUtf16,           // the page in UTF-16LE with a byte-order mark
    kBig5,            // the page in Big5
    kOtherLayout,     // a GBK page of another layout (a block page) that names 现行
    kNoPageCount,     // the result page, its rows as ever, without the crumb's page count
    kMaintenance,     // 200 with the site's maintenance notice and no result row
    kErrorPage200,    // 200 with a server's error page
};

constexpr int kTrickleDefaultIntervalMs = 1000;
constexpr long long kTrickleAnnouncedBytes = 1000000000;

struct Fault {
    FaultKind kind = FaultKind::kNone;
    int delay_ms = 0;
    int status = 503;        // kStatus: the answer's status code
    int retry_after_s = -1;  // kStatus: a "Retry-After" line with these seconds; < 0: none
    bool with_page = false;  // kStatus: the normal result page, else a short error page
};

// Of every `every` searches, in arrival order, the first `refused` are answered
// with `status`, "Retry-After: retry_after_s" (none when negative) and an error
// page that holds no result row. `every` 0 turns throttling off.
struct Throttle {
    int every = 0;
    int refused = 0;
    int status = 503;
    int retry_after_s = 1;
};

// "EVERY:REFUSED[:STATUS[:RETRY_AFTER]]", as the program's --throttle takes it.
// False with `error` set when a part is missing, not a number or out of range.
bool parse_throttle(const std::string& spec, Throttle& out, std::string& error);

// "KIND[:MS]", as the program's --fault takes it: stall, reset, truncated,
// nul, huge, not-gbk, status500, broken-chunks, redirect-loop, redirect-ftp,
// empty, utf16, big5, other-layout, no-page-count, maintenance, error-page-200,
// status:CODE (an error page with that status), delay:MS, trickle[:MS] or
// trickle-chunked[:MS]. False with `error` set for an unknown kind or a bad MS.
bool parse_fault(const std::string& spec, Fault& out, std::string& error);

struct RecordedRequest {
    std::string method;
    std::string target;  // as sent: path (or absolute URL through a proxy) and raw query
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
    std::string body;
    std::chrono::steady_clock::time_point arrived;  // when its head was read

    // The value of the first header of that name (case ignored), or "".
    std::string header(const std::string& name) const;
    bool has_header(const std::string& name) const;
};

// Searches let through to their page (or their fault) and searches refused by
// the throttle or the rate limit, since the site started; "/counts" serves them as "served
// N\nrefused M\n".
struct SearchCounts {
    long long served = 0;
    long long refused = 0;
};

class SearchSite {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    struct Options {
        int port = 0;  // 0: any free port
        int latency_ms = 0;
        // How long an idle connection stays open for the client's next request.
        int keep_alive_ms = 15000;
        Throttle throttle;
        RateLimit rate_limit;
        // What the rate limit reads the time from; empty: the steady clock.
        Clock now;
        std::vector<Edition> fixtures = default_fixtures();
    };

    SearchSite();
    explicit SearchSite(Options options);
    ~SearchSite();
    SearchSite(const SearchSite&) = delete;
    SearchSite& operator=(const SearchSite&) = delete;

    bool running() const { return context_ != nullptr; }
    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

    void set_latency(int ms);
    // `keyword` as it arrives in the query, byte for byte.
    void set_fault(const std::string& keyword, Fault fault);
    // Searches only; a keyword's own fault wins over this one.
    void set_fault_for_all(Fault fault);
    // Detail pages only: status500 answers with 500, stall never answers,
    // delay:MS answers late; any other kind answers as usual.
    void set_detail_fault(Fault fault);
    void clear_faults();
    // Starts counting searches afresh under the new throttle. Throttling comes
    // before any fault: a search in a refused place is refused whatever its keyword.
    void set_throttle(Throttle throttle);
    // Starts a full bucket under the new limit. A search the throttle lets
    // through then meets the rate limit, and only then any fault.
    void set_rate_limit(RateLimit limit);
    SearchCounts search_counts() const;
    // From the `nth` search on, counted from this call, searches are held
    // unanswered until release_searches(): a test can act while a client is
    // sure to be waiting, however slowly its machine runs.
    void hold_searches_from(long long nth);
    void release_searches();

    std::vector<RecordedRequest> requests() const;
    void clear_requests();
    // Connections accepted since the site started.
    int connections() const { return connections_.load(); }
    // The most searches that were being answered at one time since the site
    // started (latency, faults and holds included).
    int most_searches_at_once() const { return most_at_once_.load(); }

  private:
    static int on_request(mg_connection* conn);
    static int on_new_connection(const mg_connection* conn, void** connection_data);
    int handle(mg_connection* conn);
    // Sleeps, waking early when the site stops; false when it stopped.
    bool pause_for(int ms);
    std::chrono::steady_clock::time_point now() const;
    void serve_search(mg_connection* conn, const std::string& keyword);
    void serve_detail(mg_connection* conn, const std::string& path);
    void serve_fault(mg_connection* conn, const Fault& fault, const std::vector<Edition>& rows);

    Options options_;
    std::vector<std::string> gbk_keywords_;  // each fixture's keyword as it arrives in GBK
    mg_context* context_ = nullptr;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable stopping_cv_;
    bool stopping_ = false;
    int latency_ms_ = 0;
    std::map<std::string, Fault> faults_;
    Fault fault_for_all_;
    Fault detail_fault_;
    Throttle throttle_;
    long long searches_under_throttle_ = 0;
    TokenBucket bucket_;
    long long hold_from_ = 0;  // 0: nothing is held
    long long searches_since_hold_ = 0;
    // Each hold's number, and the last one released: a search held under one
    // hold goes on once that hold is released, even if a new one began since.
    long long hold_number_ = 0;
    long long released_through_ = 0;
    SearchCounts counts_;
    std::vector<RecordedRequest> requests_;
    std::atomic<int> connections_{0};
    std::atomic<int> searches_now_{0};
    std::atomic<int> most_at_once_{0};
};

}  // namespace search_site
