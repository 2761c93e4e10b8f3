#include "src/browser/app_browser_context.h"

#include <unicode/locid.h>

#include <algorithm>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "platform/base/files/file_util.h"
#include "platform/base/no_destructor.h"
#include "platform/base/path_service.h"
#include "platform/base/prefs/json_pref_store.h"
#include "platform/base/prefs/pref_registry_simple.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/prefs/pref_service_factory.h"
#include "platform/base/prefs/value_map_pref_store.h"
#include "platform/base/strings/escape.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/content/public/browser/browser_accessibility_state.h"
#include "platform/content/public/browser/download_manager.h"
#include "platform/content/public/browser/host_zoom_map.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/extensions/browser/extension_system.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/app_permission_manager.h"
#include "src/browser/browser_context_helper.h"
#include "src/browser/browser_context_names.h"
#include "src/browser/browser_names.h"
#include "src/browser/cookie_change_relay.h"
#include "src/browser/guest_view_registry.h"
#include "src/browser/media_id_salt_record.h"
#include "src/browser/scheme_handler_registry.h"
#include "src/browser/zoom_level_delegate.h"
#include "src/common/build_flags.h"

namespace vireo {

namespace names = browser_context_names;

namespace {

using Registry = std::map<AppBrowserContext::RegistryKey,
                          std::unique_ptr<AppBrowserContext>>;

// NoDestructor skips destruction at process exit, so the contexts are not freed by static
// teardown; DestroyAll has to do it while the services they use still run.
Registry& GetRegistry() {
  static base::NoDestructor<Registry> registry;
  return *registry;
}

// First member of the registry key. It keeps a partition and a storage path with the same text
// apart: a partition named "/tmp/a" and the path "/tmp/a" give two different entries.
constexpr int32_t kPartitionKind = 0;
constexpr int32_t kStoragePathKind = 1;

// The CHECK ends the process when the path key yields nothing, so the session data directory must
// be resolvable before the first partition is looked up.
base::FilePath StorageRoot() {
  base::FilePath root;
  CHECK(base::PathService::Get(kSessionDataDirPathKey, &root));
  return root;
}

// Two device records are one device when the members their type uses are
// present in both and equal.
bool DeviceGrantMatches(const base::Value::Dict& a,
                        const base::Value::Dict& b,
                        int32_t device_type) {
  // A string missing on either side counts as a mismatch, even when both sides lack it.
  auto same_string = [&](const char* key) {
    const std::string* first = a.FindString(key);
    const std::string* second = b.FindString(key);
    return first && second && *first == *second;
  };
  // Compares optionals, so an integer present on one side only is a mismatch, while two absent
  // ones compare equal.
  auto same_optional_int = [&](const char* key) {
    return a.FindInt(key) == b.FindInt(key);
  };
  // The type picks the identifying members. For 47 or 50, two records with vendor 1 and product 2
  // but serials "A" and "B" are different devices; for 49 only the device id counts. Any other
  // type matches nothing, so a grant recorded under it is never found again.
  switch (device_type) {
    case 47:
    case 50:
      return same_optional_int(names::kVendorIdKey) &&
             same_optional_int(names::kProductIdKey) &&
             same_string(names::kSerialNumberKey);
    case 49:
      return same_string(names::kDeviceIdKey);
    default:
      return false;
  }
}

// The spell-check language of the process's default locale, as
// "language-COUNTRY"; empty when ICU names no language.
std::string DefaultSpellcheckLanguage() {
  // "und" is the standard tag for an undetermined language, so it is treated like an empty one.
  const icu::Locale& locale = icu::Locale::getDefault();
  std::string language = locale.getLanguage();
  if (language.empty() || language == "und") {
    return std::string();
  }
  // The country is optional: "en" with "US" gives "en-US", while "fr" without a country stays
  // "fr".
  std::string country = locale.getCountry();
  return country.empty() ? language : language + "-" + country;
}

}  // namespace

// static
AppBrowserContext* AppBrowserContext::FindOrCreate(
    const RegistryKey& key,
    const base::FilePath& storage_path,
    bool in_memory,
    base::Value::Dict options) {
  // The path and options matter only when the context is created. A later call with the same key
  // returns the existing context and drops the options it was given.
  Registry& registry = GetRegistry();
  auto it = registry.find(key);
  // The entry may still hold null: a lookup of the same key made from inside the constructor gets
  // a null pointer instead of starting a second construction.
  if (it != registry.end()) {
    return it->second.get();
  }
  // The slot exists before the context, so a lookup during construction
  // finds the key taken.
  std::unique_ptr<AppBrowserContext>& slot = registry[key];
  // The reference to the slot stays valid even if construction adds other keys, because inserting
  // into a std::map does not move its elements.
  slot.reset(
      new AppBrowserContext(storage_path, in_memory, std::move(options)));
  return slot.get();
}

// static
AppBrowserContext* AppBrowserContext::ForPartition(const std::string& partition,
                                                   bool in_memory,
                                                   base::Value::Dict options) {
  // The directory of a persistent partition is its lower-cased name, so
  // the lower-cased name is its key: no two contexts share a directory.
  const std::string lower = base::ToLowerASCII(partition);
  // In-memory contexts and the unnamed persistent one use the root itself. A persistent partition
  // "Foo" gets the subdirectory "foo" below the partitions directory.
  base::FilePath path = StorageRoot();
  if (!in_memory && !partition.empty()) {
    path = path.Append(names::kPartitionsDirectory)
               .Append(base::EscapeFileNameComponent(lower));
  }
  // In-memory names keep their case, as they have no directory to share: "Foo" and "foo" are two
  // in-memory contexts but a single persistent one. The flag is part of the key, so the same name
  // can exist in both forms.
  return FindOrCreate(
      {kPartitionKind, in_memory ? partition : lower, in_memory}, path,
      in_memory, std::move(options));
}

// static
AppBrowserContext* AppBrowserContext::DefaultWithOptions(
    base::Value::Dict options) {
  // The empty persistent name is the key that DestroyAll looks up to single out the default
  // context.
  return ForPartition(std::string(), false, std::move(options));
}

// static
AppBrowserContext* AppBrowserContext::ForStoragePath(
    const base::FilePath& path,
    base::Value::Dict options) {
  // Without stripping, "/data/p" and "/data/p/" would become two contexts writing to one
  // directory. Case is kept, unlike in partition names.
  const base::FilePath stripped = path.StripTrailingSeparators();
  return FindOrCreate({kStoragePathKind, stripped.AsUTF8Unsafe(), false},
                      stripped, false, std::move(options));
}

// static
std::vector<AppBrowserContext*> AppBrowserContext::ListAll() {
  std::vector<AppBrowserContext*> contexts;
  for (const auto& [key, context] : GetRegistry()) {
    // A slot is null while its context is being constructed; such entries are left out. The
    // returned pointers are borrowed, the registry keeps ownership.
    if (context) {
      contexts.push_back(context.get());
    }
  }
  return contexts;
}

// static
bool AppBrowserContext::IsRegistered(const AppBrowserContext* context) {
  // Compares addresses without dereferencing the argument, so it can be asked about a pointer
  // whose context may already be gone.
  const Registry& registry = GetRegistry();
  return std::any_of(registry.begin(), registry.end(), [&](const auto& entry) {
    return entry.second.get() == context;
  });
}

// static
void AppBrowserContext::DestroyAll() {
  // Destroys the other contexts first and the default one last, so it is still alive while they
  // go.
  Registry& registry = GetRegistry();
  std::unique_ptr<AppBrowserContext> default_context;
  auto it = registry.find(RegistryKey{kPartitionKind, std::string(), false});
  if (it != registry.end()) {
    default_context = std::move(it->second);
    registry.erase(it);
  }
  // Taken out first: a destructor must not find a half-emptied registry.
  Registry others = std::move(registry);
  // A moved-from map is only guaranteed to be in a valid state, not an empty one; the explicit
  // clear makes lookups from the destructors below find nothing.
  registry.clear();
  others.clear();
  default_context.reset();
}

AppBrowserContext::AppBrowserContext(const base::FilePath& storage_path,
                                     bool in_memory,
                                     base::Value::Dict options)
    : own_pref_store_(base::MakeRefCounted<ValueMapPrefStore>()),
      browser_context_helper_(base::MakeRefCounted<BrowserContextHelper>()),
      scheme_handler_registry_(std::make_unique<SchemeHandlerRegistry>(
          BuildFlagGrantsFileSchemePrivileges())),
      storage_path_(storage_path),
      in_memory_(in_memory) {
  const base::CommandLine* command_line =
      base::CommandLine::ForCurrentProcess();
  // The option outranks the command line: with the switch present and the option set to true, the
  // cache is used.
  use_cache_ = !command_line->HasSwitch(::switches::kDisableHttpCache);
  if (std::optional<bool> cache = options.FindBool(names::kCacheOption)) {
    use_cache_ = *cache;
  }
  // A value that does not parse leaves what the parser made of it.
  int cache_size = 0;
  // A missing switch yields an empty string and thus 0, and "12abc" leaves 12.
  base::StringToInt(
      command_line->GetSwitchValueASCII(names::kDiskCacheSizeSwitch),
      &cache_size);
  max_cache_size_ = cache_size;
  // Relies on the path and in-memory flag set in the initializer list, and must precede anything
  // below that could read preferences through this context.
  InitPreferences();
  cookie_change_relay_ = std::make_unique<CookieChangeRelay>(this);
  // Persistent contexts get their extension system (with its component
  // extensions) now; in-memory ones get none.
  if (!in_memory_) {
    // Works on a context whose constructor has not returned, so code reached from here must use
    // the pointer it is handed: the registry still has null for this key.
    if (extensions::ExtensionSystem* system =
            extensions::ExtensionSystem::Get(this)) {
      system->InitForRegularProfile(/*extensions_enabled=*/true);
      system->FinishInitialization();
    }
  }
}

AppBrowserContext::~AppBrowserContext() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Observers hear of the end first, while every member is still in place.
  NotifyWillBeDestroyed();
  DestroyKeyedServices();
  // The relay listens on the partition's cookie store: it goes first.
  cookie_change_relay_.reset();
  shared_loader_factory_.reset();
  ssl_config_client_.reset();
  // Must run before prefs_ goes: the zoom delegates made by CreateZoomLevelDelegate are handed the
  // raw preferences pointer.
  ShutdownStoragePartitions();
  if (prefs_) {
    // Hands changes still waiting to be saved to the store before the service is dropped.
    prefs_->CommitPendingWrite();
  }
  device_grants_.clear();
  scheme_handler_registry_.reset();
  browser_context_helper_.reset();
  // The salt record was built on the raw prefs_ pointer, so it is released before the preferences.
  media_salt_record_.reset();
  permission_manager_.reset();
  prefs_.reset();
}

