#pragma once

#include "platform/output_extras.h"

namespace kestrune {

class LibraryStore;

// The extras (subtitles, chapters, SponsorBlock, ...) as the library keeps
// them: one JSON text, apart from the settings file, whose keys and bytes
// stay those every earlier version wrote. Downloads take them when queued.
OutputExtras stored_output_extras(const LibraryStore &library);
void store_output_extras(LibraryStore &library, const OutputExtras &extras);

} // namespace kestrune
