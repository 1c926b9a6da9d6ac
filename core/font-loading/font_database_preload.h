#pragma once

#include <QFuture>

#include <future>

namespace tavrel {

// What Qt's font database does on the UI thread when it is first used, done on threads of their
// own while start-up goes on. The first use on the UI thread waits for whatever has not finished.

// Fontconfig reading its configuration and font caches; may start before the application
// object. The destructor waits for it.
class FontconfigPreload final
{
public:
    FontconfigPreload();
    ~FontconfigPreload();
    FontconfigPreload(const FontconfigPreload &) = delete;
    FontconfigPreload &operator=(const FontconfigPreload &) = delete;

private:
    friend class FontDatabasePreload;
    std::shared_future<void> m_done;
};

// The database listing the installed fonts, once fontconfig is ready (two threads would both set
// it up). Needs the application object, and its destructor, which waits for it, must run while
// that still exists.
class FontDatabasePreload final
{
public:
    explicit FontDatabasePreload(const FontconfigPreload &fontconfig);
    ~FontDatabasePreload();
    FontDatabasePreload(const FontDatabasePreload &) = delete;
    FontDatabasePreload &operator=(const FontDatabasePreload &) = delete;

private:
    QFuture<void> m_done;
};

} // namespace tavrel