void AppBrowserContext::InitPreferences() {
  base::ScopedAllowBlocking allow_blocking;
  PrefServiceFactory factory;
  // An in-memory context's directory is the default context's: it gets
  // no file, so one file never has two writers.
  if (!in_memory_) {
    base::CreateDirectory(storage_path_);
    auto user_prefs = base::MakeRefCounted<JsonPrefStore>(
        storage_path_.Append(names::kPreferencesFileName),
        base::ThreadPool::CreateSequencedTaskRunner(
            {base::MayBlock(), base::TaskPriority::USER_VISIBLE,
             base::TaskShutdownBehavior::BLOCK_SHUTDOWN}));
    // Whatever went wrong reading, the defaults stand.
    user_prefs->ReadPrefs();
    factory.set_user_prefs(std::move(user_prefs));
  }
  factory.set_command_line_prefs(own_pref_store_);

  auto registry = base::MakeRefCounted<PrefRegistrySimple>();
  registry->RegisterFilePathPref(names::kSelectFileLastDirectory,
                                 base::FilePath());
  base::FilePath downloads;
  base::PathService::Get(content::DIR_DEFAULT_DOWNLOADS, &downloads);
  registry->RegisterFilePathPref(names::kDownloadDefaultDirectory, downloads);
  registry->RegisterListPref(names::kDownloadAutoOpenByType);
  registry->RegisterDictionaryPref(names::kDevToolsFrontendSettings);
  registry->RegisterDoublePref(names::kDevToolsZoomLevel, 0.0);
  registry->RegisterDictionaryPref(names::kDevToolsBounds,
                                   base::Value::Dict()
                                       .Set("x", 0)
                                       .Set("y", 0)
                                       .Set("width", 800)
                                       .Set("height", 600));
  registry->RegisterStringPref(
      names::kAccessibilityApiType,
      content::BrowserAccessibilityState::DefaultApiType());
  registry->RegisterDictionaryPref(names::kDevToolsFileSystemPaths);
  MediaIdSaltRecord::RegisterPrefs(registry.get());
  ZoomLevelDelegate::RegisterPrefs(registry.get());
  if (!in_memory_) {
    registry->RegisterDictionaryPref(names::kExtensionSettings);
  }
  registry->RegisterListPref(names::kSpellcheckDictionaries);
  registry->RegisterBooleanPref(names::kSpellcheckEnabled, true);
  prefs_ = factory.Create(registry);

  if (prefs_->GetList(names::kSpellcheckDictionaries).empty()) {
    std::string language = DefaultSpellcheckLanguage();
    if (!language.empty()) {
      base::Value::List languages;
      languages.Append(language);
      prefs_->Set(names::kSpellcheckDictionaries,
                  base::Value(std::move(languages)));
    }
  }
  registry->RegisterStringPref(names::kDevToolsLastOpenedDirectory, "");
}

