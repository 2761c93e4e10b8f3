/*
 * Puts diagnostic functions on a script's process object and runs queued next-tick work for Node
 * environments. The functions take their figures from V8, system calls or /proc when called; CPU
 * usage alone keeps state between calls, the last sample in the metrics object. For the tick work,
 * QueueEnvironmentDrain records the current environment and wakes the loop, whose callback then
 * enters each recorded context in turn. An environment that goes away must first be passed to
 * ForgetEnvironment, because the entries hold bare pointers.
 */
#include "src/browser/process_bindings.h"

#include <node.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <v8-exception.h>
#include <v8-primitive.h>
#include <v8-statistics.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/heap_snapshot.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/process_type_flags.h"
#include "src/bridge/scoped_browser_locker.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_lifecycle.h"
#include "src/browser/process_bindings_names.h"
#include "src/browser/process_memory.h"
#include "src/common/file_replacement.h"
#include "src/common/package_identity.h"

namespace vireo {

v8::Local<v8::Object> ProcessMemoryFiguresToV8(
    v8::Isolate* isolate,
    const ProcessMemoryFigures& figures) {
  ScriptDictionary dict = ScriptDictionary::CreateEmpty(isolate);
  dict.Set(process_names::kResidentSet,
           static_cast<uint32_t>(figures.resident_set));
  dict.Set(process_names::kPrivate,
           static_cast<uint32_t>(figures.private_bytes));
  dict.Set(process_names::kShared, static_cast<uint32_t>(figures.shared));
  return dict.GetHandle();
}

namespace {

namespace names = process_names;

// Figures of a `Key: value kB` file under /proc, in KB; empty when absent.
std::optional<uint64_t> ReadProcKilobytes(const char* path,
                                          std::string_view key) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    // The colon keeps a key from matching a longer one that starts with it, and the size test
    // keeps the index in range.
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
        line[key.size()] == ':') {
      // stoull skips the leading blanks and stops at the unit: "MemTotal:   16384 kB" gives 16384.
      return std::stoull(line.substr(key.size() + 1));
    }
  }
  return std::nullopt;
}

// The package identity of application packages, as toasts see it too.
bool HasPackageIdentity() {
  return IsRunningPackaged();
}

int64_t NowMicroseconds() {
  // The monotonic clock does not jump when the system time is set, which the differences in
  // GetUsagePercent rely on. 2 s and 500999 ns give 2000500.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

// The null store is the point: the sanitizers leave it to the crash path.
[[noreturn]] __attribute__((no_sanitize("null"))) void
FaultProcessAtNullAddress() {
  // Through a volatile pointer so that the store is not optimised away.
  volatile int* volatile address = nullptr;
  *address = 0;
  // Keeps the noreturn promise should the store go through.
  __builtin_trap();
}

[[noreturn]] void SleepForever() {
  // A signal can cut one sleep short, so the loop starts another. The calling thread stays blocked
  // while using almost no processor time.
  while (true) {
    usleep(1000000);
  }
}

// Milliseconds since the Unix epoch, from the start ticks after boot.
v8::Local<v8::Value> ProcessCreationTimeToJs(v8::Isolate* isolate) {
  std::ifstream stat_file("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(stat_file)),
                   std::istreambuf_iterator<char>());
  // The command name may hold blanks; the fields after it do not.
  size_t name_end = stat.rfind(')');
  std::optional<uint64_t> boot_time;
  std::ifstream system_stat("/proc/stat");
  std::string line;
  while (std::getline(system_stat, line)) {
    if (line.rfind("btime ", 0) == 0) {
      boot_time = std::stoull(line.substr(6));
    }
  }
  long ticks_per_second = sysconf(_SC_CLK_TCK);
  if (name_end == std::string::npos || !boot_time || ticks_per_second <= 0) {
    return v8::Null(isolate);
  }
  // The last parenthesis is used because the name may contain some itself; adding 2 skips it and
  // the blank after it, so field 3 comes first.
  std::istringstream fields(stat.substr(name_end + 2));
  std::string field;
  // Field 22 is the start time; the fields read here begin at field 3.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  if (!fields) {
    return v8::Null(isolate);
  }
  double start_ticks = std::stod(field);
  // With a boot time of 1700000000 s, 250 start ticks and 100 ticks per second this is
  // 1700000000000 + 2500 = 1700000002500 ms.
  double ms = static_cast<double>(*boot_time) * 1000.0 +
              start_ticks * 1000.0 / static_cast<double>(ticks_per_second);
  return gin::ConvertToV8(isolate, ms);
}

