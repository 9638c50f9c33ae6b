/*
 * Keeps the extras as one JSON text under a single library setting; storing commits at once and
 * returns after the write has been tried.
 */
#include "classes/extras_setting.h"

#include "classes/library_store.h"

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

const QString EXTRAS_KEY = u"output_extras"_s;

} // namespace

OutputExtras stored_output_extras(const LibraryStore &library) {
    return extras_from_json(library.setting(EXTRAS_KEY));
}

void store_output_extras(LibraryStore &library, const OutputExtras &extras) {
    library.set_setting(EXTRAS_KEY, extras_to_json(extras));
    library.commit();
}

} // namespace kestrune
