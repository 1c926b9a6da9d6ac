/*
 * Puts the track list beside a form for the selected track's two titles and turns edits there into
 * callbacks. apply updates the list first, then looks up the selected track and refreshes the
 * callbacks, fields and enabled states. The internal title is validated when its field loses the
 * focus, while the other title arrives through its own field's change callback. After either edit
 * has been handled, returnFocus asks the owner to take the keyboard focus back.
 */
#include "app/screens/ShowSetup/tracks_setup_page.h"

#include "app/controls/blur_listener.h"
#include "app/controls/guarded_call.h"
#include "app/controls/outlined_field_box.h"
#include "app/controls/property_field.h"
#include "app/controls/themed_widgets.h"
#include "app/presentation/internal_title_validator.h"
#include "app/screens/ShowSetup/setup_page_title.h"
#include "app/screens/ShowSetup/show_setup_sub_header.h"
#include "app/screens/ShowSetup/track_list.h"
#include "app/screens/ShowSetup/vertical_rule.h"
#include "core/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrel {

namespace {

constexpr int kListWidth = 400;
constexpr int kFieldWidth = 200;
constexpr int kFieldHeight = 28;
// The least height with the reason for a refusal under the field; a long reason wraps.
constexpr int kFieldHeightWithError = 48;
constexpr int kInnerSpace = 12;
constexpr int kFieldTextSize = 14;
} // namespace