double ToKilobytes(size_t bytes) {
  // The shift rounds down: 1536 bytes give 1.
  return static_cast<double>(bytes >> 10);
}

v8::Local<v8::Value> HeapFiguresToJs(v8::Isolate* isolate) {
  v8::HeapStatistics stats;
  isolate->GetHeapStatistics(&stats);
  ScriptDictionary dict = ScriptDictionary::CreateEmpty(isolate);
  dict.Set(names::kTotalHeapSize, ToKilobytes(stats.total_heap_size()));
  dict.Set(names::kTotalHeapSizeExecutable,
           ToKilobytes(stats.total_heap_size_executable()));
  dict.Set(names::kTotalPhysicalSize, ToKilobytes(stats.total_physical_size()));
  dict.Set(names::kTotalAvailableSize,
           ToKilobytes(stats.total_available_size()));
  dict.Set(names::kUsedHeapSize, ToKilobytes(stats.used_heap_size()));
  dict.Set(names::kHeapSizeLimit, ToKilobytes(stats.heap_size_limit()));
  dict.Set(names::kMallocedMemory, ToKilobytes(stats.malloced_memory()));
  dict.Set(names::kPeakMallocedMemory,
           ToKilobytes(stats.peak_malloced_memory()));
  dict.Set(names::kDoesZapGarbage, stats.does_zap_garbage() != 0);
  return dict.GetHandle();
}

// No garbage-collected heap of native objects runs here yet: both totals
// are 0.
v8::Local<v8::Value> NativeHeapTotalsToJs(v8::Isolate* isolate) {
  ScriptDictionary dict = ScriptDictionary::CreateEmpty(isolate);
  dict.Set(names::kAllocated, ToKilobytes(0));
  dict.Set(names::kTotal, ToKilobytes(0));
  return dict.GetHandle();
}

// Answers at once from the kernel's figures of the process.
v8::Local<v8::Value> RequestOwnMemoryDump(v8::Isolate* isolate) {
  CHECK(InMainProcess());
  PendingPromise promise(isolate);
  // Taken before the promise settles, so both failures below reach the script as rejections of
  // this object rather than as exceptions.
  v8::Local<v8::Value> result = promise.PromiseObject();
  const AppLifecycle* lifecycle = AppLifecycle::Get();
  if (!lifecycle || !lifecycle->IsReady()) {
    promise.RejectWithErrorText(names::kMemoryInfoBeforeReady);
    return result;
  }
  std::optional<ProcessMemoryFigures> figures = ReadProcessMemoryFigures(0);
  if (!figures) {
    promise.RejectWithErrorText(names::kProcessMissingFromDump);
    return result;
  }
  promise.ResolveWith(ProcessMemoryFiguresToV8(isolate, *figures));
  return result;
}

v8::Local<v8::Value> SystemMemoryToJs(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  std::optional<uint64_t> total =
      ReadProcKilobytes("/proc/meminfo", "MemTotal");
  std::optional<uint64_t> available =
      ReadProcKilobytes("/proc/meminfo", "MemAvailable");
  std::optional<uint64_t> swap_total =
      ReadProcKilobytes("/proc/meminfo", "SwapTotal");
  std::optional<uint64_t> swap_free =
      ReadProcKilobytes("/proc/meminfo", "SwapFree");
  // All four figures or none: one missing key throws instead of returning a partial object.
  if (!total || !available || !swap_total || !swap_free) {
    ThrowErrorForArguments(args, names::kSystemMemoryUnavailable);
    return v8::Undefined(isolate);
  }
  ScriptDictionary dict = ScriptDictionary::CreateEmpty(isolate);
  dict.Set(names::kTotal, static_cast<int32_t>(*total));
  // Free is the kernel's MemAvailable, which also counts memory it can reclaim, not MemFree.
  dict.Set(names::kFree, static_cast<int32_t>(*available));
  dict.Set(names::kSwapTotal, static_cast<int32_t>(*swap_total));
  dict.Set(names::kSwapFree, static_cast<int32_t>(*swap_free));
  return dict.GetHandle();
}

// The kernel's release text.
std::string OperatingSystemVersion() {
  utsname info{};
  if (uname(&info) != 0) {
    return std::string();
  }
  return info.release;
}

