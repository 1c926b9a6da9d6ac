#include "core/rendering/text_layout.h"

#include "core/font-loading/font_loading.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>

namespace tavrel {

namespace {

// A device of 72 dots per inch, so that a font's point size is its pixel size: text is laid out
// with the font size in slide units exactly, whatever the screen's resolution.
class SlideUnitDevice final : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        default:
            return 1;
        }
    }
};

const SlideUnitDevice &slideUnitDevice()
{
    static const SlideUnitDevice device;
    return device;
}

// hasFamily asks fontconfig each time; the answers stay until fonts are added.
class InstalledFamilies
{
public:
    bool has(const QString &family)
    {
        std::lock_guard lock(m_mutex);
        connectOnce();
        const auto it = m_known.find(family);
        if (it != m_known.end())
            return it->second;
        const bool installed = QFontDatabase::hasFamily(family);
        m_known.emplace(family, installed);
        return installed;
    }

private:
    void connectOnce()
    {
        if (m_connected || !qGuiApp)
            return;
        m_connected = true;
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [this] {
            std::lock_guard lock(m_mutex);
            m_known.clear();
        });
    }

    std::mutex m_mutex;
    std::map<QString, bool> m_known;
    bool m_connected = false;
};

InstalledFamilies &installedFamilies()
{
    static InstalledFamilies families;
    return families;
}

bool isHardBreak(QChar c)
{
    return c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// QTextLayout only breaks at U+2028.
QString withLineSeparators(QString text)
{
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    return text;
}

} // namespace

QString resolveFontFamily(const std::string &family)
{
    if (auto face = FontLoading::registeredFace(family))
        return face->family;
    const QString name = QString::fromStdString(family);
    if (!name.isEmpty() && installedFamilies().has(name))
        return name;
    return QString::fromLatin1(kFallbackFontFamily);
}

QFont slideFont(const TextElementStyle &style)
{
    QFont font;
    font.setFamilies({resolveFontFamily(style.fontFamily)});
    if (!style.bold && !style.italics) {
        // A show font registered from a single face keeps that face.
        if (auto face = FontLoading::registeredFace(style.fontFamily);
            face && !face->styleName.isEmpty())
            font.setStyleName(face->styleName);
    }
    if (std::isfinite(style.fontSize) && style.fontSize > 0.0)
        font.setPointSizeF(style.fontSize);
    font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(style.italics);
    font.setUnderline(style.underline);
    font.setKerning(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::ForceOutline));
    return font;
}

LaidOutText::~LaidOutText() = default;

std::shared_ptr<const LaidOutText> LaidOutText::create(const QString &text,
                                                       const TextElementStyle &style,
                                                       double maxWidth)
{
    std::shared_ptr<LaidOutText> result(new LaidOutText);
    result->m_maxWidth = std::isfinite(maxWidth) ? std::max(0.0, maxWidth) : 0.0;
    const QString prepared = withLineSeparators(text);
    result->m_layout = std::make_unique<QTextLayout>(prepared, slideFont(style), &slideUnitDevice());
    QTextLayout &layout = *result->m_layout;

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(style.alignment == TextAlign::justify ? Qt::AlignJustify : Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    // Every line takes at least one character, so this ends; the cap guards against a layout
    // engine that does not.
    const int maxLines = static_cast<int>(prepared.size()) + 2;
    double y = 0.0;
    double longest = 0.0;
    bool wrapped = false;
    layout.beginLayout();
    for (int count = 0; count < maxLines; ++count) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(result->m_maxWidth);
        line.setPosition(QPointF(0.0, y));
        y += line.height();
        longest = std::max(longest, line.naturalTextWidth());
        const int end = line.textStart() + line.textLength();
        if (end < prepared.size() && !isHardBreak(prepared.at(end - 1)))
            wrapped = true;
    }
    layout.endLayout();

    const double width = wrapped ? result->m_maxWidth : std::min(longest, result->m_maxWidth);
    result->m_size = QSizeF(width, y);
    result->m_longestLine = longest;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        const double slack = width - line.naturalTextWidth();
        double x = 0.0;
        switch (style.alignment) {
        case TextAlign::right:
        case TextAlign::end:
            x = slack;
            break;
        case TextAlign::center:
            x = slack / 2.0;
            break;
        case TextAlign::left:
        case TextAlign::start:
        case TextAlign::justify:
            break;
        }
        line.setPosition(QPointF(x, line.y()));
    }
    return result;
}

std::vector<QString> LaidOutText::lineTexts() const
{
    std::vector<QString> lines;
    const QString &text = m_layout->text();
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        QString part = text.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && isHardBreak(part.back()))
            part.chop(1);
        lines.push_back(part);
    }
    return lines;
}

int LaidOutText::lineCount() const
{
    return m_layout->lineCount();
}

void LaidOutText::draw(QPainter &painter, const QPointF &origin) const
{
    m_layout->draw(&painter, origin);
}

TextLayoutCache::TextLayoutCache(QString text, TextElementStyle style)
    : m_text(std::move(text))
    , m_style(std::move(style))
{
}

std::shared_ptr<const LaidOutText> TextLayoutCache::layoutFor(double maxWidth) const
{
    const double width = std::isfinite(maxWidth) ? std::max(0.0, maxWidth) : 0.0;
    {
        std::lock_guard lock(m_mutex);
        if (m_last && m_last->maxWidth() == width)
            return m_last;
    }
    auto laidOut = LaidOutText::create(m_text, m_style, width);
    std::lock_guard lock(m_mutex);
    m_last = laidOut;
    return laidOut;
}

} // namespace tavrel
