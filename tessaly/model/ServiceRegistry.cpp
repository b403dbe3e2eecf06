#include "tessaly/model/ServiceRegistry.hpp"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <utility>

namespace tessaly {

namespace {

std::string demangled(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

std::string Service::description() const {
    char address[2 + 2 * sizeof(void*) + 1];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    std::string text = "<";
    text.append(demangled(typeid(*this))).append(": ").append(address).append(">");
    return text;
}

std::string_view toString(ServiceRegistryError::Case c) {
    switch (c) {
        case ServiceRegistryError::Case::serviceTypeNotFound: return "serviceTypeNotFound";
        case ServiceRegistryError::Case::serviceNameNotFound: return "serviceNameNotFound";
    }
    return "unknown";
}

namespace {

// The error brings no text of its own; it reads like any such error does.
std::string genericDescription(ServiceRegistryError::Case c) {
    return "The operation couldn't be completed. (Tessaly.ServiceRegistryError error " +
           std::to_string(static_cast<int>(c)) + ".)";
}

}  // namespace

ServiceRegistryError::ServiceRegistryError(Case c) : Error(genericDescription(c)), case_(c) {}

ServiceRegistry::ServiceRegistry() : services_(std::make_shared<const List>()) {}

ServiceRegistry& ServiceRegistry::shared() {
    static ServiceRegistry registry;
    return registry;
}

void ServiceRegistry::registerSharedService(std::shared_ptr<Service> service, std::optional<std::string> name) {
    shared().registerService(std::move(service), std::move(name));
}

std::shared_ptr<const ServiceRegistry::List> ServiceRegistry::snapshot() const {
    std::lock_guard lock(mutex_);
    return services_;
}

void ServiceRegistry::registerService(std::shared_ptr<Service> service, std::optional<std::string> name) {
    if (!service) return;
    Registration entry{name ? std::move(*name) : service->description(), std::move(service)};
    const bool singleton = dynamic_cast<const ServiceSingleton*>(entry.service.get()) != nullptr;
    const Service& newService = *entry.service;
    const std::type_info& type = typeid(newService);

    // Writers hold the lock across copy and publish, so two registrations
    // cannot both start from the same list and lose one of them. The list
    // replaced is released after the lock: a service it was the last owner of
    // may look the registry up while it is destroyed.
    std::shared_ptr<const List> replaced;
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>(*services_);
    auto slot = next->end();
    if (singleton) {
        for (auto it = next->begin(); it != next->end(); ++it) {
            const Service& existing = *it->service;
            if (typeid(existing) == type) {
                slot = it;
                break;
            }
        }
    }
    if (slot != next->end()) {
        *slot = std::move(entry);  // keeps the position: start and stop order depend on it
    } else {
        next->push_back(std::move(entry));
    }
    replaced = std::exchange(services_, std::move(next));
}

std::vector<std::shared_ptr<Service>> ServiceRegistry::allServices() const {
    auto list = snapshot();
    std::vector<std::shared_ptr<Service>> all;
    all.reserve(list->size());
    for (const auto& entry : *list) all.push_back(entry.service);
    return all;
}

void ServiceRegistry::unregisterService(const std::shared_ptr<Service>& service) {
    const Service* target = service.get();
    removeFirst([target](const std::shared_ptr<Service>& candidate) { return candidate.get() == target; });
}

void ServiceRegistry::removeFirst(const std::function<bool(const std::shared_ptr<Service>&)>& matches) {
    std::shared_ptr<const List> dropped;  // released after the lock, in case a destructor looks us up
    {
        std::lock_guard lock(mutex_);
        for (auto it = services_->begin(); it != services_->end(); ++it) {
            if (matches(it->service)) {
                auto next = std::make_shared<List>(*services_);
                next->erase(next->begin() + (it - services_->begin()));
                dropped = std::exchange(services_, std::move(next));
                return;
            }
        }
    }
}

}  // namespace tessaly
