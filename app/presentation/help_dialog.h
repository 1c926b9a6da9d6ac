#pragma once

#include "app/presentation/setup_dialog_card.h"

#include <functional>
#include <string>

namespace tavrel {

// The reference guides, one row each with an "open in a new window" icon at its end. Tapping a
// row opens its guide through openGuide, then closes the dialog with true. Named "dialog.help";
// its rows "dialog.help.orvantGuide" and "dialog.help.lumenoGuide".
class HelpDialog final : public SetupDialogCard<bool>
{
    Q_OBJECT

public:
    static constexpr int kListWidth = 400;

    HelpDialog(std::function<void(const std::string &assetPath)> openGuide, OnClose onClose,
               QWidget *parent = nullptr);

private:
    std::function<void(const std::string &assetPath)> m_openGuide;
};

} // namespace tavrel
