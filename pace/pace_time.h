// The time the pace of a batch run keeps: seconds as long as the run's
// back_off_second says, so tests can shorten every wait the pace asks for.
#pragma once

#include <chrono>

#include "pace/pace.h"

namespace stdcheck {

// A clock for the pace that runs 1000 / back_off_second ms times as fast as
// the steady clock, from the moment it is made.
pace::Clock scaled_clock(std::chrono::milliseconds back_off_second);

// A span of pace time as the steady clock measures it.
std::chrono::milliseconds real_time(std::chrono::milliseconds pace_time,
                                    std::chrono::milliseconds back_off_second);

}  // namespace stdcheck
