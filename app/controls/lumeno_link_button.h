#pragma once

#include <QPushButton>
#include <QUrl>

#include <functional>

namespace tavrel {

// The address of the maker's page about Lumeno.
inline constexpr const char *kLumenoInfoUrl = "https://www.tavrel.app/lumeno";

// "Find out more": opens the maker's page about Lumeno through the given launcher; disabled
// without one.
class LumenoLinkButton final : public QPushButton
{
public:
    explicit LumenoLinkButton(QWidget *parent = nullptr);
    void setOnOpenUrl(std::function<void(const QUrl &)> onOpenUrl);

private:
    std::function<void(const QUrl &)> m_onOpenUrl;
};

} // namespace tavrel
