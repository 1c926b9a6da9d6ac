#pragma once

#include "app/presentation/setup_dialog_card.h"
#include "app/presentation/slide_export_choices.h"

#include <QFrame>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QVariantAnimation;
class QVBoxLayout;

namespace tavrel {

class ExpandingPanel;

// The slide checklist: an "All" box over one box per slide. It shows the set it is given and
// reports every click with a new set; it never changes the set itself. Named
// "slideEnableSelector"; its parts ".all" and ".slide.<uid>" (with ".title").
class SlideEnableSelector final : public QWidget
{
    Q_OBJECT

public:
    SlideEnableSelector(std::vector<SlideModel> slides,
                        std::function<void(OrderedSet<std::string>)> onChanged,
                        QWidget *parent = nullptr);

    void apply(const OrderedSet<std::string> &disabledSlideIds);

private:
    std::vector<SlideModel> m_slides;
    std::function<void(OrderedSet<std::string>)> m_onChanged;
    OrderedSet<std::string> m_disabled;
    QCheckBox *m_all = nullptr;
    std::map<std::string, QCheckBox *> m_boxes;
};

// A short note about the playback product with its "Find out more" link. Named "lumenoSpiel".
class LumenoSpiel final : public QWidget
{
    Q_OBJECT

public:
    // An empty callback disables the link.
    explicit LumenoSpiel(std::function<void(const QUrl &)> onOpenUrl, QWidget *parent = nullptr);
};

// "Export Slides": the folder, the quality, the overwrite and clean-up options and the slides to
// include. "Cancel" closes it with no result, "Export" with the options. Named
// "dialog.slideExportPre"; its parts ".title", ".destination", ".quality.value",
// ".quality.slider", ".overwrite", ".clearExisting", ".includedSlides", ".excluded",
// ".buttons.negative" and ".buttons.affirmative".
class SlideExportPreDialog final : public SetupDialogCard<SlideExportPreDialogResult>
{
    Q_OBJECT

public:
    SlideExportPreDialog(std::string destinationPath,
                         const LastOrvantExportSettingsModel &lastSettings,
                         std::vector<SlideModel> slides,
                         std::function<void(const QUrl &)> onOpenUrl, OnClose onClose,
                         QWidget *parent = nullptr);

    const SlideExportPreDialogState &state() const { return m_state; }

private:
    QVBoxLayout *buildContent(const QString &prefix);
    void addDestinationSection(QVBoxLayout *column, QWidget *content, const QString &prefix,
                               const std::string &destinationPath);
    void addQualitySection(QVBoxLayout *column, QWidget *content, const QString &prefix);
    void addAdvancedSection(QVBoxLayout *column, QWidget *content, const QString &prefix);
    void addIncludedSlidesSection(QVBoxLayout *column, QWidget *content, const QString &prefix);
    void buildHeightAnimation();
    QWidget *buildButtons(const QString &prefix);
    void apply();
    void setExpanded(bool expanded);

    std::vector<SlideModel> m_slides;
    SlideExportPreDialogState m_state;
    bool m_applying = false;
    QScrollArea *m_scroll = nullptr;
    QVariantAnimation *m_heightAnimation = nullptr;
    QLabel *m_qualityValue = nullptr;
    QSlider *m_quality = nullptr;
    QCheckBox *m_overwrite = nullptr;
    QCheckBox *m_clearExisting = nullptr;
    ExpandingPanel *m_includedSlides = nullptr;
    QLabel *m_excluded = nullptr;
    SlideEnableSelector *m_selector = nullptr;
    QPushButton *m_export = nullptr;
};

// A spinning ring: it turns for as long as the event loop runs. Named by its owner.
class CircularProgressIndicator final : public QWidget
{
    Q_OBJECT

public:
    explicit CircularProgressIndicator(QWidget *parent = nullptr);

    // Degrees, moved on by every turn of the animation.
    int angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int m_angle = 0;
};

// The export's progress: an opaque panel over the whole window with the spinning ring,
// "Exporting Slides.." and the name of the slide in hand. Named "dialog.slideExport"; its parts
// ".indicator", ".title" and ".slideName".
class SlideExportProgressPanel final : public QFrame
{
    Q_OBJECT

public:
    explicit SlideExportProgressPanel(const std::string &slideName, QWidget *parent = nullptr);

    // A name too long for the panel is cut with an ellipsis, clear of its edges.
    void showSlide(const std::string &name);
    // Fills whatever space the dialog host gives it.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitSlideName();

    QString m_fullSlideName;
    QLabel *m_slideName = nullptr;
};

} // namespace tavrel
