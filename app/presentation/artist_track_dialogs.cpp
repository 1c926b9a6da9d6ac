/*
 * Builds the cards that gather a new artist's name and photo, gather a new track's two titles, or
 * ask before a deletion. Each constructor lays out its widgets and wires them to finish(), which
 * ends the dialog with a result, or to cancel(). The artist card keeps the chosen photo in m_file
 * and has the picker mirror it. The track card runs validateForm() both when the internal title
 * loses the focus and again on commit, so no result leaves it with a title the validator turned
 * down.
 */
#include "app/presentation/artist_track_dialogs.h"

#include "app/controls/guarded_call.h"
#include "app/presentation/dialog_button_row.h"
#include "app/presentation/headshot_picker.h"
#include "app/presentation/internal_title_validator.h"
#include "core/theme/theme.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel {

namespace {

constexpr int kInset = 16;

// The text as the field holds it, in UTF-8; spaces at either end are kept.
std::string textOf(const QLineEdit *field)
{
    return field->text().toStdString();
}

} // namespace

AddNewArtistDialog::AddNewArtistDialog(FilePanels &panels, AddNewArtistDialogResult typed,
                                       OnClose onClose, QWidget *parent)
    : SetupDialogCard(std::move(onClose), parent), m_file(std::move(typed.headshotFile))
{
    setObjectName("dialog.addNewArtist");
    fillMaximumSize({1000, 512});
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(0);
    column->addWidget(
        setup_dialog::headline("Create new Artist", "dialog.addNewArtist.title", this));

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *nameBox = new QWidget(this);
    nameBox->setMaximumWidth(360);
    auto *nameColumn = new QVBoxLayout(nameBox);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    m_name = new QLineEdit(nameBox);
    m_name->setObjectName("dialog.addNewArtist.name");
    m_name->setPlaceholderText("Name");
    m_name->setText(QString::fromStdString(typed.name));
    nameColumn->addWidget(m_name, 0, Qt::AlignVCenter);
    // The name box grows up to its 360 and the stretch after it takes the rest. In a card 1000
    // wide the insets leave 968: 512 for the picker, 360 for the name and a gap of 96.
    row->addWidget(nameBox, 1);
    row->addStretch();
    m_picker = new HeadshotPicker(panels, this);
    m_picker->setFixedWidth(512);
    m_picker->setFile(m_file);
    row->addWidget(m_picker);
    column->addLayout(row, 1);

    column->addSpacing(kInset);
    auto *buttons =
        new DialogButtonRow({"Create", "Cancel", [this] { commit(); }, [this] { cancel(); }},
                            "dialog.addNewArtist", this);
    column->addWidget(buttons);

    // The picker's button the keys were on hides with the choice it made, and Qt would hand the
    // focus to the next button, "Clear", where Return drops the photo: a photo chosen with the
    // keys leaves them on "Create", a cleared one on the name.
    QPushButton *create = buttons->affirmativeButton();
    // While the open panel's window has the keys, the focus is in the panel; this window keeps
    // the widget it gives them back to.
    const auto keysInPicker = [this] {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != window())
            focus = window()->focusWidget();
        return focus && m_picker->isAncestorOf(focus);
    };
    m_picker->setOnChoose([this, create, keysInPicker](std::filesystem::path file) {
        // Asked before setFile(), which can hide the button that has the focus; afterwards the
        // answer would be about the widget Qt moved it to.
        const bool keys = keysInPicker();
        m_file = std::move(file);
        m_picker->setFile(m_file);
        if (keys)
            create->setFocus(Qt::OtherFocusReason);
    });
    m_picker->setOnClear([this, keysInPicker] {
        const bool keys = keysInPicker();
        // commit() reads m_file, not the picker, so both have to change together.
        m_file.reset();
        m_picker->setFile(std::nullopt);
        if (keys)
            m_name->setFocus(Qt::OtherFocusReason);
    });
    connect(m_name, &QLineEdit::returnPressed, this,
            [this] { controls::callGuarded("Creating an artist failed", [this] { commit(); }); });
}

void AddNewArtistDialog::commit()
{
    // The name goes out unchecked, even when empty; m_file is nullopt when no photo is chosen.
    finish(AddNewArtistDialogResult{textOf(m_name), m_file});
}

