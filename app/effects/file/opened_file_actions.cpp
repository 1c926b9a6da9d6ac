/*
 * Opens show files that reach the program from outside, either as the file it was launched with or
 * as one opened while it runs. Both come from the activation manager, the first by a single query
 * and the others through an installed handler, and each becomes an action dispatched to the store.
 * The two paths meet in openLaunchFile, which is also used for a later file as long as the start
 * screen is showing.
 */
#include "app/effects/file/opened_file_actions.h"

#include "app/effects/dialogs/service_dialogs.h"
#include "app/effects/file/showfile_actions.h"
#include "app/effects/nav/change_primary_route.h"
#include "app/services/notices.h"
#include "app/startup/activation_manager.h"
#include "app/store/store.h"
#include "core/async/future_awaiter.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <utility>

namespace tavrel {

namespace fs = std::filesystem;

namespace {

Task<void> openLaunchFile(Store &store, std::string path, StartScreenExit startScreen)
{
    bool opened = false;
    // A thrown error is reported to the store and a plain false is not, but both leave opened
    // false and so lead to the same notice.
    try {
        Task<bool> opening = openShowfileFrom(store, OpenShowfileSource{false, {}, fs::path(path)});
        opened = co_await std::move(opening);
    } catch (...) {
        // The show stays the empty one; the start-up goes on to the editor.
        store.reportAsyncError("loadShowfileOnStartup", std::current_exception());
    }
    if (!opened) {
        if (Notices *notices = store.services().notices)
            notices->show(Notice{NoticeKind::error, kLaunchFileErrorMessage});
    }
    // The editor is made the primary route before the start screen is left, so leaving it uncovers
    // the editor. The leave part may be empty, and calling an empty std::function would throw.
    store.dispatch(changePrimaryRoute(PrimaryRoute::editor));
    if (startScreen.leave)
        startScreen.leave();
}

Task<void> openActivatedFile(Store &store, std::string path, StartScreenExit startScreen)
{
    // The question comes before the file check because it can stay open for long; a file removed
    // meanwhile is then noticed, and the current show stays open.
    Task<bool> asking = showUnsavedChangesDialog(store);
    if (!co_await std::move(asking))
        co_return;
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(path), ec))
        co_return;
    // Asked while the start screen shows: it goes on as a launch file, else the start screen
    // would stay over the opened show.
    if (startScreen.isShown && startScreen.isShown()) {
        // openLaunchFile asks nothing about unsaved changes, so the user is not questioned twice.
        Task<void> launching = openLaunchFile(store, std::move(path), std::move(startScreen));
        co_await std::move(launching);
        co_return;
    }
    Task<bool> opening = openShowfileFrom(store, OpenShowfileSource{false, {}, fs::path(path)});
    co_await std::move(opening);
}

Task<void> installActivationHandler(Store &store, ActivationManager &manager,
                                    StartScreenExit startScreen)
{
    // The handler outlives this coroutine, so it holds its own copy of startScreen. The store is
    // held by reference only.
    manager.setHandler([&store, startScreen](const std::string &path) {
        // Each path is an action of its own: a second file while the first question shows
        // asks again.
        store.dispatch(AsyncAction{"openActivatedFile", [path, startScreen](Store &s) {
                                       // A plain lambda calling a coroutine that takes its
                                       // arguments by value: the path and the start screen are
                                       // copied into the coroutine, which therefore does not
                                       // depend on the lambda's captures while it is suspended.
                                       return openActivatedFile(s, path, startScreen);
                                   }});
    });
    co_return;
}

Task<void> askForLaunchFile(Store &store, ActivationManager &manager, StartScreenExit startScreen)
{
    QFuture<QString> asking = manager.getActivationFilePath();
    const QString path = co_await awaited(std::move(asking));
    // An empty path means there was no launch file, and the start screen then stays. The opening
    // is dispatched as a separate action and not awaited here.
    if (!path.isEmpty())
        store.dispatch(loadShowfileOnStartup(path.toStdString(), std::move(startScreen)));
}

} // namespace

AsyncAction setupActivationHandler(ActivationManager &manager, StartScreenExit startScreen)
{
    return AsyncAction{"setupActivationHandler",
                       [&manager, startScreen = std::move(startScreen)](Store &store) {
                           return installActivationHandler(store, manager, startScreen);
                       }};
}

AsyncAction loadShowfileOnStartup(std::string path, StartScreenExit startScreen)
{
    return AsyncAction{"loadShowfileOnStartup",
                       [path = std::move(path), startScreen = std::move(startScreen)](
                           Store &store) { return openLaunchFile(store, path, startScreen); }};
}

AsyncAction openLaunchFileIfAny(ActivationManager &manager, StartScreenExit startScreen)
{
    return AsyncAction{"openLaunchFileIfAny",
                       [&manager, startScreen = std::move(startScreen)](Store &store) {
                           return askForLaunchFile(store, manager, startScreen);
                       }};
}

} // namespace tavrel
