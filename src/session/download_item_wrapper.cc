/*
 * Gives script one object per engine download, through which it follows, controls and configures
 * that download. GetOrCreate finds or builds the object, the constructor makes it an observer of
 * the item and leaves a weak link in the item's user data, and Lookup follows that link back.
 * Engine updates arrive in OnDownloadUpdated and leave as script events, while script calls that
 * need the item go through ItemOrThrow. A pin holds the script wrapper until the download is done
 * or destroyed; after that, collection may delete the object, and the destructor removes an item
 * that is still there.
 */
#include "src/session/download_item_wrapper.h"

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-primitive.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/base/supports_user_data.h"
#include "platform/gin/converter.h"
#include "platform/network/net/base/filename_util.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/emit_on_wrapper.h"
#include "src/bridge/emitter_template_builder.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/session/download_names.h"

namespace vireo {

namespace names = download_names;

namespace {

// The item's link back to its object; the item owns it, never the object.
class DownloadItemUserData : public base::SupportsUserData::Data {
 public:
  explicit DownloadItemUserData(base::WeakPtr<DownloadItemWrapper> wrapper)
      : wrapper_(std::move(wrapper)) {}
  // Null once the wrapper object has invalidated its weak pointers, even though this record stays
  // in the item.
  DownloadItemWrapper* get() const { return wrapper_.get(); }

 private:
  // Weak because the item owns this record and can outlive the object it points to.
  base::WeakPtr<DownloadItemWrapper> wrapper_;
};

// Shared by all download objects and null until SetDialogSettingsConverters runs, so both script
// methods that use them test for null first.
DownloadItemWrapper::DialogSettingsReader g_settings_reader = nullptr;
DownloadItemWrapper::DialogSettingsWriter g_settings_writer = nullptr;

// Microseconds between 1601-01-01 and 1970-01-01 UTC.
constexpr int64_t kUnixEpochOffset = 11644473600000000;

}  // namespace

gin::WrapperInfo DownloadItemWrapper::kWrapperInfo;
// Only the address serves as the user data key; the value is not read.
const char DownloadItemWrapper::kUserDataKey = 0;

const char* DownloadStateToText(download::DownloadState state) {
  switch (state) {
    case download::DownloadState::kInProgress:
      return names::kProgressing;
    case download::DownloadState::kComplete:
      return names::kCompleted;
    case download::DownloadState::kCancelled:
      return names::kCancelled;
    case download::DownloadState::kInterrupted:
      return names::kInterrupted;
  }
  return "";
}

// The sentinels must be handled before the arithmetic: the smallest time minus the epoch offset
// would overflow the 64-bit count. For an ordinary time, 11644473601500000 microseconds since 1601
// less the offset leaves 1500000, which gives 1.5 seconds.
double DownloadTimeToSeconds(base::Time time) {
  if (time.is_null()) {
    return 0;
  }
  if (time == base::Time::Max()) {
    return std::numeric_limits<double>::infinity();
  }
  if (time == base::Time::Min()) {
    return -std::numeric_limits<double>::infinity();
  }
  // The subtraction is done in integers and only the smaller result becomes a double, which keeps
  // more of the sub-second part.
  return static_cast<double>(time.ToDeltaSinceWindowsEpoch().InMicroseconds() -
                             kUnixEpochOffset) /
         1000000.0;
}

// static
DownloadItemWrapper::Created DownloadItemWrapper::GetOrCreate(
    v8::Isolate* isolate,
    download::DownloadItem* item) {
  // An object that already exists is returned without a new pin, so asking again for a finished
  // download does not keep it alive.
  if (DownloadItemWrapper* existing = Lookup(item)) {
    v8::Local<v8::Object> wrapper =
        existing->EnsureWrapper(isolate, &kWrapperInfo);
    if (wrapper.IsEmpty()) {
      return {};
    }
    return {wrapper, existing};
  }
  // No smart pointer holds the object: its lifetime belongs to the wrapper machinery, so it must
  // not be deleted or touched here after a failed EnsureWrapper.
  auto* object = new DownloadItemWrapper(isolate, item);
  // Without a wrapper the machinery has deleted the object already.
  v8::Local<v8::Object> wrapper = object->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return {};
  }
  object->Pin(isolate);
  return {wrapper, object};
}

