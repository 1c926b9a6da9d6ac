#include "app/screens/ShowSetup/show_setup_base.h"

#include "app/controls/focus_return.h"
#include "app/screens/ShowSetup/setup_page.h"
#include "app/screens/ShowSetup/show_setup_sidebar.h"
#include "app/shortcut_activators/global_shortcuts.h"
#include "app/shortcut_activators/return_key.h"
#include "app/shortcut_activators/shortcut_area.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace tavrel {

namespace {

// Calls callback with the value when there is a callback.
template <class Callback, class Value>
std::function<void()> callWith(Callback callback, Value value)
{
    return [callback = std::move(callback), value = std::move(value)] {
        if (callback)
            callback(value);
    };
}

std::function<void()> callIfSet(std::function<void()> callback)
{
    return [callback = std::move(callback)] {
        if (callback)
            callback();
    };
}

// The first button in the focus chain that Tab would reach inside area; null when none. Never a
// text field: it would take Delete from the frame's shortcut.
QWidget *firstButtonOf(QWidget *area)
{
    if (!area)
        return nullptr;
    for (QWidget *widget = area->nextInFocusChain(); widget && widget != area;
         widget = widget->nextInFocusChain()) {
        if (area->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) && qobject_cast<QAbstractButton *>(widget))
            return widget;
    }
    return nullptr;
}

} // namespace

ShowSetupBase::ShowSetupBase(PageFactory makePage, QWidget *parent)
    : QWidget(parent), m_makePage(std::move(makePage))
{
    setObjectName(QStringLiteral("setup.frame"));
    // Its keys act wherever the focus is inside it, and it draws no ring: a click on its
    // background and a finished edit give it the focus, Tab never stops on it.
    setFocusPolicy(Qt::ClickFocus);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new ShowSetupSidebar(this);
    row->addWidget(m_sidebar);
    m_pageArea = new QWidget(this);
    m_pageArea->setObjectName(QStringLiteral("setup.pageArea"));
    auto *pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    row->addWidget(m_pageArea, 1);

    m_shortcuts = new ShortcutArea(this, Qt::WidgetWithChildrenShortcut);
    m_shortcuts->map(ShortcutActivators::newObject(), NewObjectIntent{});
    m_shortcuts->map(ShortcutActivators::duplicate(), DuplicateIntent{});
    m_shortcuts->map(ShortcutActivators::deleteOnly(), DeleteIntent{});
}

ShowSetupBase::~ShowSetupBase() = default;

void ShowSetupBase::apply(const ShowSetupViewModel &viewModel)
{
    m_sidebar->apply(viewModel.showSetupPage, viewModel.onShowSetupPageChanged);
    if (m_shownPage != viewModel.showSetupPage)
        showPage(viewModel.showSetupPage);
    bindShortcuts(viewModel);
    if (m_page)
        m_page->apply(viewModel);
}

void ShowSetupBase::showPage(ShowSetupPage page)
{
    m_shownPage = page;
    const bool focusWasOnPage = m_pageWidget && m_pageWidget->isAncestorOf(focusWidget());
    if (m_pageWidget) {
        m_pageWidget->hide();
        m_pageArea->layout()->removeWidget(m_pageWidget);
        // Not at once: the old page may be running the event that led here.
        m_pageWidget->deleteLater();
    }
    m_page = m_makePage ? m_makePage(page, focusReturner()) : nullptr;
    QWidget *widget = m_page.data();
    if (!widget)
        widget = new QWidget;
    m_pageWidget = widget;
    m_pageArea->layout()->addWidget(widget);
    widget->show();
    if (focusWasOnPage)
        setFocus(Qt::OtherFocusReason);
}

void ShowSetupBase::bindShortcuts(const ShowSetupViewModel &viewModel)
{
    // Made anew with every view model, so they see its selection; always bound, so on the
    // configuration page the keys are taken and do nothing.
    std::function<void()> onNew = [] {};
    std::function<void()> onDuplicate = [] {};
    std::function<void()> onDelete = [] {};
    switch (viewModel.showSetupPage) {
    case ShowSetupPage::artists:
        onNew = callIfSet(viewModel.onAddNewActor);
        onDuplicate = callWith(viewModel.onDuplicateActor, viewModel.selectedActorRef);
        onDelete = callWith(viewModel.onRemoveActor, viewModel.selectedActorRef);
        break;
    case ShowSetupPage::tracks:
        onNew = callIfSet(viewModel.onAddNewTrack);
        onDuplicate = callWith(viewModel.onDuplicateTrack, viewModel.selectedTrackRef);
        onDelete = callWith(viewModel.onRemoveTrack, viewModel.selectedTrackRef);
        break;
    case ShowSetupPage::presets:
        onNew = callIfSet(viewModel.onAddNewPreset);
        onDuplicate = callWith(viewModel.onDuplicatePreset, viewModel.selectedPresetId);
        onDelete = callWith(viewModel.onRemovePreset, viewModel.selectedPresetId);
        break;
    case ShowSetupPage::configuration:
        break;
    }
    // A name being typed is stored first: Control+D copies the artist as typed.
    const auto storingTyping = [this](std::function<void()> action) {
        return [this, action = std::move(action)] { runWithTypingStored(typingIn(this), action); };
    };
    m_shortcuts->setAction(NewObjectIntent{}, storingTyping(std::move(onNew)));
    m_shortcuts->setAction(DuplicateIntent{}, storingTyping(std::move(onDuplicate)));
    m_shortcuts->setAction(DeleteIntent{}, storingTyping(std::move(onDelete)));
}

void ShowSetupBase::handleFocusReturned()
{
    returnFocusAfterCommit(this);
}

std::function<void()> ShowSetupBase::focusReturner()
{
    return [frame = QPointer<ShowSetupBase>(this)] {
        if (frame)
            frame->handleFocusReturned();
    };
}

void ShowSetupBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        // The page's first button, so Return and Space act without a Tab first; the frame
        // itself when the page has none. Either way the frame's shortcuts act.
        QWidget *first = firstButtonOf(m_pageWidget);
        focusOnArrival(first ? first : this);
    }
}

void ShowSetupBase::keyPressEvent(QKeyEvent *event)
{
    if (!pressFocusedButtonOnReturn(this, event))
        QWidget::keyPressEvent(event);
}

} // namespace tavrel
