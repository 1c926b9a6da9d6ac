/*
 * Fills two dropdowns from a view model and reports the user's choices back through its callbacks.
 * apply stores the model first, then applyRoles and applyTextDisplay refill a list only when its
 * rows differ from those shown last, but set the choice and the enabled state on each call. Both
 * work under a signal blocker, and the handlers listen to activated, which Qt emits for user
 * choices only, so applying a model reports nothing back. The constructor ends by applying an
 * empty model, which needs both dropdowns to exist already.
 */
#include "app/screens/editor/properties/track_properties.h"

#include "app/controls/guarded_call.h"
#include "app/screens/editor/properties/eliding_combo_box.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace tavrel {

namespace {

constexpr int kIconSize = 16;
// The separator of the text display list carries this value, as no field can have it as uid.
const QString kDividerValue = QStringLiteral("divider");

QLabel *trackLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    theme::setTextStyle(label, theme::TextStyle::bodySmall);
    return label;
}

ElidingComboBox *dropdown(const QString &name, QWidget *parent)
{
    auto *box = new ElidingComboBox(parent);
    box->setObjectName(name);
    box->setIconSize(QSize(kIconSize, kIconSize));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    theme::setTextStyle(box, theme::TextStyle::bodyMedium);
    return box;
}

// Takes away both flags, so the entry stays visible but can be neither highlighted nor picked. A
// QComboBox has a QStandardItemModel unless given another; with another model the cast yields null
// and the entry is left as it is.
void disableEntry(QComboBox *box, int index)
{
    auto *model = qobject_cast<QStandardItemModel *>(box->model());
    if (QStandardItem *item = model ? model->item(index) : nullptr)
        item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
}

} // namespace

// Flattens the rows into plain values that can be compared with those shown last. A divider
// without data keeps its row with an empty title, while a row of another type without a track is
// dropped, so the result can be shorter than the input. A divider "Leads" and a track with uid
// "t1" and title "Romeo" become {true, "", "Leads"} and {false, "t1", "Romeo"}.
std::vector<TrackProperties::RoleRow>
TrackProperties::roleRowsOf(const std::vector<TrackOrDividerViewModel> &rows)
{
    std::vector<RoleRow> result;
    result.reserve(rows.size());
    for (const TrackOrDividerViewModel &row : rows) {
        if (row.type == TrackOrDividerViewModelType::divider) {
            const std::string title = row.divider ? row.divider->title : std::string();
            result.push_back({true, QString(), QString::fromStdString(title)});
        } else if (row.track) {
            result.push_back({false, QString::fromStdString(row.track->ref.uid),
                              QString::fromStdString(row.track->internalTitle)});
        }
    }
    return result;
}

std::optional<std::string> TrackProperties::textDisplayValue(const TrackPropertiesViewModel &params)
{
    if (!params.subtitleFieldId)
        return std::nullopt;
    if (params.subtitleFieldId->empty())
        return std::string();
    // With fields "a" and "b", the id "b" gives "b", while "c" runs through the loop and gives
    // none, which later becomes index -1.
    for (const SubtitleFieldModel &field : params.subtitleFields) {
        if (field.uid == *params.subtitleFieldId)
            return field.uid;
    }
    return std::nullopt;
}

// The order of the operands matters: the last one dereferences the id and is reached only when the
// first has found it set. Differing elements (no id) therefore keep the dropdown usable even
// without fields.
bool TrackProperties::textDisplayEnabled(const TrackPropertiesViewModel &params)
{
    // Off only while the elements show the artist's name and there is nothing else to show: a
    // field that was deleted must still let the user go back to the name.
    return !params.subtitleFieldId || !params.subtitleFields.empty() ||
           !params.subtitleFieldId->empty();
}