// static
DownloadItemWrapper* DownloadItemWrapper::Lookup(download::DownloadItem* item) {
  // The cast relies on the constructor being the one place that stores data under this key, and on
  // it storing this type.
  auto* data =
      static_cast<DownloadItemUserData*>(item->GetUserData(&kUserDataKey));
  return data ? data->get() : nullptr;
}

// static
void DownloadItemWrapper::SetDialogSettingsConverters(
    DialogSettingsReader reader,
    DialogSettingsWriter writer) {
  g_settings_reader = reader;
  g_settings_writer = writer;
}

// The body runs after all members are initialised, so weak_factory_ can hand out pointers here
// although it is declared last.
DownloadItemWrapper::DownloadItemWrapper(v8::Isolate* isolate,
                                         download::DownloadItem* item)
    : item_(item), isolate_(isolate) {
  item_->AddObserver(this);
  item_->SetUserData(&kUserDataKey, std::make_unique<DownloadItemUserData>(
                                        weak_factory_.GetWeakPtr()));
}

// The order matters. Weak pointers go first, so a Lookup made while the item is being removed
// finds null instead of a half-destroyed object. The observer is unregistered before Remove(), so
// the removal sends no callback into this destructor. When the engine destroyed the item earlier,
// item_ is null and there is nothing to remove.
DownloadItemWrapper::~DownloadItemWrapper() {
  weak_factory_.InvalidateWeakPtrs();
  if (download::DownloadItem* item = item_) {
    item_ = nullptr;
    item->RemoveObserver(this);
    // Nobody can reach the download any more: it goes from its manager.
    item->Remove();
  }
  isolate_ = nullptr;
  pin_.Reset();
}

// An empty path is a valid value and means that no save path is set.
void DownloadItemWrapper::SetSavePath(const base::FilePath& path) {
  save_path_ = path;
}

void DownloadItemWrapper::StoreSaveDialogOptions(
    const FileDialogSettings& settings) {
  dialog_settings_ = settings;
}

// Turns the wrapper into a strong global handle, which stops the collector from taking it while
// the download runs. The handle scope frees the temporary local handle, and without a wrapper the
// pin is left as it was.
void DownloadItemWrapper::Pin(v8::Isolate* isolate) {
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (!wrapper.IsEmpty()) {
    pin_.Reset(isolate, wrapper);
  }
}

// Does not delete anything itself; it only lets the wrapper be collected once script holds no
// reference either.
void DownloadItemWrapper::Unpin() {
  pin_.Reset();
}

// Sends either the done or the updated event for one notification, not both, with the state text
// as its argument.
void DownloadItemWrapper::OnDownloadUpdated(download::DownloadItem* item) {
  const char* state = DownloadStateToText(item->GetState());
  if (item->IsDone()) {
    // A handler runs arbitrary script, which may end in this object's deletion, so the weak
    // pointer is taken before the event and tested before any member is used again.
    base::WeakPtr<DownloadItemWrapper> self = weak_factory_.GetWeakPtr();
    EmitOnWrapper(this, names::kDoneEvent, std::string(state));
    if (self) {
      Unpin();
    }
    return;
  }
  EmitOnWrapper(this, names::kUpdatedEvent, std::string(state));
}

// The object may live on in script after this. Clearing item_ makes later calls throw, and keeps
// the destructor from calling Remove() on a deleted item.
void DownloadItemWrapper::OnDownloadDestroyed(download::DownloadItem* item) {
  item->RemoveObserver(this);
  item_ = nullptr;
  Unpin();
}

// Callers must handle null and return some plain value, which script does not see because the
// exception is pending. While execution is terminating no error is raised, but a missing item
// still gives null.
download::DownloadItem* DownloadItemWrapper::ItemOrThrow(v8::Isolate* isolate) {
  if (!item_ && !isolate->IsExecutionTerminating()) {
    JsErrorRaiser(isolate).RaiseError(names::kItemGoneError);
  }
  return item_;
}

