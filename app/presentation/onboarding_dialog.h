#pragma once

#include "app/presentation/document_page.h"

#include <array>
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

    explicit OnboardingDialog(OnClose onClose, QWidget *parent = nullptr);

    int pageIndex() const { return m_pageIndex; }
    // Each page starts on its checkbox; the back arrow, which declines, takes the focus by Tab
    // only.
    QWidget *firstFocus() const override;
    QCheckBox *tick() const { return m_tick; }
    QPushButton *next() const { return m_next; }

private:
    void showPage();
    void goOn();

    std::array<QString, kPageCount> m_documents;
    std::map<int, std::optional<bool>> m_ticked;
    int m_pageIndex = 0;
    QCheckBox *m_tick = nullptr;
    QPushButton *m_next = nullptr;
};

// The notes of the latest release and of earlier ones, "Latest" first. Named "dialog.changeLog".
class ChangelogViewer final : public DocumentPage
{
    Q_OBJECT

public:
    ChangelogViewer(UrlLauncher *launcher, OnClose onClose, QWidget *parent = nullptr);

    bool showsLatest() const { return m_latestShown; }

private:
    void showPage(int page);

    QString m_latest;
    QString m_previous;
    bool m_latestShown = true;
};

} // namespace tavrel