base::FilePath AppBrowserContext::GetPath() {
  return storage_path_;
}

bool AppBrowserContext::IsOffTheRecord() {
  return in_memory_;
}

content::PermissionControllerDelegate*
AppBrowserContext::GetPermissionControllerDelegate() {
  return GetPermissionManager();
}

void AppBrowserContext::ShutdownDownloadManager() {
  GetDownloadManager()->Shutdown();
}

std::unique_ptr<content::ZoomLevelDelegate>
AppBrowserContext::CreateZoomLevelDelegate(
    const base::FilePath& partition_path) {
  // Without a delegate the zoom levels of an in-memory context are not persisted, which keeps them
  // out of the default context's file.
  if (in_memory_ || !prefs_) {
    return nullptr;
  }
  return std::make_unique<ZoomLevelDelegate>(prefs_.get(), partition_path);
}

GuestViewRegistry* AppBrowserContext::GetGuestViewRegistry() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!guest_view_registry_) {
    guest_view_registry_ = std::make_unique<GuestViewRegistry>();
  }
  return guest_view_registry_.get();
}

AppPermissionManager* AppBrowserContext::GetPermissionManager() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Created on first request and handed this context as a raw pointer; the destructor releases it
  // before the context is gone.
  if (!permission_manager_) {
    permission_manager_ = std::make_unique<AppPermissionManager>(this);
  }
  return permission_manager_.get();
}

