#pragma once

#include <QWidget>

namespace tavrel {

// The box of a text field: a 1-wide outline with rounded corners, black, the primary colour
// while the field inside has the focus, the error colour while its text is refused.
class OutlinedFieldBox final : public QWidget
{
public:
    explicit OutlinedFieldBox(QWidget *parent = nullptr);

    // Repaints the outline as input gains and loses the focus.
    void watchFocusOf(QWidget *input);
    void setError(bool error);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_error = false;
};

} // namespace tavrel
