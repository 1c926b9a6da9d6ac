/*
 * Shows and edits a slide's background: picture, colour, or the background of the slide before it.
 * apply() stores the view model and derives from it what is visible, enabled and checked; the
 * handlers read their callback from m_params when the user acts. Choosing a picture is
 * asynchronous: the click opens a file panel and the callback is looked up only once that panel
 * has answered. Widgets are set from the view model, so a change shows for good only when the
 * owner applies new values.
 */
#include "app/screens/editor/properties/slide_background_properties.h"

#include "app/controls/color/color_selector.h"
#include "app/controls/focus_return.h"
#include "app/controls/guarded_call.h"
#include "app/controls/themed_widgets.h"
#include "app/services/file_panels.h"
#include "core/theme/plain_tooltip.h"
#include "core/theme/theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tavrel {

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 8;
constexpr Argb kWhite = 0xFFFFFFFF;

const QString kPrefix = QStringLiteral("drawer.slide.background");

// One line cut with an ellipsis to the width it is given; the full text stays its text().
class ElidedLabel final : public QLabel
{
public:
    explicit ElidedLabel(QWidget *parent) : QLabel(parent)
    {
        // A file name that happens to look like markup is shown literally instead of being
        // rendered as rich text.
        setTextFormat(Qt::PlainText);
        // A long name must not widen the drawer.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    // Keeps the uncut text, then cuts it to the present width. Before the first layout that width
    // may be wrong; resizeEvent() cuts again once the real one is known.
    void setFullText(const QString &text)
    {
        m_fullText = text;
        // The name of a file a show refers to, shown as written.
        setToolTip(theme::plainToolTip(text));
        elide();
    }
    const QString &fullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // Cuts from m_fullText rather than from the shown text, so a label that grows gets back the
    // letters a narrower width had removed. Afterwards text() holds the cut string; the whole one
    // comes from fullText().
    void elide() { setText(fontMetrics().elidedText(m_fullText, Qt::ElideRight, width())); }

    QString m_fullText;
};

// A row with its two ends apart.
QHBoxLayout *endsApart(QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(left);
    row->addStretch();
    row->addWidget(right);
    return row;
}

} // namespace

SlideBackgroundProperties::SlideBackgroundProperties(FilePanels *panels, QWidget *parent)
    : QWidget(parent), m_panels(panels)
{
    setObjectName(kPrefix);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, 0, kMargin, 0);
    column->setSpacing(0);

    column->addWidget(controls::themedLabel(QStringLiteral("Image"), kPrefix + ".imageLabel",
                                            theme::TextStyle::bodySmall, this));
    column->addSpacing(kGap);
    auto *fileName = new ElidedLabel(this);
    fileName->setObjectName(kPrefix + ".fileName");
    theme::setTextStyle(fileName, theme::TextStyle::bodySmall);
    // Held as a plain QLabel because ElidedLabel is local to this file and the header cannot name
    // it; apply() casts it back.
    m_fileName = fileName;
    column->addWidget(m_fileName);

    m_choose = controls::themedButton(QStringLiteral("Choose"), kPrefix + ".choose",
                                      theme::ButtonVariant::text, this);
    m_clear = controls::themedButton(QStringLiteral("Clear"), kPrefix + ".clear",
                                     theme::ButtonVariant::text, this);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(m_choose);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    column->addLayout(buttons);

    column->addSpacing(kGap);
    column->addWidget(controls::themedLabel(QStringLiteral("Color"), kPrefix + ".colorTitle",
                                            theme::TextStyle::bodySmall, this));
    column->addSpacing(kGap);
    m_colorLabel = controls::themedLabel(QStringLiteral("Choose Color"), kPrefix + ".colorLabel",
                                         theme::TextStyle::bodySmall, this);
    m_color = new ColorSelector(this);
    m_color->setObjectName(kPrefix + ".color");
    // A slide's background is always opaque.
    m_color->setEnableAlpha(false);
    column->addLayout(endsApart(m_colorLabel, m_color));

    column->addSpacing(kGap);
    auto *divider = new QFrame(this);
    divider->setObjectName(kPrefix + ".divider");
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);

    m_usePreviousLabel =
        controls::themedLabel(QStringLiteral("Same as previous"), kPrefix + ".usePreviousLabel",
                              theme::TextStyle::bodySmall, this);
    m_usePrevious = new QCheckBox(this);
    m_usePrevious->setObjectName(kPrefix + ".usePrevious");
    column->addLayout(endsApart(m_usePreviousLabel, m_usePrevious));

    // Both give the focus back first, to the editor's shortcuts: "Choose" would have it again
    // when the file panel closes, and "Clear" hides itself, handing it on to "Hold Time".
    connect(m_choose, &QPushButton::clicked, this, [this] {
        giveFocusBack(m_choose);
        choosePicture();
    });
    // Each callback is copied before it runs: the apply it leads to replaces the parameters.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        giveFocusBack(m_clear);
        if (const auto clear = m_params.onClearBackgroundImage)
            controls::callGuarded("clearing the slide background", clear);
    });
    m_color->setOnChanged([this](Argb color) {
        if (const auto changed = m_params.onBackgroundColorChanged)
            controls::callGuarded("changing the slide background colour", [&] { changed(color); });
    });
    connect(m_usePrevious, &QCheckBox::clicked, this, [this](bool checked) {
        // The box shows the slide's flag, not the click: the next apply brings the new one.
        {
            const QSignalBlocker blocker(m_usePrevious);
            // Qt has already flipped the box when clicked arrives, so the flip is undone here and
            // the wish is passed on in checked. With the flag false, a click gives checked = true,
            // the box returns to false, the callback gets true, and an apply() with the flag set
            // ticks the box.
            m_usePrevious->setChecked(m_params.usePreviousBackground);
        }
        if (const auto changed = m_params.onUsePreviousBackgroundChanged)
            controls::callGuarded("changing the slide's same-as-previous background",
                                  [&] { changed(checked); });
    });

    apply({});
}

