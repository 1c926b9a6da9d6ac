/*
 * Builds a card with the open show's name and path above the file buttons, and turns button clicks
 * into calls on the view model. The constructor lays everything out once with empty labels and
 * disabled buttons. Each later apply() replaces the stored view model and refreshes texts and
 * enabled states from it. Clicks read that same stored copy, so the connections made at
 * construction stay valid across updates.
 */
#include "app/screens/file_manager/file_manager.h"

#include "app/controls/themed_widgets.h"
#include "app/screens/settings/settings_card.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel {

FileManager::FileManager(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fileManager"));
    auto *content = new QWidget;
    m_fileName = controls::themedLabel({}, QStringLiteral("fileManager.fileName"),
                                       theme::TextStyle::bodyMedium, content);
    m_path = controls::themedLabel({}, QStringLiteral("fileManager.path"),
                                   theme::TextStyle::bodySmall, content);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The buttons start without a parent; adding them to the layouts below hands them to the
    // content widget.
    m_new = addButton(QStringLiteral("fileManager.new"), QStringLiteral("New"),
                      &FileManagerViewModel::onNew);
    m_open = addButton(QStringLiteral("fileManager.open"), QStringLiteral("Open"),
                       &FileManagerViewModel::onOpen);
    m_save = addButton(QStringLiteral("fileManager.save"), QStringLiteral("Save"),
                       &FileManagerViewModel::onSave);
    m_saveAs = addButton(QStringLiteral("fileManager.saveAs"), QStringLiteral("Save As"),
                         &FileManagerViewModel::onSaveAs);
    m_exportSlides =
        addButton(QStringLiteral("fileManager.exportSlides"), QStringLiteral("Export Slides"),
                  &FileManagerViewModel::onExportSlides);
    m_exportSlides->setIcon(iconOf(icons::permMedia, theme::colors().primaryControl));

    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);

    // This row has no widget of its own, so Save and Save As get their parent only when the column
    // takes the row in.
    auto *saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(0, 0, 0, 0);
    saveRow->setSpacing(16);
    saveRow->addWidget(m_save);
    saveRow->addWidget(m_saveAs);
    saveRow->addStretch();

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(m_fileName);
    column->addWidget(m_path);
    // The left alignment keeps the button at its preferred width; without it the column would let
    // it stretch.
    column->addWidget(m_new, 0, Qt::AlignLeft);
    column->addWidget(m_open, 0, Qt::AlignLeft);
    column->addLayout(saveRow);
    column->addWidget(divider);
    column->addWidget(m_exportSlides, 0, Qt::AlignLeft);

    auto *card = new SettingsCard(QStringLiteral("Local Files"), content, this);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(16, 16, 16, 16);
    page->addWidget(card);
    page->addStretch();
}

// Takes a pointer to a view model member rather than a function, so the callback is looked up at
// click time. After apply() swaps onOpen, for example, the next click on Open runs the new one.
QPushButton *FileManager::addButton(const QString &objectName, const QString &text,
                                    std::function<void()> FileManagerViewModel::*callback)
{
    QPushButton *button =
        controls::themedButton(text, objectName, theme::ButtonVariant::outlined, nullptr);
    button->setEnabled(false);
    connect(button, &QPushButton::clicked, this, [this, callback] {
        // A copy: the callback may apply a new view model while it runs.
        const std::function<void()> run = m_viewModel.*callback;
        if (run)
            run();
    });
    return button;
}

// An empty callback leaves its button disabled. An empty file name shows as "Untitled Show", while
// an empty path leaves its label blank.
void FileManager::apply(const FileManagerViewModel &viewModel)
{
    m_viewModel = viewModel;
    const QString name = QString::fromStdString(viewModel.manifest.fileName);
    m_fileName->setText(name.isEmpty() ? QStringLiteral("Untitled Show") : name);
    m_path->setText(QString::fromStdString(viewModel.currentFilePath));
    m_new->setEnabled(bool(viewModel.onNew));
    m_open->setEnabled(bool(viewModel.onOpen));
    m_save->setEnabled(bool(viewModel.onSave));
    m_saveAs->setEnabled(bool(viewModel.onSaveAs));
    m_exportSlides->setEnabled(bool(viewModel.onExportSlides));
}

} // namespace tavrel
