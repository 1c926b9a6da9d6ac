/*
 * Builds a scrolling column of two headed sections and passes each view model on to them. The
 * constructor creates everything once; apply() keeps no state and only forwards, so each section
 * decides itself what has changed.
 */
#include "app/screens/ShowSetup/show_configuration_page.h"

#include "app/screens/ShowSetup/presentation_orientation.h"
#include "app/screens/ShowSetup/show_setup_sub_header.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace tavrel {

ShowConfigurationPage::ShowConfigurationPage(SetupPage *fontsManager, QWidget *parent)
    : SetupPage(parent), m_fontsManager(fontsManager)
{
    setObjectName(QStringLiteral("setup.configuration"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("setup.configuration.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("setup.configuration.content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 16, 8, 16);
    column->setSpacing(0);
    auto *fontsHeader = new ShowSetupSubHeader(
        QStringLiteral("Custom Fonts"),
        QStringLiteral("Manage custom fonts. Only .ttf and .otf files are supported."), content);
    fontsHeader->setObjectName(QStringLiteral("setup.configuration.fontsHeader"));
    column->addWidget(fontsHeader);
    // Without a fonts manager its header still shows, with nothing under it.
    if (m_fontsManager) {
        // The new parent places the manager inside the scrolled content and deletes it along with
        // the page.
        m_fontsManager->setParent(content);
        column->addWidget(m_fontsManager, 0, Qt::AlignLeft);
    }
    column->addSpacing(32);
    auto *sizeHeader = new ShowSetupSubHeader(QStringLiteral("Presentation Size"), {}, content);
    sizeHeader->setObjectName(QStringLiteral("setup.configuration.sizeHeader"));
    column->addWidget(sizeHeader);
    m_orientation = new PresentationOrientation(content);
    column->addWidget(m_orientation, 0, Qt::AlignLeft);
    // Spare height gathers at the bottom, so the sections stay at the top of a tall window.
    column->addStretch();
    scroll->setWidget(content);
}

void ShowConfigurationPage::apply(const ShowSetupViewModel &viewModel)
{
    if (m_fontsManager)
        m_fontsManager->apply(viewModel);
    // The values fill the Model by position. Both callbacks have the same type, so swapping them
    // would still compile, but a choice would then reach the wrong one.
    m_orientation->apply({viewModel.slideSizeChangeRequiresConfirmation, viewModel.slideOrientation,
                          viewModel.onSlideOrientationChanged,
                          viewModel.onSlideOrientationConfirmed});
}

} // namespace tavrel
