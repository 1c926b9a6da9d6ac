#pragma once

#include "app/presentation/document_page.h"

namespace tavrel {

// The application's legal line, as the start screen shows it.
inline constexpr const char *kApplicationLegalLine = "© 2026 Tavrel Orvant. All rights reserved.";

// The licences of the components the program is built from: the program's name, version and
// legal line first, then one entry per shipped component showing its notice and the full texts
// of its licences. Named "dialog.licenses"; back closes it with no result.
class LicensesPage final : public DocumentPage
{
    Q_OBJECT

public:
    // Links with a target go to onOpenUrl (empty: links do nothing).
    explicit LicensesPage(OnClose onClose, std::function<void(const QUrl &)> onOpenUrl = {},
                          QWidget *parent = nullptr);

    int shownEntry() const { return m_shown; }

private:
    void showEntry(int entry);

    int m_shown = 0;
};

// The Markdown the licences page shows for an entry: 0 is the program, i the (i-1)th shipped
// component; "" past the end.
QString licensesPageDocument(int entry);

} // namespace tavrel