v8::Local<v8::Value> CpuUsageToJs(ProcessCpuMetrics* metrics,
                                  v8::Isolate* isolate) {
  long processors = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 on failure, and the count is a divisor below.
  if (processors < 1) {
    processors = 1;
  }
  ScriptDictionary dict = ScriptDictionary::CreateEmpty(isolate);
  double percent = 0;
  if (std::optional<int64_t> cpu =
          ProcessCpuMetrics::GetCumulativeCpuMicroseconds()) {
    // Microseconds become seconds. When the time cannot be read, this key is left out and the
    // percentage stays 0.
    dict.Set(names::kCumulativeCpuUsage, static_cast<double>(*cpu) / 1000000);
    percent = metrics->GetUsagePercent(*cpu, NowMicroseconds());
  }
  // The share is spread over the online processors: 50 percent of one processor on a machine with
  // four is reported as 12.5.
  dict.Set(names::kPercentCpuUsage, percent / static_cast<double>(processors));
  dict.Set(names::kIdleWakeupsPerSecond, 0);
  return dict.GetHandle();
}

// Null leaves the path empty; undefined and other non-strings fail.
bool ConvertToPath(v8::Isolate* isolate,
                   v8::Local<v8::Value> value,
                   base::FilePath* out) {
  // The caller's path is left untouched, so SnapshotHeapToPath has to start with an empty one to
  // recognise null.
  if (value->IsNull()) {
    return true;
  }
  std::string text;
  if (!gin::ConvertFromV8(isolate, value, &text)) {
    return false;
  }
  *out = base::FilePath(text);
  return true;
}

// False for every failure, which leaves no file at the path (and a file
// that was there as it was).
bool SnapshotHeapToPath(gin::Arguments* args) {
  base::FilePath path;
  // A missing or non-string argument throws; null gets past this and returns plain false at the
  // empty-path test.
  if (args->Length() < 1 ||
      !ConvertToPath(args->isolate(), args->PeekNext(), &path)) {
    ThrowErrorForNextArgument(args);
    return false;
  }
  if (path.empty()) {
    return false;
  }
  base::ScopedAllowBlocking allow_blocking;
  FileReplacement replacement(path);
  if (!replacement.Open()) {
    return false;
  }
  int os_error = 0;
  if (!WriteHeapSnapshotToFile(args->isolate(), &replacement.file(),
                               &os_error)) {
    // The error is handed over before Commit, which runs in either case and whose result is the
    // answer.
    replacement.SetWriteError(os_error);
  }
  return replacement.Commit();
}

}  // namespace

// static
std::optional<int64_t> ProcessCpuMetrics::GetCumulativeCpuMicroseconds() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) {
    return std::nullopt;
  }
  auto micros = [](const timeval& t) {
    return int64_t{t.tv_sec} * 1000000 + t.tv_usec;
  };
  // User and kernel time of all threads together: 1.5 s and 0.25 s give 1750000. With several busy
  // threads this grows faster than the wall clock.
  return micros(usage.ru_utime) + micros(usage.ru_stime);
}

double ProcessCpuMetrics::GetUsagePercent(int64_t cpu_microseconds,
                                          int64_t now_microseconds) {
  // A percentage needs two samples, so the first call only stores its own.
  if (!last_cpu_) {
    last_cpu_ = cpu_microseconds;
    last_time_ = now_microseconds;
    return 0;
  }
  int64_t wall = now_microseconds - last_time_;
  // No time has passed, so there is nothing to divide by. The old sample stays as the base for the
  // next call.
  if (wall <= 0) {
    return 0;
  }
  // 500000 microseconds of processor time in 1000000 of wall time give 50; two fully busy threads
  // give 200.
  double percent = 100.0 * static_cast<double>(cpu_microseconds - *last_cpu_) /
                   static_cast<double>(wall);
  last_cpu_ = cpu_microseconds;
  last_time_ = now_microseconds;
  return percent;
}

ProcessBindings::ProcessBindings(uv_loop_t* loop)
    : wakeup_(new uv_async_t), metrics_(std::make_unique<ProcessCpuMetrics>()) {
  CHECK_EQ(uv_async_init(loop, wakeup_, &OnPendingEnvironmentsAsync), 0);
  wakeup_->data = this;
}

ProcessBindings::~ProcessBindings() {
  metrics_.reset();
  // Dropping the entries releases their global context handles, so the isolates must still be
  // alive here.
  pending_.clear();
  if (wakeup_) {
    wakeup_->data = nullptr;
    // uv_close finishes on a later turn of the loop, and libuv uses the handle until then. That is
    // why the handle is allocated apart from this object and freed in the close callback.
    uv_close(reinterpret_cast<uv_handle_t*>(wakeup_), [](uv_handle_t* handle) {
      delete reinterpret_cast<uv_async_t*>(handle);
    });
    wakeup_ = nullptr;
  }
}

