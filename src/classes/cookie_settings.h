#pragma once

#include "platform/engine_run_options.h"

#include <QStringList>

namespace kestrune {

class LibraryStore;

// Where the engine finds the user's cookies, as the library keeps it.
CookieSource stored_cookie_source(const LibraryStore &library);
void store_cookie_source(LibraryStore &library, const CookieSource &source);

} // namespace kestrune
