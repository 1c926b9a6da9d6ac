/*
 * Shows the subtitle fields as editable rows and keeps those rows in step with the view model
 * given to apply(). apply() removes the rows whose uid is gone, creates or updates the others and
 * then puts them in order; m_rows finds a row by uid and m_order holds the uids as last laid out.
 * Edits, the add button and the row menus call callbacks of the stored view model. Each callback
 * is copied before it is called, because the call may lead to another apply() that replaces the
 * view model.
 */
#include "app/presentation/subtitles.h"

#include "app/controls/guarded_call.h"
#include "app/controls/property_field.h"
#include "app/controls/themed_widgets.h"
#include "core/controls/secondary_context_menu.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

namespace tavrel {

namespace {

constexpr int kSubtitlePadding = 8;
constexpr int kSubtitleBorderWidth = 1;
constexpr int kSubtitleCornerRadius = 8;
// The least height of the header; resizeEvent() makes it taller when the help text wraps.
constexpr int kHeaderHeight = 72;
constexpr int kHeaderInset = 8;
constexpr int kHelpTop = 40;
constexpr int kAddIconSize = 24;
constexpr int kIconButtonSize = 48;
constexpr int kMenuIconSize = 24;
constexpr int kRowSpace = 8;
constexpr int kFieldTop = 6;

QToolButton *iconButton(IconGlyph glyph, const QColor &color, int iconSize, const QString &name,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // Without focus, a click on the button leaves the keyboard in the field being typed in.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(iconOf(glyph, color, iconSize));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setFixedSize(kIconButtonSize, kIconButtonSize);
    return button;
}

// A scroll area as tall as its content; the layout shrinks it when less room is left.
class ContentHeightScrollArea final : public QScrollArea
{
public:
    explicit ContentHeightScrollArea(QWidget *parent) : QScrollArea(parent)
    {
        // Maximum makes the size hint the upper limit, so spare height goes to the stretch below
        // the list and not to the list itself.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }

    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        const int height = content ? content->sizeHint().height() : 0;
        // The base class bounds its own hint, which would cut a long list short even with room
        // left, so the height comes from the content, plus the frame at top and bottom.
        return QSize(QScrollArea::sizeHint().width(), height + 2 * frameWidth());
    }

    // Zero, so the list sets no lower limit of its own: its height may lie anywhere from nothing
    // to the content's height, and it scrolls when it gets less.
    QSize minimumSizeHint() const override { return QSize(0, 0); }
};

// "Additional Titles" and the help text at fixed places, the add button in the top right
// corner.
class SubtitlesHeader final : public QWidget
{
public:
    explicit SubtitlesHeader(QWidget *parent) : QWidget(parent)
    {
        setObjectName("setup.subtitles.header");
        setFixedHeight(kHeaderHeight);
        m_title = controls::themedLabel("Additional Titles", "setup.subtitles.title",
                                        theme::TextStyle::titleMedium, this);
        m_help = controls::themedLabel("Add extra text fields as needed. eg: Pronouns, Honors.",
                                       "setup.subtitles.help", theme::TextStyle::bodySmall, this);
        // A narrow details pane (a 1366-wide window) takes it on two lines.
        m_help->setWordWrap(true);
        addButton = iconButton(icons::addCircle, theme::colors().primary, kAddIconSize,
                               "setup.subtitles.add", this);
    }

    QToolButton *addButton = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The children have no layout and are placed by hand. In a header 300 wide the title gets
        // 300 - 8 - 48 = 244, clear of the button, and the help 292; the lower bound of 0 keeps a
        // very narrow header from asking for negative widths.
        const int textWidth = std::max(0, width() - kHeaderInset - kIconButtonSize);
        m_title->setGeometry(kHeaderInset, kHeaderInset, textWidth, m_title->sizeHint().height());
        const int helpWidth = std::max(0, width() - kHeaderInset);
        const int helpHeight = m_help->heightForWidth(helpWidth);
        m_help->setGeometry(kHeaderInset, kHelpTop, helpWidth, helpHeight);
        addButton->move(width() - kIconButtonSize, 0);
        // Taller by what the help's second line needs; the same width settles at once.
        const int wanted = std::max(kHeaderHeight, kHelpTop + helpHeight + kHeaderInset);
        // A help text 16 high gives max(72, 40 + 16 + 8) = 72 and nothing changes; one 32 high
        // gives 80. Setting the height brings another resize event, and this test ends the cycle.
        if (height() != wanted)
            setFixedHeight(wanted);
    }

private:
    QLabel *m_title = nullptr;
    QLabel *m_help = nullptr;
};

} // namespace

