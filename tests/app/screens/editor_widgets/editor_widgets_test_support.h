#pragma once

#include "support/widget_lookup.h"

#include <QHBoxLayout>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrel::testing {

// A shown, active top-level window of fixed size holding the widget under test at its top left.
class WidgetWindow
{
public:
    explicit WidgetWindow(QSize size = QSize(1200, 800)) : m_window(std::make_unique<QWidget>())
    {
        m_window->setFixedSize(size);
        m_layout = new QHBoxLayout(m_window.get());
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
        m_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    template <class W> W *add(W *widget, int stretch = 0, Qt::Alignment alignment = {})
    {
        m_layout->addWidget(widget, stretch, alignment);
        return widget;
    }

    void show()
    {
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        // The platform drops a move to where the pointer already is: start from a far corner,
        // whatever the last test did.
        moveTo(QPoint(m_window->width() - 1, m_window->height() - 1));
    }

    QWidget *widget() const { return m_window.get(); }
    QWindow *handle() const { return m_window->windowHandle(); }

    template <class W = QWidget> W *find(const QString &name) const
    {
        return shown<W>(m_window.get(), name);
    }

    QPoint at(const QWidget *widget, QPoint local) const
    {
        return widget->mapTo(m_window.get(), local);
    }
    QPoint centreOf(const QWidget *widget) const { return at(widget, widget->rect().center()); }

    // Pointer through the window, as the platform delivers it: enter and leave, the implicit grab
    // of a pressed button.
    void moveTo(QPoint where) const
    {
        QTest::mouseMove(handle(), where);
        drainEvents();
    }
    void moveOver(const QWidget *widget) const { moveTo(centreOf(widget)); }
    void press(QPoint where) const
    {
        QTest::mousePress(handle(), Qt::LeftButton, {}, where);
        drainEvents();
    }
    void release(QPoint where) const
    {
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, where);
        drainEvents();
    }
    void click(QPoint where) const
    {
        QTest::mouseClick(handle(), Qt::LeftButton, {}, where);
        drainEvents();
    }
    void click(const QWidget *widget) const { click(centreOf(widget)); }

private:
    std::unique_ptr<QWidget> m_window;
    QHBoxLayout *m_layout = nullptr;
};

// What the callbacks under test were called with, in order, as readable lines.
class CallLog
{
public:
    void add(std::string call) { m_calls.push_back(std::move(call)); }
    std::vector<std::string> take()
    {
        std::vector<std::string> calls = std::move(m_calls);
        m_calls.clear();
        return calls;
    }

private:
    std::vector<std::string> m_calls;
};

using Calls = std::vector<std::string>;

} // namespace tavrel::testing
