#pragma once

#include <QFrame>

class QLabel;

namespace tavrel {

// A titled card: the title, a divider, a gap of 16 and the content, padded by 16 and aligned to
// the start. The settings screen and the file manager are built of them.
class SettingsCard final : public QFrame
{
    Q_OBJECT

public:
    SettingsCard(const QString &title, QWidget *content, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }

private:
    QLabel *m_title;
};

} // namespace tavrel
