/*
 * Loads and saves the cookie choice as four text settings in the library. Loading checks the
 * stored kind against the value it depends on, while saving writes what it is given, so a choice
 * that cannot be used is dropped on the next read.
 */
#include "classes/cookie_settings.h"

#include "classes/library_store.h"
#include "platform/media_engine.h"

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

const QString KIND_KEY = u"cookies/kind"_s;
const QString FILE_KEY = u"cookies/file"_s;
const QString BROWSER_KEY = u"cookies/browser"_s;
const QString PROFILE_KEY = u"cookies/profile"_s;

} // namespace

CookieSource stored_cookie_source(const LibraryStore &library) {
    CookieSource source;
    const QString kind = library.setting(KIND_KEY);
    source.file = library.setting(FILE_KEY);
    source.browser = library.setting(BROWSER_KEY, u"firefox"_s);
    source.profile = library.setting(PROFILE_KEY);
    // A kind of "file" with an empty path, or "browser" with a name cookie_browsers() does not
    // list, leaves the default kind; the other fields are still returned as stored.
    if (kind == u"file"_s && !source.file.isEmpty())
        source.kind = CookieSource::Kind::File;
    else if (kind == u"browser"_s && cookie_browsers().contains(source.browser))
        source.kind = CookieSource::Kind::Browser;
    return source;
}

void store_cookie_source(LibraryStore &library, const CookieSource &source) {
    const QString kind = source.kind == CookieSource::Kind::File      ? u"file"_s
                         : source.kind == CookieSource::Kind::Browser ? u"browser"_s
                                                                      : u"none"_s;
    // All four are written whatever the kind, so choosing no cookies keeps the path and browser
    // for later.
    library.set_setting(KIND_KEY, kind);
    library.set_setting(FILE_KEY, source.file);
    library.set_setting(BROWSER_KEY, source.browser);
    library.set_setting(PROFILE_KEY, source.profile);
    library.commit();
}

} // namespace kestrune
