/*
 * Shows the fonts a view model requires in a three-column table, and passes import and delete
 * requests on to callbacks from that same view model. The widgets and connections are built once;
 * apply() then refills the rows and swaps the callbacks. The set of selected uids is the truth
 * about the selection, and the highlight in the table is redrawn from it after a tap and after a
 * refill. Deleting hands that set to the callback and leaves the rows alone, so the table changes
 * with the next apply().
 */
#include "app/screens/ShowSetup/fonts_manager.h"

#include "app/controls/guarded_call.h"
#include "app/controls/themed_widgets.h"
#include "core/theme/icons.h"
#include "core/theme/plain_tooltip.h"
#include "core/theme/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace tavrel {

namespace {

constexpr int kFontsWidth = 500;
// Fixed, so a long list scrolls inside the table instead of stretching the page.
constexpr int kTableHeight = 200;
constexpr int kFontsIconSize = 20;

// The switch has no default, so a compiler can warn when an enumerator is added without a text. A
// value outside the enumerators falls through to the last return.
QString formatText(FontEncoding encoding)
{
    switch (encoding) {
    case FontEncoding::ttf:
        return QStringLiteral("TrueType Font");
    case FontEncoding::otf:
        return QStringLiteral("OpenType Font");
    }
    // A value read from a newer file.
    return QStringLiteral("Unknown");
}

// The icon in its colour, and in the highlight's text colour while its row is selected: neither
// white nor the error colour reads on the orange highlight.
QIcon indicatorIcon(IconGlyph glyph, const QColor &color)
{
    QIcon icon = iconOf(glyph, color, kFontsIconSize);
    icon.addPixmap(iconPixmap(glyph, theme::colors().onPrimary, kFontsIconSize), QIcon::Selected);
    return icon;
}

// Makes an item without the editable flag. The table takes ownership of it in setItem().
QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// Starts with no rows. The click handlers read the callbacks and the selection when they run, so
// apply() can replace both without reconnecting anything.
FontsManager::FontsManager(QWidget *parent) : SetupPage(parent)
{
    setObjectName("fontsManager");
    setFixedWidth(kFontsWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 0, 0, 0);
    m_import = controls::themedButton("Import Font", "fontsManager.import",
                                      theme::ButtonVariant::raised, this);
    m_delete =
        controls::themedButton("Delete", "fontsManager.delete", theme::ButtonVariant::text, this);
    row->addWidget(m_import);
    row->addStretch();
    row->addWidget(m_delete);
    column->addLayout(row);

    auto *card = new QFrame(this);
    card->setObjectName("fontsManager.card");
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableWidget(0, 3, card);
    m_table->setObjectName("fontsManager.table");
    m_table->setFixedSize(kFontsWidth, kTableHeight);
    m_table->setHorizontalHeaderLabels({"Name", "Format", "Loaded"});
    m_table->horizontalHeader()->setFont(theme::font(theme::TextStyle::bodySmall));
    // The name takes the room the format and the icon leave, on every visit alike.
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are selected by taps only, through toggleRow.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // Neither a click nor Tab moves the keyboard focus into the table.
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cardLayout->addWidget(m_table);
    column->addWidget(card);

    connect(m_import, &QPushButton::clicked, this, [this] {
        controls::callGuarded("Importing a font failed", [this] {
            if (m_onImport)
                m_onImport();
        });
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        controls::callGuarded("Deleting fonts failed", [this] { removeSelected(); });
    });
    connect(m_table, &QTableWidget::cellClicked, this, [this](int tapped, int) {
        controls::callGuarded("Selecting a font failed", [&] { toggleRow(tapped); });
    });
}

// Can be called again at any time with a new model: rows are rewritten in place, and the selection
// is carried over by uid, not by row number.
void FontsManager::apply(const ShowSetupViewModel &viewModel)
{
    m_onImport = viewModel.onAddCustomFont;
    m_onRemove = viewModel.onRemoveCustomFonts;
    m_import->setEnabled(bool(m_onImport));

    // Remembered before the rows change and put back at the end, so a refresh doesn't make the
    // list jump. The scroll bar clamps the value if the list has become shorter.
    const int scroll = m_table->verticalScrollBar()->value();
    const auto &fonts = viewModel.requiredFonts;
    std::set<std::string> listed;
    // Shrinking deletes the items of the surplus rows; in the rows that stay, setItem() replaces
    // and deletes the old ones.
    m_table->setRowCount(int(fonts.size()));
    const QFont small = theme::font(theme::TextStyle::bodySmall);
    for (int i = 0; i < int(fonts.size()); ++i) {
        const FontModel &font = fonts[std::size_t(i)];
        listed.insert(font.uid);
        QTableWidgetItem *name = cell(QString::fromStdString(font.familyName));
        // The uid travels with the name cell, where toggleRow() and showSelection() read it back.
        // Two fonts with the same family name therefore stay distinct.
        name->setData(Qt::UserRole, QString::fromStdString(font.uid));
        // Family names can outgrow the column; the tooltip gives the whole name.
        name->setToolTip(theme::plainToolTip(name->text()));
        m_table->setItem(i, 0, name);
        QTableWidgetItem *format = cell(formatText(font.encoding));
        format->setFont(small);
        m_table->setItem(i, 1, format);
        // A font can be required without being among the loaded ones; its row then stays in the
        // list with the error icon.
        const bool loaded = viewModel.fonts.contains(font.uid);
        QTableWidgetItem *indicator = cell({});
        indicator->setIcon(loaded ? indicatorIcon(icons::downloadDone, theme::colors().onSurface)
                                  : indicatorIcon(icons::error, theme::colors().error));
        indicator->setToolTip(loaded ? QStringLiteral("Loaded Succesfully")
                                     : QStringLiteral("Error Loading Font"));
        indicator->setData(Qt::UserRole, loaded);
        m_table->setItem(i, 2, indicator);
    }
    // With a and b selected and a new list of b and c, only b stays selected.
    std::erase_if(m_selection, [&](const std::string &uid) { return !listed.contains(uid); });
    // The new items start out unselected, so the highlight has to be set again, after the
    // selection has been trimmed.
    showSelection();
    m_table->verticalScrollBar()->setValue(scroll);
}

// erase() returns how many uids it removed: 1 means the font was selected and is now off, 0 means
// it wasn't and gets inserted.
void FontsManager::toggleRow(int row)
{
    const QTableWidgetItem *name = m_table->item(row, 0);
    if (!name)
        return;
    const std::string uid = name->data(Qt::UserRole).toString().toStdString();
    if (!m_selection.erase(uid))
        m_selection.insert(uid);
    showSelection();
}

// Sets every existing cell of a row one by one, so the whole row lights up although the table's
// own selection mode is off. It also updates the Delete button, and so must run after a change to
// either the selection or the remove callback.
void FontsManager::showSelection()
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *name = m_table->item(row, 0);
        const bool selected =
            name && m_selection.contains(name->data(Qt::UserRole).toString().toStdString());
        for (int col = 0; col < m_table->columnCount(); ++col)
            if (QTableWidgetItem *item = m_table->item(row, col))
                item->setSelected(selected);
    }
    m_delete->setEnabled(!m_selection.empty() && bool(m_onRemove));
}

// Passes on the whole selection and doesn't clear it; deleted fonts drop out once apply() gets a
// list without them.
void FontsManager::removeSelected()
{
    if (!m_selection.empty() && m_onRemove)
        m_onRemove(m_selection);
}

} // namespace tavrel
