/*
 * Shows a busy bar while a show's fonts are read and registered, then reports the outcome to its
 * owner. start() sets off a single-shot timer and a loading coroutine whose future a watcher
 * follows. Both ends meet in m_minimumPassed and m_result: whichever finishes second calls
 * close(), while a loading error calls it without waiting for the timer.
 */
#include "app/services/loading_fonts_dialog.h"

#include "app/services/service_look.h"
#include "app/services/services_log.h"
#include "core/async/background_work.h"
#include "core/async/future_task.h"
#include "core/font-loading/font_loading.h"
#include "core/storage/file_io.h"
#include "core/storage/storage.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace tavrel {

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 100;
constexpr int kLoadingCardInset = 8;
constexpr int kGap = 16;

// Reads every file at once, then registers the fonts on this (the UI) thread.
FutureTask<LoadingFontsDialogResult> loadShowFonts(Storage *storage, std::vector<FontModel> fonts)
{
    // An empty font list needs no storage, since both loops below are then skipped.
    if (!storage && !fonts.empty())
        throw std::runtime_error("No storage service to read the show's font files from");

    // All reads are started before the first is awaited, so they can overlap; awaiting in this
    // loop would run them one after another.
    std::vector<QFuture<QByteArray>> reads;
    reads.reserve(fonts.size());
    for (const FontModel &font : fonts) {
        std::filesystem::path file = storage->getFontFile(font.ref);
        reads.push_back(runInBackground([file] { return readWholeFile(file); }));
    }

    std::vector<FontLoadCandidate> candidates;
    candidates.reserve(fonts.size());
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        QFuture<QByteArray> read = reads[i];
        // Awaiting by index keeps the candidates in font list order: if font 1 is read before font
        // 0, its bytes wait in reads[1].
        QByteArray bytes = co_await awaited(read);
        candidates.push_back(makeFontLoadCandidate(fonts[i], std::move(bytes)));
    }

    const std::vector<FontLoadCandidate> loaded = FontLoading::loadFonts(std::move(candidates));
    co_return LoadingFontsDialogResult{FontLoading::loadedFontUids(loaded)};
}

} // namespace

LoadingFontsDialog::LoadingFontsDialog(Clock &clock, std::chrono::milliseconds minimum,
                                       Storage *storage, std::vector<FontModel> fonts,
                                       QWidget *parent)
    : DialogCard(parent), m_clock(clock), m_minimum(minimum), m_storage(storage),
      m_fonts(std::move(fonts))
{
    setObjectName("dialog.loadingFonts");
    setFixedSize(kWidth, kHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kLoadingCardInset, kLoadingCardInset, kLoadingCardInset,
                               kLoadingCardInset);
    column->setSpacing(0);
    column->addStretch();
    auto *label = new QLabel("Loading Custom Fonts", this);
    label->setObjectName("dialog.loadingFonts.message");
    label->setFont(service_look::smallBodyFont());
    label->setProperty("textStyle", "bodySmall");
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addSpacing(kGap);
    auto *bar = new QProgressBar(this);
    bar->setObjectName("dialog.loadingFonts.progress");
    // An equal minimum and maximum makes Qt draw a busy indicator instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    column->addWidget(bar);
    column->addStretch();
}

LoadingFontsDialog::~LoadingFontsDialog() = default;

void LoadingFontsDialog::start(OnClose onClose)
{
    m_onClose = std::move(onClose);
    m_timer = m_clock.startTimer(m_minimum, TimerMode::singleShot, [this] {
        runGuarded("The font loading dialog's minimum time failed", [this] { onMinimumElapsed(); });
    });
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
        runGuarded("Loading the show's fonts failed", [this] { onLoadingFinished(); });
    });
    m_loading = loadShowFonts(m_storage, m_fonts);
    // Set after the connection above, so the finished signal cannot be missed even if loading is
    // already over.
    m_watcher.setFuture(m_loading);
}

// With a minimum of 500 ms, fonts loaded after 200 ms wait in m_result until this closes the
// dialog at 500; fonts loaded after 800 ms find the flag set and close it themselves.
void LoadingFontsDialog::onMinimumElapsed()
{
    m_minimumPassed = true;
    if (m_result)
        close(*m_result, nullptr);
}

void LoadingFontsDialog::onLoadingFinished()
{
    if (m_closed)
        return;
    try {
        // Rethrows an exception held by the loading future, which the catch passes on with an
        // empty result.
        m_result = waitForResult(m_loading);
    } catch (...) {
        close({}, std::current_exception());
        return;
    }
    if (m_minimumPassed)
        close(*m_result, nullptr);
}

void LoadingFontsDialog::close(LoadingFontsDialogResult result, std::exception_ptr error)
{
    if (m_closed)
        return;
    // Set before the callback runs, so a nested call returns early and the owner hears only once.
    m_closed = true;
    m_timer.reset();
    if (m_onClose)
        m_onClose(std::move(result), std::move(error));
}

} // namespace tavrel
