#pragma once

#include <QLabel>

namespace tavrel {

// The title of a property group, centred over the card's width: the medium title style in the
// secondary colour when highlighted, else the large body style.
class PropertyGroupTitle final : public QLabel
{
public:
    explicit PropertyGroupTitle(QWidget *parent = nullptr);

    void setTitle(const QString &title) { setText(title); }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

private:
    void applyStyle();

    bool m_highlighted = false;
};

} // namespace tavrel
