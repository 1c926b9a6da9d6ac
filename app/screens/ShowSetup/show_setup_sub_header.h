#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace tavrel {

// A section heading of a setup page: the title, a rule under it and, when there are any, the
// details in small text followed by 32 px of space.
class ShowSetupSubHeader final : public QWidget
{
    Q_OBJECT

public:
    ShowSetupSubHeader(QString title, QString details, QWidget *parent = nullptr);

    QString title() const;
    // Null when the details are empty.
    QLabel *detailsLabel() const { return m_details; }

private:
    QLabel *m_title = nullptr;
    QLabel *m_details = nullptr;
};

} // namespace tavrel