gin::ObjectTemplateBuilder DownloadItemWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kClassName};
  using W = DownloadItemWrapper;
  auto method = [&](auto function) {
    return CreateMethodTemplate(isolate, function, options);
  };
  // The savePath property uses the same two functions as setSavePath and getSavePath, so both
  // routes read and write the one stored path.
  return MakeEmitterTemplateBuilder(isolate, &kWrapperInfo, names::kClassName)
      .SetMethod(names::kPause, method(&W::PauseItem))
      .SetMethod(names::kIsPaused, method(&W::IsPausedItem))
      .SetMethod(names::kResume, method(&W::ResumeItem))
      .SetMethod(names::kCanResume, method(&W::CanResumeItem))
      .SetMethod(names::kCancel, method(&W::CancelItem))
      .SetMethod(names::kGetCurrentBytesPerSecond, method(&W::GetCurrentSpeed))
      .SetMethod(names::kGetReceivedBytes, method(&W::GetReceivedBytes))
      .SetMethod(names::kGetTotalBytes, method(&W::GetTotalBytes))
      .SetMethod(names::kGetPercentComplete, method(&W::GetPercentComplete))
      .SetMethod(names::kGetMimeType, method(&W::GetMimeType))
      .SetMethod(names::kHasUserGesture, method(&W::HasUserGesture))
      .SetMethod(names::kGetFilename, method(&W::GetFilename))
      .SetMethod(names::kGetContentDisposition,
                 method(&W::GetContentDisposition))
      .SetMethod(names::kGetUrl, method(&W::GetUrl))
      .SetMethod(names::kGetUrlChain, method(&W::GetUrlChain))
      .SetMethod(names::kGetState, method(&W::GetStateText))
      .SetMethod(names::kIsDone, method(&W::IsDoneItem))
      .SetMethod(names::kSetSavePath, method(&W::SetSavePathFromScript))
      .SetMethod(names::kGetSavePath, method(&W::GetSavePathForScript))
      .SetProperty(names::kSavePath, method(&W::GetSavePathForScript),
                   method(&W::SetSavePathFromScript))
      .SetMethod(names::kSetSaveDialogOptions,
                 method(&W::SetSaveDialogOptionsFromScript))
      .SetMethod(names::kGetSaveDialogOptions,
                 method(&W::GetSaveDialogOptionsForScript))
      .SetMethod(names::kGetLastModifiedTime, method(&W::GetLastModifiedTime))
      .SetMethod(names::kGetETag, method(&W::GetETag))
      .SetMethod(names::kGetStartTime, method(&W::GetStartTime))
      .SetMethod(names::kGetEndTime, method(&W::GetEndTime));
}

const char* DownloadItemWrapper::GetTypeName() {
  return names::kClassName;
}

void DownloadItemWrapper::PauseItem(v8::Isolate* isolate) {
  if (download::DownloadItem* item = ItemOrThrow(isolate)) {
    item->Pause();
  }
}

// With the item gone this gives false with the error pending; the other yes-or-no methods follow
// the same pattern.
bool DownloadItemWrapper::IsPausedItem(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  return item && item->IsPaused();
}

void DownloadItemWrapper::ResumeItem(v8::Isolate* isolate) {
  if (download::DownloadItem* item = ItemOrThrow(isolate)) {
    // Marks the resume as asked for by the user, as CancelItem does for a cancel.
    item->Resume(/*user_resume=*/true);
  }
}

bool DownloadItemWrapper::CanResumeItem(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  return item && item->CanResume();
}

void DownloadItemWrapper::CancelItem(v8::Isolate* isolate) {
  if (download::DownloadItem* item = ItemOrThrow(isolate)) {
    item->Cancel(/*user_cancel=*/true);
  }
}

double DownloadItemWrapper::GetCurrentSpeed(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  return item ? static_cast<double>(item->CurrentSpeed()) : 0;
}

// Byte counts go to script as doubles, which are exact for whole numbers up to 2^53, or
// 9007199254740992, far beyond the 2147483647 a signed 32-bit integer could hold.
double DownloadItemWrapper::GetReceivedBytes(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  return item ? static_cast<double>(item->GetReceivedBytes()) : 0;
}

double DownloadItemWrapper::GetTotalBytes(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  return item ? static_cast<double>(item->GetTotalBytes()) : 0;
}

int32_t DownloadItemWrapper::GetPercentComplete(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  return item ? item->PercentComplete() : 0;
}

std::string DownloadItemWrapper::GetMimeType(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  return item ? item->GetMimeType() : std::string();
}

bool DownloadItemWrapper::HasUserGesture(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  return item && item->HasUserGesture();
}