std::string AppBrowserContext::GetMediaSalt() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Built on first use from prefs_, so it must not be called before InitPreferences has run.
  if (!media_salt_record_) {
    media_salt_record_ = std::make_unique<MediaIdSaltRecord>(prefs_.get());
  }
  return media_salt_record_->GetValue();
}

void AppBrowserContext::OverrideUserAgent(const std::string& user_agent) {
  user_agent_override_ = user_agent;
}

std::string AppBrowserContext::GetEffectiveUserAgent() const {
  // The override is an optional, so an empty string set through OverrideUserAgent still counts and
  // is returned as it is.
  if (user_agent_override_) {
    return *user_agent_override_;
  }
  AppBrowserClient* client = AppBrowserClient::Get();
  return client ? client->GetUserAgent() : std::string();
}

network::mojom::URLLoaderFactory* AppBrowserContext::GetSharedLoaderFactory() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The factory is created once and reused. The pipe is bound before anything serves its other
  // end, so calls made early simply queue in it.
  if (!shared_loader_factory_) {
    auto params = std::make_unique<network::mojom::URLLoaderFactoryParams>();
    params->process_id = 0;
    params->is_trusted = true;
    mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver =
        shared_loader_factory_.BindNewPipeAndPassReceiver();
    // The runtime's intercepting handlers and web-request listeners see
    // these loads too; without a header-client slot they take the plain
    // road.
    if (AppBrowserClient* client = AppBrowserClient::Get()) {
      // Has to come before the receiver is moved to the network context: the client gets its
      // address and can put itself in between by swapping it for another.
      client->WillCreateURLLoaderFactory(
          this, nullptr, 0,
          content::ContentBrowserClient::URLLoaderFactoryType::
              kDocumentSubResource,
          std::nullopt, &receiver, nullptr, nullptr);
    }
    GetDefaultStoragePartition()->GetNetworkContext()->CreateURLLoaderFactory(
        std::move(receiver), std::move(params));
  }
  return shared_loader_factory_.get();
}

