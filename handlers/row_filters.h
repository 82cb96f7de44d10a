// 按钮4 / 按钮5: removing rows by status.
#pragma once

#include <memory>

#include "handlers/controls.h"

namespace stdcheck {

// Removes every row whose status column equals `status`.
void delete_rows_with_status(const std::shared_ptr<BatchList>& list, const Text& status);

}  // namespace stdcheck
