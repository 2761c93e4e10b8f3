/*
 * Collects the optional stores for a PrefService and then creates it. Call the setters before
 * Create, since a later change does not reach a service already made.
 */
#ifndef PLATFORM_BASE_PREFS_PREF_SERVICE_FACTORY_H_
#define PLATFORM_BASE_PREFS_PREF_SERVICE_FACTORY_H_

#include <memory>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/prefs/pref_registry_simple.h"
#include "platform/base/prefs/pref_store.h"

// Code that destroys the returned unique_ptr needs the full class, so it must include
// pref_service.h.
class PrefService;

// Gathers the layers of a `PrefService` before making it.
class PrefServiceFactory {
 public:
  PrefServiceFactory();
  PrefServiceFactory(const PrefServiceFactory&) = delete;
  PrefServiceFactory& operator=(const PrefServiceFactory&) = delete;
  ~PrefServiceFactory();

  // Replaces any store set earlier; null removes the command-line layer.
  void set_command_line_prefs(scoped_refptr<PrefStore> prefs) {
    command_line_prefs_ = std::move(prefs);
  }
  void set_user_prefs(scoped_refptr<PersistentPrefStore> prefs) {
    user_prefs_ = std::move(prefs);
  }

  // Without user prefs, the service writes to memory only.
  std::unique_ptr<PrefService> Create(
      scoped_refptr<PrefRegistrySimple> registry);

 private:
  scoped_refptr<PrefStore> command_line_prefs_;
  // While null, Create makes a new in-memory store for each service.
  scoped_refptr<PersistentPrefStore> user_prefs_;
};

#endif  // PLATFORM_BASE_PREFS_PREF_SERVICE_FACTORY_H_
