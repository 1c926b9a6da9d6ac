#pragma once

#include "app/presentation/setup_dialog_card.h"
#include "app/services/setup_dialog_results.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QLineEdit;

namespace tavrel {

class FilePanels;
class HeadshotPicker;

// "Create new Artist": a name and, optionally, a headshot photo. Checks nothing: the action that
// opened it decides what an empty name becomes. Named "dialog.addNewArtist".
class AddNewArtistDialog final : public SetupDialogCard<AddNewArtistDialogResult>
{
    Q_OBJECT

public:
    // typed: the name and photo it starts with.
    AddNewArtistDialog(FilePanels &panels, AddNewArtistDialogResult typed, OnClose onClose,
                       QWidget *parent = nullptr);

    const std::optional<std::filesystem::path> &chosenFile() const { return m_file; }

private:
    void commit();

    QLineEdit *m_name = nullptr;
    HeadshotPicker *m_picker = nullptr;
    std::optional<std::filesystem::path> m_file;
};

// "Create new track": an internal title, checked against the titles in use, and the public
// title, which falls back to the internal one. Named "dialog.addNewTrack".
class AddNewTrackDialog final : public SetupDialogCard<AddNewTrackDialogResult>
{
    Q_OBJECT

public:
    AddNewTrackDialog(std::set<std::string> existingInternalTitles, OnClose onClose,
                      QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Shows the internal title's error under its field; true when there is none.
    bool validateForm();
    void onInternalTitleLeft();
    void commit();

    std::set<std::string> m_existingInternalTitles;
    setup_dialog::TextFieldWithError *m_internalTitle = nullptr;
    QLineEdit *m_title = nullptr;
};

// An alert asking before something is deleted: "Cancel" closes it with false, "Delete" with
// true. The card is named prefix; its parts prefix + ".title", ".content", ".cancel", ".delete".
class DeleteConfirmationDialog : public SetupDialogCard<bool>
{
    Q_OBJECT

public:
    DeleteConfirmationDialog(const QString &prefix, const std::string &title,
                             const std::vector<std::string> &contentLines, OnClose onClose,
                             QWidget *parent = nullptr);
};

// "Delete <name>" before an artist is deleted. Named "dialog.deleteActor".
class DeleteActorDialog final : public DeleteConfirmationDialog
{
    Q_OBJECT

public:
    DeleteActorDialog(const std::string &name, OnClose onClose, QWidget *parent = nullptr);
};

// "Delete <internal title>" before a track is deleted. Named "dialog.deleteTrack".
class DeleteTrackDialog final : public DeleteConfirmationDialog
{
    Q_OBJECT

public:
    DeleteTrackDialog(const std::string &name, OnClose onClose, QWidget *parent = nullptr);
};

} // namespace tavrel
