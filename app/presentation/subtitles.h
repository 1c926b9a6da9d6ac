#pragma once

#include "app/view_models/show_setup_view_model.h"

#include <QWidget>

#include <string>
#include <unordered_map>
#include <vector>

class QPropertyAnimation;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tavrel {

class SubtitleItem;

// The subtitle fields of the show with the selected artist's values, in a bordered box: a header
// with the add button, then one row per field, scrolling. apply keeps the rows of the fields
// that stay, so a value being typed, the focus and the scroll position survive a change.
class Subtitles final : public QWidget
{
    Q_OBJECT

public:
    // The height of one row as the scroll after adding counts it.
    static constexpr int kRowExtent = 68;
    static constexpr int kScrollDurationMs = 250;

    explicit Subtitles(QWidget *parent = nullptr);
    ~Subtitles() override;

    void apply(const SubtitlesViewModel &viewModel);

    QScrollArea *list() const { return m_list; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void addField();
    void openMenu(const std::string &fieldUid, QWidget *anchor);

    SubtitlesViewModel m_viewModel;
    QToolButton *m_addButton = nullptr;
    QScrollArea *m_list = nullptr;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QPropertyAnimation *m_scroll = nullptr;
    std::unordered_map<std::string, SubtitleItem *> m_rows;
    std::vector<std::string> m_order;
};

} // namespace tavrel
