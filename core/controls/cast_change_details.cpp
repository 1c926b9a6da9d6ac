/*
 * Builds an editor with one row per track, each holding a dropdown that assigns an artist, and
 * shows a text instead when there are neither tracks nor artists. All changes enter through
 * apply(), which stores the inputs, reconciles the rows with the new list by uid, then refreshes
 * each row in place. Rows that survive keep their widgets, so their callbacks read the stored
 * inputs when they run instead of holding copies. A choice in a dropdown only calls the assignment
 * callback; the row shows it once apply() brings assignments that contain it.
 */
#include "core/controls/cast_change_details.h"

#include "core/theme/icons.h"
#include "core/theme/plain_tooltip.h"
#include "core/theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <optional>

namespace tavrel {

namespace {

constexpr int kRowHeight = SearchDropdown::kHeight;
constexpr int kMergeIconSize = 18;
constexpr int kMergeSpace = 8;
constexpr int kDividerSpace = 8;
constexpr int kOptionIconSize = 16;
constexpr int kOptionGap = 8;

// These two stand where an artist's uid would, both as option values and in assignments, so
// updateTrackRow tests for them before it looks up an artist.
const QString kUnassigned = QStringLiteral("UNASSIGNED");
const QString kCut = QStringLiteral("CUT");

// One line of text cut with an ellipsis at whatever width the row leaves it.
class ElidedLabel final : public QWidget
{
public:
    explicit ElidedLabel(QWidget *parent) : QWidget(parent)
    {
        // Ignored lets the row squeeze or stretch the label whatever its text, so a long title
        // gives way to the icon and the dropdown.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(0);
    }

    const QString &text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        // Cut anew at each paint from the current width, while text() keeps the full string for
        // the comparison in setText.
        const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    QString m_text;
};

// The merge icon of a row whose value comes from a nested preset. Its tooltip, the source
// preset's name, shows after a shorter hover than Qt's own.
class MergeIcon final : public QLabel
{
public:
    explicit MergeIcon(QWidget *parent) : QLabel(parent)
    {
        setPixmap(iconPixmap(icons::mergeType, palette().color(QPalette::Disabled, QPalette::Text),
                             kMergeIconSize));
        setContentsMargins(kMergeSpace, 0, kMergeSpace, 0);
        // The margins lie inside the fixed width: 18 pixels of icon plus 8 on either side make 34.
        setFixedWidth(kMergeIconSize + 2 * kMergeSpace);
        m_timer.setSingleShot(true);
        m_timer.setInterval(CastChangeDetails::kTooltipDelayMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Checked again when the timer fires, as the tooltip may have been emptied during the
            // wait; an empty one shows nothing.
            if (underMouse() && !toolTip().isEmpty())
                QToolTip::showText(mapToGlobal(rect().center()), toolTip(), this);
        });
    }

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
            m_timer.start();
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            // A hidden icon must not pop up its tooltip, so hiding ends the wait just as leaving
            // does.
            m_timer.stop();
            break;
        case QEvent::ToolTip:
            // Shown by the timer instead.
            return true;
        default:
            break;
        }
        return QLabel::event(event);
    }

private:
    QTimer m_timer;
};

// Returns a painter for an icon followed by text. Icon and text are captured by value, because the
// function runs long after this call has returned.
SearchDropdownView specialOptionView(IconGlyph icon, QString text)
{
    return [icon, text](QPainter &painter, const QRect &rect, const QWidget &widget) {
        // The light shade: the strong blue all but vanishes on the page grey.
        const QColor color = theme::colors().secondaryText;
        // Centres the icon vertically: in a rect 40 high, (40 - 16) / 2 puts it 12 below the top.
        const int top = rect.top() + (rect.height() - kOptionIconSize) / 2;
        painter.drawPixmap(rect.left(), top, iconPixmap(icon, color, kOptionIconSize));
        // Set before the text is elided, since painter.fontMetrics() measures with the painter's
        // current font.
        painter.setFont(widget.font());
        painter.setPen(color);
        // Only the left edge moves, by 16 + 8 = 24, so the text begins after the icon and still
        // ends at the rect's right edge.
        const QRect textRect = rect.adjusted(kOptionIconSize + kOptionGap, 0, 0, 0);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    };
}

