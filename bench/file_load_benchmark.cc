// Loading a large file through the runtime's file loader, to the body's
// last byte and the load's completion: from a folder (the engine's loader)
// and from app.tova with integrity checks on (every block checked before
// it is sent), against reading the file whole, and against reading it and
// sending it through a raw socket pair to a child that reads it all.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bench/ratio_reporter.h"
#include "platform/base/base_paths.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/simple_watcher.h"
#include "platform/network/net/base/filename_util.h"
#include "platform/network/public/mojom/url_loader.h"
#include "src/common/archive/archive_integrity_list.h"
#include "src/common/build_flags.h"
#include "src/net/archive_file_url_loader.h"
#include "tests/support/archive_packer.h"

namespace {

// Times how long one 32 MiB file takes to arrive by four routes and sets both loader routes
// against both plain-read baselines. MakeFixture writes the file and its packed copy and leaves
// their paths in globals, so it has to succeed before a benchmark runs. Each loader iteration
// gives a new DrainingClient the path, runs a message loop until the body has ended and completion
// was reported, and compares the byte count with the expected size. The baselines read the same
// unpacked file directly. An iteration that comes up short ends its benchmark with an error
// instead of a time.
constexpr size_t kFileSize = 32 << 20;

// Set once by MakeFixture and only read by the benchmarks; main deletes everything under g_dir
// after they have run.
std::string g_dir;
std::string g_folder_file;
std::string g_packed_file;

// Drains one load's body and waits for its completion.
class DrainingClient : public network::mojom::URLLoaderClient {
 public:
  // Manual arming gives one notification per arming, so OnReadable has to arm the watcher again
  // each time it has emptied the pipe.
  DrainingClient() : watcher_(mojo::SimpleWatcher::ArmingPolicy::MANUAL) {}

  // The body's size, or none when the load failed.
  std::optional<size_t> Load(const std::string& path) {
    // Good for one call per object: the byte count and the completion flags are never set back, so
    // a second load would start from the first one's totals.
    network::ResourceRequest request;
    request.url = net::FilePathToFileURL(base::FilePath(path));
    mojo::Remote<network::mojom::URLLoader> loader;
    base::RunLoop run_loop;
    // Stored before the loader is created, so the closure is in place for whichever callback turns
    // out to be the last.
    quit_ = run_loop.QuitClosure();
    vireo::ArchiveFileUrlLoader::Create(
        request, loader.BindNewPipeAndPassReceiver(),
        receiver_.BindNewPipeAndPassRemote(), nullptr);
    run_loop.Run();
    // Unbinding here means no further client call reaches this object once its result has been
    // read.
    receiver_.reset();
    if (!ok_) {
      return std::nullopt;
    }
    return received_;
  }

  void OnReceiveResponse(network::mojom::URLResponseHeadPtr,
                         mojo::ScopedDataPipeConsumerHandle body) override {
    body_ = std::move(body);
    // Marks the body as unfinished, so a completion that arrives before the last bytes are read
    // does not end the loop. A load that fails without a response never sets it, and OnComplete
    // alone then quits.
    body_open_ = true;
    watcher_.Watch(body_.pipe(),
                   mojo::MOJO_HANDLE_SIGNAL_READABLE |
                       mojo::MOJO_HANDLE_SIGNAL_PEER_CLOSED,
                   base::BindRepeating(&DrainingClient::OnReadable,
                                       base::Unretained(this)));
    // Data may already be waiting in the pipe; ArmOrNotify covers that case too, where plain
    // arming would fail and no notification would follow.
    watcher_.ArmOrNotify();
  }
  void OnReceiveRedirect(const net::RedirectInfo&,
                         network::mojom::URLResponseHeadPtr) override {}
  void OnComplete(
      const network::mojom::URLLoaderCompletionStatus& status) override {
    completed_ = true;
    ok_ = status.error_code == 0;
    MaybeQuit();
  }

 private:
  void OnReadable(mojo::MojoResult, mojo::MojoHandleSignals) {
    for (;;) {
      // ReadData takes the buffer's capacity in this variable and overwrites it with the count
      // read, so it is reset on every turn.
      size_t size = sizeof(buffer_);
      mojo::MojoResult result = body_.ReadData(buffer_, &size);
      if (result == mojo::MOJO_RESULT_SHOULD_WAIT) {
        watcher_.ArmOrNotify();
        return;
      }
      // Any result other than data or "wait" ends the body. A closed producer is reported only
      // after the bytes left in the pipe have been read, so nothing is lost here.
      if (result != mojo::MOJO_RESULT_OK) {
        watcher_.Cancel();
        body_open_ = false;
        MaybeQuit();
        return;
      }
      received_ += size;
    }
  }

  // Completion and the end of the body travel separately and may come in either order. Both
  // callers ask here, and the later one quits the loop; running the closure consumes it, so it
  // cannot run twice.
  void MaybeQuit() {
    if (completed_ && !body_open_ && quit_) {
      std::move(quit_).Run();
    }
  }

