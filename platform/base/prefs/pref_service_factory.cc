/*
 * Builds a PrefService from the stores set on the factory, and supplies a memory-only user store
 * when none was set. That stand-by store forwards values to a ValueMapPrefStore and answers the
 * file operations without doing any I/O.
 */
#include "platform/base/prefs/pref_service_factory.h"

#include <string_view>
#include <utility>

#include "platform/base/prefs/pref_service.h"
#include "platform/base/prefs/value_map_pref_store.h"

namespace {

// The user layer of a service without a file.
class InMemoryPrefStore : public PersistentPrefStore {
 public:
  // Wraps a ValueMapPrefStore instead of deriving from it, since that class is not a
  // PersistentPrefStore, which the service requires.
  InMemoryPrefStore() : values_(base::MakeRefCounted<ValueMapPrefStore>()) {}

  const base::Value* GetValue(std::string_view key) const override {
    return values_->GetValue(key);
  }
  void SetValue(std::string_view key, base::Value value) override {
    values_->SetValue(key, std::move(value));
  }
  void SetValueSilently(std::string_view key, base::Value value) override {
    values_->SetValueSilently(key, std::move(value));
  }
  void RemoveValue(std::string_view key) override { values_->RemoveValue(key); }
  PrefReadError ReadPrefs() override { return PREF_READ_ERROR_NONE; }
  void CommitPendingWrite(base::OnceClosure reply) override {
    // PrefService passes an empty closure by default, hence the test. A real one runs before this
    // call returns, as there is no write to wait for.
    if (reply) {
      std::move(reply).Run();
    }
  }

 private:
  ~InMemoryPrefStore() override = default;

  const scoped_refptr<ValueMapPrefStore> values_;
};

}  // namespace

PrefServiceFactory::PrefServiceFactory() = default;
PrefServiceFactory::~PrefServiceFactory() = default;

std::unique_ptr<PrefService> PrefServiceFactory::Create(
    scoped_refptr<PrefRegistrySimple> registry) {
  // Copied, not moved, so the factory can create again. Services made with a set user store share
  // it, while each one made without gets a fresh memory store.
  scoped_refptr<PersistentPrefStore> user_prefs = user_prefs_;
  if (!user_prefs) {
    user_prefs = base::MakeRefCounted<InMemoryPrefStore>();
  }
  return std::make_unique<PrefService>(std::move(registry), command_line_prefs_,
                                       std::move(user_prefs));
}