SearchDropdownItem unassignedOption()
{
    return {QStringLiteral("Unassigned"),
            specialOptionView(icons::personOff, QStringLiteral("Unassigned")), kUnassigned, true};
}

SearchDropdownItem trackCutOption()
{
    return {QStringLiteral("Track Cut"),
            specialOptionView(icons::contentCut, QStringLiteral("Track Cut")), kCut, true};
}

SearchDropdownItem artistOption(const ActorModel &actor)
{
    const QString name = QString::fromStdString(actor.name);
    return {name, searchDropdownTextView(name), QString::fromStdString(actor.ref.uid), true};
}

// What a closed dropdown shows, told apart without building the item.
struct ShownValue
{
    // The assigned uid, or one of the special values.
    QString value;
    // The artist's name; empty for the special values.
    QString name;
    // Tells an artist with an empty name from a uid that matches no artist; both leave name empty.
    // It stays false for the special values.
    bool found = false;

    friend bool operator==(const ShownValue &, const ShownValue &) = default;
};

} // namespace

// Decided at compile time by the platform; the widget passed in has no influence.
bool isMobileLayout(const QWidget &)
{
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return true;
#else
    return false;
#endif
}

NoTracksOrArtistsFallback::NoTracksOrArtistsFallback(QWidget *parent) : QLabel(parent)
{
    const bool mobile = isMobileLayout(parent ? *parent : *this);
    setText(mobile ? QStringLiteral("There are no Cast Changes to display. Please user the orvant "
                                    "desktop application to add these to your showfile.")
                   : QStringLiteral("Tracks and Artists you create will appear here ready to be "
                                    "assigned to eachother."));
    setWordWrap(true);
    if (mobile)
        setAlignment(Qt::AlignCenter);
    theme::setTextStyle(this, theme::TextStyle::bodySmall);
}

// A wrapped label needs more height as it gets narrower, so the minimum follows the width. The
// comparison with the current minimum keeps the resize that this causes from setting it over and
// over.
void NoTracksOrArtistsFallback::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    const int needed = heightForWidth(width());
    if (needed > 0 && needed != minimumHeight())
        setMinimumHeight(needed);
}

// The widgets of one line, held as plain pointers: their Qt parents own them, and destroying a Row
// frees none of them. In a divider row title, merge and dropdown stay null, so test divider before
// using them.
struct CastChangeDetails::Row
{
    QWidget *widget = nullptr;
    bool divider = false;
    // Divider rows.
    QLabel *heading = nullptr;
    // Track rows.
    ElidedLabel *title = nullptr;
    MergeIcon *merge = nullptr;
    SearchDropdown *dropdown = nullptr;
    // What the dropdown was last given; empty means it must be set at the next update whatever the
    // value.
    std::optional<ShownValue> shown;
};

CastChangeDetails::CastChangeDetails(QString objectNamePrefix, QWidget *parent)
    : QWidget(parent), m_prefix(std::move(objectNamePrefix))
{
    setObjectName(m_prefix);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_fallback = new NoTracksOrArtistsFallback(this);
    m_fallback->setObjectName(m_prefix + QStringLiteral(".fallback"));
    column->addWidget(m_fallback);
    m_rowsBox = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    column->addWidget(m_rowsBox);
    // Until the first apply() the empty rows box is the visible one of the two.
    m_fallback->hide();
}

// Defined here because the map's unique_ptr needs the full definition of Row to delete it.
CastChangeDetails::~CastChangeDetails() = default;

// Null for an unknown uid and also for a divider's, whose row has no dropdown.
SearchDropdown *CastChangeDetails::dropdownOf(const std::string &trackUid) const
{
    const auto found = m_rows.find(trackUid);
    return found == m_rows.end() ? nullptr : found->second->dropdown;
}

std::vector<SearchDropdownItem>
CastChangeDetails::buildOptions(const std::vector<ActorOrDividerViewModel> &actorViewModels,
                                const QWidget &context)
{
    std::vector<SearchDropdownItem> options;
    // Room for the two special options: on desktop, one divider and three artists give 2 + 4 = 6
    // items.
    options.reserve(actorViewModels.size() + 2);
    if (!isMobileLayout(context)) {
        options.push_back(unassignedOption());
        options.push_back(trackCutOption());
    }
    for (const ActorOrDividerViewModel &row : actorViewModels) {
        if (row.type == ActorOrDividerViewModelType::divider && row.divider) {
            options.push_back({QString(),
                               searchDropdownTextView(QString::fromStdString(row.divider->title),
                                                      SearchDropdownTextStyle::heading),
                               QString::fromStdString(row.divider->uid), false});
        } else if (row.actor) {
            options.push_back(artistOption(*row.actor));
        }
    }
    return options;
}

