#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

namespace tavrel::testing {

// Opens the dropdown as a user does: a click on the closed box.
inline bool openList(QComboBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton);
    return QTest::qWaitFor([&] { return box->view()->isVisible(); }, 2000);
}

// Clicks the entry at index in the open list until the list closes: Qt ignores a release that
// comes soon after the press that opened it. False when the list stayed open.
inline bool clickEntry(QComboBox *box, int index, int timeoutMs = 2000)
{
    QAbstractItemView *list = box->view();
    const QPoint at = list->visualRect(box->model()->index(index, 0)).center();
    return QTest::qWaitFor(
        [&] {
            QTest::mouseMove(list->viewport(), at);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            return !list->isVisible();
        },
        timeoutMs);
}

inline bool chooseEntry(QComboBox *box, int index)
{
    return openList(box) && clickEntry(box, index);
}

} // namespace tavrel::testing
