#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrel {

// A service as DNS-SD describes it; names and addresses are "" or empty when not reported.
struct BrowsedService
{
    std::string name;
    std::string hostName;
    int port = 0;
    // Dotted IPv4 texts, the first one first.
    std::vector<std::string> addresses;
};

// unavailable: the system's DNS-SD service is not running (or stopped): nothing can be found.
enum class BrowseEvent { found, lost, unavailable };

// A running browse: destroying it stops the browse, and no event is reported after that.
class BrowseHandle
{
public:
    virtual ~BrowseHandle() = default;
};

// Browses DNS-SD for one service type on the UI thread's event loop, resolving every service
// found to its host, port and IPv4 addresses. A browse that cannot start, or whose service goes
// away, reports unavailable (possibly from within browse()).
class ServiceBrowser
{
public:
    using OnEvent = std::function<void(BrowseEvent event, const BrowsedService &service)>;

    virtual ~ServiceBrowser() = default;
    virtual std::unique_ptr<BrowseHandle> browse(const std::string &serviceType,
                                                 OnEvent onEvent) = 0;
};

} // namespace tavrel