void CastChangeDetails::apply(CastChangeDetailsInputs inputs)
{
    m_inputs = std::move(inputs);
    // Without a callback a choice would lead nowhere, so its absence makes the whole editor
    // read-only.
    const bool canChange = bool(m_inputs.onAssignmentChanged);
    const bool canChangeChanged = canChange != m_canChange;
    m_canChange = canChange;

    const bool fallback = m_inputs.trackViewModels.empty() && m_inputs.actorViewModels.empty();
    // isVisibleTo asks whether the child would show if this widget did. isVisible would be false
    // for both children while the editor itself is hidden, and the comparison would mislead.
    if (m_fallback->isVisibleTo(this) != fallback)
        m_fallback->setVisible(fallback);
    if (m_rowsBox->isVisibleTo(this) == fallback)
        m_rowsBox->setVisible(!fallback);

    std::vector<std::string> keys;
    keys.reserve(m_inputs.trackViewModels.size());
    for (const TrackOrDividerViewModel &row : m_inputs.trackViewModels) {
        if (row.type == TrackOrDividerViewModelType::divider && row.divider)
            keys.push_back(row.divider->uid);
        else
            keys.push_back(row.track ? row.track->ref.uid : std::string());
    }

    // Widgets are built, dropped or reordered only when the sequence of keys changes. A new title
    // or assignment leaves the keys equal and goes straight to the refresh below.
    if (keys != m_keys) {
        std::unordered_map<std::string, std::unique_ptr<Row>> kept;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const TrackOrDividerViewModel &model = m_inputs.trackViewModels[i];
            const bool divider = model.type == TrackOrDividerViewModelType::divider;
            auto found = m_rows.find(keys[i]);
            // A uid that changed between track and divider gets a new row, as the two kinds have
            // different widgets; the old one stays in m_rows and is removed below.
            if (found != m_rows.end() && found->second->divider == divider) {
                kept.emplace(keys[i], std::move(found->second));
                m_rows.erase(found);
            } else if (!kept.count(keys[i])) {
                kept.emplace(keys[i],
                             std::make_unique<Row>(
                                 divider ? makeDividerRow(keys[i])
                                         : makeTrackRow(keys[i], model.track ? model.track->ref
                                                                             : TrackRef{})));
            }
        }
        // What is left has gone; this may run inside one of its dropdown's choices.
        for (auto &[key, row] : m_rows) {
            // Hidden and taken out of the layout at once, because deleteLater leaves the widget
            // alive until control is back in the event loop.
            row->widget->hide();
            m_rowsLayout->removeWidget(row->widget);
            row->widget->deleteLater();
        }
        m_rows = std::move(kept);
        // All rows are taken out and appended again, which puts kept and new ones in the order of
        // keys. Every key was kept or built above, so at() finds it.
        for (const std::string &key : keys)
            m_rowsLayout->removeWidget(m_rows.at(key)->widget);
        for (const std::string &key : keys) {
            QWidget *widget = m_rows.at(key)->widget;
            m_rowsLayout->addWidget(widget);
            // Qt would show a row added to a shown editor only a turn later.
            widget->show();
        }
        m_keys = std::move(keys);
    }

    // m_keys matches the inputs index for index here, whether it was just replaced or found equal.
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const TrackOrDividerViewModel &model = m_inputs.trackViewModels[i];
        Row &row = *m_rows.at(m_keys[i]);
        if (row.divider) {
            const QString title =
                model.divider ? QString::fromStdString(model.divider->title) : QString();
            if (row.heading->text() != title)
                row.heading->setText(title);
        } else if (model.track) {
            if (canChangeChanged)
                row.shown.reset();
            updateTrackRow(row, *model.track);
        }
    }
}

