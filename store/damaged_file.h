// Moving a damaged store out of the way: it is renamed, never deleted and
// never put over another file, so whatever it still holds can be recovered.
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace store {

struct SetAside {
    std::string path;   // where the damaged file now is; "" when it could not be moved
    std::string error;  // why it could not be moved
};

// Renames `path` to "<path>.damaged-YYYYMMDD-HHMMSS" (local time `now`), with
// "-2", "-3", ... added when that name is taken; its -wal and -shm files go
// along under the same name, since a fresh store must not pick up their pages.
SetAside set_aside(const std::string& path, std::time_t now);

}  // namespace store
