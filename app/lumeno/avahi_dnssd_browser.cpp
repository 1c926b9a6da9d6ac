/*
 * Runs a DNS-SD browse through Avahi's callbacks and turns what it finds into found, lost and
 * unavailable events. An announced service gets a resolver of its own, and it is reported as found
 * once that resolver has answered or failed, or could not be made. A removal ends a resolver still
 * running and is reported with the data last reported for the same key. The browse and resolve
 * callbacks build that key from the same five values, which is what ties their events together.
 */
#include "app/lumeno/avahi_dnssd_browser.h"

#include "core/logging/logging_manager.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace tavrel {

namespace {

// A service is one instance name on one interface and protocol.
using ServiceKey = std::tuple<AvahiIfIndex, AvahiProtocol, std::string, std::string, std::string>;

// Owns its client, browser and running resolvers. Avahi keeps the pointer to this object as
// userdata, so the object must stay where it is until the destructor has freed them.
class AvahiBrowse final : public BrowseHandle
{
public:
    AvahiBrowse(const AvahiPoll *poll, const std::string &serviceType,
                ServiceBrowser::OnEvent onEvent)
        : m_onEvent(std::move(onEvent))
    {
        int error = 0;
        m_client = avahi_client_new(poll, static_cast<AvahiClientFlags>(0), &AvahiBrowse::onClient,
                                    this, &error);
        // The handler is called from inside the constructor here, before the caller of browse()
        // has a handle, so it must not count on having one.
        if (!m_client) {
            LoggingManager::instance().general().warning(
                "DNS-SD is not available, no devices can be found.", avahi_strerror(error));
            unavailable();
            return;
        }
        // Looks on every interface, for IPv4 only; the null domain stands for Avahi's default one.
        m_browser = avahi_service_browser_new(
            m_client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, serviceType.c_str(), nullptr,
            static_cast<AvahiLookupFlags>(0), &AvahiBrowse::onBrowse, this);
        if (!m_browser) {
            LoggingManager::instance().general().warning(
                "The DNS-SD browse could not be started.",
                avahi_strerror(avahi_client_errno(m_client)));
            unavailable();
        }
    }

    ~AvahiBrowse() override
    {
        // Resolvers and browser go before the client: avahi_client_free() frees whatever still
        // belongs to the client, and these pointers would then be freed twice.
        for (auto &[key, resolver] : m_resolvers)
            avahi_service_resolver_free(resolver);
        if (m_browser)
            avahi_service_browser_free(m_browser);
        if (m_client)
            avahi_client_free(m_client);
    }

private:
    static void onClient(AvahiClient *, AvahiClientState state, void *userdata)
    {
        auto *self = static_cast<AvahiBrowse *>(userdata);
        // Avahi can call this from inside avahi_client_new(), when m_client is still null. The
        // constructor reports such a failure itself, so the check avoids a second report and
        // asking a null client for its error.
        if (state == AVAHI_CLIENT_FAILURE && self->m_client) {
            LoggingManager::instance().general().warning(
                "The connection to the DNS-SD daemon failed.",
                avahi_strerror(avahi_client_errno(self->m_client)));
            self->unavailable();
        }
    }

    static void onBrowse(AvahiServiceBrowser *, AvahiIfIndex interface, AvahiProtocol protocol,
                         AvahiBrowserEvent event, const char *name, const char *type,
                         const char *domain, AvahiLookupResultFlags, void *userdata)
    {
        auto *self = static_cast<AvahiBrowse *>(userdata);
        // Avahi passes null names with events that concern no single service, and a std::string
        // must not be made from null.
        const ServiceKey key{interface, protocol, name ? name : "", type ? type : "",
                             domain ? domain : ""};
        switch (event) {
        case AVAHI_BROWSER_NEW:
            self->resolve(key);
            break;
        case AVAHI_BROWSER_REMOVE:
            self->lose(key);
            break;
        case AVAHI_BROWSER_FAILURE:
            LoggingManager::instance().general().warning(
                "The DNS-SD browse failed.", avahi_strerror(avahi_client_errno(self->m_client)));
            self->unavailable();
            break;
        // These only tell that the first or cached results are through; the browse goes on.
        case AVAHI_BROWSER_ALL_FOR_NOW:
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
            break;
        }
    }

