#include "app/screens/tour/tour_manager.h"

#include "app/controls/guarded_call.h"
#include "app/theme/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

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
        setTextFormat(Qt::PlainText);
        setMargin(kLabelPadding);
        setAttribute(Qt::WA_NoMousePropagation);
        elevate(this);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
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
    if (start && end)
        return {qRound(*start), qRound(extent - *start - *end)};
    const int length = size ? qRound(*size) : natural;
    if (start)
        return {qRound(*start), length};
    if (end)
        return {qRound(extent - *end) - length, length};
    return {0, length};
}

// Labels that name a control of the frame stand beside that control, wherever the frame's
// layout has put it; the step's distances are kept for the others.
const char *anchorOf(const std::string &label)
{
    static const std::pair<const char *, const char *> kAnchors[] = {
        {"Show File Manager", "home.rail.fileManager"},
        {"Show Setup", "home.rail.setup"},
        {"Slide Editor", "home.rail.editor"},
        {"Application Settings", "home.rail.appSettings"},
        {"Manage Tavrel Lumeno devices", "home.rail.lumenos"},
    };
    for (const auto &[text, name] : kAnchors) {
        if (label == text)
            return name;
    }
    return nullptr;
}

constexpr int kAnchorGap = 4;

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

} // namespace

TourManager::TourManager(QWidget *child, QWidget *parent)
    : QWidget(parent), m_child(child), m_card(new TourStepCard(this))
{
    setObjectName(QStringLiteral("tour"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_child);
    m_card->hide();
}

TourManager::~TourManager() = default;

void TourManager::apply(const TourManagerViewModel &viewModel)
{
    m_viewModel = viewModel;
    const bool stepChanged = viewModel.isTouring != m_shownTouring ||
                             viewModel.currentStepIndex != m_shownStep ||
                             !sameIndicators(viewModel.currentStep.indicators, m_shownIndicators);
    if (stepChanged) {
        m_shownTouring = viewModel.isTouring;
        m_shownStep = viewModel.currentStepIndex;
        m_shownIndicators =
            viewModel.isTouring ? viewModel.currentStep.indicators : std::vector<TourIndicator>{};
        rebuildIndicators();
    }
    if (!viewModel.isTouring) {
        m_card->hide();
        return;
    }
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
    for (const TourIndicator &indicator : m_shownIndicators) {
        QWidget *mark = indicator.highlight
                            ? static_cast<QWidget *>(new HighlightBox(this))
                            : new LabelCard(QString::fromStdString(indicator.label), this);
        m_indicators.emplace_back(mark);
    }
    layoutIndicators();
    for (const QPointer<QWidget> &mark : m_indicators) {
        mark->show();
        mark->raise();
    }
    m_card->raise();
}

void TourManager::layoutIndicators()
{
    for (std::size_t i = 0; i < m_indicators.size() && i < m_shownIndicators.size(); ++i) {
        QWidget *mark = m_indicators[i];
        if (!mark)
            continue;
        const TourIndicator &indicator = m_shownIndicators[i];
        const QSize natural = mark->sizeHint();
        if (const QWidget *anchor = indicator.highlight ? nullptr : anchorWidget(indicator)) {
            const QRect target(anchor->mapTo(this, QPoint(0, 0)), anchor->size());
            mark->setGeometry(target.right() + 1 + kAnchorGap,
                              target.center().y() - natural.height() / 2, natural.width(),
                              natural.height());
            continue;
        }
        const auto [x, w] =
            placeOnAxis(width(), indicator.left, indicator.right, indicator.width, natural.width());
        const auto [y, h] = placeOnAxis(height(), indicator.top, indicator.bottom, indicator.height,
                                        natural.height());
        mark->setGeometry(x, y, std::max(w, 0), std::max(h, 0));
    }
}

QWidget *TourManager::anchorWidget(const TourIndicator &indicator) const
{
    const char *name = anchorOf(indicator.label);
    if (!name)
        return nullptr;
    for (QWidget *widget : m_child->findChildren<QWidget *>(QString::fromLatin1(name))) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

void TourManager::placeCard()
{
    // Fixed: its layout's hint is smaller than the card.
    const QSize size = m_card->size();
    const OverlayLocation location = m_viewModel.currentStep.overlayLocation;
    const bool left =
        location == OverlayLocation::bottomLeft || location == OverlayLocation::topLeft;
    const bool top = location == OverlayLocation::topLeft || location == OverlayLocation::topRight;
    const int x = left ? kCardMargin : width() - kCardMargin - size.width();
    const int y = top ? kCardMargin : height() - kCardMargin - size.height();
    m_card->move(x, y);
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
    connect(fade, &QVariantAnimation::finished, m_card, [this] { m_card->setElevated(); });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

TourStepCard::TourStepCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tour.card"));
    setFixedSize(kContentWidth + 2 * kInnerMargin, kContentHeight + 2 * kInnerMargin);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("tour.card.text"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    theme::setTextStyle(m_text, theme::TextStyle::bodyLarge);
    m_instruction = new QLabel(this);
    m_instruction->setObjectName(QStringLiteral("tour.card.instruction"));
    m_instruction->setTextFormat(Qt::PlainText);
    m_instruction->setWordWrap(true);
    theme::setTextStyle(m_instruction, theme::TextStyle::bodyMedium);

    m_dismiss = new QPushButton(QStringLiteral("Dismiss"), this);
    m_dismiss->setObjectName(QStringLiteral("tour.card.dismiss"));
    theme::setButtonVariant(m_dismiss, theme::ButtonVariant::text);
    m_back = new QPushButton(QStringLiteral("Back"), this);
    m_back->setObjectName(QStringLiteral("tour.card.back"));
    theme::setButtonVariant(m_back, theme::ButtonVariant::outlined);
    m_next = new QPushButton(QStringLiteral("Next"), this);
    m_next->setObjectName(QStringLiteral("tour.card.next"));
    theme::setButtonVariant(m_next, theme::ButtonVariant::raised);
    for (QPushButton *button : {m_dismiss, m_back, m_next}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
    }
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
    column->addWidget(textArea, 1);
    // What to do stays in sight under the scrolling text, above the disabled Next it explains.
    column->addWidget(m_instruction);
    column->addSpacing(8);
    column->addLayout(actions);
}

void TourStepCard::apply(const TourManagerViewModel &viewModel)
{
    m_viewModel = viewModel;
    const TourStep &step = viewModel.currentStep;
    m_text->setText(QString::fromStdString(step.text));
    m_instruction->setText(QString::fromStdString(step.instruction));
    m_instruction->setVisible(!step.instruction.empty());
    m_dismiss->setVisible(!viewModel.isLastStep);
    m_back->setEnabled(bool(viewModel.onPrevious));
    m_next->setText(viewModel.isLastStep ? QStringLiteral("Finish") : QStringLiteral("Next"));
    // With a predicate the step moves on by itself, when the user does what it asks.
    m_next->setEnabled(!step.advancePredicate && bool(viewModel.onNext));
    m_next->setToolTip(QString::fromStdString(step.blockedHint));
}

void TourStepCard::setOpacity(qreal opacity)
{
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
    const std::function<void()> run = callback;
    controls::callGuarded("tour card", [&] {
        if (run)
            run();
    });
}

} // namespace tavrel
