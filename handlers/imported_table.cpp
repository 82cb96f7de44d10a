#include "handlers/imported_table.h"

namespace stdcheck {

namespace {

// Only the window's thread imports and exports.
std::optional<RegisterSource>& table() {
    static std::optional<RegisterSource> kept;
    return kept;
}

}  // namespace

const std::optional<RegisterSource>& imported_table() {
    return table();
}

void set_imported_table(std::optional<RegisterSource> kept) {
    table() = std::move(kept);
}

}  // namespace stdcheck
