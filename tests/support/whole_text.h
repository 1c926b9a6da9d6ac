#pragma once

#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

#include <climits>

namespace tavrel::testing {

// Whether a label shows its whole text: on one line within its width, or wrapped onto as many
// lines as its height holds.
inline ::testing::AssertionResult showsWholeText(const QLabel *label)
{
    if (!label)
        return ::testing::AssertionFailure() << "no label";
    const QFontMetrics metrics(label->font());
    const QRect room = label->contentsRect();
    if (!label->wordWrap()) {
        const int needed = metrics.horizontalAdvance(label->text());
        if (needed <= room.width())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "\"" << label->text().toStdString() << "\" needs "
                                             << needed << " px across, has " << room.width();
    }
    const int needed =
        metrics.boundingRect(QRect(0, 0, room.width(), INT_MAX), Qt::TextWordWrap, label->text())
            .height();
    if (needed <= room.height())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << label->text().toStdString() << "\" needs "
                                         << needed << " px down, has " << room.height();
}

} // namespace tavrel::testing
