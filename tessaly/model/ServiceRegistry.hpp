#pragma once

// The process-wide service locator. The application creates its table owners
// and managers at start-up and registers them here in a fixed order; other
// parts find their collaborators by type (or, rarely, by name) instead of
// holding references to each other.
//
// Order is part of the contract: the application starts, migrates and stops its
// services in registration order, so replacing a once-per-class service keeps
// the old entry's position.
//
// Lookups may come from any thread while the main thread registers or removes a
// service (the call-sign lookup service is swapped at run time). The list is an
// immutable snapshot that writers replace under a lock; a lookup walks the
// snapshot it took when it began, so it never sees a half-changed list.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tessaly/Errors.hpp"

namespace tessaly {

// Root of every object the registry can hold. Interfaces that services
// implement need not derive from it: a look-up by an interface type finds any
// registered service whose class also implements that interface.
class Service {
public:
    virtual ~Service() = default;

    // The name of an entry registered without one: the class name and the
    // object's address, e.g. "<orvia::WeatherService: 0x5581c0a3e2b0>".
    virtual std::string description() const;
};

// A service of which the registry keeps at most one instance per concrete
// class. The registry never calls these; the application starts every
// registered singleton in registration order and shuts them down in the same
// order. Both may throw.
class ServiceSingleton : public virtual Service {
public:
    virtual void startup() = 0;
    virtual void shutdown() = 0;
};

// Carries no message of its own: it describes itself with the generic text of
// such an error, and shows in logs by its case name (toString()).
class ServiceRegistryError : public Error {
public:
    enum class Case { serviceTypeNotFound, serviceNameNotFound };

    static ServiceRegistryError serviceTypeNotFound() { return ServiceRegistryError(Case::serviceTypeNotFound); }
    static ServiceRegistryError serviceNameNotFound() { return ServiceRegistryError(Case::serviceNameNotFound); }

    Case errorCase() const { return case_; }

    friend bool operator==(const ServiceRegistryError& a, const ServiceRegistryError& b) {
        return a.case_ == b.case_;
    }

private:
    explicit ServiceRegistryError(Case c);

    Case case_;
};

// The case name, as it appears in logs ("serviceTypeNotFound").
std::string_view toString(ServiceRegistryError::Case c);

class ServiceRegistry {
public:
    // An empty registry. The application uses shared(); tests make their own.
    ServiceRegistry();
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    // The one registry of the process, created empty on first use.
    static ServiceRegistry& shared();
    // registerService() on shared().
    static void registerSharedService(std::shared_ptr<Service> service,
                                      std::optional<std::string> name = std::nullopt);

    // Appends the service under `name` (or its description()). A
    // ServiceSingleton replaces, in place, the first entry holding an object of
    // exactly the same class; any other service is appended even when the
    // same object is registered already. Does not start anything; a null
    // service is ignored.
    void registerService(std::shared_ptr<Service> service, std::optional<std::string> name = std::nullopt);

    // The first registered service usable as T (T itself, a class derived from
    // it, or a class that also implements the interface T), or null.
    template <class T>
    std::shared_ptr<T> findService() const;
    // As findService<T>(), but throws ServiceRegistryError serviceTypeNotFound.
    template <class T>
    std::shared_ptr<T> getService() const;

    // The service of the first entry named exactly `name`, when it is usable as
    // T; null otherwise, even if a later entry of that name would be.
    template <class T>
    std::shared_ptr<T> findService(std::string_view name) const;
    // As findService<T>(name), but throws ServiceRegistryError serviceNameNotFound.
    template <class T>
    std::shared_ptr<T> getService(std::string_view name) const;

    // Every service usable as T, in registration order. A new list: later
    // changes of the registry do not show in it.
    template <class T>
    std::vector<std::shared_ptr<T>> findAllServices() const;
    std::vector<std::shared_ptr<Service>> allServices() const;

    // Removes the first entry holding this very object (identity); later
    // entries of the same object stay. Nothing happens when it is not there.
    void unregisterService(const std::shared_ptr<Service>& service);
    // Removes the first entry whose service is usable as T.
    template <class T>
    void unregisterService();

private:
    struct Registration {
        std::string name;
        std::shared_ptr<Service> service;
    };
    using List = std::vector<Registration>;

    std::shared_ptr<const List> snapshot() const;
    void removeFirst(const std::function<bool(const std::shared_ptr<Service>&)>& matches);

    template <class T>
    static std::shared_ptr<T> as(const std::shared_ptr<Service>& service) {
        static_assert(std::is_polymorphic_v<T>, "services are found by dynamic type");
        return std::dynamic_pointer_cast<T>(service);
    }

    mutable std::mutex mutex_;  // guards the pointer, not the list: a list is never changed once published
    std::shared_ptr<const List> services_;
};

template <class T>
std::shared_ptr<T> ServiceRegistry::findService() const {
    const auto list = snapshot();  // held for the whole walk: a range-for would drop the temporary
    for (const auto& entry : *list) {
        if (auto service = as<T>(entry.service)) return service;
    }
    return nullptr;
}

template <class T>
std::shared_ptr<T> ServiceRegistry::getService() const {
    if (auto service = findService<T>()) return service;
    throw ServiceRegistryError::serviceTypeNotFound();
}

template <class T>
std::shared_ptr<T> ServiceRegistry::findService(std::string_view name) const {
    const auto list = snapshot();
    for (const auto& entry : *list) {
        if (entry.name == name) return as<T>(entry.service);
    }
    return nullptr;
}

template <class T>
std::shared_ptr<T> ServiceRegistry::getService(std::string_view name) const {
    if (auto service = findService<T>(name)) return service;
    throw ServiceRegistryError::serviceNameNotFound();
}

template <class T>
std::vector<std::shared_ptr<T>> ServiceRegistry::findAllServices() const {
    std::vector<std::shared_ptr<T>> found;
    const auto list = snapshot();
    for (const auto& entry : *list) {
        if (auto service = as<T>(entry.service)) found.push_back(std::move(service));
    }
    return found;
}

template <class T>
void ServiceRegistry::unregisterService() {
    removeFirst([](const std::shared_ptr<Service>& service) { return as<T>(service) != nullptr; });
}

}  // namespace tessaly
