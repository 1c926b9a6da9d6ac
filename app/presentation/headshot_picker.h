#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace tavrel {

class FilePanels;

// The photo chooser of an artist: "Choose Photo" without a photo; with one, the photo shown
// whole with "Clear" and "Change". It holds no choice of its own: what it shows is its caller's
// (setFile), and a chosen photo only goes to onChoose.
class HeadshotPicker final : public QWidget
{
    Q_OBJECT

public:
    using OnChoose = std::function<void(std::filesystem::path file)>;
    using OnClear = std::function<void()>;

    // panels: the open panel the photo is chosen in.
    explicit HeadshotPicker(FilePanels &panels, QWidget *parent = nullptr);

    void setFile(std::optional<std::filesystem::path> file);
    void setOnChoose(OnChoose onChoose) { m_onChoose = std::move(onChoose); }
    void setOnClear(OnClear onClear) { m_onClear = std::move(onClear); }

    const std::optional<std::filesystem::path> &file() const { return m_file; }
    // True while a file is shown that could not be decoded.
    bool showsUnsupported() const { return m_file && m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void choose(std::string startPath);
    void placeChildren();
    QRect imageArea() const;

    FilePanels &m_panels;
    std::optional<std::filesystem::path> m_file;
    QImage m_image;
    QImage m_scaled;
    OnChoose m_onChoose;
    OnClear m_onClear;
    QPushButton *m_chooseButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_changeButton = nullptr;
    QWidget *m_unsupported = nullptr;
};

} // namespace tavrel
