// The process-wide objects' exit routine.
#pragma once

namespace core {

// Releases last_search_url, then the worker pool.
void release_globals();

}  // namespace core