    void resolve(const ServiceKey &key)
    {
        // A second announcement while the first is being resolved is dropped: emplace() would keep
        // the old entry, and nothing would free the new resolver.
        if (m_resolvers.contains(key))
            return;
        const auto &[interface, protocol, name, type, domain] = key;
        AvahiServiceResolver *resolver = avahi_service_resolver_new(
            m_client, interface, protocol, name.c_str(), type.c_str(), domain.c_str(),
            AVAHI_PROTO_INET, static_cast<AvahiLookupFlags>(0), &AvahiBrowse::onResolve, this);
        // The service is still reported, by name alone with port 0, so the listener learns that it
        // exists.
        if (!resolver) {
            report(BrowseEvent::found, key, BrowsedService{name, "", 0, {}});
            return;
        }
        m_resolvers.emplace(key, resolver);
    }

    static void onResolve(AvahiServiceResolver *resolver, AvahiIfIndex interface,
                          AvahiProtocol protocol, AvahiResolverEvent event, const char *name,
                          const char *type, const char *domain, const char *hostName,
                          const AvahiAddress *address, uint16_t port, AvahiStringList *,
                          AvahiLookupResultFlags, void *userdata)
    {
        auto *self = static_cast<AvahiBrowse *>(userdata);
        const ServiceKey key{interface, protocol, name ? name : "", type ? type : "",
                             domain ? domain : ""};
        BrowsedService service{name ? name : "", "", 0, {}};
        if (event == AVAHI_RESOLVER_FOUND) {
            service.hostName = hostName ? hostName : "";
            service.port = port;
            // Only an IPv4 address is passed on; otherwise the list stays empty and the host name
            // and port still count.
            if (address && address->proto == AVAHI_PROTO_INET) {
                char text[AVAHI_ADDRESS_STR_MAX] = {};
                avahi_address_snprint(text, sizeof text, address);
                service.addresses.emplace_back(text);
            }
        }
        // A service whose host cannot be resolved is still found, without an address.
        self->m_resolvers.erase(key);
        // One answer is enough, so the resolver ends here. Its map entry has to go with it, or the
        // destructor would free it again and resolve() would ignore the service when it is next
        // announced.
        avahi_service_resolver_free(resolver);
        self->report(BrowseEvent::found, key, service);
    }

    // A lost service is reported as it was resolved, so its device can be marked lost.
    void lose(const ServiceKey &key)
    {
        // Ending a pending resolver keeps a found report from following the lost one.
        if (auto pending = m_resolvers.find(key); pending != m_resolvers.end()) {
            avahi_service_resolver_free(pending->second);
            m_resolvers.erase(pending);
        }
        // Only the name is known when the service goes away before it was resolved.
        BrowsedService service{std::get<2>(key), "", 0, {}};
        if (auto known = m_known.find(key); known != m_known.end()) {
            service = known->second;
            m_known.erase(known);
        }
        report(BrowseEvent::lost, key, service);
    }

    void unavailable()
    {
        if (m_onEvent)
            m_onEvent(BrowseEvent::unavailable, BrowsedService{});
    }

    // Stores a found service before calling the handler; lose() later takes it out again. A
    // repeated found for one key replaces the stored data.
    void report(BrowseEvent event, const ServiceKey &key, const BrowsedService &service)
    {
        if (event == BrowseEvent::found)
            m_known[key] = service;
        if (m_onEvent)
            m_onEvent(event, service);
    }

    ServiceBrowser::OnEvent m_onEvent;
    AvahiClient *m_client = nullptr;
    AvahiServiceBrowser *m_browser = nullptr;
    // Resolvers that have not answered yet, owned here.
    std::map<ServiceKey, AvahiServiceResolver *> m_resolvers;
    std::map<ServiceKey, BrowsedService> m_known;
};

} // namespace

// Each handle's client uses the poll object held by this browser, so the browser must outlive the
// handles it gives out.
std::unique_ptr<BrowseHandle> AvahiDnsSdBrowser::browse(const std::string &serviceType,
                                                        OnEvent onEvent)
{
    return std::make_unique<AvahiBrowse>(m_poll.poll(), serviceType, std::move(onEvent));
}

} // namespace tavrel