void CastChangeDetails::updateTrackRow(Row &row, const TrackModel &track)
{
    row.title->setText(QString::fromStdString(track.internalTitle));

    // Null when the track has no assignment, which counts as unassigned below.
    const ActorTuple *entry = m_inputs.assignments.find(track.ref.uid);
    const bool nested = entry && entry->fromNestedPreset;
    if (row.merge->isVisibleTo(row.widget) != nested)
        row.merge->setVisible(nested);
    const QString source =
        theme::plainToolTip(entry ? QString::fromStdString(entry->sourcePresetName) : QString());
    if (row.merge->toolTip() != source)
        row.merge->setToolTip(source);

    // A value from a nested preset cannot be changed here, even when the editor is editable.
    const bool enabled = !nested && m_canChange;
    if (row.dropdown->isEnabled() != enabled)
        row.dropdown->setEnabled(enabled);

    ShownValue shown;
    shown.value = entry ? QString::fromStdString(entry->actorRef.uid) : kUnassigned;
    const ActorModel *actor = nullptr;
    if (shown.value != kUnassigned && shown.value != kCut && m_inputs.actors) {
        actor = m_inputs.actors->find(ActorRef{entry->actorRef.uid});
        shown.found = actor != nullptr;
        shown.name = actor ? QString::fromStdString(actor->name) : QString();
    }
    // Skips the dropdown when nothing visible changed. An artist renamed under the same uid
    // differs in name and one removed from the list differs in found, so both get through.
    if (row.shown == shown)
        return;
    row.shown = shown;
    // Stays empty when the uid matches no artist, and the dropdown's builder then returns no item.
    std::optional<SearchDropdownItem> item;
    if (shown.value == kUnassigned)
        item = unassignedOption();
    else if (shown.value == kCut)
        item = trackCutOption();
    else if (actor)
        item = artistOption(*actor);
    row.dropdown->setSelectedItemBuilder([item] { return item; });
}

CastChangeDetails::Row CastChangeDetails::makeTrackRow(const std::string &key,
                                                       const TrackRef &track)
{
    Row row;
    const QString name = m_prefix + QStringLiteral(".row.") + QString::fromStdString(key);
    row.widget = new QWidget(m_rowsBox);
    row.widget->setObjectName(name);
    row.widget->setFixedHeight(kRowHeight);
    auto *layout = new QHBoxLayout(row.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    row.title = new ElidedLabel(row.widget);
    row.title->setObjectName(name + QStringLiteral(".title"));
    layout->addWidget(row.title, 1);
    row.merge = new MergeIcon(row.widget);
    row.merge->setObjectName(name + QStringLiteral(".merge"));
    row.merge->hide();
    layout->addWidget(row.merge);
    row.dropdown = new SearchDropdown(row.widget);
    row.dropdown->setObjectName(name + QStringLiteral(".dropdown"));
    row.dropdown->setMaximumWidth(kDropdownMaxWidth);
    layout->addWidget(row.dropdown);
    // Reads m_inputs at the time of the call, so a row kept across apply() offers the latest
    // artists without a new builder.
    row.dropdown->setItemsBuilder([this] { return buildOptions(m_inputs.actorViewModels, *this); });
    // The track is captured by value and outlives the view model it came from.
    row.dropdown->setOnChanged([this, track](const QVariant &value) {
        // A copy: the callback may apply new inputs over these.
        const auto onChanged = m_inputs.onAssignmentChanged;
        const ActorRef actor =
            value.isValid() ? ActorRef{value.toString().toStdString()} : ActorRef::blank();
        if (onChanged)
            onChanged(track, actor);
    });
    return row;
}

CastChangeDetails::Row CastChangeDetails::makeDividerRow(const std::string &key)
{
    Row row;
    row.divider = true;
    row.heading = new QLabel(m_rowsBox);
    row.heading->setObjectName(m_prefix + QStringLiteral(".divider.") +
                               QString::fromStdString(key));
    // Keeps a title that contains markup from being rendered as rich text.
    row.heading->setTextFormat(Qt::PlainText);
    row.heading->setAlignment(Qt::AlignCenter);
    row.heading->setContentsMargins(0, kDividerSpace, 0, kDividerSpace);
    theme::setTextStyle(row.heading, theme::TextStyle::bodyMedium);
    // The label is the whole row, so the code that places and removes rows treats both kinds
    // alike.
    row.widget = row.heading;
    return row;
}

} // namespace tavrel
