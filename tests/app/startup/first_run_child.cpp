// The real program on its first run, with a hand on the agreement: it declines it or agrees to
// every page (TAVREL_FIRST_RUN_ANSWER = "decline" or "accept"); after agreeing it closes the
// window once the start buttons show. "returning" expects no agreement at all: it closes the
// window at the start buttons and exits with 4 if the agreement shows. Otherwise the exit code is
// the program's.
#include "app/application.h"
#include "app/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <iostream>

namespace {

QWidget *shown(const QString &name)
{
    for (QWidget *widget : QApplication::allWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray answer = qgetenv("TAVREL_FIRST_RUN_ANSWER");
    return tavrel::runApplication(argc, argv, [answer](tavrel::MainWindow &window) {
        auto *hand = new QTimer(&window);
        auto pagesAgreed = std::make_shared<int>(0);
        QObject::connect(hand, &QTimer::timeout, &window, [&window, answer, pagesAgreed] {
            if (answer == "returning" && shown(QStringLiteral("dialog.onboarding"))) {
                std::cerr << "The agreement was asked again\n";
                std::exit(4);
            }
            if (*pagesAgreed == 3 || answer == "returning") {
                if (shown(QStringLiteral("splash.newShow")))
                    window.close();
                return;
            }
            // Declining asks first: the hand answers "Close".
            if (QWidget *close = shown(QStringLiteral("dialog.declineAgreement.close"))) {
                if (answer == "decline")
                    click(close);
                return;
            }
            auto *next = qobject_cast<QAbstractButton *>(shown("dialog.onboarding.next"));
            if (!next)
                return;
            if (answer == "decline") {
                if (next->isEnabled()) {
                    std::cerr << "Next was enabled before the agreement was ticked\n";
                    std::exit(3);
                }
                click(shown("dialog.onboarding.back"));
                return;
            }
            auto *tick = qobject_cast<QCheckBox *>(shown("dialog.onboarding.tick"));
            if (!tick || !tick->isEnabled())
                return;
            if (!tick->isChecked())
                click(tick);
            if (next->isEnabled()) {
                click(next);
                ++*pagesAgreed;
            }
        });
        hand->start(50);
    });
}
