/*
 * Holds the answers the crash reporter asks for. Install registers the one client and may redirect
 * the dump directory through the path service, where GetCrashDumpDirectory later looks it up. The
 * setters store the upload settings, and the overrides hand them back as copies made under the
 * same lock. Product name and version are constants, so they are read without it.
 * BuildUploadParameters merges the stored global parameters with those constants.
 */
#include "src/common/app_crash_reporter_client.h"

#include <memory>

#include "platform/base/environment.h"
#include "platform/base/files/file_path.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/content/public/common/content_switches.h"
#include "src/common/app_path_provider.h"
#include "src/common/crash_keys.h"
#include "src/common/env_vars.h"
#include "src/common/product_info.h"

namespace vireo {

AppCrashReporterClient::AppCrashReporterClient() = default;
AppCrashReporterClient::~AppCrashReporterClient() = default;

// static
AppCrashReporterClient* AppCrashReporterClient::Get() {
  // Initialising a function-local static is thread-safe, so racing first calls still create one
  // client. Holding it by pointer means no destructor runs at exit.
  static AppCrashReporterClient* client = new AppCrashReporterClient;
  return client;
}

// static
void AppCrashReporterClient::Install() {
  // Registration comes before the early returns below, so the client is in place even when the
  // crash-dump variable is missing or empty.
  crash_reporter::SetCrashReporterClient(Get());

  std::string crash_dir;
  if (!base::Environment::Create()->GetVar(kCrashDumpsPathVariable,
                                           &crash_dir)) {
    return;
  }
  base::FilePath path = base::FilePath::FromUTF8Unsafe(crash_dir);
  // An empty path would be no usable directory; returning here keeps the one AppPathProvider
  // answers, "Minidump" under the user-data directory.
  if (path.empty()) {
    return;
  }
  base::ScopedAllowBlocking allow_blocking;
  base::PathService::Override(kCrashDumpsDir, path);
}

void AppCrashReporterClient::SetUploadUrl(const std::string& url) {
  base::AutoLock guard(lock_);
  // The address test skips the copy when a caller passes the member itself.
  if (&url != &upload_url_) {
    upload_url_ = url;
  }
}

void AppCrashReporterClient::SetUploadEnabled(bool enabled) {
  base::AutoLock guard(lock_);
  upload_enabled_ = enabled;
}

void AppCrashReporterClient::SetRateLimited(bool rate_limited) {
  base::AutoLock guard(lock_);
  rate_limited_ = rate_limited;
}

void AppCrashReporterClient::SetCompressed(bool compressed) {
  base::AutoLock guard(lock_);
  compressed_ = compressed;
}

void AppCrashReporterClient::SetGlobalParameters(
    const std::map<std::string, std::string>& parameters) {
  base::AutoLock guard(lock_);
  if (&parameters != &global_parameters_) {
    global_parameters_ = parameters;
  }
}

bool AppCrashReporterClient::IsUploadEnabled() {
  base::AutoLock guard(lock_);
  return upload_enabled_;
}

void AppCrashReporterClient::GetProductNameAndVersion(std::string* product_name,
                                                      std::string* version) {
  *product_name = kProductName;
  *version = kProductVersion;
}

void AppCrashReporterClient::GetProductNameAndVersionWide(
    std::u16string* product_name,
    std::u16string* version) {
  *product_name = base::UTF8ToUTF16(kProductName);
  *version = base::UTF8ToUTF16(kProductVersion);
}

// The lookup fills a local path first, so crash_dir stays untouched on failure. Without an
// override, asking for this key can create the directory.
bool AppCrashReporterClient::GetCrashDumpDirectory(base::FilePath* crash_dir) {
  base::FilePath path;
  if (!base::PathService::Get(kCrashDumpsDir, &path)) {
    return false;
  }
  *crash_dir = path;
  return true;
}

std::string AppCrashReporterClient::GetUploadUrl() {
  base::AutoLock guard(lock_);
  return upload_url_;
}

// The exact opposite of IsUploadEnabled, read from the same flag. Until uploads are switched on it
// answers true.
bool AppCrashReporterClient::IsUnattended() {
  base::AutoLock guard(lock_);
  return !upload_enabled_;
}

bool AppCrashReporterClient::IsRateLimited() {
  base::AutoLock guard(lock_);
  return rate_limited_;
}

bool AppCrashReporterClient::ShouldCompressUploads() {
  base::AutoLock guard(lock_);
  return compressed_;
}

// Entries already in the map survive unless a global parameter or a product value has the same
// name. With globals {"prod": "x", "a": "1"}, the result keeps "a" but "prod" ends up as
// kProductName, because the product values are written last. The inner scope holds the lock just
// for the walk over the globals.
void AppCrashReporterClient::BuildUploadParameters(
    std::map<std::string, std::string>* parameters) {
  {
    base::AutoLock guard(lock_);
    for (const auto& [key, value] : global_parameters_) {
      (*parameters)[key] = value;
    }
  }
  (*parameters)[kProductParameter] = kProductName;
  (*parameters)[kVersionParameter] = kProductVersion;
}

// An exact match against a fixed list; a process type that is not listed gets false.
bool AppCrashReporterClient::ReportsForProcessType(
    const std::string& process_type) {
  return process_type == ::switches::kRendererProcess ||
         process_type == ::switches::kUtilityProcess ||
         process_type == ::switches::kGpuProcess ||
         process_type == ::switches::kPpapiPluginProcess ||
         process_type == kNodeProcessTypeValue;
}

}  // namespace vireo
