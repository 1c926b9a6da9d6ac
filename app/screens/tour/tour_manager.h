#pragma once

#include "app/screens/tour/tour_manager_view_model.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace tavrel {

class TourStepCard;

// The guided tour over the home page: while a tour runs, the step's marks (label cards, and
// highlight boxes that let the pointer through to the controls under them) and the step's card
// lie over the page; otherwise the page shows alone.
class TourManager final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCardMargin = 8;
    static constexpr int kFadeMs = 250;

    explicit TourManager(QWidget *child, QWidget *parent = nullptr);
    ~TourManager() override;

    void apply(const TourManagerViewModel &viewModel);

    // A widget of the window that the card keeps clear of while it shows (the notices' strip
    // along the bottom), so neither hides the other's buttons.
    void setKeptClear(QWidget *widget);

    QWidget *child() const { return m_child; }
    TourStepCard *card() const { return m_card; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildIndicators();
    void layoutIndicators();
    void scheduleLayout();
    // The visible controls a label indicator names; none for the others.
    std::vector<QWidget *> anchorWidgets(const TourIndicator &indicator) const;
    void watch(QWidget *widget);
    void unwatchPage();
    QRect cardRect() const;
    // The window's height left to the card above the widget it keeps clear of, in own coordinates.
    int roomBottom() const;
    void placeCard();
    void fadeCardIn();

    TourManagerViewModel m_viewModel;
    QWidget *m_child;
    TourStepCard *m_card;
    std::vector<QPointer<QWidget>> m_indicators;
    std::vector<TourIndicator> m_shownIndicators;
    std::vector<QPointer<QWidget>> m_watched;
    QPointer<QWidget> m_keptClear;
    bool m_layoutPending = false;
    std::int64_t m_shownStep = -1;
    bool m_shownTouring = false;
    // The card fades in on the first tour only.
    bool m_cardShown = false;
    QPointer<QVariantAnimation> m_fade;
};

// The step's card: its text and instruction over Dismiss, Back and Next (Finish on the last
// step).
class TourStepCard final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kContentWidth = 400;
    static constexpr int kContentHeight = 240;
    static constexpr int kInnerMargin = 8;

    explicit TourStepCard(QWidget *parent = nullptr);

    void apply(const TourManagerViewModel &viewModel);
    // The height that shows the whole text, the instruction and the buttons; never less than the
    // card's own. The text scrolls only where the window is lower than this.
    int wantedHeight() const;
    void setOpacity(qreal opacity);
    // The card's shadow, once the fade is over.
    void setElevated();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static void call(const std::function<void()> &callback);

    TourManagerViewModel m_viewModel;
    QLabel *m_text;
    QLabel *m_instruction;
    QPushButton *m_dismiss;
    QPushButton *m_back;
    QPushButton *m_next;
};

} // namespace tavrel
