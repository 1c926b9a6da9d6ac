/*
 * Puts one property card into a real, active window and drives it with simulated mouse and key
 * input. A derived fixture builds its card in SetUp and hands it to showCard, which lays it out
 * above a spare line edit. Tests then apply params whose callbacks append to calls, and take()
 * hands that log over and empties it, so an expectation covers only what happened since the
 * previous one.
 */
#pragma once

#include "core/theme/theme.h"
#include "support/dropdown_clicks.h"
#include "support/widget_lookup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel::testing {

using Calls = std::vector<std::string>;

// A card in a shown, active, themed window of fixed size, 260 wide like the drawer; callbacks
// write what they were called with into calls.
class CardTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { theme::applyTheme(*qApp); }

    void showCard(QWidget *card)
    {
        window.setFixedSize(260, 600);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(card);
        elsewhere = new QLineEdit(&window);
        column->addWidget(elsewhere);
        column->addStretch(1);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    Calls take()
    {
        // The move leaves calls valid but with unspecified content, so it is cleared before the
        // next callback appends to it.
        Calls taken = std::move(calls);
        calls.clear();
        return taken;
    }

    static void click(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        drainEvents();
    }

    static QStringList entriesOf(const QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    }

    static bool canChoose(const QComboBox *box, int index)
    {
        const Qt::ItemFlags flags = box->model()->flags(box->model()->index(index, 0));
        return flags.testFlag(Qt::ItemIsEnabled) && flags.testFlag(Qt::ItemIsSelectable);
    }

    static bool choose(QComboBox *box, int index) { return chooseEntry(box, index); }

    static void closeList(QComboBox *box)
    {
        if (box->view()->isVisible())
            QTest::keyClick(box->view(), Qt::Key_Escape);
        drainEvents();
    }

    // Becomes the parent of the card and of elsewhere through the layout and deletes both, so
    // fixtures keep plain pointers.
    QWidget window;
    // A field outside the card that a click moves the focus to.
    QLineEdit *elsewhere = nullptr;
    Calls calls;
};

} // namespace tavrel::testing
