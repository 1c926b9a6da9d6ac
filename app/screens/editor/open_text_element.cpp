#include "app/screens/editor/open_text_element.h"

#include "app/controls/blur_listener.h"
#include "app/screens/editor/slide_lines_layout.h"
#include "core/rendering/text_layout.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavrel {

namespace {

QColor toColor(Argb argb)
{
    return QColor::fromRgba(static_cast<QRgb>(argb));
}

} // namespace

OpenTextField::OpenTextField(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("editor.openText"));
    auto *document = new QTextDocument(this);
    m_lines = new SlideLinesLayout(document);
    document->setDocumentLayout(m_lines);
    document->setDocumentMargin(0);
    setDocument(document);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setCursorWidth(kCaretWidth);
    // The slide shows through: the field draws the text and the caret only.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setViewportMargins(0, 0, 0, 0);
    // The lines stand where the slide draws them; only a view with no room left to grow follows
    // the caret.
    for (QScrollBar *bar : {verticalScrollBar(), horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            if (value != 0 && !(m_followsCaret && bar == verticalScrollBar()))
                bar->setValue(0);
        });
    }
}

void OpenTextField::setFollowsCaret(bool follows)
{
    if (follows == m_followsCaret)
        return;
    m_followsCaret = follows;
    if (follows)
        ensureCursorVisible();
    else
        verticalScrollBar()->setValue(0);
}

void OpenTextField::setTextStyle(const TextElementStyle &style, double renderScale,
                                 const QSizeF &box)
{
    if (style == m_style && renderScale == m_renderScale && box == m_box)
        return;
    m_style = style;
    m_renderScale = renderScale;
    m_box = box;
    const TextStyle look = asTextStyle(style, renderScale);

    QFont font = look.font;
    // Slide text is sized in pixels of a 72-dpi device.
    const double pixels = font.pointSizeF();
    if (pixels > 0.0 && logicalDpiY() > 0)
        font.setPointSizeF(pixels * 72.0 / logicalDpiY());
    setFont(font);
    // Qt draws a font in whole pixels; spacing the letters by what rounding the size took or
    // added keeps every letter where the slide, drawn at the exact size, puts it.
    const int drawn = fontInfo().pixelSize();
    if (pixels > 0.0 && drawn > 0 && drawn != pixels) {
        font.setLetterSpacing(QFont::PercentageSpacing, 100.0 * pixels / drawn);
        setFont(font);
    }

    QPalette colours = palette();
    colours.setColor(QPalette::Text, toColor(look.color));
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);

    // The lines stand where the slide puts them; only justified lines are stretched by Qt.
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(style.alignment == TextAlign::justify ? Qt::AlignJustify : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDefaultTextOption(option);

    if (look.shadow) {
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect());
        if (!shadow) {
            shadow = new QGraphicsDropShadowEffect;
            setGraphicsEffect(shadow);
        }
        shadow->setColor(toColor(look.shadow->color));
        shadow->setOffset(look.shadow->offset);
        shadow->setBlurRadius(look.shadow->blurRadius);
    } else if (graphicsEffect()) {
        setGraphicsEffect(nullptr);
    }
    m_lines->setSlideBox(style, box, renderScale);
}

QString OpenTextField::text() const
{
    // The raw text: the plain one turns no-break spaces into spaces.
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    raw.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return raw;
}

int OpenTextField::linesHeight() const
{
    // The blocks stack without gaps from the field's top.
    double height = 0.0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        height += m_lines->blockBoundingRect(block).height();
    const int frame = frameWidth();
    return viewport()->y() + static_cast<int>(std::ceil(height)) + frame;
}

// Qt lays the document out again, its own way, when the width or the font changes.
void OpenTextField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    m_lines->layOutAll();
}

void OpenTextField::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        m_lines->layOutAll();
}

OpenTextElement::OpenTextElement(const QString &text, std::function<void()> onEditingFinished,
                                 QWidget *parent)
    : QWidget(parent), m_field(new OpenTextField(this))
{
    new BlurListener(m_field, std::move(onEditingFinished));
    setObjectName(QStringLiteral("editor.openTextElement"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_field);
    m_field->setPlainText(text);
    m_field->moveCursor(QTextCursor::End);
    connect(m_field->document(), &QTextDocument::contentsChanged, this,
            &OpenTextElement::fitHeightToText);
}

void OpenTextElement::fitHeightToText()
{
    if (m_boxHeight <= 0)
        return;
    const int needed = m_verticalPadding + m_field->linesHeight();
    // Down to the canvas's edge at most; a box there leaves the field to follow the caret.
    const int room = parentWidget() ? parentWidget()->height() - y() : needed;
    const int height = std::max(m_boxHeight, std::min(needed, room));
    // The canvas places the view at the box's size; the minimum keeps it as high as the lines.
    setMinimumHeight(height > m_boxHeight ? height : 0);
    if (height != this->height())
        resize(width(), height);
    m_field->setFollowsCaret(needed > height);
}

void OpenTextElement::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    fitHeightToText();
}

void OpenTextElement::setTextStyle(const TextElementStyle &style, double renderScale,
                                   const QSizeF &size, const EdgeInsets &padding)
{
    const auto pixels = [renderScale](double units) {
        return static_cast<int>(std::lround(units * renderScale));
    };
    layout()->setContentsMargins(pixels(padding.left), pixels(padding.top), pixels(padding.right),
                                 pixels(padding.bottom));
    const QRectF content = padding.deflate(QRectF(QPointF(), size));
    m_field->setTextStyle(style, renderScale, content.size());
    m_boxHeight = pixels(size.height());
    m_verticalPadding = pixels(padding.top) + pixels(padding.bottom);
    fitHeightToText();
}

void OpenTextElement::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_focusedOnce)
        return;
    m_focusedOnce = true;
    // One turn later: the canvas places the view while the editor applies its state.
    QTimer::singleShot(0, m_field, [field = QPointer<OpenTextField>(m_field)] {
        if (field && field->isVisible())
            field->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace tavrel
