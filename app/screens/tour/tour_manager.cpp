/*
 * Lays a guided tour over a page it holds as a child. TourManager::apply() takes a view model,
 * rebuilds the marks when the step differs from the one shown, then fills, sizes and raises the
 * card. A label whose text is in the anchor table goes beside the widgets named there, and other
 * marks stand at the step's own distances from the edges. While a step has labels, the page's
 * visible widgets are watched through the event filter, and what moves on them queues one further
 * layout pass. The card's area is reserved before the marks are placed, so labels make way for it.
 * Clicks on the card run the callbacks of the view model applied last.
 */
#include "app/screens/tour/tour_manager.h"

#include "app/controls/guarded_call.h"
#include "app/controls/themed_widgets.h"
#include "app/screens/tour/tour_label_placement.h"
#include "core/layout-canvas/layout_canvas.h"
#include "core/theme/theme.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <functional>
#include <optional>

namespace tavrel {

namespace {

// Material palette shades the tour is drawn in.
const QColor kLightBlue900(0x01, 0x57, 0x9b);
const QColor kBlue500(0x21, 0x96, 0xf3);
const QColor kBlueAccent(0x44, 0x8a, 0xff);
constexpr int kHighlightFillAlpha = 30;
constexpr int kLabelPadding = 8;
constexpr qreal kCornerRadius = 4;

// A widget holds one graphics effect at a time, and setting a new one deletes the old. On the step
// card this shadow therefore replaces the opacity effect of the fade.
void elevate(QWidget *widget)
{
    // Elevation 10.
    auto *shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 5);
    shadow->setColor(QColor(0, 0, 0, 110));
    widget->setGraphicsEffect(shadow);
}

// A box over a control: the pointer goes through it to the control.
class HighlightBox final : public QWidget
{
public:
    explicit HighlightBox(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("tour.highlight"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor fill = kBlue500;
        fill.setAlpha(kHighlightFillAlpha);
        painter.fillRect(rect(), fill);
        painter.setPen(QPen(kBlueAccent, 1));
        painter.setBrush(Qt::NoBrush);
        // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the whole line
        // inside the widget. A 100 by 40 box is outlined from 0.5 to 99.5 across and from 0.5 to
        // 39.5 down.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// A label card; it takes the pointer over its own area.
class LabelCard final : public QLabel
{
public:
    LabelCard(const QString &text, QWidget *parent) : QLabel(text, parent)
    {
        setObjectName(QStringLiteral("tour.label"));
        // The text is shown as written, even where it looks like markup.
        setTextFormat(Qt::PlainText);
        setMargin(kLabelPadding);
        // Mouse events the label does not accept stop here and do not go on to the tour widget
        // behind it.
        setAttribute(Qt::WA_NoMousePropagation);
        elevate(this);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // This painter must be gone before QLabel::paintEvent() opens its own on the same
            // widget, hence the inner block. The text then lands on top of the background.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kLightBlue900);
            painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        }
        QLabel::paintEvent(event);
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

// One axis of a mark: set distances from both edges fix the extent, one edge and the size (or
// the natural size) place it from that edge, none puts it at the start.
std::pair<int, int> placeOnAxis(int extent, std::optional<double> start, std::optional<double> end,
                                std::optional<double> size, int natural)
{
    // Two edges win over a given size: an extent of 1000 with 100 from the start and 300 from the
    // end gives position 100 and length 600. Distances that add up to more than the extent give a
    // negative length, which the caller raises to zero.
    if (start && end)
        return {qRound(*start), qRound(extent - *start - *end)};
    const int length = size ? qRound(*size) : natural;
    if (start)
        return {qRound(*start), length};
    // Measured back from the far edge: extent 1000, end 20 and length 200 give position 780.
    if (end)
        return {qRound(extent - *end) - length, length};
    return {0, length};
}

// Labels that name a control stand beside that control (the union of several, for a group of
// buttons), wherever the page's layout has put it; the step's distances are kept for the others.
using Sides = TourLabelSides;

// Ties a label's text to the object names of the widgets it points at. The target is the union of
// those that are visible.
struct Anchor
{
    const char *label;
    std::initializer_list<const char *> widgets;
    Sides sides = Sides::any;
};

// Both columns are matched by exact text. If a label's wording or a widget's object name changes
// elsewhere and not here, nothing fails to compile: the label just falls back to the step's
// distances, or points at the remaining names of its group.
const Anchor kAnchors[] = {
    {"Show File Manager", {"home.rail.fileManager"}, Sides::rightOnly},
    {"Show Setup", {"home.rail.setup"}, Sides::rightOnly},
    {"Slide Editor", {"home.rail.editor"}, Sides::rightOnly},
    {"Application Settings", {"home.rail.appSettings"}, Sides::rightOnly},
    {"Manage Tavrel Lumeno devices", {"home.rail.lumenos"}, Sides::rightOnly},
    {"Show Setup Tab Navigation", {"setup.sidebar"}},
    {"Artist List", {"setup.artists.list"}},
    {"Manage Artist Separators",
     {"setup.artists.insertSeparator", "setup.artists.reorderSeparators"}},
    {"Manage Headshot", {"headshotPicker"}},
    {"Track List", {"setup.tracks.list"}},
    {"Manage Track Separators", {"setup.tracks.insertSeparator", "setup.tracks.reorderSeparators"}},
    {"Manage Track titles", {"setup.tracks.titles"}},
    {"Preset List", {"setup.presets.list"}},
    {"Manage Preset name, description and tag", {"setup.presets.panel"}},
    {"Combine Presets together", {"setup.presets.nesting"}},
    {"Assign Artists to Tracks", {"setup.presets.assignments"}},
    {"Imported fonts appear here", {"fontsManager.table"}},
    {"Slideshow Orientation", {"setup.orientation"}},
    {"Slide Canvas", {"editor.canvas"}},
    {"Toolbar", {"editor.toolbar"}},
    {"Preset Selector", {"editor.presetSelector"}},
    {"Slide Drawer", {"editor.slideList"}},
    {"Properties Pane", {"editor.drawer"}},
    {"View Controls",
     {"editor.grid", "editor.zoom.percent", "editor.zoom.in", "editor.zoom.out",
      "editor.zoom.fit"}},
};

// Returns null for a label the table does not name, which is how a mark without an anchor is told
// apart.
const Anchor *anchorOf(const std::string &label)
{
    for (const Anchor &anchor : kAnchors) {
        if (label == anchor.label)
            return &anchor;
    }
    return nullptr;
}

constexpr int kInstructionGap = 4;

// What a label must not cover: what the user reads or operates.
bool isControl(const QWidget &widget)
{
    // This answers for every QLabel, so a blank one is no obstacle even if it tracks the mouse.
    if (const auto *label = qobject_cast<const QLabel *>(&widget))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    // The slide, though it is its viewport's page.
    if (qobject_cast<const LayoutCanvas *>(&widget))
        return true;
    // A plain scroll area is a mere frame, and the widgets in it are tested on their own. An item
    // view passes on to the list below and counts as a whole.
    if (qobject_cast<const QAbstractScrollArea *>(&widget) &&
        !qobject_cast<const QAbstractItemView *>(&widget))
        return false;
    // A scrolling list's viewport may follow the pointer for dragging: its rows are the controls.
    if (const auto *area = qobject_cast<const QAbstractScrollArea *>(widget.parentWidget());
        area && area->viewport() == &widget && !qobject_cast<const QAbstractItemView *>(area))
        return false;
    // The tile is matched by its class name as a string, so renaming that class would still
    // compile but would drop its tiles from the obstacles.
    return qobject_cast<const QAbstractButton *>(&widget) ||
           qobject_cast<const QLineEdit *>(&widget) || qobject_cast<const QComboBox *>(&widget) ||
           qobject_cast<const QAbstractSpinBox *>(&widget) ||
           qobject_cast<const QAbstractSlider *>(&widget) ||
           qobject_cast<const QAbstractItemView *>(&widget) ||
           widget.inherits("tavrel::HoverActionListTile") ||
           // Thumbnails follow the pointer.
           widget.hasMouseTracking();
}

// The part of a widget its ancestors up to the overlay do not clip, in the overlay's coordinates.
// Of the canvas, the slide: the scaffold around it is no control.
QRect shownRect(const QWidget &widget, const QWidget &overlay)
{
    const auto *canvas = qobject_cast<const LayoutCanvas *>(&widget);
    const QRect own = canvas ? canvas->contentRect() : widget.rect();
    // Starts as the full area in overlay coordinates and is cut by one ancestor after another. A
    // row 40 high whose top is at 380, in a list that ends at 400, keeps 20 pixels. A widget
    // scrolled out entirely comes back empty.
    QRect rect(widget.mapTo(&overlay, own.topLeft()), own.size());
    for (const QWidget *up = widget.parentWidget(); up && up != &overlay; up = up->parentWidget())
        rect &= QRect(up->mapTo(&overlay, QPoint(0, 0)), up->size());
    return rect & overlay.rect();
}

// True for the same widget or when either holds the other, at any depth. Siblings are not related.
bool related(const QWidget &a, const QWidget &b)
{
    return &a == &b || a.isAncestorOf(&b) || b.isAncestorOf(&a);
}

// Order counts, because marks and indicators are paired by index. A field left out of this
// comparison can change without the marks being rebuilt.
bool sameIndicators(const std::vector<TourIndicator> &a, const std::vector<TourIndicator> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const TourIndicator &x = a[i];
        const TourIndicator &y = b[i];
        if (x.label != y.label || x.left != y.left || x.right != y.right || x.top != y.top ||
            x.bottom != y.bottom || x.width != y.width || x.height != y.height ||
            x.highlight != y.highlight)
            return false;
    }
    return true;
}

// The page's controls as obstacles to the label for those anchors.
std::vector<TourLabelObstacle>
obstaclesFor(const std::vector<std::pair<const QWidget *, QRect>> &controls,
             const std::vector<QWidget *> &anchors)
{
    std::vector<TourLabelObstacle> obstacles;
    obstacles.reserve(controls.size());
    for (const auto &[widget, area] : controls) {
        TourLabelObstacle obstacle{area};
        // With several anchors, a relation to one of them is enough. A container of an anchor sets
        // both flags, while a child of an anchor sets only relatedToTarget.
        for (const QWidget *anchor : anchors) {
            obstacle.relatedToTarget = obstacle.relatedToTarget || related(*anchor, *widget);
            obstacle.holdsTarget = obstacle.holdsTarget || widget->isAncestorOf(anchor);
        }
        obstacles.push_back(obstacle);
    }
    return obstacles;
}

} // namespace

TourManager::TourManager(QWidget *child, QWidget *parent)
    : QWidget(parent), m_child(child), m_card(new TourStepCard(this))
{
    setObjectName(QStringLiteral("tour"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the page a child of this widget and stretches it over the whole area. The
    // card and the marks stay out of the layout and are placed by hand, so they can overlap the
    // page.
    layout->addWidget(m_child);
    m_card->hide();
}

TourManager::~TourManager() = default;

void TourManager::apply(const TourManagerViewModel &viewModel)
{
    // Stored before anything is laid out, because cardRect() reads the card's corner from it.
    m_viewModel = viewModel;
    // The index alone does not settle it: the same step may arrive with other indicators. An equal
    // step keeps its marks, so repeated calls do not recreate them.
    const bool stepChanged = viewModel.isTouring != m_shownTouring ||
                             viewModel.currentStepIndex != m_shownStep ||
                             !sameIndicators(viewModel.currentStep.indicators, m_shownIndicators);
    if (stepChanged) {
        m_shownTouring = viewModel.isTouring;
        m_shownStep = viewModel.currentStepIndex;
        // Without a tour the list is empty, so the rebuild removes the old marks, makes none and
        // leaves the page unwatched.
        m_shownIndicators =
            viewModel.isTouring ? viewModel.currentStep.indicators : std::vector<TourIndicator>{};
        // The card still has the previous step's height here, as it is filled and sized further
        // down. The layout pass that the rebuild queues sees the new height.
        rebuildIndicators();
    }
    if (!viewModel.isTouring) {
        m_card->hide();
        return;
    }
    // The texts go in before the card is placed, since its height is measured from them.
    m_card->apply(viewModel);
    placeCard();
    m_card->show();
    m_card->raise();
    if (!m_cardShown) {
        m_cardShown = true;
        fadeCardIn();
    }
}

void TourManager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutIndicators();
    placeCard();
}

void TourManager::rebuildIndicators()
{
    for (const QPointer<QWidget> &indicator : m_indicators) {
        if (indicator) {
            // A mark may be the widget under the pointer of the event that brought us here.
            indicator->hide();
            indicator->deleteLater();
        }
    }
    m_indicators.clear();
    // One mark for each indicator, in the same order: layoutIndicators() pairs the two lists by
    // index.
    for (const TourIndicator &indicator : m_shownIndicators) {
        QWidget *mark = indicator.highlight
                            ? static_cast<QWidget *>(new HighlightBox(this))
                            : new LabelCard(QString::fromStdString(indicator.label), this);
        m_indicators.emplace_back(mark);
    }
    for (const QPointer<QWidget> &mark : m_indicators) {
        mark->show();
        mark->raise();
    }
    // The marks have just been raised, so the card has to follow to stay above them.
    m_card->raise();
    layoutIndicators();
    // Once more when the page has laid out the step's screen.
    scheduleLayout();
}

void TourManager::layoutIndicators()
{
    // The watch list is built anew in each pass, so widgets the page has added since are picked up
    // and filters do not linger on those now hidden.
    unwatchPage();
    // The page's controls, for the labels to keep clear of. The page lays itself out after the
    // step is applied, fills its lists and scrolls: the labels follow whatever moves on it.
    std::vector<std::pair<const QWidget *, QRect>> controls;
    // A step with highlight boxes alone has nothing to keep clear of controls, so the page is
    // neither searched nor watched.
    if (std::any_of(m_shownIndicators.begin(), m_shownIndicators.end(),
                    [](const TourIndicator &each) { return !each.highlight; })) {
        watch(m_child);
        for (QWidget *widget : m_child->findChildren<QWidget *>()) {
            if (!widget->isVisible())
                continue;
            // Containers are watched as well as controls: when a container moves, the controls in
            // it shift on screen without getting a move event of their own.
            watch(widget);
            if (isControl(*widget)) {
                const QRect rect = shownRect(*widget, *this);
                if (!rect.isEmpty())
                    controls.emplace_back(widget, rect);
            }
        }
    }
    // Grows as marks are placed, so an earlier indicator picks its spot first and later labels
    // avoid it. Highlight boxes are added too.
    std::vector<QRect> taken{cardRect()};

    for (std::size_t i = 0; i < m_indicators.size() && i < m_shownIndicators.size(); ++i) {
        QWidget *mark = m_indicators[i];
        if (!mark)
            continue;
        const TourIndicator &indicator = m_shownIndicators[i];
        const QSize natural = mark->sizeHint();
        const std::vector<QWidget *> anchors =
            indicator.highlight ? std::vector<QWidget *>{} : anchorWidgets(indicator);
        if (!anchors.empty()) {
            // A null rectangle adds nothing to a union, so an anchor that is out of sight leaves
            // the others' target as it is. Two 30-pixel buttons at x 10 and x 50 make one target
            // from 10, 70 wide.
            QRect target;
            for (QWidget *anchor : anchors)
                target |= shownRect(*anchor, *this);
            // Scrolled out of sight: there is nothing to point at.
            mark->setVisible(!target.isEmpty());
            // A hidden mark is not added to taken, so it holds no space against the labels after
            // it.
            if (target.isEmpty())
                continue;
            const Anchor *anchor = anchorOf(indicator.label);
            const QRect place =
                placeTourLabel(rect(), target, natural, anchor ? anchor->sides : Sides::any,
                               obstaclesFor(controls, anchors), taken);
            mark->setGeometry(place);
            // Read back from the widget, because setGeometry() keeps the size within the widget's
            // minimum and maximum.
            taken.push_back(mark->geometry());
            continue;
        }
        // Reached by highlight boxes and by labels with no visible anchor widget.
        const auto [x, w] =
            placeOnAxis(width(), indicator.left, indicator.right, indicator.width, natural.width());
        const auto [y, h] = placeOnAxis(height(), indicator.top, indicator.bottom, indicator.height,
                                        natural.height());
        // Zero is the floor for distances that overlap, and for a highlight box without a given
        // size: a plain widget's size hint is -1 by -1.
        mark->setGeometry(x, y, std::max(w, 0), std::max(h, 0));
        taken.push_back(mark->geometry());
    }
}

std::vector<QWidget *> TourManager::anchorWidgets(const TourIndicator &indicator) const
{
    std::vector<QWidget *> found;
    const Anchor *anchor = anchorOf(indicator.label);
    if (!anchor)
        return found;
    for (const char *name : anchor->widgets) {
        // Takes the first visible widget for each name, so a hidden one with the same name is
        // passed over. The break leaves only this inner loop, and the next name is still looked
        // up.
        for (QWidget *widget : m_child->findChildren<QWidget *>(QString::fromLatin1(name))) {
            if (widget->isVisible()) {
                found.push_back(widget);
                break;
            }
        }
    }
    return found;
}

void TourManager::watch(QWidget *widget)
{
    widget->installEventFilter(this);
    // Held as a QPointer because the page may delete the widget before unwatchPage() comes to it.
    m_watched.emplace_back(widget);
}

void TourManager::unwatchPage()
{
    for (const QPointer<QWidget> &widget : m_watched) {
        if (widget)
            widget->removeEventFilter(this);
    }
    m_watched.clear();
}

void TourManager::setKeptClear(QWidget *widget)
{
    // The filter comes off the old widget before the pointer to it is overwritten. Null is
    // accepted and gives the card the full height again.
    if (m_keptClear)
        m_keptClear->removeEventFilter(this);
    m_keptClear = widget;
    if (widget)
        widget->installEventFilter(this);
    placeCard();
}

bool TourManager::eventFilter(QObject *watched, QEvent *event)
{
    // This widget affects the card alone, which is moved at once, and the labels are not laid out
    // again for it.
    if (watched == m_keptClear) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
            type == QEvent::Hide)
            placeCard();
        return QWidget::eventFilter(watched, event);
    }
    // The events that can shift, reveal or add controls. The filter runs before the widget handles
    // the event, so a layout request is not yet carried out here and measuring has to wait. The
    // base class is asked at the end and the event goes on to its widget.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ChildAdded:
    case QEvent::LayoutRequest:
        scheduleLayout();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Folds a burst of page events into a single pass once control is back in the event loop. The
// marks are not part of the page, so moving them in that pass does not queue another.
void TourManager::scheduleLayout()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass, so that a change during it can queue the next one.
        m_layoutPending = false;
        layoutIndicators();
    });
}

