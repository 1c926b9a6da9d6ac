#pragma once

#include "app/presentation/artist_track_dialogs.h"
#include "app/presentation/setup_dialog_card.h"

#include <string>

class QLineEdit;
class QPushButton;

namespace tavrel {

// "Rename <field>": closes with the edited name as typed (the action trims it); "Apply" and
// Enter act only while the name holds more than blanks. Named "dialog.renameSubtitleField".
class RenameSubtitleFieldDialog final : public SetupDialogCard<std::string>
{
    Q_OBJECT

public:
    RenameSubtitleFieldDialog(const std::string &fieldName, OnClose onClose,
                              QWidget *parent = nullptr);

    bool isValid() const { return m_valid; }

private:
    void apply();

    QLineEdit *m_field = nullptr;
    QPushButton *m_apply = nullptr;
    bool m_valid = false;
};

// "Delete <field>" with the warning that the artists' texts of that field are lost. Named
// "dialog.deleteSubtitleField".
class DeleteSubtitleFieldDialog final : public DeleteConfirmationDialog
{
    Q_OBJECT

public:
    DeleteSubtitleFieldDialog(const std::string &fieldName, OnClose onClose,
                              QWidget *parent = nullptr);
};

} // namespace tavrel
