/*
 * Exit routine: frees the remembered search URL before the worker pool.
 */
#include "batch/globals.h"

#include "lookup/search.h"
#include "pool/worker_pool.h"

namespace stdcheck {

void release_globals() {
    lookup::release_last_search_url();
    pool::release_worker_pool();
}

}  // namespace stdcheck
