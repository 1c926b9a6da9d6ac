/*
 * Lays out the artist list beside the details of the selected artist and splits a
 * ShowSetupViewModel between them. An apply updates the list first, then looks up the selected
 * artist; without one the details are hidden and the rest is skipped. Otherwise the name and photo
 * callbacks are kept in members, and the details get wrappers that call them and, after a new name
 * or photo, give the focus back. The details widget is built on the first selection and reused
 * from then on.
 */
#include "app/screens/ShowSetup/artists_setup_page.h"

#include "app/screens/ShowSetup/actor_details.h"
#include "app/screens/ShowSetup/actor_list.h"
#include "app/screens/ShowSetup/setup_page_title.h"
#include "app/screens/ShowSetup/vertical_rule.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tavrel {

ArtistsSetupPage::ArtistsSetupPage(std::function<void()> onFocusReturned, FileLookup headshotFileOf,
                                   FileLookup thumbnailFileOf, FilePanels &panels, QWidget *parent)
    : SetupPage(parent), m_onFocusReturned(std::move(onFocusReturned)),
      m_headshotFileOf(std::move(headshotFileOf)), m_panels(panels)
{
    setObjectName("setup.artists");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SetupPageTitle("Add all artists you wish to appear on the tavrel, this "
                                         "includes cast members, creatives and orchestra.",
                                         this));

    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_list = new ActorList(std::move(thumbnailFileOf), this);
    row->addWidget(m_list);
    auto *rule = new VerticalRule(this);
    rule->setObjectName("setup.artists.rule");
    row->addWidget(rule);
    m_detailsArea = new QWidget(this);
    auto *detailsLayout = new QVBoxLayout(m_detailsArea);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_detailsArea, 1);
    column->addLayout(row, 1);
}

ArtistsSetupPage::~ArtistsSetupPage() = default;

void ArtistsSetupPage::apply(const ShowSetupViewModel &viewModel)
{
    // The callbacks are matched by position, so they must stay in the order of the
    // ActorListCallbacks fields. Select, duplicate and remove share one type, so a swap among them
    // would still compile.
    m_list->apply(viewModel.actorViewModels, viewModel.selectedActorRef,
                  {viewModel.onAddNewActor, viewModel.onActorSelected, viewModel.onDuplicateActor,
                   viewModel.onRemoveActor, viewModel.onAddActorsFromFolder,
                   viewModel.onReorderActor, viewModel.onInsertActorDivider,
                   viewModel.onEditActorDivider, viewModel.onDeleteActorDivider,
                   viewModel.onReorderActorDividers});

    // Null when there are no actors or the ref names none of them.
    const ActorModel *selected =
        viewModel.actors ? viewModel.actors->find(viewModel.selectedActorRef) : nullptr;
    if (!selected) {
        if (m_details)
            m_details->hide();
        return;
    }

    // Stored for the wrappers below, which capture only this and read the members when they run.
    m_onActorNameChanged = viewModel.onActorNameChanged;
    m_onActorHeadshotChanged = viewModel.onActorHeadshotChanged;
    m_onClearHeadshot = viewModel.onClearHeadshot;
    if (!m_details) {
        m_details = new ActorDetails(m_panels, m_headshotFileOf, m_detailsArea);
        m_detailsArea->layout()->addWidget(m_details);
    }

    // A missing name callback leaves onNameChanged empty, and ActorDetails then takes its handler
    // off the name field.
    ActorDetailsViewModel details;
    details.name = selected->name;
    details.headshotRef = selected->headshotRef;
    // Copies of the callbacks are called: each call may apply a new view model over this one.
    if (m_onActorNameChanged)
        details.onNameChanged = [this](const std::string &name) {
            const auto onChanged = m_onActorNameChanged;
            const auto onFocusReturned = m_onFocusReturned;
            if (onChanged)
                onChanged(name);
            if (onFocusReturned)
                onFocusReturned();
        };
    if (m_onActorHeadshotChanged)
        details.onHeadshotChanged = [this](const std::filesystem::path &file) {
            const auto onChanged = m_onActorHeadshotChanged;
            const auto onFocusReturned = m_onFocusReturned;
            if (onChanged)
                onChanged(file);
            if (onFocusReturned)
                onFocusReturned();
        };
    if (m_onClearHeadshot)
        details.onClearHeadshot = [this] {
            const auto onClear = m_onClearHeadshot;
            if (onClear)
                onClear();
        };
    details.subtitlesViewModel = viewModel.subtitlesViewModel;
    // Filled before it is shown, so the details of an earlier artist do not appear.
    m_details->apply(details);
    m_details->show();
}

} // namespace tavrel
