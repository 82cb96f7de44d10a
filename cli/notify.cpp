#include "cli/notify.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

#include "batch/attention.h"
#include "cli/interrupt.h"
#include "pool/worker_pool.h"
#include "text/one_line.h"

namespace stdcheck {

namespace {

// What the sending thread hands back. Shared: a sending given up on may end
// after the waiter has gone.
struct Sending {
    std::mutex mutex;
    std::condition_variable done_or_stopped;
    std::optional<std::string> why;  // set once sent or failed
    bool stopped = false;
};

void say(const std::string& why) {
    std::fprintf(stderr, "stdcheck: --notify：%s\n", text::one_line(why).c_str());
}

}  // namespace

void notify_attention(const Notifier& notify, const std::vector<Row>& rows,
                      const std::string& where, std::chrono::milliseconds limit) {
    if (!notify) return;
    const auto count = std::count_if(rows.begin(), rows.end(), [](const Row& row) {
        return row_attention(row) != Attention::kNone;
    });
    if (count == 0 || first_interrupt() != 0) return;
    // On a thread of its own: a bus can take the connection and never answer,
    // in a call no timeout of ours reaches. Left behind, it ends with the process.
    auto sending = std::make_shared<Sending>();
    const bool started = pool::start_detached_thread(
        [sending, notify, summary = "stdcheck 查新：" + std::to_string(count) + " 条需处理",
         body = "详见 " + where] {
            std::string why = notify(summary, body);
            std::lock_guard lock(sending->mutex);
            sending->why = std::move(why);
            sending->done_or_stopped.notify_all();
        });
    if (!started) {
        say("无法启动线程，未发送桌面通知");
        return;
    }
    wake_on_interrupt([sending] {
        std::lock_guard lock(sending->mutex);
        sending->stopped = true;
        sending->done_or_stopped.notify_all();
    });
    std::unique_lock lock(sending->mutex);
    sending->done_or_stopped.wait_for(lock, limit,
                                      [&] { return sending->why || sending->stopped; });
    const std::optional<std::string> why = sending->why;
    const bool stopped = sending->stopped;
    lock.unlock();
    wake_on_interrupt({});
    // A stop signal ends the run at once; the signal says enough.
    if (stopped && !why) return;
    if (!why) {
        say("会话总线 " + std::to_string(std::chrono::ceil<std::chrono::seconds>(limit).count()) +
            " 秒内没有应答，未发送桌面通知");
    } else if (!why->empty()) {
        say(*why);
    }
}

}  // namespace stdcheck
