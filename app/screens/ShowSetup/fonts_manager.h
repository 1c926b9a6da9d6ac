#pragma once

#include "app/screens/ShowSetup/setup_page.h"

#include <functional>
#include <set>
#include <string>

class QPushButton;
class QTableWidget;

namespace tavrel {

// The show's custom fonts in a table, with "Import Font" and "Delete". A tap on a row selects
// or deselects its font; the selection survives every apply but only ever holds fonts of the
// list, so fonts that were deleted leave it.
class FontsManager final : public SetupPage
{
    Q_OBJECT

public:
    explicit FontsManager(QWidget *parent = nullptr);

    void apply(const ShowSetupViewModel &viewModel) override;

    const std::set<std::string> &selection() const { return m_selection; }
    QTableWidget *table() const { return m_table; }

private:
    void toggleRow(int row);
    void showSelection();
    void removeSelected();

    QPushButton *m_import = nullptr;
    QPushButton *m_delete = nullptr;
    QTableWidget *m_table = nullptr;
    std::set<std::string> m_selection;
    std::function<void()> m_onImport;
    std::function<void(const std::set<std::string> &)> m_onRemove;
};

} // namespace tavrel