QRect TourManager::cardRect() const
{
    // Fixed: its layout's hint is smaller than the card.
    const QSize size = m_card->size();
    const OverlayLocation location = m_viewModel.currentStep.overlayLocation;
    const bool left =
        location == OverlayLocation::bottomLeft || location == OverlayLocation::topLeft;
    const bool top = location == OverlayLocation::topLeft || location == OverlayLocation::topRight;
    // A card 416 wide in a window 1200 wide stands at x 8 on the left, or at 1200 - 8 - 416 = 776
    // on the right.
    const int x = left ? kCardMargin : width() - kCardMargin - size.width();
    const int y = top ? kCardMargin : roomBottom() - kCardMargin - size.height();
    // In a low window the top margin wins and the card runs past the bottom: room down to 200 and
    // a height of 256 give -64, raised to 8.
    return QRect(QPoint(x, std::max(y, kCardMargin)), size);
}

int TourManager::roomBottom() const
{
    // A widget in another window shares no coordinates with this one and leaves the full height.
    if (!m_keptClear || !m_keptClear->isVisible() || m_keptClear->window() != window())
        return height();
    // mapTo() needs an ancestor as its goal, so the position goes through the window that holds
    // both widgets.
    const QPoint top = mapFrom(window(), m_keptClear->mapTo(window(), QPoint(0, 0)));
    return std::clamp(top.y(), 0, height());
}