// One field of the panel: the value field labelled with the field name and the menu button.
class SubtitleItem final : public QWidget
{
public:
    SubtitleItem(const std::string &fieldUid, QWidget *parent) : QWidget(parent)
    {
        const QString uid = QString::fromStdString(fieldUid);
        setObjectName("setup.subtitles.row." + uid);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, kRowSpace, 0, kRowSpace);
        row->setSpacing(0);
        auto *fieldColumn = new QVBoxLayout();
        fieldColumn->setContentsMargins(0, kFieldTop, 0, 0);
        fieldColumn->setSpacing(0);
        field = new PropertyField(this);
        field->setObjectName("setup.subtitles.field." + uid);
        fieldColumn->addWidget(field);
        fieldColumn->addStretch();
        row->addLayout(fieldColumn, 1);
        menuButton = iconButton(icons::moreVert, theme::colors().onSurface, kMenuIconSize,
                                "setup.subtitles.menu." + uid, this);
        row->addWidget(menuButton, 0, Qt::AlignTop);
    }

    PropertyField *field = nullptr;
    QToolButton *menuButton = nullptr;
    // The label and the editable state last handed to the field; apply() compares them so that it
    // leaves an unchanged row alone.
    QString fieldName;
    bool canChange = false;
};

Subtitles::Subtitles(QWidget *parent) : QWidget(parent)
{
    setObjectName("setup.subtitles");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kSubtitlePadding, kSubtitlePadding, kSubtitlePadding,
                               kSubtitlePadding);
    column->setSpacing(0);

    auto *header = new SubtitlesHeader(this);
    m_addButton = header->addButton;
    column->addWidget(header);
    column->addSpacing(kRowSpace);

    m_list = new ContentHeightScrollArea(this);
    m_list->setObjectName("setup.subtitles.list");
    m_list->setFrameShape(QFrame::NoFrame);
    // The rows take the width of the list, so they need no horizontal scroll bar.
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsHost = new QWidget(m_list);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_list->setWidget(m_rowsHost);
    // Hidden until apply() brings at least one field.
    m_list->hide();
    column->addWidget(m_list);
    column->addStretch();

    m_scroll = new QPropertyAnimation(m_list->verticalScrollBar(), "value", this);
    m_scroll->setDuration(kScrollDurationMs);
    m_scroll->setEasingCurve(QEasingCurve::InOutCubic);

    connect(m_addButton, &QToolButton::clicked, this, [this] { addField(); });
    // Stays off until apply() brings a callback for adding.
    m_addButton->setEnabled(false);
}

// The rows are children of m_rowsHost and go with it, so the pointers in m_rows need no deleting
// here.
Subtitles::~Subtitles() = default;

