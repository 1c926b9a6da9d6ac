#pragma once

#include "app/services/app_dialogs.h"
#include "app/services/dialog_card.h"
#include "core/async/clock.h"
#include "core/models/font_model.h"

#include <QFuture>
#include <QFutureWatcher>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace tavrel {

class Storage;

// "Loading Custom Fonts": registers the active show's custom fonts while it opens. The font
// files are read on background workers, all at once; the fonts are then registered on the UI
// thread (Qt's font database lives there). It closes with the uids registered, in the order of
// the font list, when both loading and its minimum time are over; at once, with no uids and the
// error, when a read or a registration throws.
class LoadingFontsDialog final : public DialogCard
{
    Q_OBJECT

public:
    using OnClose = std::function<void(LoadingFontsDialogResult result, std::exception_ptr error)>;

    LoadingFontsDialog(Clock &clock, std::chrono::milliseconds minimum, Storage *storage,
                       std::vector<FontModel> fonts, QWidget *parent = nullptr);
    ~LoadingFontsDialog() override;

    // Starts the minimum timer and the loading; onClose runs once, when the dialog is due to
    // close (its owner takes it off the screen).
    void start(OnClose onClose);

private:
    void onMinimumElapsed();
    void onLoadingFinished();
    void close(LoadingFontsDialogResult result, std::exception_ptr error);

    Clock &m_clock;
    std::chrono::milliseconds m_minimum;
    Storage *m_storage;
    std::vector<FontModel> m_fonts;
    QFuture<LoadingFontsDialogResult> m_loading;
    QFutureWatcher<LoadingFontsDialogResult> m_watcher;
    std::unique_ptr<Timer> m_timer;
    OnClose m_onClose;
    bool m_minimumPassed = false;
    std::optional<LoadingFontsDialogResult> m_result;
    bool m_closed = false;
};

} // namespace tavrel
