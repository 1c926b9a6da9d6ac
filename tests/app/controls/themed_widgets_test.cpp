/*
 * Checks that a themed label shows its text literally in the style and colour asked for, and that
 * a themed button stays out of the way when Enter is pressed in a field of the same dialog. Labels
 * are judged by their resolved font, palette and size hint, the button by its clicks.
 */
#include "app/controls/themed_widgets.h"

#include "controls_test_support.h"

#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel {
namespace {

class ThemedWidgetsTest : public testing::ShownWindow
{
};

TEST_F(ThemedWidgetsTest, ALabelShowsItsTextAsTypedInTheStyleAndColourItIsGiven)
{
    struct Case
    {
        theme::TextStyle style;
        theme::TextColor color;
        int pixelSize;
        QColor expectedColor;
    };
    // No style or colour appears twice, so a label that kept one fixed look would fail in some
    // row.
    const Case cases[] = {
        {theme::TextStyle::bodySmall, theme::TextColor::normal, 12, theme::colors().onSurface},
        {theme::TextStyle::bodyLarge, theme::TextColor::error, 16, theme::colors().error},
        {theme::TextStyle::headlineSmall, theme::TextColor::hint, 24, theme::colors().hint},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pixelSize);
        QLabel *name = controls::themedLabel(QStringLiteral("Ann"), QStringLiteral("name"), c.style,
                                             &window, c.color);
        QLabel *typed = controls::themedLabel(QStringLiteral("<b>Ann</b>"), QStringLiteral("typed"),
                                              c.style, &window, c.color);
        name->show();
        typed->show();
        QCoreApplication::processEvents();

        EXPECT_EQ(QFontInfo(typed->font()).pixelSize(), c.pixelSize);
        EXPECT_EQ(typed->palette().color(QPalette::WindowText), c.expectedColor);
        // A name someone typed with tags in it shows the tags instead of turning bold.
        EXPECT_EQ(QFontInfo(typed->font()).weight(), QFontInfo(name->font()).weight());
        // Shown as typed, the text has 10 characters against the 3 of "Ann". Read as rich text it
        // would be only about as wide as the plain name.
        EXPECT_GT(typed->sizeHint().width(), 2 * name->sizeHint().width());
        delete name;
        delete typed;
    }
}

TEST_F(ThemedWidgetsTest, EnterInAFieldNeverPressesAButton)
{
    // A dialog presses its first auto-default button on Enter; the themed buttons are none.
    QDialog dialog;
    auto *column = new QVBoxLayout(&dialog);
    auto *field = new QLineEdit(&dialog);
    QPushButton *button = controls::themedButton(QStringLiteral("Delete"), QStringLiteral("delete"),
                                                 theme::ButtonVariant::text, &dialog);
    column->addWidget(field);
    column->addWidget(button);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    dialog.show();
    dialog.activateWindow();
    // Only an active window gives its field the keyboard focus, so the key presses below would
    // prove nothing without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();

    // Qt has two codes, Key_Return for the main key and Key_Enter for the keypad, and a dialog
    // lets either one press its default button.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
} // namespace tavrel
