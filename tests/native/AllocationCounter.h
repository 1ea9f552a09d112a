// Counts the bytes this process holds through operator new, and their peak, so that a
// test can tell how much memory an operation took without timing anything.
#pragma once

#include <cstddef>

namespace tap::test {

// The peak is reset to what is held now.
void ResetAllocationPeak();
// The most held since the last reset, above what was held then.
size_t AllocationPeakSinceReset();
// False in a build whose sanitizer owns operator new (ThreadSanitizer's): nothing is
// counted there, and a test leaves its memory checks to the other builds.
bool AllocationsCounted();

}  // namespace tap::test
