/*
 * Warms up fontconfig, then Qt's font database, in two background tasks; the second waits on the
 * first's shared future.
 */
#include "core/font-loading/font_database_preload.h"

#include "core/async/background_work.h"

#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

namespace tavrel {

FontconfigPreload::FontconfigPreload()
    : m_done(std::async(std::launch::async, [] { FcInit(); }).share())
{}

FontconfigPreload::~FontconfigPreload()
{
    m_done.wait();
}

// The task captures a copy of the future, not a reference to the FontconfigPreload.
FontDatabasePreload::FontDatabasePreload(const FontconfigPreload &fontconfig)
    : m_done(runInBackground([ready = fontconfig.m_done] {
          ready.wait();
          QFontDatabase::families();
      }))
{}

FontDatabasePreload::~FontDatabasePreload()
{
    m_done.waitForFinished();
}

} // namespace tavrel
