#pragma once

#include "app/view_models/show_setup_view_model.h"
#include "support/widget_lookup.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::testing {

// A shown, active top-level window of fixed size holding the widgets under test.
class TestWindow
{
public:
    TestWindow() : m_window(std::make_unique<QWidget>())
    {
        m_window->resize(1000, 600);
        m_layout = new QVBoxLayout(m_window.get());
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
    }

    template <class W> W *add(W *widget, int stretch = 0)
    {
        m_layout->addWidget(widget, stretch);
        return widget;
    }

    void show()
    {
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        drainEvents();
    }

    QWidget *widget() const { return m_window.get(); }
    QWindow *handle() const { return m_window->windowHandle(); }

    template <class W = QWidget> W *find(const QString &name) const
    {
        return shown<W>(m_window.get(), name);
    }

    QPoint centreOf(const QWidget *widget) const
    {
        return widget->mapTo(m_window.get(), widget->rect().center());
    }

    // Pointer and keys through the window, as the platform delivers them: enter and leave, the
    // implicit grab of a pressed button, focus on click, shortcuts before the focused widget.
    void moveTo(QPoint at) const
    {
        // A move to where the pointer already is sends nothing; an earlier test may have left
        // it there.
        QTest::mouseMove(handle(), at + QPoint(1, 1));
        QTest::mouseMove(handle(), at);
        drainEvents();
    }
    void moveOver(const QWidget *widget) const { moveTo(centreOf(widget)); }
    void click(QPoint at) const
    {
        QTest::mouseClick(handle(), Qt::LeftButton, {}, at);
        drainEvents();
    }
    void click(const QWidget *widget) const { click(centreOf(widget)); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const
    {
        QTest::keyClick(handle(), key, modifiers);
        drainEvents();
    }
    void type(const QString &text) const
    {
        for (const QChar c : text)
            QTest::keyClick(handle(), c.toLatin1());
        drainEvents();
    }

private:
    std::unique_ptr<QWidget> m_window;
    QVBoxLayout *m_layout = nullptr;
};

// A track row and a separator row of the track index.
inline TrackOrDividerViewModel trackRow(const TrackModel &track)
{
    return {TrackOrDividerViewModelType::track, std::make_shared<const TrackModel>(track),
            std::nullopt};
}

inline TrackOrDividerViewModel dividerRow(std::string uid, std::string title)
{
    return {TrackOrDividerViewModelType::divider, nullptr,
            TrackIndexDivider{std::move(uid), std::move(title)}};
}

inline TrackModel track(std::string uid, std::string internalTitle, std::string title)
{
    return {TrackRef{std::move(uid)}, std::move(title), std::move(internalTitle)};
}

// Tracks, their rows (separators where the rows name them) and the internal titles in use.
inline void setTracks(ShowSetupViewModel &viewModel,
                      const std::vector<TrackOrDividerViewModel> &rows)
{
    auto tracks = std::make_shared<OrderedMap<TrackRef, TrackModel>>();
    viewModel.existingInternalTitles.clear();
    for (const TrackOrDividerViewModel &row : rows) {
        if (row.track) {
            tracks->insert(row.track->ref, *row.track);
            viewModel.existingInternalTitles.insert(row.track->internalTitle);
        }
    }
    viewModel.tracks = tracks;
    viewModel.trackViewModels = rows;
}

// Every call a view model's callbacks receive, in order, written as "name(arguments)".
class CallLog
{
public:
    std::vector<std::string> calls;

    void add(std::string call) { calls.push_back(std::move(call)); }
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    // A view model whose callbacks the frame and the tracks page call all record here.
    ShowSetupViewModel viewModel()
    {
        ShowSetupViewModel vm;
        vm.onAddNewActor = [this] { add("onAddNewActor()"); };
        vm.onDuplicateActor = [this](const ActorRef &a) { add("onDuplicateActor(" + a.uid + ")"); };
        vm.onRemoveActor = [this](const ActorRef &a) { add("onRemoveActor(" + a.uid + ")"); };
        vm.onAddNewTrack = [this] { add("onAddNewTrack()"); };
        vm.onDuplicateTrack = [this](const TrackRef &t) { add("onDuplicateTrack(" + t.uid + ")"); };
        vm.onRemoveTrack = [this](const TrackRef &t) { add("onRemoveTrack(" + t.uid + ")"); };
        vm.onAddNewPreset = [this] { add("onAddNewPreset()"); };
        vm.onDuplicatePreset = [this](const std::string &p) {
            add("onDuplicatePreset(" + p + ")");
        };
        vm.onRemovePreset = [this](const std::string &p) { add("onRemovePreset(" + p + ")"); };
        vm.onShowSetupPageChanged = [this](ShowSetupPage page) {
            add("onShowSetupPageChanged(" + std::to_string(int(page)) + ")");
        };
        vm.onTrackSelected = [this](const TrackRef &t) { add("onTrackSelected(" + t.uid + ")"); };
        vm.onTrackTitleChanged = [this](const std::string &t) {
            add("onTrackTitleChanged(" + t + ")");
        };
        vm.onTrackInternalTitleChanged = [this](const std::string &t) {
            add("onTrackInternalTitleChanged(" + t + ")");
        };
        vm.onReorderTrack = [this](std::int64_t from, std::int64_t to) {
            add("onReorderTrack(" + std::to_string(from) + "," + std::to_string(to) + ")");
        };
        vm.onEditTrackDivider = [this](const std::string &title, std::int64_t index) {
            add("onEditTrackDivider(" + title + "," + std::to_string(index) + ")");
        };
        vm.onDeleteTrackDivider = [this](const std::string &title, std::int64_t index) {
            add("onDeleteTrackDivider(" + title + "," + std::to_string(index) + ")");
        };
        vm.onInsertTrackDivider = [this] { add("onInsertTrackDivider()"); };
        vm.onReorderTrackDividers = [this] { add("onReorderTrackDividers()"); };
        return vm;
    }
};

using Calls = std::vector<std::string>;

} // namespace tavrel::testing
