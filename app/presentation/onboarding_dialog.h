#pragma once

#include "app/presentation/document_page.h"

#include <QFuture>

#include <array>
#include <functional>
#include <map>
#include <optional>

class QCheckBox;
class QPushButton;

namespace tavrel {

// The first-run agreement: three legal documents, each agreed to with its checkbox before
// "Next" goes on; the last "Next" closes it with true. There is no way back to a page. Named
// "dialog.onboarding"; its parts ".tick" and ".next" besides the document page's.
class OnboardingDialog final : public DocumentPage
{
    Q_OBJECT

public:
    static constexpr int kPageCount = 3;
    // Asks whether to leave, which declines and ends the program; true: leave.
    using AskToLeave = std::function<QFuture<std::optional<bool>>()>;

    // askToLeave empty: the back arrow leaves at once.
    explicit OnboardingDialog(OnClose onClose, AskToLeave askToLeave = {},
                              QWidget *parent = nullptr);

    int pageIndex() const { return m_pageIndex; }
    // Each page starts on its checkbox; Tab goes on to "Next" and the document before it
    // reaches the back arrow, which declines.
    QWidget *firstFocus() const override;
    QCheckBox *tick() const { return m_tick; }
    QPushButton *next() const { return m_next; }

protected:
    void leave() override;

private:
    void showPage();
    void goOn();

    AskToLeave m_askToLeave;
    bool m_asking = false;

    std::array<QString, kPageCount> m_documents;
    std::map<int, std::optional<bool>> m_ticked;
    int m_pageIndex = 0;
    QCheckBox *m_tick = nullptr;
    QPushButton *m_next = nullptr;
};

// The question before the agreement is declined, which ends the program: "Cancel" (false, and
// the safe answer the focus starts on) or "Close" (true). Named "dialog.declineAgreement"; its
// buttons ".cancel" and ".close".
class DeclineAgreementDialog final : public SetupDialogCard<bool>
{
    Q_OBJECT

public:
    explicit DeclineAgreementDialog(OnClose onClose, QWidget *parent = nullptr);
};

// The notes of the latest release and of earlier ones, "Latest" first. Named "dialog.changeLog".
class ChangelogViewer final : public DocumentPage
{
    Q_OBJECT

public:
    // Links with a target go to onOpenUrl.
    ChangelogViewer(std::function<void(const QUrl &)> onOpenUrl, OnClose onClose,
                    QWidget *parent = nullptr);

    bool showsLatest() const { return m_latestShown; }

private:
    void showPage(int page);

    QString m_latest;
    QString m_previous;
    bool m_latestShown = true;
};

} // namespace tavrel
