/*
 * Holds the texts and limits that the session code shares with script: export, method and event
 * names, option keys and values, and error messages. The static_asserts pin the length of many of
 * them at compile time, so an edited text breaks the build until its count is updated too. The
 * texts are a contract with scripts, which look them up by exact spelling and case. Some errors
 * are only beginnings or formats that the code using them completes.
 */
#ifndef SRC_SESSION_SESSION_NAMES_H_
#define SRC_SESSION_SESSION_NAMES_H_

#include <string_view>

namespace vireo::session_names {

// Counts the characters up to the terminating null and leaves that out: "_init" gives 5, although
// its array has 6 elements. Being constexpr, it can be used in the static_asserts.
constexpr size_t Length(std::string_view text) {
  return text.size();
}

// The module and its class.
inline constexpr char kModuleName[] = "session";
// Serves both as the key of the constructor in the exports and as the class name given to the
// method bindings, so one change moves both.
inline constexpr char kClassName[] = "Session";
inline constexpr char kFromPartition[] = "fromPartition";
inline constexpr char kFromPath[] = "fromPath";
// A count notices a change of length only; a replacement with the same number of characters still
// compiles.
static_assert(Length(kClassName) == 7 && Length(kFromPartition) == 13 &&
              Length(kFromPath) == 8);

// The script side's set-up of each new session, and the application's
// event that announces it.
inline constexpr char kInitHook[] = "_init";
inline constexpr char kSessionCreatedEvent[] = "session-created";
static_assert(Length(kInitHook) == 5 && Length(kSessionCreatedEvent) == 15);

// The event of a page's preconnect hint: (event, origin URL, whether the
// connection would carry credentials).
inline constexpr char kPreconnectEvent[] = "preconnect";
// The event has the same text as the method kPreconnect below. They are separate constants because
// one is emitted to listeners and the other is called by script.
static_assert(Length(kPreconnectEvent) == 10);

// Partitions named with this prefix are kept on disk.
inline constexpr char kPersistPrefix[] = "persist:";
// The colon belongs to the prefix: in "persist:mail" the first 8 characters are the prefix and
// "mail" follows. A partition called plain "persist" does not have it.
static_assert(Length(kPersistPrefix) == 8);

// Methods and accessors of the session prototype, in binding order.
inline constexpr char kIsPersistent[] = "isPersistent";
// The script spelling has SSL in capitals while the constant does not. Property lookup is
// case-sensitive, so the text must not be brought in line with the constant.
inline constexpr char kSetSslConfig[] = "setSSLConfig";
inline constexpr char kRegisterPreloadScript[] = "registerPreloadScript";
inline constexpr char kUnregisterPreloadScript[] = "unregisterPreloadScript";
inline constexpr char kGetPreloadScripts[] = "getPreloadScripts";
inline constexpr char kGetStoragePath[] = "getStoragePath";
// A separate property from getStoragePath above. Renaming one leaves the other as it was, so a
// change to the storage path's naming has to consider both.
inline constexpr char kStoragePath[] = "storagePath";
inline constexpr char kProtocol[] = "protocol";
inline constexpr char kWebRequest[] = "webRequest";
inline constexpr char kClearStorageData[] = "clearStorageData";
inline constexpr char kFlushStorageData[] = "flushStorageData";
inline constexpr char kResolveHost[] = "resolveHost";
inline constexpr char kClearHostResolverCache[] = "clearHostResolverCache";
inline constexpr char kClearAuthCache[] = "clearAuthCache";
inline constexpr char kCloseAllConnections[] = "closeAllConnections";
inline constexpr char kEnableNetworkEmulation[] = "enableNetworkEmulation";
inline constexpr char kDisableNetworkEmulation[] = "disableNetworkEmulation";
// The spell checker's settings and custom words.
inline constexpr char kGetSpellCheckerLanguages[] = "getSpellCheckerLanguages";
inline constexpr char kSetSpellCheckerLanguages[] = "setSpellCheckerLanguages";
inline constexpr char kAvailableSpellCheckerLanguages[] =
    "availableSpellCheckerLanguages";
// The text ends in URL, in capitals, unlike the constant's name.
inline constexpr char kSetSpellCheckerDictionaryDownloadUrl[] =
    "setSpellCheckerDictionaryDownloadURL";
inline constexpr char kListWordsInSpellCheckerDictionary[] =
    "listWordsInSpellCheckerDictionary";
inline constexpr char kAddWordToSpellCheckerDictionary[] =
    "addWordToSpellCheckerDictionary";
inline constexpr char kRemoveWordFromSpellCheckerDictionary[] =
    "removeWordFromSpellCheckerDictionary";
inline constexpr char kSetSpellCheckerEnabled[] = "setSpellCheckerEnabled";
inline constexpr char kIsSpellCheckerEnabled[] = "isSpellCheckerEnabled";
// The third name around the same setting, next to the set and is forms above; all three are
// distinct keys for script.
inline constexpr char kSpellCheckerEnabled[] = "spellCheckerEnabled";
// Events of a dictionary of the session's languages: (event, language).
inline constexpr char kDictionaryInitializedEvent[] =
    "spellcheck-dictionary-initialized";
inline constexpr char kDictionaryDownloadBeginEvent[] =
    "spellcheck-dictionary-download-begin";
inline constexpr char kDictionaryDownloadSuccessEvent[] =
    "spellcheck-dictionary-download-success";
inline constexpr char kDictionaryDownloadFailureEvent[] =
    "spellcheck-dictionary-download-failure";
// The success and failure names are both 38 characters long, so exchanging these two would still
// compile. Check the texts themselves when editing them.
static_assert(Length(kDictionaryInitializedEvent) == 33 &&
              Length(kDictionaryDownloadBeginEvent) == 36 &&
              Length(kDictionaryDownloadSuccessEvent) == 38 &&
              Length(kDictionaryDownloadFailureEvent) == 38);
// A language code no dictionary has: lead, the code, tail.
inline constexpr char kUnknownLanguageLead[] =
    "The spell checker knows no language for ";
// Starts with a comma because it follows the language code directly, while the lead ends with a
// space. A code of 5 characters gives a message of 40 + 5 + 30 = 75.
inline constexpr char kUnknownLanguageTail[] = ", which no dictionary supports";
inline constexpr char kBadDictionaryUrlError[] =
    "The dictionary download URL must be a valid URL, such as "
    "\"https://example.com/\"";
inline constexpr char kNoSpellCheckerError[] =
    "This session has no spell checker, so it has no custom dictionary";
// Adjacent literals are joined before counting and an escaped quote counts as one character. The
// URL error is therefore 57 characters, its last space included, plus 22 for the quoted example,
// 79 in all.
static_assert(Length(kUnknownLanguageLead) == 40 &&
              Length(kUnknownLanguageTail) == 30 &&
              Length(kBadDictionaryUrlError) == 79 &&
              Length(kNoSpellCheckerError) == 65);

// Options of the network emulation.
inline constexpr char kOfflineOption[] = "offline";
inline constexpr char kLatencyOption[] = "latency";
inline constexpr char kDownloadThroughputOption[] = "downloadThroughput";
inline constexpr char kUploadThroughputOption[] = "uploadThroughput";
static_assert(Length(kOfflineOption) == 7 && Length(kLatencyOption) == 7 &&
              Length(kDownloadThroughputOption) == 18 &&
              Length(kUploadThroughputOption) == 16);
inline constexpr char kGetCacheSize[] = "getCacheSize";
inline constexpr char kClearCache[] = "clearCache";
inline constexpr char kClearBrowsingData[] = "clearBrowsingData";
// The code caches of the pages' scripts: where they are kept, their
// clearing and its one option.
inline constexpr char kSetCodeCachePath[] = "setCodeCachePath";
inline constexpr char kClearCodeCaches[] = "clearCodeCaches";
// Plural, unlike the "url" option of the preconnect; script must use the right one for each
// method.
inline constexpr char kCodeCacheUrlsOption[] = "urls";
inline constexpr char kCodeCachePathError[] =
    "The code cache path must be an absolute path string";
static_assert(Length(kCodeCacheUrlsOption) == 4 &&
              Length(kCodeCachePathError) == 51);
// The shared compression dictionaries: the methods, the isolation-key
// options, the usage and entry keys (in the order entries are made) and
// the option errors.
inline constexpr char kGetSharedDictionaryUsageInfo[] =
    "getSharedDictionaryUsageInfo";
inline constexpr char kGetSharedDictionaryInfo[] = "getSharedDictionaryInfo";
inline constexpr char kClearSharedDictionaryCache[] =
    "clearSharedDictionaryCache";
inline constexpr char kClearSharedDictionaryCacheForIsolationKey[] =
    "clearSharedDictionaryCacheForIsolationKey";
// This key and the next are also spelled out inside the three error texts below, so renaming an
// option means editing those messages and their counts.
inline constexpr char kFrameOriginKey[] = "frameOrigin";
inline constexpr char kTopFrameSiteKey[] = "topFrameSite";
inline constexpr char kTotalSizeBytesKey[] = "totalSizeBytes";
inline constexpr char kDictionaryMatchKey[] = "match";
inline constexpr char kMatchDestinationsKey[] = "matchDestinations";
inline constexpr char kDictionaryIdKey[] = "id";
inline constexpr char kDictionaryUrlKey[] = "dictionaryUrl";
inline constexpr char kLastFetchTimeKey[] = "lastFetchTime";
inline constexpr char kResponseTimeKey[] = "responseTime";
inline constexpr char kExpirationDurationKey[] = "expirationDuration";
inline constexpr char kLastUsedTimeKey[] = "lastUsedTime";
inline constexpr char kDictionarySizeKey[] = "size";
inline constexpr char kDictionaryHashKey[] = "hash";
// The space at the end of the first literal separates "shared" from "dictionary" once the two are
// joined: 70 + 26 = 96 characters.
inline constexpr char kClearDictionaryKeyError[] =
    "Must provide frameOrigin and topFrameSite strings to clear the shared "
    "dictionary cache for a key";
// The same words as the opening 49 characters of the error above; keep the two in step when
// rewording.
inline constexpr char kDictionaryInfoKeyError[] =
    "Must provide frameOrigin and topFrameSite strings";
inline constexpr char kDictionaryKeyUrlError[] =
    "Invalid URLs provided for frameOrigin or topFrameSite";
static_assert(
    Length(kFrameOriginKey) == 11 && Length(kTopFrameSiteKey) == 12 &&
    Length(kTotalSizeBytesKey) == 14 && Length(kDictionaryMatchKey) == 5 &&
    Length(kMatchDestinationsKey) == 17 && Length(kDictionaryIdKey) == 2 &&
    Length(kDictionaryUrlKey) == 13 && Length(kLastFetchTimeKey) == 13 &&
    Length(kResponseTimeKey) == 12 && Length(kExpirationDurationKey) == 18 &&
    Length(kLastUsedTimeKey) == 12 && Length(kDictionarySizeKey) == 4 &&
    Length(kDictionaryHashKey) == 4);
static_assert(Length(kClearDictionaryKeyError) == 96 &&
              Length(kDictionaryInfoKeyError) == 49 &&
              Length(kDictionaryKeyUrlError) == 53);
// Options of the browsing-data clearing and the data types it names.
inline constexpr char kDataTypesOption[] = "dataTypes";
inline constexpr char kAvoidClosingConnectionsOption[] =
    "avoidClosingConnections";
// This option and excludeOrigins cannot be combined. kBothOriginListsError quotes both names
// literally, so it must follow any renaming.
inline constexpr char kOriginsOption[] = "origins";
inline constexpr char kExcludeOriginsOption[] = "excludeOrigins";
inline constexpr char kOriginMatchingModeOption[] = "originMatchingMode";
static_assert(Length(kDataTypesOption) == 9 &&
              Length(kAvoidClosingConnectionsOption) == 23 &&
              Length(kOriginsOption) == 7 &&
              Length(kExcludeOriginsOption) == 14 &&
              Length(kOriginMatchingModeOption) == 18);
// The two values of originMatchingMode. Both have 22 characters, so the assertion below cannot
// tell one from the other.
inline constexpr char kThirdPartiesIncluded[] = "third-parties-included";
inline constexpr char kOriginInAllContexts[] = "origin-in-all-contexts";
static_assert(Length(kThirdPartiesIncluded) == 22 &&
              Length(kOriginInAllContexts) == 22);
// These names belong to clearBrowsingData. The storage kinds further down belong to
// clearStorageData and are spelled differently, such as "localStorage" here and "localstorage"
// there, so the two lists cannot stand in for each other.
inline constexpr char kBackgroundFetchType[] = "backgroundFetch";
inline constexpr char kCacheType[] = "cache";
inline constexpr char kCookiesType[] = "cookies";
inline constexpr char kDownloadsType[] = "downloads";
inline constexpr char kFileSystemsType[] = "fileSystems";
inline constexpr char kIndexedDbType[] = "indexedDB";
inline constexpr char kLocalStorageType[] = "localStorage";
inline constexpr char kServiceWorkersType[] = "serviceWorkers";
inline constexpr char kBothOriginListsError[] =
    "Cannot provide both 'origins' and 'excludeOrigins'";
// Followed by the URL and a closing quote.
inline constexpr char kOpaqueOriginError[] = "Invalid origin: '";
// The second term counts the whole format, with "%s'" for what the user of the text appends: 17 +
// 3 = 20. With a URL of 10 characters the finished message has 17 + 10 + 1 = 28.
static_assert(Length(kBothOriginListsError) == 50 &&
              Length(kOpaqueOriginError) + Length("%s'") == 20);
inline constexpr char kClearDataFailedError[] =
    "Failed to clear data of some types";
inline constexpr char kFailedDataTypesKey[] = "failedDataTypes";
inline constexpr char kSetProxy[] = "setProxy";
inline constexpr char kResolveProxy[] = "resolveProxy";
inline constexpr char kReloadProxy[] = "reloadProxyConfig";
inline constexpr char kPreconnect[] = "preconnect";
inline constexpr char kPreconnectUrlOption[] = "url";
inline constexpr char kPreconnectSocketsOption[] = "numSockets";
static_assert(Length(kPreconnectUrlOption) == 3 &&
              Length(kPreconnectSocketsOption) == 10);
// Both bounds are inclusive, as the error below says: 1 and 6 are within the range, 0 and 7 are
// not. They are also the values that go into that message, the smaller first.
inline constexpr int kMinPreconnectSockets = 1;
inline constexpr int kMaxPreconnectSockets = 6;
inline constexpr char kPreconnectUrlError[] =
    "A preconnect needs the url option: a valid URL text.";
// A format: the bounds go in.
inline constexpr char kPreconnectSocketsError[] =
    "numSockets must be between %d and %d, inclusive";
// The format is counted with its two placeholders. Filled in with 1 and 6, each "%d" shrinks to
// one digit and the message has 45 characters.
static_assert(Length(kPreconnectUrlError) == 52 &&
              Length(kPreconnectSocketsError) == 47);
// The network log: the session's property, its members, options and
// capture modes, and its errors.
inline constexpr char kNetLogAccessor[] = "netLog";
inline constexpr char kExtensionsAccessor[] = "extensions";
// Differs from the accessor "netLog" only in its first letter: this one names the class, the other
// the session's property.
inline constexpr char kNetLogClassName[] = "NetLog";
inline constexpr char kCurrentlyLogging[] = "currentlyLogging";
inline constexpr char kStartLogging[] = "startLogging";
inline constexpr char kStopLogging[] = "stopLogging";
inline constexpr char kCaptureModeOption[] = "captureMode";
inline constexpr char kMaxFileSizeOption[] = "maxFileSize";
static_assert(Length(kCaptureModeOption) == 11 &&
              Length(kMaxFileSizeOption) == 11);
// The values of captureMode, as script writes them; the mixed case of "includeSensitive" is part
// of the value.
inline constexpr char kCaptureDefault[] = "default";
inline constexpr char kCaptureIncludeSensitive[] = "includeSensitive";
inline constexpr char kCaptureEverything[] = "everything";
static_assert(Length(kCaptureDefault) == 7 &&
              Length(kCaptureIncludeSensitive) == 16 &&
              Length(kCaptureEverything) == 10);
// Who wrote the log, in its constants.
inline constexpr char kNetLogClientName[] = "vireo net export";
static_assert(Length(kNetLogClientName) == 16);
inline constexpr char kNetLogEmptyPathError[] =
    "The path of the log file must not be empty";
inline constexpr char kNetLogCaptureModeError[] =
    "Invalid capture mode for logs";
inline constexpr char kNetLogMaxSizeError[] = "The maxFileSize is no integer";
inline constexpr char kNetLogRunningError[] =
    "The network log is already running";
inline constexpr char kNetLogNotRunningError[] = "No log is being taken.";
// The capture-mode and size errors are both 29 characters long, so these counts would not notice
// the two being exchanged.
static_assert(Length(kNetLogEmptyPathError) == 42 &&
              Length(kNetLogCaptureModeError) == 29 &&
              Length(kNetLogMaxSizeError) == 29 &&
              Length(kNetLogRunningError) == 34 &&
              Length(kNetLogNotRunningError) == 22);
inline constexpr char kSetUserAgent[] = "setUserAgent";
inline constexpr char kGetUserAgent[] = "getUserAgent";

// Options of the storage clearing and the storage kinds it names.
inline constexpr char kOriginOption[] = "origin";
inline constexpr char kStoragesOption[] = "storages";
inline constexpr char kQuotasOption[] = "quotas";
static_assert(Length(kOriginOption) == 6 && Length(kStoragesOption) == 8 &&
              Length(kQuotasOption) == 6);
inline constexpr char kTemporaryQuota[] = "temporary";
inline constexpr char kCacheStorageKind[] = "cachestorage";
inline constexpr char kCookiesKind[] = "cookies";
inline constexpr char kFileSystemKind[] = "filesystem";
// Spelled "indexdb" here, but "indexedDB" among the browsing-data types. Scripts pass these exact
// texts, so each method keeps its own spelling.
inline constexpr char kIndexedDbKind[] = "indexdb";
inline constexpr char kLocalStorageKind[] = "localstorage";
inline constexpr char kServiceWorkersKind[] = "serviceworkers";
inline constexpr char kShaderCacheKind[] = "shadercache";
inline constexpr char kSetPermissionRequestHandler[] =
    "setPermissionRequestHandler";
inline constexpr char kSetPermissionCheckHandler[] =
    "setPermissionCheckHandler";
inline constexpr char kSetDevicePermissionHandler[] =
    "setDevicePermissionHandler";
// USB is in capitals in the script name, unlike in the constant.
inline constexpr char kSetUsbProtectedClassesHandler[] =
    "setUSBProtectedClassesHandler";
inline constexpr char kSetBluetoothPairingHandler[] =
    "setBluetoothPairingHandler";
inline constexpr char kSetDisplayMediaRequestHandler[] =
    "setDisplayMediaRequestHandler";
inline constexpr char kSetCertificateVerifyProc[] = "setCertificateVerifyProc";

// Errors.
inline constexpr char kNotReadyError[] =
    "Sessions are available only once app is ready.";
// Script obtains sessions through fromPartition and fromPath instead of the exported constructor.
inline constexpr char kConstructorError[] =
    "Session objects cannot be created with 'new'";
inline constexpr char kEmptyPathError[] = "The storage path is missing";
// Kept apart from the missing-path error above, so script can tell an absent path from a relative
// one.
inline constexpr char kRelativePathError[] =
    "The storage path must be absolute";
static_assert(Length(kNotReadyError) == 46 && Length(kConstructorError) == 44 &&
              Length(kEmptyPathError) == 27 &&
              Length(kRelativePathError) == 33);

// The hooks' setters take a function or null; anything else throws this.
inline constexpr char kHookArgumentError[] = "Must pass null or function";
static_assert(Length(kHookArgumentError) == 26);
// The display-media setter has a message of its own, so changing the shared text above does not
// alter this one.
inline constexpr char kDisplayMediaHookArgumentError[] =
    "Display media request handler must be a function or null";
static_assert(Length(kDisplayMediaHookArgumentError) == 56);
// The answer's two members, each a source `{id, name}` or a frame object.
inline constexpr char kDisplayMediaVideoKey[] = "video";
inline constexpr char kDisplayMediaAudioKey[] = "audio";
// The same text as kDictionaryIdKey and kPreloadIdKey. Each kind of object has its own constant,
// so the key of one can change without touching the others.
inline constexpr char kDisplayMediaIdKey[] = "id";
inline constexpr char kDisplayMediaNameKey[] = "name";
static_assert(Length(kDisplayMediaVideoKey) == 5 &&
              Length(kDisplayMediaAudioKey) == 5);
// The protected-USB-classes hook's argument: the one key of its object.
inline constexpr char kProtectedClassesKey[] = "protectedClasses";
// The frame a pairing prompt is for.
inline constexpr char kPairingFrameKey[] = "frame";
static_assert(Length(kProtectedClassesKey) == 16);

// The certificate verification procedure's request.
inline constexpr char kCertHostnameKey[] = "hostname";
inline constexpr char kCertCertificateKey[] = "certificate";
inline constexpr char kCertValidatedCertificateKey[] = "validatedCertificate";
inline constexpr char kCertKnownRootKey[] = "isIssuedByKnownRoot";
inline constexpr char kCertVerificationResultKey[] = "verificationResult";
inline constexpr char kCertErrorCodeKey[] = "errorCode";

// Preload scripts: the keys of a script's record and its two types.
inline constexpr char kPreloadTypeKey[] = "type";
inline constexpr char kPreloadFilePathKey[] = "filePath";
inline constexpr char kPreloadIdKey[] = "id";
// Goes with the two relative-path texts below: one is the error that refuses such a path, the
// other the log line for one that was accepted.
inline constexpr char kPreloadAllowRelativeKey[] = "allowRelativePath";
static_assert(Length(kPreloadTypeKey) == 4);
// The two values of the "type" key. The second contains a hyphen, unlike the camel-case keys
// around it.
inline constexpr char kFramePreloadType[] = "frame";
inline constexpr char kServiceWorkerPreloadType[] = "service-worker";

// Preload-script errors and the log line; each is followed by the id or
// the path it is about.
inline constexpr char kDuplicatePreloadIdError[] =
    "A preload script with the id is already registered: ";
inline constexpr char kRelativePreloadPathError[] =
    "The preload script path must be absolute: ";
inline constexpr char kUnknownPreloadIdError[] =
    "No preload script with this id is registered for session: ";
inline constexpr char kRelativePreloadPathLog[] =
    "Relative preload script path, accepted: ";
// The counts include the colon and the space at the end, which keep the appended id or path apart
// from the words. With a UUID of 36 characters the duplicate-id error comes to 52 + 36 = 88.
static_assert(Length(kDuplicatePreloadIdError) == 52 &&
              Length(kRelativePreloadPathError) == 42 &&
              Length(kUnknownPreloadIdError) == 58 &&
              Length(kRelativePreloadPathLog) == 40);

// TLS settings: keys of the script object and the version texts.
inline constexpr char kSslMinVersionKey[] = "minVersion";
inline constexpr char kSslMaxVersionKey[] = "maxVersion";
// An array of numbers of which the low 16 bits are used, so 65537 names the same suite as 1.
inline constexpr char kSslDisabledCipherSuitesKey[] = "disabledCipherSuites";
static_assert(Length(kSslMinVersionKey) == 10 &&
              Length(kSslMaxVersionKey) == 10 &&
              Length(kSslDisabledCipherSuitesKey) == 20);
// The order of the two versions matters to SslVersionFromText, which gives 0 for the first text
// and 1 for the second. The match is on the whole text, so other spellings of a version are
// refused.
inline constexpr char kTls12[] = "tls1.2";
inline constexpr char kTls13[] = "tls1.3";

}  // namespace vireo::session_names

#endif  // SRC_SESSION_SESSION_NAMES_H_
