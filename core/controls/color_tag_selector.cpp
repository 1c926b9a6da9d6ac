/*
 * Builds a row of a clear button and colour chits that wraps to the width it gets, and turns
 * clicks into an index for one callback. A click changes no selection here: it only calls the
 * callback, and the chits' bars move when the owner answers with setSelectedIndex(). That call in
 * turn reports nothing, so the two cannot loop. The widget stays disabled until a non-empty
 * callback is set.
 */
#include "core/controls/color_tag_selector.h"

#include "core/models/preset_model.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace tavrel {

namespace {

constexpr int kDot = 16;
constexpr int kDotMargin = 8;
constexpr int kBarWidth = 24;
constexpr int kBarHeight = 4;

// Lays its items out left to right and starts a new line when one no longer fits; each line is
// centred.
class WrappingRun final : public QWidget
{
public:
    explicit WrappingRun(QWidget *parent) : QWidget(parent)
    {
        // Without the height-for-width flag the enclosing column would not ask heightForWidth(),
        // and wrapped lines would get no room.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Items are placed in the order they are added, and the run becomes their Qt parent, which
    // deletes them.
    void add(QWidget *item)
    {
        item->setParent(this);
        m_items.push_back(item);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return placeItems(width, false); }
    QSize sizeHint() const override
    {
        int width = 0;
        for (QWidget *item : m_items)
            width += item->sizeHint().width();
        return {width, placeItems(width, false)};
    }
    // The narrowest useful width is that of the widest single item; the height is what the wrapped
    // items need at that width.
    QSize minimumSizeHint() const override
    {
        int width = 0;
        for (QWidget *item : m_items)
            width = std::max(width, item->sizeHint().width());
        return {width, heightForWidth(width)};
    }

protected:
    void resizeEvent(QResizeEvent *) override { placeItems(width(), true); }

private:
    // The height the items need at this width; moves them there when place is set.
    int placeItems(int width, bool place) const
    {
        int top = 0;
        std::size_t first = 0;
        while (first < m_items.size()) {
            std::size_t end = first;
            int lineWidth = 0;
            int lineHeight = 0;
            while (end < m_items.size()) {
                const QSize hint = m_items[end]->sizeHint();
                // The first item of a line is taken even when it is wider than the line; otherwise
                // end would stay at first and the outer loop would never finish.
                if (end > first && lineWidth + hint.width() > width)
                    break;
                lineWidth += hint.width();
                lineHeight = std::max(lineHeight, hint.height());
                ++end;
            }
            if (place) {
                int left = std::max(0, (width - lineWidth) / 2);
                for (std::size_t i = first; i < end; ++i) {
                    const QSize hint = m_items[i]->sizeHint();
                    m_items[i]->setGeometry(left, top + (lineHeight - hint.height()) / 2,
                                            hint.width(), hint.height());
                    left += hint.width();
                }
            }
            top += lineHeight;
            first = end;
        }
        return top;
    }

    std::vector<QWidget *> m_items;
};

} // namespace

ColorChit::ColorChit(QColor color, QWidget *parent) : QAbstractButton(parent), m_color(color)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(125);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        update();
    });
}

// The fade starts from the opacity reached so far, so reversing it halfway, say at 0.4, runs from
// 0.4 back to 0 without a jump. Repeating the current state returns early and leaves a running
// fade alone.
void ColorChit::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_fade->stop();
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(selected ? 1.0 : 0.0);
    m_fade->start();
}

// With the constants above this is 32 wide and 36 high: a 32 by 32 square around the dot, plus 4
// for the bar under it.
QSize ColorChit::sizeHint() const
{
    return {kDot + 2 * kDotMargin, kDot + 2 * kDotMargin + kBarHeight};
}

void ColorChit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The hover and press tint covers only this square, not the bar's strip. Being a QRectF, its
    // bottom() is exactly 32, so the bar starts right where the square ends.
    const QRectF inkArea(0, 0, kDot + 2 * kDotMargin, kDot + 2 * kDotMargin);
    if (underMouse() || isDown()) {
        QColor ink = theme::colors().onSurface;
        ink.setAlphaF(isDown() ? 0.16f : 0.08f);
        painter.setBrush(ink);
        painter.drawRoundedRect(inkArea, 8, 8);
    }
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(kDotMargin, kDotMargin, kDot, kDot));
    if (m_opacity > 0) {
        QColor bar = theme::colors().secondary;
        bar.setAlphaF(float(m_opacity));
        painter.setBrush(bar);
        painter.drawRoundedRect(
            QRectF((width() - kBarWidth) / 2.0, inkArea.bottom(), kBarWidth, kBarHeight), 2, 2);
    }
}

ColorTagSelector::ColorTagSelector(ColorTagSelectorLabelPosition labelPosition, QWidget *parent)
    : QWidget(parent)
{
    setObjectName("colorTagSelector");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *run = new WrappingRun(this);
    m_clear = new QToolButton;
    m_clear->setObjectName("colorTagSelector.clear");
    m_clear->setFixedSize(36, 36);
    m_clear->setIcon(iconOf(icons::clear, theme::colors().onSurface, 24));
    m_clear->setIconSize({24, 24});
    m_clear->setAutoRaise(true);
    m_clear->setFocusPolicy(Qt::NoFocus);
    run->add(m_clear);
    const std::vector<ColorModel> &tags = PresetModel::colorTags();
    for (std::size_t i = 0; i < tags.size(); ++i) {
        auto *chit = new ColorChit(QColor::fromRgba(tags[i].toColor()));
        chit->setObjectName(QString("colorTagSelector.chit.%1").arg(i));
        // Each handler captures its own copy of the index, which matches the chit's position in
        // m_chits and in the colour tag list.
        const int index = int(i);
        connect(chit, &ColorChit::clicked, this, [this, index] {
            if (m_onChanged)
                m_onChanged(index);
        });
        run->add(chit);
        m_chits.push_back(chit);
    }
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (m_onChanged)
            m_onChanged(-1);
    });

    auto *label = new QLabel("Color Tag", this);
    label->setObjectName("colorTagSelector.label");
    label->setTextFormat(Qt::PlainText);
    theme::setTextStyle(label, theme::TextStyle::bodySmall);
    if (labelPosition == ColorTagSelectorLabelPosition::top)
        column->addWidget(label, 0, Qt::AlignHCenter);
    column->addWidget(run);
    if (labelPosition == ColorTagSelectorLabelPosition::bottom)
        column->addWidget(label, 0, Qt::AlignHCenter);
    // Nothing can be reported yet; setOnChanged() enables the selector once it is given a
    // callback.
    setEnabled(false);
}

// Exactly the chit at this index is selected and the others fade out. An index that matches no
// chit, such as -1, clears them all, and is still stored as given.
void ColorTagSelector::setSelectedIndex(int index)
{
    m_selectedIndex = index;
    for (std::size_t i = 0; i < m_chits.size(); ++i)
        m_chits[i]->setSelected(int(i) == index);
}

// May be called again at any time: an empty function drops the old callback and disables the clear
// button and chits along with the selector.
void ColorTagSelector::setOnChanged(std::function<void(int index)> onChanged)
{
    m_onChanged = std::move(onChanged);
    setEnabled(bool(m_onChanged));
}

ColorChit *ColorTagSelector::chit(int index) const
{
    if (index < 0 || std::size_t(index) >= m_chits.size())
        return nullptr;
    return m_chits[std::size_t(index)];
}

} // namespace tavrel