TrackProperties::TrackProperties(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("trackProperties"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop);

    m_role = dropdown(QStringLiteral("trackProperties.role"), this);
    column->addWidget(m_role);
    column->addWidget(
        trackLabel(QStringLiteral("Track"), QStringLiteral("trackProperties.roleLabel"), this));

    m_textDisplayPart = new QWidget(this);
    m_textDisplayPart->setObjectName(QStringLiteral("trackProperties.textDisplayPart"));
    auto *part = new QVBoxLayout(m_textDisplayPart);
    part->setContentsMargins(0, 8, 0, 0);
    part->setSpacing(0);
    m_textDisplay = dropdown(QStringLiteral("trackProperties.textDisplay"), m_textDisplayPart);
    part->addWidget(m_textDisplay);
    part->addWidget(trackLabel(QStringLiteral("Text Display"),
                               QStringLiteral("trackProperties.textDisplayLabel"),
                               m_textDisplayPart));
    column->addWidget(m_textDisplayPart);

    connect(m_role, &QComboBox::activated, this, [this](int index) {
        if (!m_role->isEntryEnabled(index))
            return;
        const TrackRef ref{m_role->itemData(index).toString().toStdString()};
        // The callback is copied because it may lead to a new apply, which replaces m_params and
        // would destroy the function while it runs.
        const auto onChanged = m_params.onTrackChanged;
        if (onChanged)
            controls::callGuarded("role chosen", [&] { onChanged(ref); });
    });
    connect(m_textDisplay, &QComboBox::activated, this, [this](int index) {
        if (!m_textDisplay->isEntryEnabled(index))
            return;
        const std::string value = m_textDisplay->itemData(index).toString().toStdString();
        const auto onChanged = m_params.onSubtitleFieldChanged;
        if (onChanged)
            controls::callGuarded("text display chosen", [&] { onChanged(value); });
    });
    // Fills in the fixed first entries, shows no choice, disables both dropdowns as there are no
    // callbacks yet, and hides the text display part.
    apply({});
}

TrackProperties::~TrackProperties() = default;

QComboBox *TrackProperties::roleDropdown() const
{
    return m_role;
}

QComboBox *TrackProperties::textDisplayDropdown() const
{
    return m_textDisplay;
}

// The model has to be stored first, as both steps read m_params and not an argument.
void TrackProperties::apply(TrackPropertiesViewModel params)
{
    m_params = std::move(params);
    applyRoles();
    applyTextDisplay();
}

void TrackProperties::applyRoles()
{
    const QSignalBlocker blocker(m_role);
    std::vector<RoleRow> rows = roleRowsOf(m_params.trackViewModels);
    // The count matters on the first call: an empty list of rows equals the empty m_shownRoles,
    // and "Unassigned" would not be added without it.
    if (m_role->count() == 0 || rows != m_shownRoles) {
        m_shownRoles = std::move(rows);
        m_role->clear();
        m_role->addItem(iconOf(icons::personOff, theme::colors().onSurface, kIconSize),
                        QStringLiteral("Unassigned"), QString());
        // Read from m_shownRoles, as rows has been moved from. Dividers carry the same empty value
        // as "Unassigned", so they are disabled here and the choice below is looked up among
        // enabled entries.
        for (const RoleRow &row : m_shownRoles) {
            m_role->addItem(row.text, row.value);
            if (row.divider) {
                const int index = m_role->count() - 1;
                m_role->setItemData(index, theme::font(theme::TextStyle::bodySmall), Qt::FontRole);
                m_role->setItemData(index, theme::colors().secondary, Qt::ForegroundRole);
                disableEntry(m_role, index);
            }
        }
    }
    // Set even when the list was kept, since the selection can change alone. A TrackRef with an
    // empty uid selects "Unassigned", no TrackRef at all gives -1 and a blank box.
    m_role->setCurrentIndex(
        m_params.trackRef ? m_role->findEnabledData(QString::fromStdString(m_params.trackRef->uid))
                          : -1);
    m_role->setEnabled(bool(m_params.onTrackChanged));
}

void TrackProperties::applyTextDisplay()
{
    m_textDisplayPart->setVisible(m_params.showTextDisplay);
    const QSignalBlocker blocker(m_textDisplay);
    if (m_textDisplay->count() == 0 || m_shownFields != m_params.subtitleFields) {
        m_shownFields = m_params.subtitleFields;
        m_textDisplay->clear();
        m_textDisplay->addItem(iconOf(icons::theaterComedy, theme::colors().onSurface, kIconSize),
                               QStringLiteral("Artist's Name"), QString());
        if (!m_shownFields.empty()) {
            m_textDisplay->insertSeparator(m_textDisplay->count());
            // Without data of its own the separator would read as an empty string, which is the
            // value of "Artist's Name".
            m_textDisplay->setItemData(m_textDisplay->count() - 1, kDividerValue);
        }
        for (const SubtitleFieldModel &field : m_shownFields) {
            m_textDisplay->addItem(QString::fromStdString(field.fieldName),
                                   QString::fromStdString(field.uid));
        }
    }
    const std::optional<std::string> value = textDisplayValue(m_params);
    m_textDisplay->setCurrentIndex(
        value ? m_textDisplay->findEnabledData(QString::fromStdString(*value)) : -1);
    m_textDisplay->setEnabled(textDisplayEnabled(m_params) &&
                              bool(m_params.onSubtitleFieldChanged));
}

} // namespace tavrel
