/*
 * Shows the export options card and the panel seen while slides are exported. In the card, m_state
 * holds the choices: the slider, the checkboxes and the slide list report to handlers that update
 * it and call apply(), which sets the controls from it again. SlideEnableSelector works the same
 * way on a smaller scale, proposing a new set through its callback and showing it once apply()
 * hands it back. Export finishes with a result built from m_state, Cancel with none. The progress
 * panel is separate and takes slide names through showSlide().
 */
#include "app/presentation/slide_export_dialog_cards.h"

#include "app/controls/expanding_panel.h"
#include "app/controls/lumeno_link_button.h"
#include "app/controls/themed_widgets.h"
#include "app/presentation/dialog_button_row.h"
#include "core/slide_export/slide_file_names.h"
#include "core/theme/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

namespace tavrel {

namespace {

constexpr int kContentWidth = 616;
constexpr int kContentHeight = 424;
// The scroll area has this height while the included slides are unfolded; a list that needs more
// is scrolled.
constexpr int kExpandedContentHeight = 624;
constexpr int kIndicatorSize = 48;
constexpr int kIndicatorStroke = 4;

// The slide's name stays this far from the panel's edges.
constexpr int kSlideNameMargin = 48;

QLabel *label(const std::string &text, const QString &name, theme::TextStyle style, QWidget *parent,
              theme::TextColor color = theme::TextColor::normal)
{
    return controls::themedLabel(QString::fromStdString(text), name, style, parent, color);
}

QCheckBox *checkBox(const QString &name, QWidget *parent)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(name);
    box->setFocusPolicy(Qt::TabFocus);
    return box;
}

// Makes a click on a box's text count as a click on the box (a disabled box takes none).
class TextClicksBox final : public QObject
{
public:
    // The label is the filter's parent, so the filter lives as long as the label it watches and
    // checkRow() needn't keep the pointer.
    TextClicksBox(QLabel *text, QCheckBox *box) : QObject(text), m_text(text), m_box(box)
    {
        text->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_text || (event->type() != QEvent::MouseButtonPress &&
                                  event->type() != QEvent::MouseButtonRelease))
            return QObject::eventFilter(watched, event);
        // The cast relies on the test above: press and release events are delivered as
        // QMouseEvent.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return QObject::eventFilter(watched, event);
        // The press is taken so that its release comes here too.
        if (event->type() == QEvent::MouseButtonRelease && m_box->isEnabled() &&
            m_text->rect().contains(mouse->position().toPoint()))
            m_box->click();
        // Press and release are both consumed, even when they tick nothing: dragging off the text
        // before letting go cancels the click, as on a real button. A click that counts goes
        // through click(), which emits clicked, so the box's own handler runs.
        return true;
    }

private:
    QLabel *m_text;
    QCheckBox *m_box;
};

// A box followed by its text; a click on the text counts as a click on the box.
QWidget *checkRow(QCheckBox *box, QLabel *text, QWidget *parent)
{
    new TextClicksBox(text, box);
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(box);
    layout->addWidget(text, 1);
    text->setBuddy(box);
    return row;
}

// A section's heading in the dialog's column.
void addExportHeading(QVBoxLayout *column, QWidget *content, const char *text, const QString &name)
{
    column->addWidget(label(text, name, theme::TextStyle::titleMedium, content));
}

QString percent(int value)
{
    return QString::number(value) + QLatin1Char('%');
}

} // namespace

