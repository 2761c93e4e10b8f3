/*
 * Runs a file URL loader end to end against archives packed on the spot, and checks the calls,
 * headers, lengths and bytes that reach its client. The fixture writes the archives and a list of
 * header hashes, then points the process at both before a test starts a load. Load() binds a
 * loader and a recording client over pipes, then spins a run loop until the completion has arrived
 * and the body pipe is drained. Tests compare what the client recorded with the generated contents
 * kept in the fixture. Loads that must hit a changed block run in death tests, where the client
 * itself aborts if a forbidden byte gets through.
 */
#include "src/net/archive_file_url_loader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/base_paths.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/simple_watcher.h"
#include "platform/network/net/base/filename_util.h"
#include "platform/network/net/base/net_errors.h"
#include "src/common/archive/archive_integrity_list.h"
#include "src/common/build_flags.h"
#include "tests/support/archive_packer.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Positions in the tests follow from this size. The 16000-byte file has blocks 0 to 3, starting at
// 0, 4096, 8192 and 12288, and the last one holds only 3712 bytes.
constexpr int kBlockSize = 4096;

// Bytes that differ from block to block, so that a block served in the
// place of another shows.
std::string Pattern(size_t size, char seed) {
  // The result depends on size and seed alone, so expected contents can be rebuilt at will. Each
  // fixture file has its own seed, so bytes served from the wrong file show too.
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    // The arithmetic is unsigned, so the product wraps instead of overflowing. The shift below
    // takes the better mixed upper bits, which keeps the letters from repeating with a short
    // period.
    const uint32_t mixed = static_cast<uint32_t>(i) * 2654435761u +
                           static_cast<uint32_t>(seed) * 40503u;
    bytes[i] = static_cast<char>('a' + (mixed >> 13) % 26);
  }
  return bytes;
}

// Records every client call, and reads the body as it comes. When
// `forbidden_from` is set, a body byte at or past that position ends the
// process with its own message.
class RecordingClient : public network::mojom::URLLoaderClient {
 public:
  // With MANUAL arming the watcher stays silent after each notification until it is armed again,
  // so OnReadable has to re-arm it whenever it runs out of data.
  explicit RecordingClient(std::optional<size_t> forbidden_from = std::nullopt)
      : forbidden_from_(forbidden_from),
        watcher_(mojo::SimpleWatcher::ArmingPolicy::MANUAL) {}

  mojo::PendingRemote<network::mojom::URLLoaderClient>
  BindNewPipeAndPassRemote() {
    // A receiver can be bound only once at a time, so every load needs a client of its own.
    return receiver_.BindNewPipeAndPassRemote();
  }

  void OnReceiveRedirect(const net::RedirectInfo&,
                         network::mojom::URLResponseHeadPtr) override {
    calls.push_back("redirect");
  }

  void OnReceiveResponse(network::mojom::URLResponseHeadPtr head,
                         mojo::ScopedDataPipeConsumerHandle body) override {
    calls.push_back("response");
    // The parameter hides the member of the same name, hence this->.
    this->head = std::move(head);
    body_ = std::move(body);
    // From here on the completion alone no longer ends Wait(); the pipe must be drained as well. A
    // refused load never gets here, so its completion is enough.
    body_open_ = true;
    // Peer closure is watched too, because an empty body closes the pipe without it ever becoming
    // readable. Unretained holds because the watcher is a member and runs no callback once
    // destroyed.
    watcher_.Watch(body_.pipe(),
                   mojo::MOJO_HANDLE_SIGNAL_READABLE |
                       mojo::MOJO_HANDLE_SIGNAL_PEER_CLOSED,
                   base::BindRepeating(&RecordingClient::OnReadable,
                                       base::Unretained(this)));
    // Bytes may already be in the pipe, and ArmOrNotify reports that state instead of waiting for
    // a change.
    watcher_.ArmOrNotify();
  }

  void OnComplete(
      const network::mojom::URLLoaderCompletionStatus& status) override {
    calls.push_back("complete");
    this->status = status;
    // The completion and the end of the body travel on different pipes and may come in either
    // order, so both paths try to quit.
    MaybeQuit();
  }

  // Until the completion came and the body (if any) was read to its end.
  [[nodiscard]] bool Wait() {
    base::RunLoop run_loop;
    quit_ = run_loop.QuitClosure();
    // Both conditions may already be met before the loop runs. Quitting at this point makes the
    // run return at once rather than time out.
    MaybeQuit();
    return base::test::RunLoopWithTimeout(run_loop);
  }