void ProcessBindings::AttachToProcessObject(v8::Isolate* isolate,
                                            v8::Local<v8::Object> process) {
  ScriptDictionary dict(isolate, process);
  AddProcessFunctions(&dict, metrics_.get());
  dict.SetMethod(names::kTakeHeapSnapshot, &SnapshotHeapToPath);
  // The bindings outlive every environment attached to them.
  dict.SetMethod(names::kDrainTickQueue,
                 base::BindRepeating(&ProcessBindings::QueueEnvironmentDrain,
                                     base::Unretained(this)));
}

// static
void ProcessBindings::AddProcessFunctions(ScriptDictionary* target,
                                          ProcessCpuMetrics* metrics) {
  target->SetMethod(names::kCrash, &FaultProcessAtNullAddress);
  target->SetMethod(names::kHang, &SleepForever);
  target->SetMethod(names::kGetCreationTime, &ProcessCreationTimeToJs);
  target->SetMethod(names::kGetHeapStatistics, &HeapFiguresToJs);
  target->SetMethod(names::kGetNativeHeapStats, &NativeHeapTotalsToJs);
  if (InMainProcess()) {
    target->SetMethod(names::kGetProcessMemoryInfo, &RequestOwnMemoryDump);
  }
  target->SetMethod(names::kGetSystemMemoryInfo, &SystemMemoryToJs);
  target->SetMethod(names::kGetSystemVersion, &OperatingSystemVersion);
  // The callback keeps the bare metrics pointer, so the metrics must outlive the use of the
  // function. Callers share one last sample, and each call measures from the one before.
  target->SetMethod(names::kGetCpuUsage,
                    base::BindRepeating(&CpuUsageToJs, metrics));
  // The property is absent rather than false without a package identity, and scripts cannot assign
  // to it.
  if (HasPackageIdentity()) {
    v8::Isolate* isolate = target->isolate();
    target->GetHandle()
        ->DefineOwnProperty(isolate->GetCurrentContext(),
                            gin::StringToSymbol(isolate, names::kHasPackageId),
                            v8::True(isolate), v8::ReadOnly)
        .Check();
  }
}

// Must run before the environment is freed. It can be called from script that the drain itself is
// running, hence the two ways to drop an entry.
void ProcessBindings::ForgetEnvironment(node::Environment* environment) {
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->environment != environment) {
      ++it;
    } else if (draining_) {
      // The pass walks the list; it skips the entry instead.
      it->environment = nullptr;
      it->context.Reset();
      ++it;
    } else {
      it = pending_.erase(it);
    }
  }
}

void ProcessBindings::QueueEnvironmentDrain(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  node::Environment* environment =
      context.IsEmpty() ? nullptr : node::GetCurrentEnvironment(context);
  // A context without Node has nothing to drain.
  if (!environment) {
    return;
  }
  // An environment already in the list is not added again, and no second wake-up is sent.
  for (const PendingEnvironment& entry : pending_) {
    if (entry.environment == environment) {
      return;
    }
  }
  pending_.push_back(
      {environment, isolate, v8::Global<v8::Context>(isolate, context)});
  // libuv may merge several sends into one callback, so that callback goes through the whole list.
  uv_async_send(wakeup_);
}

// static
void ProcessBindings::OnPendingEnvironmentsAsync(uv_async_t* handle) {
  if (auto* self = static_cast<ProcessBindings*>(handle->data)) {
    self->DrainPendingEnvironments();
  }
}

void ProcessBindings::DrainPendingEnvironments() {
  draining_ = true;
  // Entries appended during the pass are reached in it.
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    // ForgetEnvironment cleared this entry during the pass.
    if (!it->environment) {
      continue;
    }
    v8::Isolate* isolate = it->isolate;
    // The order matters: the scopes close in reverse, so the callback scope runs its script while
    // the context is still entered and the locker still held.
    ScopedBrowserLocker locker(isolate);
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = it->context.Get(isolate);
    v8::Context::Scope context_scope(context);
    // Closing the scope runs the next-tick callbacks and the microtasks.
    node::CallbackScope callback_scope(it->environment,
                                       v8::Object::New(isolate), {0, 0});
  }
  // Entries stay in place until the pass is over, because script run by it may add or forget
  // environments.
  pending_.clear();
  draining_ = false;
}

}  // namespace vireo
