#pragma once

#include <QWidget>

namespace tavrel {

// Stands in for a destination whose screen is not built yet: its title, centred.
class PlaceholderScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit PlaceholderScreen(const QString &title, QWidget *parent = nullptr);
};

} // namespace tavrel