TracksSetupPage::TracksSetupPage(std::function<void()> onFocusReturned, QWidget *parent)
    : SetupPage(parent), m_onFocusReturned(std::move(onFocusReturned))
{
    setObjectName(QStringLiteral("setup.tracks"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SetupPageTitle(
        QStringLiteral("Add and manage the tracks you wish to appear on the Tavrel, These include "
                       "roles, conductors, musical directors and orchestra."),
        this));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_list = new TrackList(this);
    m_list->setFixedWidth(kListWidth);
    row->addWidget(m_list);
    row->addWidget(new VerticalRule(this));

    m_titles = new QWidget(this);
    m_titles->setObjectName(QStringLiteral("setup.tracks.titles"));
    auto *pane = new QVBoxLayout(m_titles);
    pane->setContentsMargins(8, 8, 8, 8);
    pane->setSpacing(0);
    pane->addWidget(new ShowSetupSubHeader(
        QStringLiteral("Titles"),
        QStringLiteral("Internal Title will only be shown to users who are administrating the "
                       "tavrel, They will never be displayed directly on the Tavrel, the value "
                       "of Title will be displayed instead."),
        m_titles));

    // The internal-title form: the outlined field and, after a refusal, the reason under it.
    m_internalTitleBox = new QWidget(m_titles);
    m_internalTitleBox->setObjectName(QStringLiteral("setup.tracks.internalTitleBox"));
    // Fixed in both directions, so the box does not grow by itself when the error label appears;
    // setInternalTitleError sets the new height.
    m_internalTitleBox->setFixedSize(kFieldWidth, kFieldHeight);
    auto *form = new QVBoxLayout(m_internalTitleBox);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    auto *outline = new OutlinedFieldBox(m_internalTitleBox);
    outline->setFixedHeight(kFieldHeight);
    auto *inside = new QHBoxLayout(outline);
    inside->setContentsMargins(kInnerSpace, 1, kInnerSpace, 1);
    m_internalTitle = new QLineEdit(outline);
    m_internalTitle->setObjectName(QStringLiteral("setup.tracks.internalTitle"));
    m_internalTitle->setFrame(false);
    m_internalTitle->setFont(theme::font(theme::TextStyle::bodyLarge, kFieldTextSize));
    // 26 px inside an outline of 28 px, which leaves room for the margins of 1 px above and below.
    m_internalTitle->setFixedHeight(kFieldHeight - 2);
    m_internalTitle->setProperty(theme::kFieldFrameProperty, QStringLiteral("none"));
    inside->addWidget(m_internalTitle);
    outline->watchFocusOf(m_internalTitle);
    form->addWidget(outline);
    m_internalTitleError = controls::themedLabel(
        {}, QStringLiteral("setup.tracks.internalTitleError"), theme::TextStyle::bodySmall,
        m_internalTitleBox, theme::TextColor::error);
    m_internalTitleError->setContentsMargins(kInnerSpace, 0, 0, 0);
    m_internalTitleError->setWordWrap(true);
    m_internalTitleError->hide();
    form->addWidget(m_internalTitleError);
    form->addStretch(1);
    pane->addWidget(m_internalTitleBox);
    pane->addSpacing(16);

    auto *titleColumn = new QWidget(m_titles);
    titleColumn->setFixedWidth(kFieldWidth);
    auto *titleLayout = new QVBoxLayout(titleColumn);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    m_sameAsInternal = controls::themedButton(QStringLiteral("Same as Internal"),
                                              QStringLiteral("setup.tracks.sameAsInternal"),
                                              theme::ButtonVariant::text, titleColumn);
    // A click leaves the focus with the frame: the button disables itself once the titles are
    // equal, and Qt would hand the focus on to the title field.
    m_sameAsInternal->setFocusPolicy(Qt::TabFocus);
    titleLayout->addWidget(m_sameAsInternal, 0, Qt::AlignRight);
    m_title = new PropertyField(titleColumn);
    m_title->setObjectName(QStringLiteral("setup.tracks.title"));
    m_title->setLabel(QStringLiteral("Title"));
    titleLayout->addWidget(m_title);
    pane->addWidget(titleColumn);
    pane->addStretch(1);
    row->addWidget(m_titles, 1);
    row->addStretch(0);
    // Stays hidden until apply finds a selected track.
    m_titles->hide();
    column->addLayout(row, 1);

    // The one place that calls commitInternalTitle, so the text is checked when the field loses
    // the focus and not at each keystroke.
    m_internalTitleBlur = new BlurListener(m_internalTitle, [this] { commitInternalTitle(); });
    // Enter ends the edit as leaving the field does.
    connect(m_internalTitle, &QLineEdit::returnPressed, this,
            [this] { m_internalTitle->clearFocus(); });
    connect(m_sameAsInternal, &QPushButton::clicked, this, [this] {
        // Both values are copied first, because the callback may lead to apply, which replaces
        // them. The stored internal title is used and not the field's text, so a refused entry is
        // never copied into the title.
        const auto onTitleChanged = m_onTitleChanged;
        const std::string internalTitle = m_storedInternalTitle;
        if (onTitleChanged)
            controls::callGuarded("same as internal", [&] { onTitleChanged(internalTitle); });
    });
    m_title->setOnChanged([this](const QString &text) {
        const auto onTitleChanged = m_onTitleChanged;
        if (onTitleChanged)
            onTitleChanged(text.toStdString());
        // The focus goes back even when no callback is set.
        returnFocus();
    });
}

TracksSetupPage::~TracksSetupPage()
{
    // The children go after this body: a focus-out while they are destroyed commits nothing.
    m_internalTitleBlur->setOnBlur({});
}

void TracksSetupPage::apply(const ShowSetupViewModel &viewModel)
{
    // A single separator anywhere indents every track in the list, including tracks that stand
    // above it.
    const bool indentTracks =
        std::any_of(viewModel.trackViewModels.begin(), viewModel.trackViewModels.end(),
                    [](const TrackOrDividerViewModel &row) {
                        return row.type == TrackOrDividerViewModelType::divider;
                    });
    m_list->apply(viewModel, indentTracks);

    const TrackRef &selected = viewModel.selectedTrackRef;
    // The pointer is used within this call and not kept. A selected track that is missing from
    // tracks gives null, and both titles then fall back to empty strings.
    const TrackModel *track = viewModel.tracks ? viewModel.tracks->find(selected) : nullptr;
    m_storedInternalTitle = track ? track->internalTitle : std::string();
    const std::string title = track ? track->title : std::string();
    m_onInternalTitleChanged = viewModel.onTrackInternalTitleChanged;
    m_onTitleChanged = viewModel.onTrackTitleChanged;
    m_takenInternalTitles = viewModel.existingInternalTitles;
    // The track's own title must not count as taken. With "Anna" and "Ben" in use and Anna
    // selected, only "Ben" stays in the set, so an unedited field is not compared with itself.
    m_takenInternalTitles.erase(m_storedInternalTitle);

    const bool showTitles = !selected.isEmpty();
    // isVisibleTo tells whether the pane would show if the page did. isVisible would be false for
    // as long as the page itself is hidden, whatever was set here.
    if (m_titles->isVisibleTo(this) != showTitles)
        m_titles->setVisible(showTitles);

    // Another track: its internal title replaces whatever was typed or refused. The same track
    // keeps the field's text even when the store's internal title changed (an undo).
    if (m_fieldsTrackUid != selected.uid) {
        // Remembered so that later calls for the same track skip this block and leave text and
        // error as they are.
        m_fieldsTrackUid = selected.uid;
        m_internalTitle->setText(QString::fromStdString(m_storedInternalTitle));
        m_internalTitleValid = true;
        setInternalTitleError(std::nullopt);
    }
    const bool canEditInternalTitle = bool(m_onInternalTitleChanged);
    if (m_internalTitle->isEnabled() != canEditInternalTitle)
        m_internalTitle->setEnabled(canEditInternalTitle);

    // Once the titles are equal there is nothing left to copy, so the button needs a difference as
    // well as a callback.
    const bool canCopyInternal = m_onTitleChanged && title != m_storedInternalTitle;
    if (m_sameAsInternal->isEnabled() != canCopyInternal)
        m_sameAsInternal->setEnabled(canCopyInternal);
    // Passed on at every call, unlike the internal title, which is written only when the selection
    // moves to another track.
    m_title->setValue(QString::fromStdString(title));
    m_title->setEnabled(bool(m_onTitleChanged));
}

void TracksSetupPage::commitInternalTitle()
{
    // While the pane is hidden, a loss of focus does not end an edit: nothing is checked or sent,
    // and the focus is not handed back.
    if (!m_titles->isVisible())
        return;
    const std::string text = m_internalTitle->text().toStdString();
    // Checked against the titles from the latest apply; no value means that the text is accepted.
    const std::optional<std::string> error =
        internalTitleInputValidator(text, m_takenInternalTitles);
    m_internalTitleValid = !error;
    // Shown before the callback runs, since the callback may lead to an apply that clears the
    // error for another track. Done afterwards, this would write the old result over that.
    setInternalTitleError(error);
    const auto onChanged = m_onInternalTitleChanged;
    // A refused text is not sent and stays in the field above its reason. An accepted one is sent
    // even when it equals the stored title.
    if (!error && onChanged)
        onChanged(text);
    returnFocus();
}

void TracksSetupPage::setInternalTitleError(const std::optional<std::string> &error)
{
    m_internalTitleError->setText(error ? QString::fromStdString(*error) : QString());
    m_internalTitleError->setVisible(error.has_value());
    // The cast is unchecked, so the line edit has to remain a direct child of its
    // OutlinedFieldBox.
    static_cast<OutlinedFieldBox *>(m_internalTitle->parentWidget())->setError(error.has_value());
    // Measured after the text is set, because the height depends on how the reason wraps at 200
    // px. A reason 15 px high gives 28 + 15 = 43, raised to 48; one of 40 px gives 68. Without an
    // error the box goes back to 28.
    const int height =
        error ? std::max(kFieldHeightWithError,
                         kFieldHeight + m_internalTitleError->heightForWidth(kFieldWidth))
              : kFieldHeight;
    if (m_internalTitleBox->height() != height)
        m_internalTitleBox->setFixedHeight(height);
}

void TracksSetupPage::returnFocus()
{
    // The copy keeps the function alive for the whole call, even if the call leads to the end of
    // this page.
    const auto onFocusReturned = m_onFocusReturned;
    if (onFocusReturned)
        onFocusReturned();
}

} // namespace tavrel
