#pragma once

#include "app/editor_types/editor_enums.h"

#include <QSizeF>

#include <functional>

namespace tavrel {

// What the home frame shows and what it can ask for; built afresh from every state.
struct HomeViewModel
{
    PrimaryRoute selectedRoute = PrimaryRoute::fileManager;
    std::function<void(PrimaryRoute route)> onPrimaryRouteChanged;
    std::function<void(const QSizeF &size)> onWindowSizeSettled;
    std::function<void(const QSizeF &size)> onWindowSizeChanged;
    std::function<void()> onSave;
    std::function<void()> onSaveAs;
    std::function<void()> onOpen;
    std::function<void()> onNew;
    // Runs the close flow; destroyWindow really closes the window at its end.
    std::function<void(std::function<void()> destroyWindow)> onClose;
    // Empty while the show has no slides: the action is shown disabled.
    std::function<void()> onExportSlides;
    std::function<void()> onHelp;
};

} // namespace tavrel
