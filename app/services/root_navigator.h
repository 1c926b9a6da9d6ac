#pragma once

#include <QSizeF>

#include <optional>

namespace tavrel {

// The window's top-level screens: the splash screen first, then the home screen for good.
class RootNavigator
{
public:
    virtual ~RootNavigator() = default;
    // Puts the home screen where the splash screen was; the splash screen never comes back.
    // Nothing happens once the home screen is shown.
    virtual void replaceSplashWithHome() = 0;
    virtual bool isHomeMounted() const = 0;
    // The size of the home page in logical pixels while it is mounted: the guided tour places
    // its marks by it.
    virtual std::optional<QSizeF> homeSize() const { return std::nullopt; }
};

} // namespace tavrel
