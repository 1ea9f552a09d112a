// A file's pieces made on a thread of their own while the caller writes the ones before.
#pragma once

#include "model/FileSystem.h"

namespace tap {

// The pieces of source, in order, each made ahead on a worker while the one before is
// written: making the library file's lines costs about what writing them does, so the two
// overlap. Two pieces at most wait made, each a copy of what source gave. What source
// throws is thrown by the call that would have returned the piece. The worker reads only
// what source reads; a lock the caller holds around the whole write covers it, as the
// worker ends before the returned source is destroyed, whether read to its end or not.
ChunkSource MadeAhead(ChunkSource source);

}  // namespace tap
