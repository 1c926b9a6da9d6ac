#pragma once

#include "app/view_models/show_setup_view_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavrel {

class SetupPage;
class ShortcutArea;
class ShowSetupSidebar;

// The show setup frame ("setup.frame"): the sidebar, the current page beside it, and the keys
// new (Control+N), duplicate (Control+D) and delete (Delete, never Backspace) acting on the
// current page. The frame holds the keyboard focus so that the keys work without a click; pages
// give it back after a commit through onFocusReturned.
class ShowSetupBase final : public QWidget
{
    Q_OBJECT

public:
    // Makes the widget of a page; null shows an empty area. onFocusReturned gives the focus
    // back to the frame.
    using PageFactory =
        std::function<SetupPage *(ShowSetupPage page, std::function<void()> onFocusReturned)>;

    explicit ShowSetupBase(PageFactory makePage, QWidget *parent = nullptr);
    ~ShowSetupBase() override;

    // A new page widget when the page changes; the view model goes on to the page.
    void apply(const ShowSetupViewModel &viewModel);

    // One turn of the event loop later, the focus goes back to the frame, unless an editable
    // field holds it by then (a click from one field into another keeps the second).
    void handleFocusReturned();
    // The same, callable after the frame is gone (then it does nothing).
    std::function<void()> focusReturner();

    SetupPage *page() const { return m_page; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showPage(ShowSetupPage page);
    void bindShortcuts(const ShowSetupViewModel &viewModel);

    PageFactory m_makePage;
    ShowSetupSidebar *m_sidebar = nullptr;
    QWidget *m_pageArea = nullptr;
    QPointer<SetupPage> m_page;
    QPointer<QWidget> m_pageWidget;
    std::optional<ShowSetupPage> m_shownPage;
    ShortcutArea *m_shortcuts = nullptr;
    bool m_focusedOnce = false;
};

} // namespace tavrel
