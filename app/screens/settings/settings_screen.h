#pragma once

#include "app/view_models/settings_screen_view_model.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tavrel {

// The settings destination: a scrolling list of the cards "Version", "Contact and Support",
// "Legal" and "Diagnostics". Its controls are named "settings.<part>": version, checkForUpdates,
// changeNotes, website, feedback, support, referenceGuide, eula, terms, privacy, licenses,
// saveLogs.
class SettingsScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsScreen(QWidget *parent = nullptr);

    void apply(const SettingsScreenViewModel &viewModel);

private:
    QWidget *versionCard();
    QWidget *contactCard();
    QWidget *legalCard();
    QWidget *diagnosticsCard();
    // A text button bound to what run does with the current view model; enabled while
    // available says so.
    QPushButton *textButton(const QString &name, const QString &text,
                            std::function<void(const SettingsScreenViewModel &)> run,
                            std::function<bool(const SettingsScreenViewModel &)> available);
    // Orange text with a pointing hand that opens url.
    QPushButton *link(const QString &name, const QString &text, std::function<QUrl()> url);

    SettingsScreenViewModel m_viewModel;
    QLabel *m_version = nullptr;
    struct Bound
    {
        QAbstractButton *button;
        std::function<bool(const SettingsScreenViewModel &)> available;
    };
    std::vector<Bound> m_bound;
};

} // namespace tavrel