void TourManager::placeCard()
{
    // A text cut off at the card's edge reads as cut short: the card grows to show it whole.
    const int room = std::max(roomBottom() - 2 * kCardMargin, 0);
    const int least = TourStepCard::kContentHeight + 2 * TourStepCard::kInnerMargin;
    // The card takes the height it wants, up to the room, but not below 240 + 16 = 256. With a
    // room of 584, a wanted 400 stays 400 and 700 becomes 584; with a room of 184 it is 256.
    m_card->setFixedHeight(std::max(least, std::min(m_card->wantedHeight(), room)));
    // Moved after the height is set, because the bottom corners are worked out from the card's
    // current size.
    m_card->move(cardRect().topLeft());
}

void TourManager::fadeCardIn()
{
    m_card->setOpacity(0.0);
    auto *fade = new QVariantAnimation(this);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(kFadeMs);
    connect(fade, &QVariantAnimation::valueChanged, m_card,
            [this](const QVariant &value) { m_card->setOpacity(value.toReal()); });
    // The shadow has to wait for the end of the fade, as it takes the place of the opacity effect.
    connect(fade, &QVariantAnimation::finished, m_card, [this] { m_card->setElevated(); });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

TourStepCard::TourStepCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tour.card"));
    setFixedSize(kContentWidth + 2 * kInnerMargin, kContentHeight + 2 * kInnerMargin);

    m_text = controls::themedLabel({}, QStringLiteral("tour.card.text"),
                                   theme::TextStyle::bodyLarge, this);
    m_text->setWordWrap(true);
    m_instruction = controls::themedLabel({}, QStringLiteral("tour.card.instruction"),
                                          theme::TextStyle::bodyMedium, this);
    m_instruction->setWordWrap(true);
    // Apart from the text it follows.
    m_instruction->setContentsMargins(0, kInstructionGap, 0, 0);

    m_dismiss =
        controls::themedButton(QStringLiteral("Dismiss"), QStringLiteral("tour.card.dismiss"),
                               theme::ButtonVariant::text, this);
    m_back = controls::themedButton(QStringLiteral("Back"), QStringLiteral("tour.card.back"),
                                    theme::ButtonVariant::outlined, this);
    m_next = controls::themedButton(QStringLiteral("Next"), QStringLiteral("tour.card.next"),
                                    theme::ButtonVariant::raised, this);
    // A click on these buttons does not take the keyboard focus from the control the user is
    // working in; the Tab key still reaches them.
    for (QPushButton *button : {m_dismiss, m_back, m_next})
        button->setFocusPolicy(Qt::TabFocus);
    connect(m_dismiss, &QPushButton::clicked, this, [this] { call(m_viewModel.onDismiss); });
    connect(m_back, &QPushButton::clicked, this, [this] { call(m_viewModel.onPrevious); });
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (!m_viewModel.currentStep.advancePredicate)
            call(m_viewModel.onNext);
    });

    // The longest texts do not fit the card's height: they scroll rather than being cut off.
    auto *textArea = new QScrollArea(this);
    textArea->setObjectName(QStringLiteral("tour.card.texts"));
    textArea->setFrameShape(QFrame::NoFrame);
    textArea->setWidgetResizable(true);
    textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea->viewport()->setAutoFillBackground(false);
    // The card's blue shows through: the program's style sheet would fill the area grey.
    textArea->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *textPage = new QWidget;
    textPage->setAutoFillBackground(false);
    auto *texts = new QVBoxLayout(textPage);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    // Equal stretches above and below centre a short text vertically.
    texts->addStretch(1);
    texts->addWidget(m_text);
    texts->addStretch(1);
    textArea->setWidget(textPage);

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(0);
    actions->addWidget(m_dismiss);
    actions->addStretch(1);
    actions->addWidget(m_back);
    actions->addSpacing(8);
    actions->addWidget(m_next);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kInnerMargin, kInnerMargin, kInnerMargin, kInnerMargin);
    column->setSpacing(0);
    // The texts get all spare height and are the part that shrinks when the card is low.
    column->addWidget(textArea, 1);
    // What to do stays in sight under the scrolling text, above the disabled Next it explains.
    column->addWidget(m_instruction);
    // wantedHeight() adds up this same gap and the margins, so a change here has to be made there
    // too.
    column->addSpacing(8);
    column->addLayout(actions);
}

