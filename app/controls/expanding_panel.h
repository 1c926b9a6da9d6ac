#pragma once

#include "core/theme/theme.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace tavrel {

// A collapsible section that starts collapsed. Its header, a row without inner space of its
// own, holds the title at the left and the optional trailing view at the right; a click on it
// opens or closes the section. Open, the child shows under the header with 8 of space below.
// Object names: "expandingPanel.header", "expandingPanel.title", "expandingPanel.body".
class ExpandingPanel final : public QWidget
{
public:
    explicit ExpandingPanel(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // Without one the small body style.
    void setTitleStyle(std::optional<theme::TextStyle> style);
    // Called with true when the section opens and false when it closes.
    void setOnExpansionChanged(std::function<void(bool expanded)> onExpansionChanged);
    // Takes the view; nullptr removes the one shown.
    void setTrailing(QWidget *trailing);
    // Takes the child; the one shown before is deleted later.
    void setChild(QWidget *child);

    bool isExpanded() const { return m_expanded; }
    QAbstractButton *header() const { return m_header; }
    QWidget *child() const { return m_child; }

private:
    void toggle();
    void updateIndicator();

    bool m_expanded = false;
    std::function<void(bool)> m_onExpansionChanged;
    QAbstractButton *m_header = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_indicator = nullptr;
    QWidget *m_trailing = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_child = nullptr;
};

} // namespace tavrel
