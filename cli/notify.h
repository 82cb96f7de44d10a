// batch --notify: the one desktop notification after a batch whose rows need
// attention. The command line only words it; the program hands in the way to
// send it (the window's build speaks D-Bus), so that cli/ links no toolkit.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "batch/row_store.h"

namespace stdcheck {

// Sends one notification in plain text (the summary, then the body): "" once
// sent, else why not in one line (no session bus, no notification server).
// It may block on a bus that never answers: notify_attention bounds it.
using Notifier = std::function<std::string(const std::string& summary, const std::string& body)>;

// The longest a notification may take, from reaching the bus to the server's
// reply: a service run must end, whatever the bus does.
inline constexpr std::chrono::seconds kNotifyLimit{6};

// Sends one notification when some row needs attention (batch/attention.h),
// naming `where` (the report, else the list); nothing otherwise. It waits for
// the sending at most `limit`, and not at all past a stop signal
// (cli/interrupt.h); what went wrong is one line on standard error. The exit
// code does not hang on it.
void notify_attention(const Notifier& notify, const std::vector<Row>& rows,
                      const std::string& where, std::chrono::milliseconds limit = kNotifyLimit);

}  // namespace stdcheck