// Makes one row per slide and remembers each box under its slide's uid, so apply() can find it
// again. The handlers listen to clicked, which setChecked() and setCheckState() don't emit, so
// showing a state isn't mistaken for a user's choice.
SlideEnableSelector::SlideEnableSelector(std::vector<SlideModel> slides,
                                         std::function<void(OrderedSet<std::string>)> onChanged,
                                         QWidget *parent)
    : QWidget(parent), m_slides(std::move(slides)), m_onChanged(std::move(onChanged))
{
    const QString prefix = QStringLiteral("slideEnableSelector");
    setObjectName(prefix);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_all = checkBox(prefix + ".all", this);
    // The third state is there for showing a mixed list. Qt would also step through it on clicks,
    // so the handler below ignores the state the box has moved to and works from the slides and
    // the excluded set.
    m_all->setTristate(true);
    column->addWidget(checkRow(
        m_all, label("All", prefix + ".all.title", theme::TextStyle::bodySmall, this), this));
    // Qt has already changed the box when this runs. The new set is worked out first, then apply()
    // puts the boxes back to the current set, and the owner is told. The boxes move on when the
    // owner calls apply() with the new set, so they can't drift from what it holds.
    connect(m_all, &QCheckBox::clicked, this, [this] {
        const OrderedSet<std::string> next = handleAllCheckboxChanged(m_slides, m_disabled);
        apply(m_disabled);
        if (m_onChanged)
            m_onChanged(next);
    });

    for (const SlideModel &slide : m_slides) {
        const QString name = prefix + ".slide." + QString::fromStdString(slide.uid);
        QCheckBox *box = checkBox(name, this);
        auto *row = checkRow(
            box, label(getSlideName(&slide), name + ".title", theme::TextStyle::bodyMedium, this),
            this);
        row->layout()->setContentsMargins(0, 4, 0, 4);
        column->addWidget(row);
        m_boxes.emplace(slide.uid, box);
        // Same steps as for "All": work out the set, restore the boxes, report. The uid is copied
        // into the handler, so it doesn't depend on the loop variable.
        connect(box, &QCheckBox::clicked, this, [this, uid = slide.uid](bool checked) {
            const OrderedSet<std::string> next =
                handleSlideEnabledChanged(m_disabled, uid, checked);
            apply(m_disabled);
            if (m_onChanged)
                m_onChanged(next);
        });
    }
    // Starts with every slide ticked; the owner's first apply() replaces this with the real set.
    apply({});
}

// Carries the set to the boxes and calls no callback. The blockers keep the boxes' signals quiet
// meanwhile. With three slides and one excluded, that slide's box is unticked, the other two are
// ticked and "All" shows the partial mark.
void SlideEnableSelector::apply(const OrderedSet<std::string> &disabledSlideIds)
{
    m_disabled = disabledSlideIds;
    {
        const QSignalBlocker blocker(m_all);
        switch (reduceAllEnabledState(m_slides, m_disabled)) {
        case AllEnabledState::all:
            m_all->setCheckState(Qt::Checked);
            break;
        case AllEnabledState::none:
            m_all->setCheckState(Qt::Unchecked);
            break;
        case AllEnabledState::some:
            m_all->setCheckState(Qt::PartiallyChecked);
            break;
        }
    }
    for (const auto &[uid, box] : m_boxes) {
        const QSignalBlocker blocker(box);
        box->setChecked(!m_disabled.contains(uid));
    }
}

LumenoSpiel::LumenoSpiel(std::function<void(const QUrl &)> onOpenUrl, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("lumenoSpiel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel *note = label("Display your slide show on any SmartTV, MacOS or Windows device and "
                         "control your cast changes effortlessly, instantly and remotely with "
                         "Tavrel Lumeno.",
                         QStringLiteral("lumenoSpiel.text"), theme::TextStyle::bodySmall, this);
    // The scroll area around this text shows no horizontal bar, so an unwrapped line would run out
    // of sight.
    note->setWordWrap(true);
    column->addWidget(note);
    auto *link = new LumenoLinkButton(this);
    link->setObjectName(QStringLiteral("lumenoSpiel.findOutMore"));
    link->setOnOpenUrl(std::move(onOpenUrl));
    column->addWidget(link, 0, Qt::AlignLeft);
}

SlideExportPreDialog::SlideExportPreDialog(std::string destinationPath,
                                           const LastOrvantExportSettingsModel &lastSettings,
                                           std::vector<SlideModel> slides,
                                           std::function<void(const QUrl &)> onOpenUrl,
                                           OnClose onClose, QWidget *parent)
    : SetupDialogCard(std::move(onClose), parent), m_slides(std::move(slides)),
      m_state(SlideExportPreDialogState::from(lastSettings))
{
    const QString prefix = QStringLiteral("dialog.slideExportPre");
    setObjectName(prefix);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(16);
    outer->addWidget(setup_dialog::headline("Export Slides", prefix + ".title", this));

    // This comes first because it creates m_scroll, whose inner widget is the parent of the
    // sections that follow.
    QVBoxLayout *column = buildContent(prefix);
    outer->addWidget(m_scroll);
    QWidget *content = m_scroll->widget();
    addDestinationSection(column, content, prefix, destinationPath);
    addQualitySection(column, content, prefix);
    addAdvancedSection(column, content, prefix);
    addIncludedSlidesSection(column, content, prefix);
    column->addWidget(new LumenoSpiel(std::move(onOpenUrl), content));
    // The content is stretched to at least the height of the view; this takes up the spare room,
    // so the sections stay together at the top.
    column->addStretch();
    buildHeightAnimation();
    outer->addWidget(buildButtons(prefix));
    // Comes last, because apply() touches controls from each section as well as the Export button
    // made by buildButtons().
    apply();
}