network::mojom::SSLConfigPtr AppBrowserContext::CopySslConfig() const {
  // Hands out a copy, so the receiver owns its configuration and ssl_config_ stays intact for the
  // next update.
  return std::make_unique<network::mojom::SSLConfig>(ssl_config_);
}

void AppBrowserContext::BindSslConfigClient(
    mojo::PendingRemote<network::mojom::SSLConfigClient> client) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // A remote must be unbound before it can be bound again, so a second client replaces the first.
  // Binding sends nothing; the new client hears from this context at the next ApplySslSettings.
  ssl_config_client_.reset();
  ssl_config_client_.Bind(std::move(client));
}

void AppBrowserContext::ApplySslSettings(network::mojom::SSLConfigPtr config) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // `config` must not be null. It is stored before the notice so that the copy sent carries the
  // new values, and it is stored even when no client is bound, leaving it for later CopySslConfig
  // calls.
  ssl_config_ = std::move(*config);
  if (ssl_config_client_.is_bound()) {
    ssl_config_client_->OnSSLConfigUpdated(CopySslConfig());
  }
}

void AppBrowserContext::InstallDisplayMediaHandler(
    DisplayMediaHandler handler) {
  // Replaces any earlier handler; installing an empty one makes RunDisplayMediaRequest return
  // false again.
  display_media_handler_ = std::move(handler);
}

bool AppBrowserContext::RunDisplayMediaRequest(
    const content::MediaStreamRequest& request,
    content::MediaResponseCallback answer) {
  // `answer` was taken by value, so on false it is destroyed here without being run, and a caller
  // that moved it in cannot use it afterwards. On true the handler owns it.
  if (!display_media_handler_) {
    return false;
  }
  display_media_handler_.Run(request, std::move(answer));
  return true;
}

void AppBrowserContext::RecordDeviceGrant(const std::string& origin,
                                          const base::Value::Dict& device,
                                          int32_t device_type) {
  // Grants live in memory only, by type and then origin, and end with the context. Dict cannot be
  // copied implicitly, hence the clone. Nothing checks for duplicates, so recording a device twice
  // stores it twice.
  device_grants_[device_type][origin].push_back(device.Clone());
}

void AppBrowserContext::ForgetDeviceGrant(const std::string& origin,
                                          const base::Value::Dict& device,
                                          int32_t device_type) {
  // Uses find rather than the subscript operator, so forgetting something unknown adds no empty
  // entries.
  auto type_it = device_grants_.find(device_type);
  if (type_it == device_grants_.end()) {
    return;
  }
  auto origin_it = type_it->second.find(origin);
  if (origin_it == type_it->second.end()) {
    return;
  }
  // Removes every matching record, so one call undoes repeated grants of the same device.
  std::erase_if(origin_it->second, [&](const base::Value::Dict& granted) {
    return DeviceGrantMatches(granted, device, device_type);
  });
}

bool AppBrowserContext::HasDeviceGrant(const std::string& origin,
                                       const base::Value::Dict& device,
                                       int32_t device_type) const {
  auto type_it = device_grants_.find(device_type);
  if (type_it == device_grants_.end()) {
    return false;
  }
  auto origin_it = type_it->second.find(origin);
  if (origin_it == type_it->second.end()) {
    return false;
  }
  // Type and origin must match exactly before devices are compared: a type 49 grant with device id
  // "x" for one origin answers true there and false for any other origin.
  return std::any_of(origin_it->second.begin(), origin_it->second.end(),
                     [&](const base::Value::Dict& granted) {
                       return DeviceGrantMatches(granted, device, device_type);
                     });
}

}  // namespace vireo