  // Names of the calls in order of arrival, so one comparison proves which calls came, how often
  // and in what sequence.
  std::vector<std::string> calls;
  network::mojom::URLResponseHeadPtr head;
  std::optional<network::mojom::URLLoaderCompletionStatus> status;
  std::string body;

 private:
  void OnReadable(mojo::MojoResult, mojo::MojoHandleSignals) {
    for (;;) {
      char buffer[4096];
      size_t size = sizeof(buffer);
      mojo::MojoResult result = body_.ReadData(buffer, &size);
      // The pipe is empty but still open. Arming again is what brings the next call, and without
      // it the wait would time out.
      if (result == mojo::MOJO_RESULT_SHOULD_WAIT) {
        watcher_.ArmOrNotify();
        return;
      }
      // Any other result, such as the one for a closed and drained pipe, ends the body. How the
      // load went is told by the status, not by this result.
      if (result != mojo::MOJO_RESULT_OK) {
        body_open_ = false;
        watcher_.Cancel();
        MaybeQuit();
        return;
      }
      body.append(buffer, size);
      // Position p is reached once the size is p + 1. With 0, the first byte of the body is
      // already fatal.
      if (forbidden_from_ && body.size() > *forbidden_from_) {
        LOG(FATAL) << "the client got unchecked bytes";
      }
    }
  }

  void MaybeQuit() {
    // Running the closure by move leaves quit_ null, so later calls do nothing. Before Wait() has
    // set it, this does nothing either.
    if (quit_ && status && !body_open_) {
      std::move(quit_).Run();
    }
  }

  std::optional<size_t> forbidden_from_;
  mojo::Receiver<network::mojom::URLLoaderClient> receiver_{this};
  mojo::ScopedDataPipeConsumerHandle body_;
  bool body_open_ = false;
  // Declared after body_ and so destroyed before it: the watch is gone before the handle it
  // watches is closed.
  mojo::SimpleWatcher watcher_;
  base::OnceClosure quit_;
};

