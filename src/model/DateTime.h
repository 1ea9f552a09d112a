// The program's point in time, as the record files store it.
#pragma once

namespace tap {

// Days since 30 December 1899, the fraction being the time of day.
using TDateTime = double;

}  // namespace tap
