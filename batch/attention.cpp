/*
 * Sorts a checked row by its Status and details. row_outdated gives a yes or no, and row_attention
 * gives the one reason the report lists it under. The reasons are tried in a fixed order, so a row
 * that has several lands under the first.
 */
#include "batch/attention.h"

#include "batch/statuses.h"

namespace stdcheck {

bool row_outdated(const Row& row) {
    switch (row.status) {
        case Status::kNone:
            return false;
        case Status::kCurrent:
            return !row.details.upcoming_number.empty();
        default:
            return true;
    }
}

bool row_changed(const Row& row) {
    return !row.details.change_note.empty();
}

Attention row_attention(const Row& row) {
    const Status status = row.status;
    switch (status) {
        case Status::kNewer:
            return Attention::kNewer;
        case Status::kAbolished:
            return Attention::kAbolished;
        case Status::kUpcoming:
            return Attention::kUpcoming;
        default:
            break;
    }
    // This is tried before the change note, so a changed kCurrent row with a coming edition reads
    // kNewerComing.
    if (status == Status::kCurrent && !row.details.upcoming_number.empty())
        return Attention::kNewerComing;
    // This holds for any remaining status, kNone and kUnknown included: an unknown row with a
    // change note reads kChanged, not kUnknown.
    if (row_changed(row)) return Attention::kChanged;
    return status == Status::kUnknown ? Attention::kUnknown : Attention::kNone;
}

}  // namespace stdcheck
