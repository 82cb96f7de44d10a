/*
 * One routine frees the process-wide last search URL and then the worker pool when the program
 * ends.
 */
#include "core/globals.h"

#include "lookup/search.h"
#include "pool/worker_pool.h"

namespace core {

void release_globals() {
    lookup::release_last_search_url();
    pool::release_worker_pool();
}

}  // namespace core
