// batch --notify: the one desktop notification after a batch whose rows need
// attention. The command line only words it; the program hands in the way to
// send it (the window's build speaks D-Bus), so that cli/ links no toolkit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batch/row_store.h"

namespace stdcheck {

// Sends one notification; false when it could not be sent (no session bus,
// no notification server), having said why in one line on standard error.
using Notifier = std::function<bool(const std::string& summary, const std::string& body)>;

// Sends one notification when some row needs attention (batch/attention.h),
// naming `where` (the
// report, else the list); nothing otherwise. The exit code does not hang on it.
void notify_attention(const Notifier& notify, const std::vector<Row>& rows,
                      const std::string& where);

}  // namespace stdcheck