// Fixture archives below a folder that stands for the executable's
// folder, with integrity checks on: "resources/app.tova" as packed, and
// "resources/tampered.tova", the same with one byte changed in a block.
class ArchiveFileUrlLoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir();
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(base::CreateDirectory(base::FilePath(dir_ + "/resources")));
    // The .bin name gives no text type, so the file opens with readable words for the sniffing
    // case. Pattern bytes fill it up to 10000.
    std::string mid = "plain words of a file that names no type\n";
    mid += Pattern(10000 - mid.size(), 2);
    files_ = {{"empty.txt", ""},
              {"small.js", Pattern(700, 1)},
              {"mid.bin", mid},
              {"big.html", Pattern(16000, 3)},
              {"dir/inner.css", Pattern(30, 4)}};
    test::ArchivePacker packer(/*with_integrity=*/true, kBlockSize);
    for (const auto& [name, bytes] : files_) {
      packer.AddFile(name, bytes);
    }
    packer.AddLink("link.js", "small.js");
    side_ = Pattern(5000, 5);
    // Stored beside the archive in "app.tova.unpacked" instead of inside it, which is why the
    // tampered archive gets a copy of that folder below.
    packer.AddFile("side.css", side_, {.unpacked = true});
    archive_ = dir_ + "/resources/app.tova";
    ASSERT_TRUE(packer.Write(archive_));

    // The same header, so the same record; one byte of data changed in
    // block 2 of the 16000-byte file and in the 700-byte file.
    std::string bytes = test::ReadFileOrEmpty(archive_);
    tampered_ = dir_ + "/resources/tampered.tova";
    for (const auto& [name, position] :
         std::vector<std::pair<std::string, size_t>>{{"big.html", 9000},
                                                     {"small.js", 600}}) {
      const std::string& original = files_[name];
      // Finds the contents by value, so nothing here depends on the archive layout. The offset is
      // then added: 9000 / 4096 gives block 2, and 600 lies in the only block of small.js.
      size_t at = bytes.find(original);
      ASSERT_NE(at, std::string::npos);
      // Flipping one bit always changes the byte and keeps every length, so the header and its
      // hash stay valid and only the block's own hash can tell.
      bytes[at + position] ^= 1;
    }
    ASSERT_TRUE(base::WriteFile(base::FilePath(tampered_), bytes));
    ASSERT_TRUE(base::CreateDirectory(base::FilePath(tampered_ + ".unpacked")));
    ASSERT_TRUE(
        base::CopyFile(base::FilePath(archive_ + ".unpacked/side.css"),
                       base::FilePath(tampered_ + ".unpacked/side.css")));

    // Blocks no larger than the first read, one dividing it and one not.
    std::string list_text = "[" + ListEntry("resources/app.tova", packer) +
                            ", " + ListEntry("resources/tampered.tova", packer);
    // The 16000 bytes make 160 blocks of 100, 16 of 1000, or 15 of 1024 with a last one of 640.
    for (int block_size : {100, 1000, 1024}) {
      test::ArchivePacker small(/*with_integrity=*/true, block_size);
      small.AddFile("big.html", files_["big.html"]);
      const std::string name =
          "resources/blocks" + std::to_string(block_size) + ".tova";
      ASSERT_TRUE(small.Write(dir_ + "/" + name));
      list_text += ", " + ListEntry(name, small);
    }
    list_text += "]";
    const std::string list = dir_ + "/integrity.json";
    ASSERT_TRUE(base::WriteFile(base::FilePath(list), list_text));
    // The final 1 replaces the value left by an earlier test in the same process, whose folder was
    // a different one.
    setenv(kIntegrityListFileVariableForTesting, list.c_str(), 1);
    ASSERT_TRUE(
        base::PathService::Override(base::DIR_ASSETS, base::FilePath(dir_)));
    SetBuildFlagForTesting(5, true);
  }

  static std::string ListEntry(const std::string& relative,
                               const test::ArchivePacker& packer) {
    // The hash covers the header text alone. That is why app.tova and tampered.tova can share one
    // packer and get the same value.
    return R"({"file": ")" + relative + R"(", "alg": "SHA256", "value": ")" +
           test::Sha256HexForTesting(packer.HeaderText()) + R"("})";
  }

  static network::ResourceRequest Request(const std::string& path,
                                          const std::string& range = "") {
    network::ResourceRequest request;
    // The conversion escapes the path, so a space becomes %20 and the loader has to undo it.
    request.url = net::FilePathToFileURL(base::FilePath(path));
    if (!range.empty()) {
      request.headers.SetHeader("Range", range);
    }
    return request;
  }

  // Runs one load to its end.
  void Load(const network::ResourceRequest& request,
            RecordingClient& client,
            scoped_refptr<net::HttpResponseHeaders> headers =
                base::MakeRefCounted<net::HttpResponseHeaders>("")) {
    mojo::Remote<network::mojom::URLLoader> loader;
    ArchiveFileUrlLoader::Create(request, loader.BindNewPipeAndPassReceiver(),
                                 client.BindNewPipeAndPassRemote(),
                                 std::move(headers));
    ASSERT_TRUE(client.Wait());
    // The remote stays bound until the client is done. Dropping it and then draining the tasks
    // lets the loader's side see the disconnect before the next load starts.
    loader.reset();
    task_environment_.RunUntilIdle();
  }

  static int HeaderCount(const net::HttpResponseHeaders& headers,
                         const std::string& wanted) {
    size_t iter = 0;
    std::string name;
    std::string value;
    int count = 0;
    while (headers.EnumerateHeaderLines(&iter, &name, &value)) {
      // Compares names exactly, case included. Counting lines shows a header that was added twice,
      // which a lookup of the joined value would not show as plainly.
      count += name == wanted;
    }
    return count;
  }

  // Declared first, so it outlives the other fixture members, and it supplies the loop that pipes
  // and watchers need.
  base::test::TaskEnvironment task_environment_;
  std::string dir_;
  std::string archive_;
  std::string tampered_;
  std::string side_;
  std::map<std::string, std::string> files_;
};

