// A page's 1 MiB localStorage value (512 Ki UTF-16 units) written by the
// browser's store of a session on disk, until the store reports it
// written, against writing the same bytes to a plain file.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/ratio_reporter.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/browser/dom_storage/dom_storage_context_impl.h"

namespace {

// Puts a new value on disk in every iteration by two routes that share ValueOf and the directory
// in g_dir. main fills g_dir before the benchmarks run, because both build their paths from it.
// The store's route opens its area ahead of the timed loop, then follows each SetItem with a Flush
// and waits for its callback; the plain route is one blocking WriteFile.
constexpr size_t kUnits = 512 * 1024;

std::string g_dir;

// The value of round `round`: every round changes it, so each is written.
std::u16string ValueOf(size_t round) {
  // Round 1 gives 'b', round 25 'z' and round 26 'a', so neighbouring rounds differ although the
  // values repeat after 26.
  return std::u16string(kUnits, static_cast<char16_t>(u'a' + round % 26));
}

void BM_LocalStorageSetItem(benchmark::State& state) {
  // Declared before the context so that it outlives it; the run loops below need it as well.
  base::test::TaskEnvironment task_environment;
  const content::DOMStorageContextImpl::AreaKey key{
      blink::mojom::StorageKind::kLocal, 0, "https://bench.test"};
  auto context = std::make_unique<content::DOMStorageContextImpl>(
      base::FilePath(g_dir).Append("store"));
  {
    base::RunLoop run_loop;
    context->OpenArea(
        key, base::BindOnce(
                 [](base::OnceClosure quit, const blink::mojom::StorageItems&) {
                   std::move(quit).Run();
                 },
                 run_loop.QuitClosure()));
    run_loop.Run();
  }
  size_t round = 0;
  for (auto _ : state) {
    // ValueOf runs inside the timed loop here and in BM_PlainFileWrite, so both sides pay for
    // building the string.
    if (!context->SetItem(key, u"value", ValueOf(++round), "", nullptr)) {
      state.SkipWithError("the store refused the value");
      return;
    }
    base::RunLoop run_loop;
    context->Flush(run_loop.QuitClosure());
    run_loop.Run();
  }
  // 524,288 units of 2 bytes make 1,048,576 bytes an iteration; the key is not counted.
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * kUnits * sizeof(char16_t)));
  // Destroyed while the environment still exists, so that tasks this leaves behind can run.
  context.reset();
  task_environment.RunUntilIdle();
}
BENCHMARK(BM_LocalStorageSetItem)->Unit(benchmark::kMillisecond);

void BM_PlainFileWrite(benchmark::State& state) {
  const base::FilePath file = base::FilePath(g_dir).Append("plain");
  size_t round = 0;
  for (auto _ : state) {
    const std::u16string value = ValueOf(++round);
    if (!base::WriteFile(
            file, std::string_view(reinterpret_cast<const char*>(value.data()),
                                   value.size() * sizeof(char16_t)))) {
      state.SkipWithError("the file could not be written");
      return;
    }
  }
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * kUnits * sizeof(char16_t)));
}
BENCHMARK(BM_PlainFileWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  base::ScopedTempDir dir;
  if (!dir.CreateUniqueTempDir()) {
    return 1;
  }
  g_dir = dir.GetPath().value();
  return vireo::bench::RunWithRatios(argc, argv, {"BM_PlainFileWrite"});
}