// Works the name out anew on each call from the URL, the content disposition, the suggested name
// and the MIME type, with the default name as fallback. It does not look at save_path_, so setting
// a save path leaves this result unchanged.
std::string DownloadItemWrapper::GetFilename(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  if (!item) {
    return {};
  }
  return net::GenerateFileName(item->GetURL(), item->GetContentDisposition(),
                               std::string(), item->GetSuggestedFilename(),
                               item->GetMimeType(), names::kDefaultFileName)
      .AsUTF8Unsafe();
}

std::string DownloadItemWrapper::GetContentDisposition(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  return item ? item->GetContentDisposition() : std::string();
}

std::string DownloadItemWrapper::GetUrl(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  return item ? item->GetURL().spec() : std::string();
}

// Copies the chain into a new script array in the engine's order, so script may change the array
// without affecting the item.
v8::Local<v8::Value> DownloadItemWrapper::GetUrlChain(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  if (!item) {
    return v8::Undefined(isolate);
  }
  const std::vector<GURL>& chain = item->GetUrlChain();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array =
      v8::Array::New(isolate, static_cast<int>(chain.size()));
  for (size_t i = 0; i < chain.size(); ++i) {
    // Set() gives an empty result when it throws; FromMaybe(false) treats that like a plain
    // failure, and no half-filled array is returned.
    if (!array
             ->Set(context, static_cast<uint32_t>(i),
                   gin::StringToV8(isolate, chain[i].spec()))
             .FromMaybe(false)) {
      return v8::Undefined(isolate);
    }
  }
  return array;
}

std::string DownloadItemWrapper::GetStateText(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  return item ? DownloadStateToText(item->GetState()) : std::string();
}

bool DownloadItemWrapper::IsDoneItem(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  return item && item->IsDone();
}

// Does not ask for the item, so the path can still be set after the engine has deleted it. A
// missing argument is a TypeError, whereas an explicit null skips the conversion and leaves the
// path empty.
void DownloadItemWrapper::SetSavePathFromScript(gin::Arguments* args) {
  v8::Local<v8::Value> value;
  base::FilePath path;
  if (!args->GetNext(&value) ||
      (!value->IsNull() && !ConvertToFilePath(args->isolate(), value, &path))) {
    JsErrorRaiser(args->isolate()).RaiseTypeError(names::kSavePathTypeError);
    return;
  }
  // Null and "" both clear it.
  SetSavePath(path);
}

// An unset path comes back as an empty string; undefined appears only when the script string could
// not be made.
v8::Local<v8::Value> DownloadItemWrapper::GetSavePathForScript(
    v8::Isolate* isolate) {
  v8::Local<v8::Value> text =
      ConvertWideStringToV8(isolate, save_path_.AsUTF16Unsafe());
  return text.IsEmpty() ? v8::Local<v8::Value>(v8::Undefined(isolate)) : text;
}

void DownloadItemWrapper::SetSaveDialogOptionsFromScript(gin::Arguments* args) {
  v8::Local<v8::Value> value;
  FileDialogSettings settings;
  // The order of the tests keeps a null reader from being called. The reader fills a local copy,
  // so a failed read leaves the stored settings as they were.
  if (!args->GetNext(&value) || !g_settings_reader ||
      !g_settings_reader(args->isolate(), value, &settings)) {
    ThrowErrorForNextArgument(args);
    return;
  }
  StoreSaveDialogOptions(settings);
}

// Before the converters are installed, script gets a new empty object here rather than an error.
v8::Local<v8::Value> DownloadItemWrapper::GetSaveDialogOptionsForScript(
    v8::Isolate* isolate) {
  if (!g_settings_writer) {
    return v8::Object::New(isolate);
  }
  return g_settings_writer(isolate, dialog_settings_);
}

// Passes on the engine's text unparsed, unlike the start and end times, which are numbers.
std::string DownloadItemWrapper::GetLastModifiedTime(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  return item ? item->GetLastModifiedTime() : std::string();
}

std::string DownloadItemWrapper::GetETag(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  return item ? item->GetETag() : std::string();
}

// The result 0 can mean a null start time or a missing item; only the latter comes with an
// exception.
double DownloadItemWrapper::GetStartTime(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  return item ? DownloadTimeToSeconds(item->GetStartTime()) : 0;
}

// A null end time likewise reads as 0, so it should not be taken for a real moment.
double DownloadItemWrapper::GetEndTime(v8::Isolate* isolate) {
  download::DownloadItem* item = ItemOrThrow(isolate);
  return item ? DownloadTimeToSeconds(item->GetEndTime()) : 0;
}

}  // namespace vireo
