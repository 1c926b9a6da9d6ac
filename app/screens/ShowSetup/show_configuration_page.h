#pragma once

#include "app/screens/ShowSetup/setup_page.h"

namespace tavrel {

class PresentationOrientation;

// The show configuration page: the custom fonts and, under them, the presentation orientation,
// in one vertically scrolling column.
class ShowConfigurationPage final : public SetupPage
{
    Q_OBJECT

public:
    // fontsManager: shown under "Custom Fonts" and given every view model; owned, may be null.
    explicit ShowConfigurationPage(SetupPage *fontsManager, QWidget *parent = nullptr);

    void apply(const ShowSetupViewModel &viewModel) override;

    PresentationOrientation *orientation() const { return m_orientation; }

private:
    SetupPage *m_fontsManager = nullptr;
    PresentationOrientation *m_orientation = nullptr;
};

} // namespace tavrel
