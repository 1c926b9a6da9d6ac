/*
 * Holds the dialogs that name, delete and reorder separators. The title dialogs share one base:
 * commit() reads the field, check() judges the text, and the card finishes only when there is no
 * error. The order dialog keeps a working list of positions beside the visible rows; a drag moves
 * the row first and the list of positions follows. "Done" returns those positions, and the
 * caller's callback maps them to separators.
 */
#include "app/presentation/separator_dialogs.h"

#include "app/controls/guarded_call.h"
#include "app/presentation/dialog_button_row.h"
#include "core/theme/theme.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace tavrel {

namespace {

constexpr int kSeparatorInset = 16;
constexpr const char *kTitleHint = "eg: Ensemble, Swings, Orchestra";

} // namespace

DividerTitleDialog::DividerTitleDialog(Texts texts, std::set<std::string> takenTitles,
                                       OnClose onClose, QWidget *parent)
    : SetupDialogCard(std::move(onClose), parent), m_takenTitles(std::move(takenTitles))
{
    setObjectName(texts.prefix);
    fillMaximumSize({500, 256});
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kSeparatorInset, kSeparatorInset, kSeparatorInset, kSeparatorInset);
    column->setSpacing(0);
    column->addWidget(setup_dialog::headline(texts.title, texts.prefix + ".title", this));
    // An empty explanation also leaves out its spacing, so no gap stays under the title.
    if (!texts.explanation.empty()) {
        column->addSpacing(8);
        column->addWidget(
            setup_dialog::smallBody(texts.explanation, texts.prefix + ".explanation", this));
    }
    // This stretch and the one after the field share the spare height, which centres the field
    // between the texts and the buttons.
    column->addStretch();
    m_field = new setup_dialog::TextFieldWithError(texts.prefix + ".field", kTitleHint, this);
    m_field->field()->setText(QString::fromStdString(texts.initialText));
    column->addWidget(m_field);
    column->addStretch();
    // Keeps the field and the buttons apart even when the stretches have shrunk to nothing.
    column->addSpacing(kSeparatorInset);
    column->addWidget(new DialogButtonRow(
        {texts.affirmative, "Cancel", [this] { commit(); }, [this] { cancel(); }}, texts.prefix,
        this));
    // Return in the field takes the same path as the affirmative button. The call is guarded
    // because Qt does not support exceptions leaving a slot.
    connect(m_field->field(), &QLineEdit::returnPressed, this, [this] {
        controls::callGuarded("Committing a separator title failed", [this] { commit(); });
    });
}

// Returns nullopt for a valid title. The constructor must not call this, because takenMessage() is
// pure virtual and the derived part does not exist yet at that point.
std::optional<std::string> DividerTitleDialog::check(const std::string &text) const
{
    // As typed: a title with other capitals or a leading blank is another title.
    if (text.empty())
        return "Please enter a title.";
    if (m_takenTitles.contains(text))
        return takenMessage(text);
    return std::nullopt;
}

// A refused title leaves the card open with its text in place; a valid one clears the old error
// and closes the card with the title.
void DividerTitleDialog::commit()
{
    const std::string text = m_field->text().toStdString();
    const std::optional<std::string> error = check(text);
    // The error stays until the next commit.
    m_field->setErrorText(error);
    if (!error)
        finish(text);
}

// The last text is empty, so the field starts blank.
InsertDividerDialog::InsertDividerDialog(const std::string &listWord,
                                         std::set<std::string> existingTitles, OnClose onClose,
                                         QWidget *parent)
    : DividerTitleDialog({"dialog.insertDivider", "Insert separator",
                          "This separator and title will be visible on all " + listWord +
                              " lists within Orvant and Vossel.",
                          "Insert", ""},
                         std::move(existingTitles), std::move(onClose), parent)
{}

std::string InsertDividerDialog::takenMessage(const std::string &text) const
{
    return "\"" + text + "\" already exists";
}

// No explanation is shown, and the field starts with the current title. That title passes check()
// only if otherTitles does not contain it.
EditDividerDialog::EditDividerDialog(const std::string &currentTitle,
                                     std::set<std::string> otherTitles, OnClose onClose,
                                     QWidget *parent)
    : DividerTitleDialog({"dialog.editDivider", "Edit Separator", "", "Finish", currentTitle},
                         std::move(otherTitles), std::move(onClose), parent)
{}