// The scrolling column the sections stand in.
QVBoxLayout *SlideExportPreDialog::buildContent(const QString &prefix)
{
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(prefix + ".content");
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the column follow the width of the view, which is what makes its wrapped labels break
    // there; only the height is left to scroll.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column draws no ring: the keys start on its first control, where one shows.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFixedSize(kContentWidth, kContentHeight);
    auto *content = new QWidget(m_scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // QScrollArea expects the widget's layout to be in place before this call, otherwise the
    // widget may not show.
    m_scroll->setWidget(content);
    // The column sits on the card's own colour.
    m_scroll->viewport()->setAutoFillBackground(false);
    // setWidget() turns this property on, so it has to be switched off after that call, not
    // before.
    content->setAutoFillBackground(false);
    return column;
}

void SlideExportPreDialog::addDestinationSection(QVBoxLayout *column, QWidget *content,
                                                 const QString &prefix,
                                                 const std::string &destinationPath)
{
    addExportHeading(column, content, "Destination folder", prefix + ".destination.heading");
    QLabel *destination =
        label(destinationPath, prefix + ".destination", theme::TextStyle::bodySmall, content);
    destination->setWordWrap(true);
    column->addWidget(destination);
    column->addSpacing(8);
}

// The quality in steps of ten per cent, with its value beside the slider.
void SlideExportPreDialog::addQualitySection(QVBoxLayout *column, QWidget *content,
                                             const QString &prefix)
{
    addExportHeading(column, content, "Quality", prefix + ".quality.heading");
    column->addWidget(label("Higher quality results in a larger file size.",
                            prefix + ".quality.text", theme::TextStyle::bodySmall, content));
    auto *qualityRow = new QHBoxLayout;
    qualityRow->setSpacing(8);
    m_qualityValue = label({}, prefix + ".quality.value", theme::TextStyle::bodyMedium, content);
    // A fixed width keeps the slider from shifting when the text changes between "10%" and "100%".
    m_qualityValue->setFixedWidth(48);
    qualityRow->addWidget(m_qualityValue);
    // Positions 1 to 10 stand for 10% to 100%: the slider can only stop on the ten values.
    m_quality = new QSlider(Qt::Horizontal, content);
    m_quality->setObjectName(prefix + ".quality.slider");
    // The range is set before valueChanged is connected. A new slider stands at 0, so a range of 1
    // to 10 moves it to 1, and with the handler already attached that would overwrite the
    // remembered quality with 10%.
    m_quality->setRange(kMinExportQuality / kExportQualityStep,
                        kMaxExportQuality / kExportQualityStep);
    m_quality->setSingleStep(1);
    m_quality->setPageStep(1);
    m_quality->setTickPosition(QSlider::TicksBelow);
    m_quality->setTickInterval(1);
    m_quality->setFocusPolicy(Qt::TabFocus);
    qualityRow->addWidget(m_quality, 1);
    column->addLayout(qualityRow);
    // A position of 7 is stored as 70, and apply() then updates the value text and the tooltip.
    connect(m_quality, &QSlider::valueChanged, this, [this](int position) {
        m_state.compressionRatio = position * kExportQualityStep;
        apply();
    });
    column->addSpacing(8);
}

// Overwriting the files that are there, or deleting them first.
void SlideExportPreDialog::addAdvancedSection(QVBoxLayout *column, QWidget *content,
                                              const QString &prefix)
{
    addExportHeading(column, content, "Advanced", prefix + ".advanced.heading");
    m_overwrite = checkBox(prefix + ".overwrite", content);
    column->addWidget(checkRow(m_overwrite,
                               label("Overwrite existing", prefix + ".overwrite.title",
                                     theme::TextStyle::bodyMedium, content),
                               content));
    // While deleting is on, this box is shown ticked whatever was chosen, so its clicks must not
    // reach the stored choice. With overwriteExisting false, switching deletion on shows a tick
    // and switching it off again brings back the empty box.
    connect(m_overwrite, &QCheckBox::clicked, this, [this](bool checked) {
        if (!m_state.clearExisting)
            m_state.overwriteExisting = checked;
        apply();
    });
    m_clearExisting = checkBox(prefix + ".clearExisting", content);
    column->addWidget(
        checkRow(m_clearExisting,
                 label("Delete any existing jpg files in Destination Folder",
                       prefix + ".clearExisting.title", theme::TextStyle::bodyMedium, content),
                 content));
    connect(m_clearExisting, &QCheckBox::clicked, this, [this](bool checked) {
        m_state.clearExisting = checked;
        apply();
    });
    column->addSpacing(8);
}

// The slides to export, folded away with the count of those left out beside the title.
void SlideExportPreDialog::addIncludedSlidesSection(QVBoxLayout *column, QWidget *content,
                                                    const QString &prefix)
{
    m_includedSlides = new ExpandingPanel(content);
    m_includedSlides->setObjectName(prefix + ".includedSlides");
    m_includedSlides->setTitle(QStringLiteral("Included Slides"));
    m_includedSlides->setTitleStyle(theme::TextStyle::bodyMedium);
    m_excluded = label({}, prefix + ".excluded", theme::TextStyle::bodySmall, content,
                       theme::TextColor::primary);
    m_includedSlides->setTrailing(m_excluded);
    // The selector gets its own copy of the slides. Its callback stores the proposed set and calls
    // apply(), which hands the set back to the selector and updates the excluded count and the
    // Export button.
    m_selector = new SlideEnableSelector(
        m_slides,
        [this](OrderedSet<std::string> disabled) {
            m_state.disabledSlideIds = std::move(disabled);
            apply();
        },
        content);
    m_includedSlides->setChild(m_selector);
    m_includedSlides->setOnExpansionChanged([this](bool expanded) { setExpanded(expanded); });
    column->addWidget(m_includedSlides);
    column->addSpacing(8);
}

// The content grows and shrinks with the included slides' panel.
void SlideExportPreDialog::buildHeightAnimation()
{
    m_heightAnimation = new QVariantAnimation(this);
    m_heightAnimation->setDuration(200);
    connect(m_heightAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &h) {
        // Runs on each step of the animation. The new height alone changes just the scroll area;
        // updateGeometry() announces the card's new size hint and adjustSize() makes the card
        // follow it.
        m_scroll->setFixedHeight(h.toInt());
        updateGeometry();
        adjustSize();
    });
}