void Subtitles::apply(const SubtitlesViewModel &viewModel)
{
    // Stored first: the handlers of the rows read their callbacks from here when they run, so rows
    // that stay use the new ones without being connected again.
    m_viewModel = viewModel;
    m_addButton->setEnabled(bool(m_viewModel.onAddField));

    std::vector<std::string> order;
    order.reserve(m_viewModel.fields.size());
    std::unordered_set<std::string> kept;
    for (const SubtitleFieldModel &field : m_viewModel.fields) {
        // A uid listed twice shows once, where it first stands.
        if (kept.insert(field.uid).second)
            order.push_back(field.uid);
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (kept.contains(it->first)) {
            ++it;
            continue;
        }
        // A field deleted from its own menu may still be in its handler: hide now, delete later.
        it->second->hide();
        m_rowsLayout->removeWidget(it->second);
        it->second->deleteLater();
        it = m_rows.erase(it);
    }

    const bool canChange = bool(m_viewModel.onFieldValueChanged);
    for (const SubtitleFieldModel &field : m_viewModel.fields) {
        // A new uid gets a null entry that is filled through the item reference just below. For a
        // uid listed twice the second pass finds the row made by the first, so the later name is
        // the one shown.
        auto [it, created] = m_rows.try_emplace(field.uid, nullptr);
        SubtitleItem *&item = it->second;
        if (created) {
            item = new SubtitleItem(field.uid, m_rowsHost);
            // The handler needs its own copy of the uid, as the field belongs to a view model that
            // the next apply() replaces.
            const std::string uid = field.uid;
            QPointer<QToolButton> anchor = item->menuButton;
            connect(item->menuButton, &QToolButton::clicked, this,
                    [this, uid, anchor] { openMenu(uid, anchor); });
        }
        const QString name = QString::fromStdString(field.fieldName);
        if (created || item->fieldName != name) {
            item->fieldName = name;
            item->field->setLabel(name);
        }
        // The test for created matters when editing is off: a new row already holds false and
        // would otherwise never have its handler set to empty. Later the handler changes only when
        // editing is switched on or off.
        if (created || item->canChange != canChange) {
            item->canChange = canChange;
            if (canChange) {
                const std::string uid = field.uid;
                item->field->setOnChanged([this, uid](const QString &text) {
                    // A copy: the call may apply a new view model over this one.
                    const auto onChanged = m_viewModel.onFieldValueChanged;
                    if (onChanged)
                        onChanged(uid, text.toStdString());
                });
            } else {
                item->field->setOnChanged({});
            }
        }
        // A field without a stored value shows an empty text, which also clears what the
        // previously selected artist had there.
        const std::string *value = m_viewModel.fieldValues.find(field.uid);
        item->field->setValue(value ? QString::fromStdString(*value) : QString());
    }

    // After each apply() m_rows and m_order hold the same uids, so any row created or removed
    // above makes the two orders differ and leads in here. When only names or values changed, the
    // layout is not touched.
    if (order != m_order) {
        for (std::size_t i = 0; i < order.size(); ++i) {
            SubtitleItem *item = m_rows.at(order[i]);
            // Only rows out of place move. Going from A, B, C to C, A, B, the first step takes C
            // from 2 to 0; A and B then already stand at 1 and 2 and stay where they are.
            if (m_rowsLayout->indexOf(item) != int(i)) {
                m_rowsLayout->removeWidget(item);
                m_rowsLayout->insertWidget(int(i), item);
            }
            item->show();
        }
        m_order = std::move(order);
        m_list->setVisible(!m_order.empty());
        // The list's size hint follows its rows, and the layout around it has to be told to ask
        // for it again.
        m_list->updateGeometry();
    }
}

void Subtitles::addField()
{
    if (!m_viewModel.onAddField)
        return;
    // Counted before the call, which may already apply the longer list. With 3 rows shown the
    // scroll aims at (3 + 1) * 68 = 272, whether the new row arrives during the call or later.
    const int shown = int(m_order.size());
    const auto onAddField = m_viewModel.onAddField;
    controls::callGuarded("Adding a subtitle field failed", onAddField);
    // The bar clamps every step to its range, so the end stops at the end of the list as it is by
    // then, the new row laid out.
    m_scroll->stop();
    // Starts from where the list stands now, so a second click during a running scroll goes on
    // without a jump.
    m_scroll->setStartValue(m_list->verticalScrollBar()->value());
    m_scroll->setEndValue((shown + 1) * kRowExtent);
    m_scroll->start();
}

void Subtitles::openMenu(const std::string &fieldUid, QWidget *anchor)
{
    if (!anchor)
        return;
    ContextMenuItem rename{"Rename", std::nullopt, {}, bool(m_viewModel.onRenameField), {}};
    ContextMenuItem remove{"Delete", std::nullopt, {}, bool(m_viewModel.onDeleteField), {}};
    // The menu entries hold a guarded pointer, so a choice made after the panel is gone finds null
    // and does nothing.
    QPointer<Subtitles> self = this;
    rename.onTap = [self, fieldUid] {
        // Looked up when the entry is chosen, not when the menu opens, so it is the callback of
        // the latest view model; the copy stays valid if the call replaces that model.
        const auto onRename = self ? self->m_viewModel.onRenameField : nullptr;
        if (onRename)
            controls::callGuarded("Renaming a subtitle field failed", [&] { onRename(fieldUid); });
    };
    remove.onTap = [self, fieldUid] {
        const auto onDelete = self ? self->m_viewModel.onDeleteField : nullptr;
        if (onDelete)
            controls::callGuarded("Deleting a subtitle field failed", [&] { onDelete(fieldUid); });
    };
    // The middle of the button in the coordinates of its window.
    const QPoint at = anchor->mapTo(anchor->window(), anchor->rect().center());
    showSecondaryContextMenu({rename, remove}, QPointF(at), anchor);
}

void Subtitles::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::colors().divider, kSubtitleBorderWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its outline, so the box is drawn in by half the pen width. In a panel
    // 200 wide the outline runs from 0.5 to 199.5 and the line covers 0 to 1 and 199 to 200, whole
    // pixels inside the widget.
    const qreal half = kSubtitleBorderWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half),
                            kSubtitleCornerRadius, kSubtitleCornerRadius);
}

} // namespace tavrel