void TourStepCard::apply(const TourManagerViewModel &viewModel)
{
    // Kept for the click handlers, which run long after this call.
    m_viewModel = viewModel;
    const TourStep &step = viewModel.currentStep;
    QString text = QString::fromStdString(step.text);
    QString instruction = QString::fromStdString(step.instruction);
    // A step that moves on by itself and has no instruction ends its text with what to do: that
    // paragraph stands in the instruction's place, in sight above the disabled Next, instead of
    // below the fold of the scrolling text.
    if (instruction.isEmpty() && step.advancePredicate) {
        // "Pick a file.\n\nClick Open." splits at 12: the text keeps "Pick a file." and "Click
        // Open." becomes the instruction. A break at the very start, or with nothing but blanks
        // after it, leaves the text whole.
        const qsizetype split = text.lastIndexOf(QStringLiteral("\n\n"));
        if (split > 0 && !text.mid(split).trimmed().isEmpty()) {
            instruction = text.mid(split + 2).trimmed();
            text.truncate(split);
        }
    }
    m_text->setText(text);
    m_instruction->setText(instruction);
    // A hidden label takes no room in the column, and wantedHeight() leaves it out as well.
    m_instruction->setVisible(!instruction.isEmpty());
    m_dismiss->setVisible(!viewModel.isLastStep);
    // An empty callback counts as false, so Back is disabled where there is nothing to go back to.
    m_back->setEnabled(bool(viewModel.onPrevious));
    m_next->setText(viewModel.isLastStep ? QStringLiteral("Finish") : QStringLiteral("Next"));
    // With a predicate the step moves on by itself, when the user does what it asks.
    m_next->setEnabled(!step.advancePredicate && bool(viewModel.onNext));
    m_next->setToolTip(QString::fromStdString(step.blockedHint));
}

