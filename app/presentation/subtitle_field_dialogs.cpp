/*
 * Builds the cards that rename and delete a subtitle field, with the outcome going through the
 * close callback handed to their base classes. In the rename card every edit reruns one check that
 * sets both m_valid and the Apply button, and the button and Enter both go through apply(). The
 * delete card only supplies its texts and leaves the rest to its base.
 */
#include "app/presentation/subtitle_field_dialogs.h"

#include "app/controls/guarded_call.h"

#include <QLineEdit>
#include <QPushButton>

namespace tavrel {

RenameSubtitleFieldDialog::RenameSubtitleFieldDialog(const std::string &fieldName, OnClose onClose,
                                                     QWidget *parent)
    : SetupDialogCard(std::move(onClose), parent)
{
    const QString prefix = "dialog.renameSubtitleField";
    setObjectName(prefix);
    m_field = new QLineEdit(this);
    m_field->setObjectName(prefix + ".field");
    m_field->setFixedSize(300, 48);
    m_field->setText(QString::fromStdString(fieldName));
    QPushButton *cancelButton = setup_dialog::textButton("Cancel", prefix + ".cancel", this);
    m_apply = setup_dialog::textButton("Apply", prefix + ".apply", this);
    setup_dialog::layOutAlert(this, "Rename " + fieldName, m_field, {cancelButton, m_apply},
                              prefix);

    const auto recheck = [this] {
        m_valid = !m_field->text().trimmed().isEmpty();
        m_apply->setEnabled(m_valid);
    };
    // Run once by hand: setText came before the connection, so textChanged was not heard for the
    // starting name, and a blank one must start with Apply disabled.
    recheck();
    connect(m_field, &QLineEdit::textChanged, this, recheck);
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        controls::callGuarded("Renaming a subtitle field failed", [this] { apply(); });
    });
}

void RenameSubtitleFieldDialog::apply()
{
    // Enter gets here even while the button is disabled, so this test is what holds back a blank
    // name.
    if (m_valid)
        finish(m_field->text().toStdString());
}

DeleteSubtitleFieldDialog::DeleteSubtitleFieldDialog(const std::string &fieldName, OnClose onClose,
                                                     QWidget *parent)
    : DeleteConfirmationDialog(
          "dialog.deleteSubtitleField", "Delete " + fieldName,
          {"All text across all Artists referencing this field will be lost.",
           "This cannot be undone, are you sure you want to delete this subtitle?"},
          std::move(onClose), parent)
{}

} // namespace tavrel
