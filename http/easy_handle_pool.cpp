#include "http/easy_handle_pool.h"

#include <mutex>
#include <vector>

namespace http {

namespace {

// More idle handles than requests that run at once only hold sockets open.
constexpr std::size_t kMaxIdleHandles = 4;

struct Pool {
    std::mutex mutex;
    std::vector<CURL*> idle;  // the most recently returned last
};

// Never destroyed: handles may come back from threads still running at exit.
Pool& pool() {
    static Pool* const instance = new Pool;
    return *instance;
}

}  // namespace

CURL* acquire_easy_handle() {
    {
        Pool& p = pool();
        std::lock_guard lock(p.mutex);
        if (!p.idle.empty()) {
            CURL* easy = p.idle.back();
            p.idle.pop_back();
            return easy;
        }
    }
    return curl_easy_init();
}

void release_easy_handle(CURL* easy) {
    if (easy == nullptr) return;
    // Reset keeps the handle's live connections; it drops every option,
    // including the pointers into the request object that is going away.
    curl_easy_reset(easy);
    {
        Pool& p = pool();
        std::lock_guard lock(p.mutex);
        if (p.idle.size() < kMaxIdleHandles) {
            p.idle.push_back(easy);
            return;
        }
    }
    curl_easy_cleanup(easy);
}

}  // namespace http
