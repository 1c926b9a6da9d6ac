/*
 * Shows one artist at a time: a headshot picker on the left, and the name field above the subtitle
 * fields on the right. The constructor builds the widgets once, and apply then copies a view model
 * into m_viewModel and passes on what changed. The handlers given to the picker and the name field
 * hold no callbacks themselves but read m_viewModel when they fire, so they follow the latest
 * apply without being set again.
 */
#include "app/screens/ShowSetup/actor_details.h"

#include "app/controls/property_field.h"
#include "app/presentation/headshot_picker.h"
#include "app/presentation/subtitles.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tavrel {

namespace {

constexpr int kColumnSpace = 8;
constexpr int kNameToSubtitles = 24;

} // namespace

ActorDetails::ActorDetails(FilePanels &panels, FileLookup headshotFileOf, QWidget *parent)
    : QWidget(parent), m_headshotFileOf(std::move(headshotFileOf))
{
    setObjectName("setup.artists.details");
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_picker = new HeadshotPicker(panels, this);
    m_picker->setFixedSize(kPickerWidth, kPickerHeight);
    m_picker->setOnChoose([this](std::filesystem::path file) {
        // Copies: each call may apply a new view model over this one.
        const auto onChanged = m_viewModel.onHeadshotChanged;
        if (onChanged)
            onChanged(file);
    });
    m_picker->setOnClear([this] {
        const auto onClear = m_viewModel.onClearHeadshot;
        if (onClear)
            onClear();
    });
    row->addWidget(m_picker, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout();
    column->setContentsMargins(kColumnSpace, kColumnSpace, kColumnSpace, kColumnSpace);
    column->setSpacing(0);
    m_name = new PropertyField(this);
    m_name->setObjectName("setup.artists.name");
    m_name->setLabel("Name");
    m_name->setFixedWidth(kNameWidth);
    m_name->setValue(QString());
    column->addWidget(m_name, 0, Qt::AlignLeft);
    column->addSpacing(kNameToSubtitles);
    m_subtitles = new Subtitles(this);
    m_subtitles->setFixedHeight(kSubtitlesHeight);
    column->addWidget(m_subtitles);
    column->addStretch();
    row->addLayout(column, 1);
}

ActorDetails::~ActorDetails() = default;

void ActorDetails::apply(const ActorDetailsViewModel &viewModel)
{
    m_viewModel = viewModel;

    // The lookup and the picker's decoding run only when the photo changes.
    if (m_shownRef != m_viewModel.headshotRef) {
        // m_shownRef starts without a value, so the first apply runs the lookup even for an empty
        // ref.
        m_shownRef = m_viewModel.headshotRef;
        std::optional<std::filesystem::path> file =
            m_headshotFileOf ? m_headshotFileOf(m_viewModel.headshotRef) : std::nullopt;
        // Two refs may lead to the same file, and then the picker keeps what it has.
        if (file != m_picker->file())
            m_picker->setFile(std::move(file));
    }

    // Only the presence of the callback counts here: the handler reads the callback itself from
    // m_viewModel, so swapping one callback for another needs no new handler.
    const bool canRename = bool(m_viewModel.onNameChanged);
    if (canRename != m_canRename) {
        m_canRename = canRename;
        if (canRename) {
            m_name->setOnChanged([this](const QString &text) {
                const auto onChanged = m_viewModel.onNameChanged;
                if (onChanged)
                    onChanged(text.toStdString());
            });
        } else {
            m_name->setOnChanged({});
        }
    }
    m_name->setValue(QString::fromStdString(m_viewModel.name));
    m_subtitles->apply(m_viewModel.subtitlesViewModel);
}

} // namespace tavrel
