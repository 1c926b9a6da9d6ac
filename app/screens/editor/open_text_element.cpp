#include "app/screens/editor/open_text_element.h"

#include "app/controls/blur_listener.h"
#include "core/rendering/text_layout.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <cmath>
#include <utility>

namespace tavrel {

namespace {

Qt::Alignment horizontalAlignment(TextAlign alignment)
{
    switch (alignment) {
    case TextAlign::left:
    case TextAlign::start:
        return Qt::AlignLeft;
    case TextAlign::right:
    case TextAlign::end:
        return Qt::AlignRight;
    case TextAlign::center:
        return Qt::AlignHCenter;
    case TextAlign::justify:
        return Qt::AlignJustify;
    }
    return Qt::AlignHCenter;
}

QColor toColor(Argb argb)
{
    return QColor::fromRgba(static_cast<QRgb>(argb));
}

} // namespace

OpenTextField::OpenTextField(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("editor.openText"));
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setCursorWidth(kCaretWidth);
    // The slide shows through: the field draws the text and the caret only.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setViewportMargins(0, kTopInset, 0, 0);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { centreVertically(); });
}

void OpenTextField::setTextStyle(const TextElementStyle &style, double renderScale)
{
    if (style == m_style && renderScale == m_renderScale)
        return;
    m_style = style;
    m_renderScale = renderScale;
    const TextStyle look = asTextStyle(style, renderScale);

    QFont font = look.font;
    // Slide text is sized in pixels of a 72-dpi device.
    if (font.pointSizeF() > 0.0 && logicalDpiY() > 0)
        font.setPointSizeF(font.pointSizeF() * 72.0 / logicalDpiY());
    setFont(font);

    QPalette colours = palette();
    colours.setColor(QPalette::Text, toColor(look.color));
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);

    QTextOption option = document()->defaultTextOption();
    option.setAlignment(horizontalAlignment(style.alignment));
    // Lines break where the slide breaks them.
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
    centreVertically();
}

QString OpenTextField::text() const
{
    // The raw text: the plain one turns no-break spaces into spaces.
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    raw.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return raw;
}

void OpenTextField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    centreVertically();
}

void OpenTextField::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        centreVertically();
}

void OpenTextField::centreVertically()
{
    double content = 0.0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        content += blockBoundingRect(block).height();
    const double room = height() - kTopInset;
    // Centred below the inset while it fits there; a text that fits the block but not beside
    // the inset gives up the inset first, so its first line stays in sight; only a text higher
    // than the block starts at the top and scrolls.
    int top = 0;
    if (content <= room)
        top = kTopInset + static_cast<int>(std::lround((room - content) / 2.0));
    else if (content < height())
        top = static_cast<int>(std::floor(height() - content));
    if (viewportMargins().top() != top)
        setViewportMargins(0, top, 0, 0);
}

OpenTextElement::OpenTextElement(const QString &text, std::function<void()> onEditingFinished,
                                 QWidget *parent)
    : QWidget(parent), m_field(new OpenTextField(this))
{
    new BlurListener(m_field, std::move(onEditingFinished));
    setObjectName(QStringLiteral("editor.openTextElement"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kLeftInset, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_field);
    m_field->setPlainText(text);
    m_field->moveCursor(QTextCursor::End);
}

void OpenTextElement::setTextStyle(const TextElementStyle &style, double renderScale)
{
    m_field->setTextStyle(style, renderScale);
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
