#pragma once

#include <QLabel>
#include <QString>

namespace tavrel {

// The first line of a setup page: the text in the small title style with 16 px above and below
// and 8 px at the sides.
class SetupPageTitle final : public QLabel
{
    Q_OBJECT

public:
    explicit SetupPageTitle(QString text, QWidget *parent = nullptr);
};

} // namespace tavrel
