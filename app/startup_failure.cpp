/*
 * Reports a fatal startup error on standard error first, then in a window with its own event loop
 * if one can be shown. The caller is blocked until that loop ends.
 */
#include "app/startup_failure.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <iostream>

namespace tavrel {

namespace {

bool hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    // Widgets need a QApplication; with no application object, or one of another class, the cast
    // gives null and the answer is false.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) &&
           platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

void reportStartupFailure(const QString &message)
{
    std::cerr << "Tavrel Orvant could not start: " << message.toStdString() << std::endl;
    if (!hasDisplay())
        return;
    QWidget window;
    window.setObjectName(QStringLiteral("startupFailure"));
    window.setWindowTitle(QStringLiteral("Tavrel Orvant"));
    auto *text =
        new QLabel(QStringLiteral("Tavrel Orvant could not start.\n\n") + message, &window);
    // Markup characters in the message, such as "<", are shown literally.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setMinimumWidth(360);
    auto *okay = new QPushButton(QStringLiteral("Okay"), &window);
    okay->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okay);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(text);
    column->addLayout(buttons);
    QObject::connect(okay, &QPushButton::clicked, &window, &QWidget::close);
    window.show();
    // By default the loop ends when the last window closes, by the button or otherwise.
    QApplication::exec();
}

} // namespace tavrel