  mojo::Receiver<network::mojom::URLLoaderClient> receiver_{this};
  mojo::ScopedDataPipeConsumerHandle body_;
  // Declared after body_ and so destroyed before it: the watch ends before the handle it watches
  // is closed.
  mojo::SimpleWatcher watcher_;
  base::OnceClosure quit_;
  char buffer_[256 << 10];
  size_t received_ = 0;
  bool body_open_ = false;
  bool completed_ = false;
  bool ok_ = false;
};

void RunLoads(benchmark::State& state, const std::string& path) {
  // Supplies this thread with the task runner that the run loop and the pipe watcher need.
  base::test::TaskEnvironment task_environment;
  for (auto _ : state) {
    // On the heap because the client carries a 256 KiB read buffer.
    auto client = std::make_unique<DrainingClient>();
    std::optional<size_t> size = client->Load(path);
    // An empty optional also differs from kFileSize, so this one test catches both a failed load
    // and a short body.
    if (size != kFileSize) {
      state.SkipWithError("the load did not give the whole file");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_LoadFromFolder(benchmark::State& state) {
  RunLoads(state, g_folder_file);
}
BENCHMARK(BM_LoadFromFolder)->Unit(benchmark::kMillisecond);

void BM_LoadFromCheckedArchive(benchmark::State& state) {
  RunLoads(state, g_packed_file);
}
BENCHMARK(BM_LoadFromCheckedArchive)->Unit(benchmark::kMillisecond);

void BM_ReadFile(benchmark::State& state) {
  for (auto _ : state) {
    std::string bytes;
    if (!base::ReadFileToString(base::FilePath(g_folder_file), &bytes) ||
        bytes.size() != kFileSize) {
      state.SkipWithError("the file could not be read");
      return;
    }
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

// The child reads until the socket closes, then answers one byte.
void BM_ReadAndSendToChild(benchmark::State& state) {
  for (auto _ : state) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
      state.SkipWithError("no socket pair");
      return;
    }
    // The fork is inside the timed loop, so starting and reaping the child count towards this
    // baseline.
    pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      static char sink[256 << 10];
      while (read(fds[1], sink, sizeof(sink)) > 0) {
      }
      char done = 1;
      (void)!write(fds[1], &done, 1);
      // Leaves without running the exit handlers or flushing the stdio buffers the child inherited
      // from the benchmark.
      _exit(0);
    }
    // With the parent's copy closed, a child that dies without answering gives the final read an
    // end of file instead of leaving it blocked.
    close(fds[1]);
    std::string bytes;
    base::ReadFileToString(base::FilePath(g_folder_file), &bytes);
    size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = write(fds[0], bytes.data() + sent, bytes.size() - sent);
      if (n <= 0) {
        break;
      }
      sent += static_cast<size_t>(n);
    }
    // Ends only the sending direction: the child's read loop sees the end of the data, while its
    // one-byte answer can still come back.
    shutdown(fds[0], SHUT_WR);
    char done = 0;
    (void)!read(fds[0], &done, 1);
    close(fds[0]);
    waitpid(child, nullptr, 0);
    // A failed or short file read shows up here as well, since fewer bytes were then sent; done
    // stays 0 when the child never answered.
    if (sent != kFileSize || done != 1) {
      state.SkipWithError("the child did not get the file");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_ReadAndSendToChild)->Unit(benchmark::kMillisecond);

// The file on disk, and packed with integrity records into an archive
// under a folder that stands for the executable's, named in the list of
// checked archives.
bool MakeFixture() {
  base::FilePath made;
  if (!base::CreateNewTempDirectory("file-load-bench", &made)) {
    return false;
  }
  g_dir = made.value();
  std::string bytes(kFileSize, '\0');
  for (size_t i = 0; i < kFileSize; ++i) {
    // The letters repeat every 26 bytes, and i / 4093 moves the pattern on by one letter every
    // 4093 bytes. Byte 0 is 'a' and byte 1 is 'h'; byte 4093 gives 28651 + 1 = 28652, a multiple
    // of 26, so 'a' again, where the plain pattern would give 'z'.
    bytes[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
  }
  g_folder_file = g_dir + "/plain/big.bin";
  std::filesystem::create_directories(g_dir + "/plain");
  if (!base::WriteFile(base::FilePath(g_folder_file), bytes)) {
    return false;
  }
  vireo::test::ArchivePacker packer(/*with_integrity=*/true, 4 << 20);
  packer.AddFile("big.bin", bytes);
  if (!packer.Write(g_dir + "/resources/app.tova")) {
    return false;
  }
  // The path runs on through the archive as if it were a folder, which is how the loader is asked
  // for a packed file.
  g_packed_file = g_dir + "/resources/app.tova/big.bin";
  const std::string list = g_dir + "/integrity.json";
  // The entry names the archive relative to g_dir and carries the SHA-256 of its header text,
  // taken after the file was added.
  if (!base::WriteFile(
          base::FilePath(list),
          R"([{"file": "resources/app.tova", "alg": "sha256", "value": ")" +
              vireo::test::Sha256HexForTesting(packer.HeaderText()) +
              R"("}])")) {
    return false;
  }
  // These settings have to be in place before the first load, which is why they belong to the
  // fixture and not to a benchmark.
  setenv(vireo::kIntegrityListFileVariableForTesting, list.c_str(), 1);
  base::PathService::Override(base::DIR_ASSETS, base::FilePath(g_dir));
  vireo::SetBuildFlagForTesting(5, true);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!MakeFixture()) {
    return 1;
  }
  int result = vireo::bench::RunWithRatioPairs(
      argc, argv,
      {{"BM_LoadFromFolder", "BM_ReadFile"},
       {"BM_LoadFromFolder", "BM_ReadAndSendToChild"},
       {"BM_LoadFromCheckedArchive", "BM_ReadFile"},
       {"BM_LoadFromCheckedArchive", "BM_ReadAndSendToChild"}});
  std::filesystem::remove_all(g_dir);
  return result;
}
