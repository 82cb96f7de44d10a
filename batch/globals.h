// The process-wide objects' exit routine.
#pragma once

namespace stdcheck {

// Releases last_search_url, then the worker pool.
void release_globals();

}  // namespace stdcheck