int TourStepCard::wantedHeight() const
{
    const auto heightAt = [](QWidget *widget) {
        // Polishing applies the style's fonts, without which a widget that was not yet shown could
        // be measured with the wrong one.
        widget->ensurePolished();
        return widget->heightForWidth(kContentWidth);
    };
    int buttons = 0;
    for (QPushButton *button : {m_dismiss, m_back, m_next}) {
        button->ensurePolished();
        buttons = std::max(buttons, button->sizeHint().height());
    }
    // Asks whether the label would show if the card did. The card is measured before it is first
    // shown, when isVisible() would be false for everything in it.
    const int instruction = m_instruction->isVisibleTo(this) ? heightAt(m_instruction) : 0;
    // Text 300, instruction 40 and buttons 36 give 300 + 40 + 8 + 36 + 16 = 400. With a text of
    // 120 the sum is 220, and the minimum of 256 applies.
    const int wanted = heightAt(m_text) + instruction + 8 + buttons + 2 * kInnerMargin;
    return std::max(wanted, kContentHeight + 2 * kInnerMargin);
}

void TourStepCard::setOpacity(qreal opacity)
{
    // The cast gives null for no effect or for the shadow, and a new opacity effect then takes
    // over. Later steps of the fade reuse it.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

void TourStepCard::setElevated()
{
    elevate(this);
}

void TourStepCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kLightBlue900);
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}

void TourStepCard::call(const std::function<void()> &callback)
{
    // Copied first because the callback may lead back to apply(), which overwrites the view model
    // that holds the original while it is still running.
    const std::function<void()> run = callback;
    controls::callGuarded("tour card", [&] {
        if (run)
            run();
    });
}

} // namespace tavrel
