// Reading what a damaged store still holds into a sound one, so that a
// damaged file costs only what cannot be read.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace store {

struct Salvaged {
    std::int64_t checks = 0;  // checks read back
    bool whole = false;       // every table read to its end
};

// Copies every row of `from`'s tables that can still be read into `to`, a
// store of this build's layout with nothing in it, in one transaction. Each
// table is read in its own order, no index used (an index may be what is
// damaged), up to the first row that cannot be read; the columns both have
// are copied, so an older store's layout reads too. A kept search answer goes
// only with all its result rows, or it would be reused as a shorter page than
// the site gave. Nothing when `from` is no store of ours. Never throws.
Salvaged salvage(sqlite3* from, sqlite3* to);

}  // namespace store
