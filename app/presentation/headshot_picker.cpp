/*
 * Shows an artist's photo and passes the user's wishes to its owner. Choosing runs from a button
 * through choose() and the file panel to m_onChoose, and clearing goes to m_onClear; neither
 * changes what is shown. Only setFile does that: it decodes the file, switches the buttons and
 * repaints, so the owner has to call it after accepting a choice. The decoded photo is kept at
 * full size beside a scaled copy, which is dropped whenever the photo or the widget's size changes
 * and rebuilt on the next paint.
 */
#include "app/presentation/headshot_picker.h"

#include "app/controls/guarded_call.h"
#include "app/controls/themed_widgets.h"
#include "app/services/file_panels.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace tavrel {

namespace {

constexpr int kPadding = 8;
constexpr int kBorderWidth = 4;
constexpr int kCornerRadius = 16;
constexpr int kButtonInset = 8;
constexpr int kIconSize = 48;

QPushButton *pickerButton(const QString &text, theme::ButtonVariant variant, const QString &name,
                          QWidget *parent)
{
    QPushButton *button = controls::themedButton(text, name, variant, parent);
    // A click leaves the focus where it was: each button hides itself once its choice is shown,
    // and Qt would hand the focus on to the next field.
    button->setFocusPolicy(Qt::TabFocus);
    // "Clear" and "Change" lie over the photo, whatever its colours.
    theme::setOnPhotoLook(button);
    return button;
}

} // namespace

HeadshotPicker::HeadshotPicker(FilePanels &panels, QWidget *parent)
    : QWidget(parent), m_panels(panels)
{
    setObjectName("headshotPicker");
    m_chooseButton =
        pickerButton("Choose Photo", theme::ButtonVariant::outlined, "headshotPicker.choose", this);
    m_clearButton = pickerButton("Clear", theme::ButtonVariant::text, "headshotPicker.clear", this);
    m_changeButton =
        pickerButton("Change", theme::ButtonVariant::outlined, "headshotPicker.change", this);

    m_unsupported = new QWidget(this);
    m_unsupported->setObjectName("headshotPicker.unsupported");
    auto *column = new QVBoxLayout(m_unsupported);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *icon = new QLabel(m_unsupported);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(iconPixmap(icons::sentimentDissatisfied, theme::colors().onSurface, kIconSize));
    column->addWidget(icon);
    auto *message = new QLabel("It appears this file format is unsupported.", m_unsupported);
    message->setObjectName("headshotPicker.unsupported.text");
    message->setTextFormat(Qt::PlainText);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);

    connect(m_chooseButton, &QPushButton::clicked, this, [this] { choose({}); });
    // Hands the current photo's path to the panel as its starting point.
    connect(m_changeButton, &QPushButton::clicked, this,
            [this] { choose(m_file ? m_file->string() : std::string()); });
    connect(m_clearButton, &QPushButton::clicked, this, [this] {
        if (m_onClear)
            controls::callGuarded("Clearing a headshot failed", m_onClear);
    });
    // Puts the buttons, the message and their places into the state without a photo. All the
    // children must exist by now, as setFile touches each of them.
    setFile(std::nullopt);
}

// Replaces the shown photo; nullopt shows none. A file that cannot be decoded is still kept in
// m_file with a null m_image, and that pair is what showsUnsupported() reports. Neither callback
// is called, so an owner may call this from inside them without a loop.
void HeadshotPicker::setFile(std::optional<std::filesystem::path> file)
{
    m_file = std::move(file);
    m_image = QImage();
    if (m_file) {
        // Upright as the import will store it: the camera's orientation applied.
        QImageReader reader(QString::fromStdString(m_file->string()));
        reader.setAutoTransform(true);
        m_image = reader.read();
    }
    // Dropped so that the next paint does not draw the previous photo's scaled copy.
    m_scaled = QImage();
    m_chooseButton->setVisible(!m_file);
    m_clearButton->setVisible(m_file.has_value());
    m_changeButton->setVisible(m_file.has_value());
    // Reads m_file and m_image, so it has to follow the decoding above.
    m_unsupported->setVisible(showsUnsupported());
    placeChildren();
    update();
}

// Opens the panel without waiting for it; the answer arrives later in the continuation.
void HeadshotPicker::choose(std::string startPath)
{
    QFuture<FileResult> chosen =
        m_panels.showOpenFileDialog({kImageFileType}, "Select", std::move(startPath));
    // The context ends the continuation with the picker: a panel may outlive its dialog.
    chosen.then(this, [this](QFuture<FileResult> done) {
        // The continuation takes the future and not its value, so it also runs when the future
        // holds an exception. result() rethrows that exception, which is why it is called inside
        // the guard.
        controls::callGuarded("Choosing a headshot failed", [&] {
            const FileResult result = done.result();
            if (!result.result || !result.file || !m_onChoose)
                return;
            m_onChoose(std::filesystem::path(*result.file));
        });
    });
}

QRect HeadshotPicker::imageArea() const
{
    return rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
}

// Places the children by hand, since they lie over the photo and no layout manages them. "Choose
// Photo" and the unsupported message are centred, "Clear" sits at the bottom left and "Change" at
// the bottom right. In a picker 200 high, a "Clear" button 32 high gets its top at 200 - 8 - 32 =
// 160.
void HeadshotPicker::placeChildren()
{
    const QRect area = rect();
    const QSize chooseSize = m_chooseButton->sizeHint();
    m_chooseButton->setGeometry(
        QRect(area.center() - QPoint(chooseSize.width() / 2, chooseSize.height() / 2), chooseSize));
    const QSize clearSize = m_clearButton->sizeHint();
    m_clearButton->setGeometry(kButtonInset, area.height() - kButtonInset - clearSize.height(),
                               clearSize.width(), clearSize.height());
    const QSize changeSize = m_changeButton->sizeHint();
    m_changeButton->setGeometry(area.width() - kButtonInset - changeSize.width(),
                                area.height() - kButtonInset - changeSize.height(),
                                changeSize.width(), changeSize.height());
    const QSize messageSize = m_unsupported->sizeHint();
    const QRect image = imageArea();
    m_unsupported->setGeometry(QRect(
        image.center() - QPoint(messageSize.width() / 2, messageSize.height() / 2), messageSize));
}

void HeadshotPicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The copy was made for the old size; paintEvent makes a new one from the full-size image, so
    // repeated resizing does not add up losses.
    m_scaled = QImage();
    placeChildren();
}

void HeadshotPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_image.isNull()) {
        const QRect area = imageArea();
        // Scaling waits for a paint, so several resizes before it cost one scaling. In a 200 x 200
        // picker the image area is 184 x 184, and a 400 x 200 photo becomes 184 x 92, centred in
        // it. A picker no larger than its padding has an invalid area; m_scaled then stays null
        // and nothing is drawn.
        if (m_scaled.isNull() && area.isValid())
            m_scaled = m_image.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QRect target(QPoint(), m_scaled.size());
        target.moveCenter(area.center());
        painter.drawImage(target, m_scaled);
    }
    // The frame is drawn over the photo.
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(theme::colors().divider, kBorderWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path. Moving the path in by half the width, 2 of 4, keeps the whole
    // stroke inside the widget; otherwise its outer half would be cut off.
    const qreal half = kBorderWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kCornerRadius,
                            kCornerRadius);
}

} // namespace tavrel
