#pragma once

#include "app/screens/ShowSetup/setup_page.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrel {

class BlurListener;
class PropertyField;
class TrackList;

// The tracks page: the track list and, while a track is selected, its two titles. The internal
// title is checked when its field loses the focus and reaches the store only when valid; a
// refused text stays in the field, with the reason under it, until a valid one is committed or
// another track is selected.
class TracksSetupPage final : public SetupPage
{
    Q_OBJECT

public:
    explicit TracksSetupPage(std::function<void()> onFocusReturned, QWidget *parent = nullptr);
    ~TracksSetupPage() override;

    void apply(const ShowSetupViewModel &viewModel) override;

    bool isInternalTitleValid() const { return m_internalTitleValid; }

private:
    void commitInternalTitle();
    void setInternalTitleError(const std::optional<std::string> &error);
    void returnFocus();

    std::function<void()> m_onFocusReturned;
    TrackList *m_list = nullptr;
    QWidget *m_titles = nullptr;
    QWidget *m_internalTitleBox = nullptr;
    QLineEdit *m_internalTitle = nullptr;
    QLabel *m_internalTitleError = nullptr;
    BlurListener *m_internalTitleBlur = nullptr;
    QPushButton *m_sameAsInternal = nullptr;
    PropertyField *m_title = nullptr;

    // The uid of the track the fields were last set for; none before the first apply.
    std::optional<std::string> m_fieldsTrackUid;
    bool m_internalTitleValid = true;
    // The internal titles of the other tracks.
    std::set<std::string> m_takenInternalTitles;
    std::string m_storedInternalTitle;
    std::function<void(const std::string &internalTitle)> m_onInternalTitleChanged;
    std::function<void(const std::string &title)> m_onTitleChanged;
};

} // namespace tavrel