QWidget *SlideExportPreDialog::buildButtons(const QString &prefix)
{
    DialogButtons buttons;
    buttons.negativeText = "Cancel";
    buttons.affirmativeText = "Export";
    buttons.onNegative = [this] { cancel(); };
    // The count is tested here too, so the card can't finish with an empty list of slides,
    // whatever state the button is in.
    buttons.onAffirmative = [this] {
        if (getExportSlidesCount(m_slides, m_state.disabledSlideIds) > 0)
            finish(buildSlideExportPreDialogResult(m_state, m_slides));
    };
    auto *row = new DialogButtonRow(std::move(buttons), prefix + ".buttons", this);
    // Kept because apply() enables or disables this button and explains why in its tooltip.
    m_export = row->affirmativeButton();
    return row;
}

void SlideExportPreDialog::setExpanded(bool expanded)
{
    m_state.includedSlidesExpanded = expanded;
    // Stopping first and starting from the present height lets a quick second click turn the
    // movement round: folded again at 524, the area shrinks from 524 to 424 without first jumping
    // to 624.
    m_heightAnimation->stop();
    m_heightAnimation->setStartValue(m_scroll->height());
    m_heightAnimation->setEndValue(expanded ? kExpandedContentHeight : kContentHeight);
    m_heightAnimation->start();
}