TEST_F(ArchiveFileUrlLoaderTest, WholeEntriesComeWithTheirLengthsAndType) {
  struct Case {
    std::string path;
    std::string expected;
    std::string mime_type;
    bool sniffed;
  } cases[] = {
      {"empty.txt", "", "text/plain", false},
      {"small.js", files_["small.js"], "text/javascript", false},
      {"mid.bin", files_["mid.bin"], "text/plain", true},
      {"big.html", files_["big.html"], "text/html", false},
      {"link.js", files_["small.js"], "text/javascript", false},
      {"side.css", side_, "text/css", false},
      // ".." inside the URL is resolved before the file layer sees it.
      {"dir/../big.html", files_["big.html"], "text/html", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RecordingClient client;
    // Made anew for each case, since the load adds a Content-Type to the set it is given and a
    // shared one would collect several.
    auto headers =
        base::MakeRefCounted<net::HttpResponseHeaders>("\nX-Caller: yes");
    Load(Request(archive_ + "/" + c.path), client, headers);
    // A fatal check, because the lines below read head and status, which are unset unless both
    // calls came.
    ASSERT_EQ(client.calls, (std::vector<std::string>{"response", "complete"}));
    EXPECT_EQ(client.body, c.expected);
    const int64_t size = static_cast<int64_t>(c.expected.size());
    EXPECT_EQ(client.head->content_length, size);
    EXPECT_EQ(client.head->mime_type, c.mime_type);
    EXPECT_EQ(client.head->did_mime_sniff, c.sniffed);
    EXPECT_EQ(client.status->error_code, net::OK);
    EXPECT_EQ(client.status->encoded_data_length, size);
    EXPECT_EQ(client.status->encoded_body_length, size);
    EXPECT_EQ(client.status->decoded_body_length, size);
    // The caller's header set, with one Content-Type added.
    ASSERT_TRUE(client.head->headers);
    EXPECT_EQ(HeaderCount(*client.head->headers, "X-Caller"), 1);
    EXPECT_EQ(HeaderCount(*client.head->headers, "Content-Type"), 1);
    std::string type;
    ASSERT_TRUE(
        client.head->headers->GetNormalizedHeader("Content-Type", &type));
    EXPECT_EQ(type, c.mime_type);
  }
}

TEST_F(ArchiveFileUrlLoaderTest, RangesGiveExactlyTheirBytesAsPartialContent) {
  // The cases stay within a block (5000-5999 in block 1), start on a boundary (12288 is block 3),
  // count from the end (-10 gives 15990 to 15999), or reach past it (15000-99999 is cut to 1000
  // bytes).
  const std::string& big = files_["big.html"];
  struct Case {
    std::string range;
    size_t first;
    size_t length;
  } cases[] = {
      {"bytes=0-99", 0, 100},
      {"bytes=1000-1100", 1000, 101},
      {"bytes=5000-5999", 5000, 1000},
      {"bytes=12288-", 12288, 16000 - 12288},
      {"bytes=0-0", 0, 1},
      {"bytes=-10", 15990, 10},
      {"bytes=15000-99999", 15000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    RecordingClient client;
    Load(Request(archive_ + "/big.html", c.range), client);
    ASSERT_EQ(client.calls, (std::vector<std::string>{"response", "complete"}));
    EXPECT_EQ(client.body, big.substr(c.first, c.length));
    EXPECT_EQ(client.head->content_length, static_cast<int64_t>(c.length));
    EXPECT_EQ(client.status->error_code, net::OK);
    EXPECT_EQ(client.status->decoded_body_length,
              static_cast<int64_t>(c.length));
    EXPECT_EQ(client.head->headers->response_code(), 206);
    std::string content_range;
    ASSERT_TRUE(client.head->headers->GetNormalizedHeader("Content-Range",
                                                          &content_range));
    // Shows the range really served, not the one asked for: 15000-99999 must come back as "bytes
    // 15000-15999/16000".
    EXPECT_EQ(content_range, "bytes " + std::to_string(c.first) + "-" +
                                 std::to_string(c.first + c.length - 1) +
                                 "/16000");
  }
}

TEST_F(ArchiveFileUrlLoaderTest, SmallBlocksAreCheckedFromTheirRealPositions) {
  const std::string& big = files_["big.html"];
  for (int block_size : {100, 1000, 1024}) {
    // 950-2100 holds 1151 bytes, both ends included. It runs from block 9 to 21 at size 100, and
    // from block 0 to 2 at 1000 and 1024. 1024- is a block start only for size 1024.
    for (const auto& [range, first, length] :
         std::vector<std::tuple<std::string, size_t, size_t>>{
             {"", 0, 16000},
             {"bytes=0-99", 0, 100},
             {"bytes=950-2100", 950, 1151},
             {"bytes=1024-", 1024, 16000 - 1024},
             {"bytes=-1", 15999, 1}}) {
      SCOPED_TRACE(std::to_string(block_size) + " " + range);
      RecordingClient client;
      Load(Request(dir_ + "/resources/blocks" + std::to_string(block_size) +
                       ".tova/big.html",
                   range),
           client);
      EXPECT_EQ(client.status->error_code, net::OK);
      EXPECT_EQ(client.body, big.substr(first, length));
    }
  }
}

TEST_F(ArchiveFileUrlLoaderTest, RefusedLoadsSendNoResponse) {
  struct Case {
    std::string path;
    std::string range;
    int error;
  } cases[] = {
      {"big.html", "bytes=0-1,5-6", net::ERR_REQUEST_RANGE_NOT_SATISFIABLE},
      {"big.html", "bytes=20000-", net::ERR_REQUEST_RANGE_NOT_SATISFIABLE},
      {"big.html", "bytes=9-5", net::ERR_REQUEST_RANGE_NOT_SATISFIABLE},
      {"big.html", "lines=0-5", net::ERR_REQUEST_RANGE_NOT_SATISFIABLE},
      {"empty.txt", "bytes=0-0", net::ERR_REQUEST_RANGE_NOT_SATISFIABLE},
      {"dir", "", net::ERR_FILE_NOT_FOUND},
      {"missing.js", "", net::ERR_FILE_NOT_FOUND},
      {"dir/missing.js", "", net::ERR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.range);
    RecordingClient client;
    Load(Request(archive_ + "/" + c.path, c.range), client);
    // The completion must be the only call: a response sent before the refusal would show up here
    // as an extra entry.
    EXPECT_EQ(client.calls, std::vector<std::string>{"complete"});
    EXPECT_EQ(client.status->error_code, c.error);
  }
  // A URL that is no file path at all.
  RecordingClient client;
  network::ResourceRequest request;
  // Built by hand, because Request() makes URLs from local paths and would never give one with a
  // host.
  request.url = GURL("file://elsewhere/app.tova/small.js");
  Load(request, client);
  EXPECT_EQ(client.calls, std::vector<std::string>{"complete"});
  EXPECT_EQ(client.status->error_code, net::ERR_FAILED);
}

TEST_F(ArchiveFileUrlLoaderTest, TheArchiveItselfAndOtherFilesAreServedPlain) {
  const std::string plain = dir_ + "/plain file.txt";
  ASSERT_TRUE(base::WriteFile(base::FilePath(plain), "on disk\n"));
  struct Case {
    std::string path;
    std::string range;
    std::string expected;
  } cases[] = {
      {archive_, "", test::ReadFileOrEmpty(archive_)},
      {plain, "", "on disk\n"},
      {plain, "bytes=3-", "disk\n"},
  };
  // A path that ends at the archive yields its raw bytes, header included. In the last case,
  // offset 3 skips "on ".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.range);
    RecordingClient client;
    Load(Request(c.path, c.range), client);
    ASSERT_EQ(client.calls, (std::vector<std::string>{"response", "complete"}));
    EXPECT_EQ(client.body, c.expected);
    EXPECT_EQ(client.status->error_code, net::OK);
  }
}

TEST_F(ArchiveFileUrlLoaderTest, NoHeaderSetGetsNoContentType) {
  RecordingClient client;
  Load(Request(archive_ + "/small.js"), client, nullptr);
  // A null set stays null, and the type is still reported through mime_type.
  EXPECT_EQ(client.head->headers, nullptr);
  EXPECT_EQ(client.head->mime_type, "text/javascript");
  EXPECT_EQ(client.body, files_["small.js"]);
}

using ArchiveFileUrlLoaderDeathTest = ArchiveFileUrlLoaderTest;

// Each EXPECT_DEATH body runs in a child process whose error output must match the pattern. If a
// byte reached the client first, its own message would appear instead and the match would fail.
TEST_F(ArchiveFileUrlLoaderDeathTest, TamperedBlockStopsTheProcessFirst) {
  // Good blocks of the tampered archive load as before.
  RecordingClient good;
  // Bytes 0 to 99 lie in block 0, so the changed byte at 9000 must not hinder this load.
  Load(Request(tampered_ + "/big.html", "bytes=0-99"), good);
  EXPECT_EQ(good.body, files_["big.html"].substr(0, 100));

  // Block 2 starts at 8192: none of its bytes may reach the client.
  EXPECT_DEATH(
      {
        RecordingClient client(/*forbidden_from=*/0);
        Load(Request(tampered_ + "/big.html", "bytes=9000-"), client);
      },
      "Integrity check failed for block 2 of a packed file");
  // A small file dies before its response.
  EXPECT_DEATH(
      {
        RecordingClient client(/*forbidden_from=*/0);
        Load(Request(tampered_ + "/small.js"), client);
      },
      "Integrity check failed for block 0 of a packed file");
  // A file beside the archive whose entry has a record is checked too.
  ASSERT_TRUE(base::WriteFile(base::FilePath(tampered_ + ".unpacked/side.css"),
                              side_ + "changed"));
  // The first 5000 bytes are still right and seven more follow, so the load has to notice the
  // added tail. The pattern names no block, unlike the two above.
  EXPECT_DEATH(
      {
        RecordingClient client(/*forbidden_from=*/0);
        Load(Request(tampered_ + "/side.css"), client);
      },
      "Integrity check failed");
}

}  // namespace
}  // namespace vireo