SlideBackgroundProperties::~SlideBackgroundProperties() = default;

// Two conditions work independently: a file name decides whether the name and "Clear" are visible,
// while "Same as previous" disables the picture and colour controls without hiding them. A slide
// with a picture that follows its predecessor therefore still shows the picture's name, greyed.
void SlideBackgroundProperties::apply(SlideBackgroundPropertiesViewModel params)
{
    m_params = std::move(params);
    const bool previous = m_params.usePreviousBackground;
    const bool hasFile = !m_params.backgroundFileName.empty();

    // The cast relies on the constructor storing an ElidedLabel in m_fileName.
    static_cast<ElidedLabel *>(m_fileName)
        ->setFullText(QString::fromStdString(m_params.backgroundFileName));
    m_fileName->setVisible(hasFile);
    m_fileName->setEnabled(!previous);

    // Needs the panel as well as the callback, because m_panels may be null.
    m_choose->setEnabled(!previous && m_panels && m_params.onBackgroundFileChosen);
    m_clear->setVisible(hasFile);
    m_clear->setEnabled(!previous && bool(m_params.onClearBackgroundImage));

    m_colorLabel->setEnabled(!previous);
    m_color->setColor(m_params.backgroundColor.value_or(kWhite));
    m_color->setEnabled(!previous && bool(m_params.onBackgroundColorChanged));

    m_usePreviousLabel->setEnabled(m_params.previousAvailable);
    {
        // setChecked() emits toggled, not the clicked signal the handler listens to, so showing
        // the flag is not reported as an edit; the blocker keeps toggled quiet too.
        const QSignalBlocker blocker(m_usePrevious);
        m_usePrevious->setChecked(previous);
    }
    // Not tied to the flag itself, unlike the controls above: the box must stay usable while
    // ticked, or the user could not turn it off again.
    m_usePrevious->setEnabled(m_params.previousAvailable &&
                              bool(m_params.onUsePreviousBackgroundChanged));
}

// Returns as soon as the panel is requested; the rest runs in the continuation when the future
// finishes.
void SlideBackgroundProperties::choosePicture()
{
    if (!m_panels)
        return;
    QFuture<FileResult> chosen = m_panels->showOpenFileDialog({kImageFileType}, "Choose");
    // The context ends the continuation with the panel's owner.
    chosen.then(this, [this](QFuture<FileResult> done) {
        controls::callGuarded("choosing a slide background", [&] {
            // result() rethrows an exception stored in the future, so it is called inside the
            // guarded function.
            const FileResult result = done.result();
            // The file is preferred and the path is the fallback; with neither, the check below
            // drops the answer.
            const std::optional<std::string> &file = result.file ? result.file : result.path;
            // Read now rather than at the click: an apply() made while the panel was open decides
            // who gets the picture, and if it left no callback the choice is dropped. The copy
            // also outlives an apply() the callback leads to.
            const auto onChosen = m_params.onBackgroundFileChosen;
            if (!result.result || !file || !onChosen)
                return;
            onChosen(std::filesystem::path(*file));
        });
    });
}

} // namespace tavrel