std::string EditDividerDialog::takenMessage(const std::string &) const
{
    return "Title already exists";
}

DeleteDividerDialog::DeleteDividerDialog(const std::string &title, OnClose onClose, QWidget *parent)
    : DeleteConfirmationDialog("dialog.deleteDivider", "Delete " + title + " separator",
                               {"Are you sure?"}, std::move(onClose), parent)
{}

DividerOrderDialog::DividerOrderDialog(
    const std::string &title, const std::string &explanation,
    std::vector<std::pair<std::string, std::string>> uidsAndTitles, OnClose onClose,
    QWidget *parent)
    : SetupDialogCard(std::move(onClose), parent), m_dividers(std::move(uidsAndTitles))
{
    setObjectName("dialog.reorderDividers");
    fillMaximumSize({512, 512});
    // Starts as 0, 1, 2 and so on. reorder() only rearranges these values, so each stays a valid
    // index into m_dividers and occurs once.
    for (std::size_t i = 0; i < m_dividers.size(); ++i)
        m_order.push_back(i);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kSeparatorInset, kSeparatorInset, kSeparatorInset, kSeparatorInset);
    column->setSpacing(0);
    column->addWidget(setup_dialog::headline(title, "dialog.reorderDividers.title", this), 0,
                      Qt::AlignLeft);
    column->addSpacing(kSeparatorInset);
    column->addWidget(
        setup_dialog::smallBody(explanation, "dialog.reorderDividers.explanation", this));
    column->addSpacing(kSeparatorInset);
    m_list = new QListWidget(this);
    m_list->setObjectName("dialog.reorderDividers.list");
    m_list->setFixedWidth(380);
    // Limits dragging to rows of this list; with the default single selection one row moves at a
    // time.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setStyleSheet("QListWidget { border-radius: 4px; }");
    column->addWidget(m_list, 1);
    column->addSpacing(8);
    // "Done" without a drag still returns the full order, 0, 1, 2 and so on; only "Cancel" or a
    // dismissal gives no result.
    column->addWidget(
        new DialogButtonRow({"Done", "Cancel", [this] { finish(m_order); }, [this] { cancel(); }},
                            "dialog.reorderDividers", this));
    // The first fill comes before the connection below, so it cannot reach the move handler.
    showOrder();

    // The list has moved its row already; the working list follows it.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int, const QModelIndex &, int destination) {
                // While showOrder() fills the list, m_order is the source of the rows and must not
                // be changed by them.
                if (m_showing)
                    return;
                controls::callGuarded("Reordering separators failed", [&] {
                    reorder(std::size_t(start), std::size_t(destination));
                });
            });
}

// Changes m_order only and leaves the visible rows alone. An oldIndex past the end is ignored.
void DividerOrderDialog::reorder(std::size_t oldIndex, std::size_t newIndex)
{
    std::vector<std::size_t> order = m_order;
    if (oldIndex >= order.size())
        return;
    const std::size_t moved = order[oldIndex];
    order.erase(order.begin() + std::ptrdiff_t(oldIndex));
    // Taking the row out shifts later rows up by one, so a downward move aims one lower. With 0,
    // 1, 2, 3, moving 0 to 3 gives target 2 and the order 1, 2, 0, 3; moving 3 to 1 keeps target 1
    // and gives 0, 3, 1, 2.
    const std::size_t target = oldIndex < newIndex ? newIndex - 1 : newIndex;
    // A target beyond the end is cut to the end, which keeps the insert position valid.
    order.insert(order.begin() + std::ptrdiff_t(std::min(target, order.size())), moved);
    m_order = std::move(order);
}

// Rebuilds all rows from m_order, so the row number equals the position in that list.
void DividerOrderDialog::showOrder()
{
    m_showing = true;
    m_list->clear();
    for (std::size_t index : m_order) {
        const auto &[uid, title] = m_dividers[index];
        // Passing m_list as the parent appends the item and gives the list its ownership.
        auto *item = new QListWidgetItem(QString::fromStdString(title), m_list);
        item->setData(Qt::UserRole, QString::fromStdString(uid));
        // Without the drop flag a row cannot be dropped onto another one, only between rows.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    m_showing = false;
}

} // namespace tavrel