// Brings the controls in line with m_state and is called after each change to the choices. A call
// that arrives while one is running returns at once, so a control that reports back during the
// update can't start another round.
void SlideExportPreDialog::apply()
{
    if (m_applying)
        return;
    m_applying = true;
    m_qualityValue->setText(percent(m_state.compressionRatio));
    {
        const QSignalBlocker blocker(m_quality);
        // The division loses nothing: snapExportQuality() and the slider's handler both give
        // multiples of ten, so 90 becomes position 9.
        m_quality->setValue(m_state.compressionRatio / kExportQualityStep);
    }
    m_quality->setToolTip(percent(m_state.compressionRatio));
    {
        const QSignalBlocker blocker(m_overwrite);
        // Deleting the old files shows as overwriting too, but only the tick is changed.
        // m_state.overwriteExisting keeps the user's choice, and that is what goes into the
        // result.
        m_overwrite->setChecked(m_state.clearExisting || m_state.overwriteExisting);
    }
    m_overwrite->setEnabled(!m_state.clearExisting);
    {
        const QSignalBlocker blocker(m_clearExisting);
        m_clearExisting->setChecked(m_state.clearExisting);
    }
    const int included = getExportSlidesCount(m_slides, m_state.disabledSlideIds);
    // Derived from the included count, not from the size of the set, which may hold ids of slides
    // that aren't listed. With 12 slides, 9 of them included, the label reads "3 excluded".
    const int excluded = int(m_slides.size()) - included;
    m_excluded->setText(excluded > 0 ? QString::number(excluded) + QStringLiteral(" excluded")
                                     : QString());
    m_excluded->setVisible(excluded > 0);
    m_selector->apply(m_state.disabledSlideIds);
    m_export->setEnabled(included > 0);
    m_export->setToolTip(included > 0 ? QString()
                                      : QStringLiteral("No slides selected for export"));
    m_applying = false;
}

CircularProgressIndicator::CircularProgressIndicator(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kIndicatorSize, kIndicatorSize);
    // Each tick turns the ring by 6 degrees, so a full turn takes 60 ticks of about 16 ms, a
    // little under a second. The timer runs until the widget is destroyed.
    startTimer(16);
}

void CircularProgressIndicator::timerEvent(QTimerEvent *)
{
    m_angle = (m_angle + 6) % 360;
    update();
}

// Draws three quarters of a ring. The start angle is negated because Qt counts anticlockwise, so a
// growing m_angle turns the gap clockwise.
void CircularProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(theme::colors().primary, kIndicatorStroke);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // A pen is centred on its path, so half of the 4 pixel stroke would fall outside the widget.
    // Moving each side in by 2 leaves a 44 by 44 ring whose outer edge just touches the 48 pixel
    // square.
    const qreal inset = kIndicatorStroke / 2.0;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt counts sixteenths of a degree, anticlockwise.
    painter.drawArc(ring, -m_angle * 16, 270 * 16);
}

SlideExportProgressPanel::SlideExportProgressPanel(const std::string &slideName, QWidget *parent)
    : QFrame(parent)
{
    const QString prefix = QStringLiteral("dialog.slideExport");
    setObjectName(prefix);
    setAutoFillBackground(true);
    QPalette look = palette();
    // With the background filled, the panel paints this colour over whatever lies behind it.
    look.setColor(QPalette::Window, theme::colors().background);
    setPalette(look);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch();
    auto *indicator = new CircularProgressIndicator(this);
    indicator->setObjectName(prefix + ".indicator");
    column->addWidget(indicator, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(
        label("Exporting Slides..", prefix + ".title", theme::TextStyle::titleMedium, this), 0,
        Qt::AlignHCenter);
    m_slideName = label({}, prefix + ".slideName", theme::TextStyle::bodyMedium, this);
    // Without this the label guesses the format, and a slide name that looks like markup would be
    // shown as rich text.
    m_slideName->setTextFormat(Qt::PlainText);
    column->addWidget(m_slideName, 0, Qt::AlignHCenter);
    column->addStretch();
    // Needs m_slideName to exist. The width isn't final yet, so resizeEvent() fits the name again
    // once the panel gets its size.
    showSlide(slideName);
}

void SlideExportProgressPanel::showSlide(const std::string &name)
{
    // The whole name is kept apart from the label, because the label may hold a shortened one;
    // when the panel grows, the cut part can be shown again.
    m_fullSlideName = QString::fromStdString(name);
    fitSlideName();
}

void SlideExportProgressPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    fitSlideName();
}

void SlideExportProgressPanel::fitSlideName()
{
    // A width of 300 leaves 300 - 96 = 204 for the name. Below 96 the difference would be
    // negative, so it is held at 0.
    const int room = std::max(0, width() - 2 * kSlideNameMargin);
    const QString shown =
        m_slideName->fontMetrics().elidedText(m_fullSlideName, Qt::ElideRight, room);
    // Setting a label's text can ask for a new layout, so an unchanged text is left alone while
    // the panel is being resized.
    if (m_slideName->text() != shown)
        m_slideName->setText(shown);
}

// Asks for the largest size Qt allows, so a container that follows the hint gives the panel all
// its room. The stretches above and below then keep the indicator and texts in the middle.
QSize SlideExportProgressPanel::sizeHint() const
{
    return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

} // namespace tavrel