// The titles already taken are a set of the dialog's own, so one added elsewhere while it is open
// is not noticed by the check.
AddNewTrackDialog::AddNewTrackDialog(std::set<std::string> existingInternalTitles, OnClose onClose,
                                     QWidget *parent)
    : SetupDialogCard(std::move(onClose), parent),
      m_existingInternalTitles(std::move(existingInternalTitles))
{
    setObjectName("dialog.addNewTrack");
    fillMaximumSize({500, 356});
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(8);
    column->addWidget(setup_dialog::headline("Create new track", "dialog.addNewTrack.title", this));
    column->addStretch();

    m_internalTitle = new setup_dialog::TextFieldWithError("dialog.addNewTrack.internalTitle",
                                                           "Internal Name", this);
    column->addWidget(m_internalTitle);
    column->addWidget(setup_dialog::smallBody(
        "The name only you will see whilst editing the file, eg: Ensemble #3",
        "dialog.addNewTrack.internalTitle.help", this));

    m_title = new QLineEdit(this);
    m_title->setObjectName("dialog.addNewTrack.publicTitle");
    m_title->setPlaceholderText("Title");
    column->addWidget(m_title);
    column->addWidget(setup_dialog::smallBody(
        "The name that the patrons will see displayed on the Tavrel, eg: Ensemble",
        "dialog.addNewTrack.publicTitle.help", this));
    column->addStretch();

    column->addWidget(
        new DialogButtonRow({"Create", "Cancel", [this] { commit(); }, [this] { cancel(); }},
                            "dialog.addNewTrack", this));

    m_internalTitle->field()->installEventFilter(this);
    // Enter in the internal title goes on to the title, which runs the check of leaving it.
    connect(m_internalTitle->field(), &QLineEdit::returnPressed, this,
            [this] { m_title->setFocus(Qt::OtherFocusReason); });
    connect(m_title, &QLineEdit::returnPressed, this,
            [this] { controls::callGuarded("Creating a track failed", [this] { commit(); }); });
}

bool AddNewTrackDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the card can take the focus from the field too, and that must not run the check. The
    // event itself still goes on to the base class and the field.
    if (watched == m_internalTitle->field() && event->type() == QEvent::FocusOut && !isClosed())
        controls::callGuarded("Checking an internal title failed",
                              [this] { onInternalTitleLeft(); });
    return SetupDialogCard::eventFilter(watched, event);
}

bool AddNewTrackDialog::validateForm()
{
    const std::optional<std::string> error =
        internalTitleInputValidator(textOf(m_internalTitle->field()), m_existingInternalTitles);
    // Set on success as well, with nullopt, so that an earlier error does not outlive its cause.
    m_internalTitle->setErrorText(error);
    return !error;
}

// Runs on every way out of the field, Enter, Tab or a click. A good title is offered as the public
// one while that is empty: "Ensemble #3" is copied over, but a typed "Ensemble" stays. The focus
// then goes to the public title wherever it was headed; after Enter it is there already.
void AddNewTrackDialog::onInternalTitleLeft()
{
    if (!validateForm())
        return;
    if (m_title->text().isEmpty())
        m_title->setText(m_internalTitle->text());
    if (!m_title->hasFocus())
        m_title->setFocus(Qt::OtherFocusReason);
}

void AddNewTrackDialog::commit()
{
    // Leaving the internal title with an error shows it but does not hold the focus there, so a
    // bad title can still reach this point.
    if (!validateForm())
        return;
    const std::string internalTitle = textOf(m_internalTitle->field());
    // The copied title may have been deleted again, and then the internal one stands in. Both are
    // strings, so the compiler would not notice if the two were swapped in the result below.
    const std::string title = m_title->text().isEmpty() ? internalTitle : textOf(m_title);
    finish(AddNewTrackDialogResult{title, internalTitle});
}

// The prefix names the card and is the stem for its parts: "dialog.deleteTrack" gives
// "dialog.deleteTrack.cancel" and so on, so each kind of deletion has its own names.
DeleteConfirmationDialog::DeleteConfirmationDialog(const QString &prefix, const std::string &title,
                                                   const std::vector<std::string> &contentLines,
                                                   OnClose onClose, QWidget *parent)
    : SetupDialogCard(std::move(onClose), parent)
{
    setObjectName(prefix);
    std::string content;
    // The break goes before a line, and only once there is text: "a" and "b" give "a\nb", and no
    // lines give an empty text.
    for (const std::string &line : contentLines)
        content += (content.empty() ? "" : "\n") + line;
    QLabel *text = setup_dialog::smallBody(content, prefix + ".content", this);
    theme::setTextStyle(text, theme::TextStyle::bodyMedium);
    QPushButton *cancelButton = setup_dialog::textButton("Cancel", prefix + ".cancel", this);
    QPushButton *remove = setup_dialog::textButton("Delete", prefix + ".delete", this);
    setup_dialog::layOutAlert(this, title, text, {cancelButton, remove}, prefix);
    // Declining is an answer here: it is reported as false through finish(), not through cancel()
    // as in the other cards.
    connect(cancelButton, &QPushButton::clicked, this, [this] { finish(false); });
    connect(remove, &QPushButton::clicked, this, [this] { finish(true); });
}

DeleteActorDialog::DeleteActorDialog(const std::string &name, OnClose onClose, QWidget *parent)
    : DeleteConfirmationDialog("dialog.deleteActor", "Delete " + name, {"Are you sure?"},
                               std::move(onClose), parent)
{}

// Differs from the actor's card only in its prefix; the headline for "Ensemble" reads "Delete
// Ensemble".
DeleteTrackDialog::DeleteTrackDialog(const std::string &name, OnClose onClose, QWidget *parent)
    : DeleteConfirmationDialog("dialog.deleteTrack", "Delete " + name, {"Are you sure?"},
                               std::move(onClose), parent)
{}

} // namespace tavrel
