/*
 * Turns a LookupFailure into the one GBK phrase a row's 说明 shows, chosen by its kind; kinds that
 * carry detail add the HTTP status, the wait the site named, the unreachable host or the run's
 * time bound.
 */
#include "batch/lookup_failure.h"

#include "text/gbk.h"

namespace stdcheck {

namespace {

// "4 小时", "30 分钟", "90 秒" (GBK).
text::Text duration_text(long long seconds) {
    // Picks the largest whole unit: 14400 gives "4 小时", 5400 is no whole hour but gives "90 分钟",
    // and 90 gives "90 秒"; zero or a negative value falls through to seconds.
    if (seconds > 0 && seconds % 3600 == 0)
        return text::Text(std::to_string(seconds / 3600)) + GBK(" 小时");
    if (seconds > 0 && seconds % 60 == 0)
        return text::Text(std::to_string(seconds / 60)) + GBK(" 分钟");
    return text::Text(std::to_string(seconds)) + GBK(" 秒");
}

}  // namespace

text::Text failure_text(const LookupFailure& f) {
    using text::int_to_text;
    switch (f.kind) {
        case FailureKind::kNone:
            return {};
        case FailureKind::kHttpStatus:
            return GBK("查询失败：HTTP ") + int_to_text(f.http_status);
        case FailureKind::kThrottled: {
            text::Text t = GBK("网站限流（HTTP ") + int_to_text(f.http_status);
            // A wait of -1 means the site named none, so a 429 with no wait reads "网站限流（HTTP
            // 429）".
            if (f.wait_seconds >= 0)
                t += GBK("，要求等待 ") + text::Text(std::to_string(f.wait_seconds)) + GBK(" 秒");
            return t + GBK("）");
        }
        case FailureKind::kCannotConnect:
            return GBK("无法连接网站 ") + f.host;
        case FailureKind::kNoReply:
            return GBK("网站无应答");
        case FailureKind::kIncomplete:
            return GBK("网站应答不完整");
        case FailureKind::kTooLarge:
            return GBK("页面过大");
        case FailureKind::kTooManyRedirects:
            return GBK("重定向过多");
        case FailureKind::kRedirectElsewhere:
            return GBK("跳转到其他网站");
        case FailureKind::kWaitTooLong:
            return GBK("网站要求等待 ") + text::Text(std::to_string(f.wait_seconds)) +
                   GBK(" 秒（超过上限）");
        case FailureKind::kKeptRefusing:
            return GBK("查询失败：网站持续拒绝，已停止询问");
        case FailureKind::kThrottledTooLong:
            return GBK("网站限流超过 15 分钟，已停止询问");
        case FailureKind::kSilent:
            return GBK("网站无应答，已停止询问");
        case FailureKind::kNotSent:
            return GBK("查询失败：无法发送该查询");
        case FailureKind::kUnreadablePage:
            return GBK("网站返回的页面无法识别");
        case FailureKind::kDetailsSilent:
            return GBK("网站的详细页无应答，已停止询问");
        case FailureKind::kDeadline:
            // Here wait_seconds holds the run's bound, e.g. 1800 reads "超过查询时限（30 分钟）".
            return GBK("超过查询时限（") + duration_text(f.wait_seconds) + GBK("），已停止询问");
    }
    // Reached only for a kind value outside the listed enumerators, which then reads as no
    // failure.
    return {};
}

}  // namespace stdcheck
