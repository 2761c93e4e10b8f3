// Applications packed into "app.tova" at test time, run by the real
// executable.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/files/file_util.h"
#include "tests/support/archive_packer.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Tells a child process which file holds the integrity list, so a test can supply its own.
constexpr char kIntegrityListVariable[] = "VIREO_TEST_ARCHIVE_INTEGRITY_LIST";

// Each test runs an application in a child process and judges it by exit code and output. A stop
// on a failed integrity check therefore ends the child and not the test.
class PackedApplicationTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir();
    ASSERT_FALSE(dir_.empty());
  }

  static std::string AppDir(const std::string& app) {
    return test::SourceDir() + "/tests/apps/" + app;
  }

  // Packs the app's folder; `extra` adds what a folder cannot hold.
  static test::ArchivePacker PackerFor(const std::string& app,
                                       bool with_integrity = false) {
    // Blocks of 64 bytes make even short scripts span several blocks, so reads have to cross block
    // boundaries.
    test::ArchivePacker packer(with_integrity, /*block_size=*/64);
    // EXPECT and not ASSERT, because gtest's ASSERT macros work only in functions that return
    // void.
    EXPECT_TRUE(packer.AddTree(AppDir(app)));
    return packer;
  }

  test::ChildResult Run(const std::vector<std::string>& argv,
                        test::ChildOptions options = {}) {
    // Given no value, so that a setting from the environment of the test run does not reach the
    // child. The options are a copy, and the caller's stay as they were.
    options.env["VIREO_NODE_MODE"] = std::nullopt;
    return test::RunChild(argv, options);
  }

  // A copy of the executable with build flag 5 (integrity checks) on,
  // whose assets directory is `dir_`.
  std::string CheckingExecutable() {
    std::string bytes = test::ReadFileOrEmpty(test::VireoExecutable());
    const std::string marker = "vireo-build-flags:";
    size_t at = bytes.find(marker);
    EXPECT_NE(at, std::string::npos);
    // The flags are single characters that follow the marker in the executable's bytes. Flag 5 is
    // the fifth of them and so sits 4 past the marker's end; overwriting one character moves
    // nothing else in the file.
    bytes[at + marker.size() + 4] = '1';
    // Lying in dir_, the copy finds resources/app.tova there by itself, which is why the tests
    // start it without naming an application.
    std::string copy = dir_ + "/vireo";
    EXPECT_TRUE(base::WriteFile(base::FilePath(copy), bytes));
    // The file was just written as plain data, so its owner needs the right to execute it.
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    return copy;
  }

  // The file name is fixed, so a second call replaces the list of the first; run the child before
  // writing the next list.
  std::string WriteList(const std::string& json) {
    std::string list = dir_ + "/integrity.json";
    EXPECT_TRUE(base::WriteFile(base::FilePath(list), json));
    return list;
  }

  // Builds a list with one element by joining text. Nothing is escaped, so neither argument may
  // hold a quote or a backslash.
  static std::string ListNaming(const std::string& relative,
                                const std::string& hash) {
    return R"([{"file": ")" + relative + R"(", "alg": "SHA256", "value": ")" +
           hash + R"("}])";
  }

  std::string dir_;
};

TEST_F(PackedApplicationTest, PackedApplicationRunsAsItsFolderDoes) {
  // The folder run is the yardstick: the packed runs below must print exactly the same.
  test::ChildResult folder =
      Run({test::VireoExecutable(), AppDir("archive_app")});
  ASSERT_EQ(folder.exit_code, 0) << folder.err;
  // Checks the yardstick itself, since two runs that both printed nothing would also be equal.
  EXPECT_NE(folder.out.find("hello from the application\n"), std::string::npos);
  EXPECT_NE(folder.out.find("program tool ran\n"), std::string::npos);

  for (bool with_integrity : {false, true}) {
    SCOPED_TRACE(with_integrity);
    test::ArchivePacker packer = PackerFor("archive_app", with_integrity);
    std::string archive = dir_ + "/app.tova";
    ASSERT_TRUE(packer.Write(archive));
    // The packed program runs from a temporary copy, gone at exit.
    const std::string temp = dir_ + "/temp";
    // On the second pass the directory is already there, which create_directory accepts without an
    // error. It is empty again by then, as the end of the first pass checked.
    std::filesystem::create_directory(temp);
    test::ChildOptions options;
    // Sends the child's temporary files to a directory of their own, where a copy left behind
    // would show.
    options.env["TMPDIR"] = temp;
    test::ChildResult packed = Run({test::VireoExecutable(), archive}, options);
    EXPECT_EQ(packed.exit_code, 0) << packed.err;
    EXPECT_EQ(packed.out, folder.out);
    EXPECT_TRUE(std::filesystem::is_empty(temp));
  }
}

TEST_F(PackedApplicationTest, ArchiveBindingAndReadOnlyFileSystem) {
  test::ArchivePacker packer = PackerFor("archive_checks");
  packer.AddFile("side.txt", "beside the archive", {.unpacked = true});
  packer.AddLink("alias", "data.txt");
  // Links to entries named "..", and the files their texts name on disk.
  packer.AddFile("../outside.txt", "packed copy");
  packer.AddLink("leave", "../outside.txt");
  packer.AddFile("../outside.js", "module.exports = 'packed copy';");
  packer.AddLink("leave.js", "../outside.js");
  // The same names exist beside the archive with other contents, so the application can tell
  // whether a link led to the packed entry or out to the disk.
  ASSERT_TRUE(
      base::WriteFile(base::FilePath(dir_ + "/outside.txt"), "beside it"));
  ASSERT_TRUE(base::WriteFile(base::FilePath(dir_ + "/outside.js"),
                              "module.exports = 'beside it';"));
  std::string archive = dir_ + "/app.tova";
  ASSERT_TRUE(packer.Write(archive));
  test::ChildResult result = Run({test::VireoExecutable(), archive});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The application makes its own checks and prints FAILED for a bad one. That alone would also
  // hold for a run that ended early, so the next check asks for a line that must have been
  // reached.
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("promise-write-refused ok"), std::string::npos)
      << result.out;
}

TEST_F(PackedApplicationTest, RenderersAndUtilityChildrenReadTheArchive) {
  test::ChildResult folder =
      Run({test::VireoExecutable(), AppDir("packed_children")});
  ASSERT_EQ(folder.exit_code, 0) << folder.out << folder.err;
  EXPECT_EQ(folder.out,
            "child child read packed data from packed_children\n"
            "preload preload read packed data from packed_children\n");
  for (bool with_integrity : {false, true}) {
    SCOPED_TRACE(with_integrity);
    test::ArchivePacker packer = PackerFor("packed_children", with_integrity);
    std::string archive = dir_ + "/app.tova";
    ASSERT_TRUE(packer.Write(archive));
    test::ChildResult packed = Run({test::VireoExecutable(), archive});
    EXPECT_EQ(packed.exit_code, 0) << packed.out << packed.err;
    EXPECT_EQ(packed.out,
              "child child read packed data from app.tova\n"
              "preload preload read packed data from app.tova\n");
  }

  // Checked in the children too: found in the resources folder of an
  // executable with integrity checks on; then with one byte of the
  // preload changed, whose first read stops the process that reads it
  // before the page's renderer runs it.
  std::string executable = CheckingExecutable();
  test::ArchivePacker packer = PackerFor("packed_children", true);
  std::string archive = dir_ + "/resources/app.tova";
  ASSERT_TRUE(packer.Write(archive));
  test::ChildOptions options;
  // The list holds the header's hash, and the header's records hold those of the files, so a
  // single listed hash reaches through to the packed data.
  options.env[kIntegrityListVariable] = WriteList(ListNaming(
      "resources/app.tova", test::Sha256HexForTesting(packer.HeaderText())));
  test::ChildResult checked = Run({executable}, options);
  EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
  EXPECT_EQ(checked.out,
            "child child read packed data from app.tova\n"
            "preload preload read packed data from app.tova\n");

  std::string bytes = test::ReadFileOrEmpty(archive);
  // This text is part of a file's data, which lies behind the header. The header and its listed
  // hash stay right, and only the file's own record can reveal the change.
  size_t at = bytes.find("ipc.send('preload'");
  ASSERT_NE(at, std::string::npos);
  // One character takes the place of another, so the sizes and positions given in the header still
  // hold.
  bytes[at] = 'I';
  ASSERT_TRUE(base::WriteFile(base::FilePath(archive), bytes));
  test::ChildResult tampered = Run({executable}, options);
  EXPECT_NE(tampered.exit_code, 0);
  // Only the preload's line is ruled out. Whether the other child has printed by the time the
  // process stops is left open.
  EXPECT_EQ(tampered.out.find("preload preload"), std::string::npos)
      << tampered.out;
  EXPECT_NE(tampered.err.find("Integrity check failed"), std::string::npos)
      << tampered.err;
}

TEST_F(PackedApplicationTest, PackedAppsRunAsTheirFoldersDo) {
  // ES modules, fs.promises.open, reads on the thread pool and workers;
  // an ES-module main script.
  for (const char* app : {"archive_gaps", "esm_main"}) {
    SCOPED_TRACE(app);
    test::ChildResult folder = Run({test::VireoExecutable(), AppDir(app)});
    ASSERT_EQ(folder.exit_code, 0) << folder.out << folder.err;
    // The packed run is compared with this output, so a failure common to both would go unnoticed
    // if it were not ruled out here.
    ASSERT_EQ(folder.out.find("FAILED"), std::string::npos) << folder.out;
    for (bool with_integrity : {false, true}) {
      SCOPED_TRACE(with_integrity);
      test::ArchivePacker packer = PackerFor(app, with_integrity);
      std::string archive = dir_ + "/app.tova";
      ASSERT_TRUE(packer.Write(archive));
      test::ChildResult packed = Run({test::VireoExecutable(), archive});
      EXPECT_EQ(packed.exit_code, 0) << packed.out << packed.err;
      EXPECT_EQ(packed.out, folder.out) << packed.err;
    }
  }
}

TEST_F(PackedApplicationTest, SharedModulesReachTheMainScript) {
  test::ChildResult result =
      Run({test::VireoExecutable(), AppDir("shared_modules")});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  // Asked for by name, because a run that ended before this point would print no FAILED either.
  EXPECT_NE(result.out.find("immediate ok"), std::string::npos) << result.out;
}

TEST_F(PackedApplicationTest, ResourcesArchiveIsFoundAndChecked) {
  std::string executable = CheckingExecutable();
  test::ArchivePacker packer = PackerFor("archive_app", true);
  // Write also has to create the resources folder, since nothing else in the test does.
  std::string archive = dir_ + "/resources/app.tova";
  ASSERT_TRUE(packer.Write(archive));
  const std::string hash = test::Sha256HexForTesting(packer.HeaderText());

  test::ChildOptions options;
  // The list spells the path in other letter case than the disk does. The record must still be
  // found, as lookups ignore case.
  options.env[kIntegrityListVariable] =
      WriteList(ListNaming("RESOURCES/App.tova", hash));
  test::ChildResult result = Run({executable}, options);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The checks must let the application do its usual work, so a line that carries packed contents
  // is expected as well as a good exit code.
  EXPECT_NE(result.out.find("promise config.json,text.txt packed text true"),
            std::string::npos)
      << result.out;
}

TEST_F(PackedApplicationTest, IntegrityFailuresStopTheProcess) {
  std::string executable = CheckingExecutable();
  test::ArchivePacker packer = PackerFor("archive_app", true);
  std::string archive = dir_ + "/resources/app.tova";
  ASSERT_TRUE(packer.Write(archive));
  const std::string header = packer.HeaderText();
  const std::string hash = test::Sha256HexForTesting(header);
  const std::string bytes = test::ReadFileOrEmpty(archive);

  // The archive's bytes with one byte of a packed file's data changed.
  std::string tampered_data = bytes;
  // Changes file data alone: the header still matches the list, so the process gets past that
  // check and has to fail at the file's record.
  size_t text_at = tampered_data.find("packed text");
  ASSERT_NE(text_at, std::string::npos);
  tampered_data[text_at] = 'P';
  // A header that differs from the recorded one.
  std::string tampered_header = bytes;
  // The header comes before the data, so the first match is the file's name in the header. With
  // "Main.js" there, the header's hash no longer agrees with the list.
  size_t name_at = tampered_header.find("main.js");
  ASSERT_NE(name_at, std::string::npos);
  tampered_header[name_at] = 'M';

  struct Case {
    const char* name;
    std::string archive_bytes;
    std::optional<std::string> list;
    const char* message;
  } cases[] = {
      {"not in the list", bytes, ListNaming("resources/other.tova", hash),
       "No integrity record for the archive resources/app.tova"},
      {"header changed", tampered_header,
       ListNaming("resources/app.tova", hash),
       "Integrity check failed: expected"},
      {"file data changed", tampered_data,
       ListNaming("resources/app.tova", hash), "Integrity check failed"},
      {"list removed", bytes, std::nullopt,
       "The archive integrity list is missing or empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each row, because the row before may have left a changed archive in place.
    ASSERT_TRUE(base::WriteFile(base::FilePath(archive), c.archive_bytes));
    test::ChildOptions options;
    // A row without a list names no file. The child must stop then as well, and not go on
    // unchecked.
    options.env[kIntegrityListVariable] = c.list ? WriteList(*c.list) : "";
    test::ChildResult result = Run({executable}, options);
    EXPECT_NE(result.exit_code, 0);
    // The process has to stop before the application prints its first line, even in the row where
    // only file data was changed.
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

TEST_F(PackedApplicationTest, DescriptorReadsCheckTheirBlocks) {
  std::string executable = CheckingExecutable();
  // Only the second read touches the changed block: the file is big enough
  // that its other blocks stay intact. Synchronous reads, and reads on the
  // thread pool in callback and promise forms.
  struct Case {
    const char* name;
    const char* second_read;
  } cases[] = {
      {"sync", "fs.readSync(fd, second, 0, 4, 70); done();"},
      {"callback", "fs.read(fd, second, 0, 4, 70, done);"},
      {"handle",
       "fs.promises.open(__dirname + '/big.bin')"
       ".then((h) => h.read(second, 0, 4, 70)).then(done);"},
      {"whole file",
       "fs.promises.readFile(__dirname + '/big.bin')"
       ".then(done);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The block size fits the layout of big.bin: its 128 bytes make two blocks, block 0 all 'a'
    // and block 1 all 'b'.
    test::ArchivePacker packer(true, /*block_size=*/64);
    packer.AddFile("package.json", R"({"main": "main.js"})");
    packer.AddFile("big.bin", std::string(64, 'a') + std::string(64, 'b'));
    // The row's read is added at the end of the script, where "second" and "done" already exist.
    // "done" ignores its arguments, so it serves as a plain call, as a callback and as a promise
    // handler.
    packer.AddFile("main.js", std::string(R"(
const fs = require('fs');
const fd = fs.openSync(__dirname + '/big.bin');
const first = Buffer.alloc(4);
fs.readSync(fd, first, 0, 4, 0);
console.log('first block', first.toString());
const second = Buffer.alloc(4);
const done = () => {
  console.log('second block', second.toString());
  require('vireo').app.quit();
};
)") + c.second_read + "\n");
    std::string archive = dir_ + "/resources/app.tova";
    ASSERT_TRUE(packer.Write(archive));
    std::string bytes = test::ReadFileOrEmpty(archive);
    // A run of 64 'b' characters occurs nowhere else in the archive, so this finds the start of
    // block 1.
    size_t b_at = bytes.find(std::string(64, 'b'));
    ASSERT_NE(b_at, std::string::npos);
    // The byte at offset 64 + 10 = 74 is changed, while the second read asks for offsets 70 to 73.
    // It must fail all the same, because a block is checked as a whole and not just the bytes
    // asked for.
    bytes[b_at + 10] = 'X';
    ASSERT_TRUE(base::WriteFile(base::FilePath(archive), bytes));

    test::ChildOptions options;
    // The hash comes from the packer's header, which the change to the data does not affect.
    options.env[kIntegrityListVariable] = WriteList(ListNaming(
        "resources/app.tova", test::Sha256HexForTesting(packer.HeaderText())));
    test::ChildResult result = Run({executable}, options);
    EXPECT_NE(result.exit_code, 0);
    // The first line must be there: reading offsets 0 to 3 checks block 0 alone, and that block is
    // intact. The second line must not, as the process stops before "done" runs.
    EXPECT_EQ(result.out, "first block aaaa\n");
    // Blocks count from zero, and offset 70 divided by 64 falls in block 1.
    EXPECT_NE(result.err.find("Integrity check failed for block 1"),
              std::string::npos)
        << result.err;
  }
}

TEST_F(PackedApplicationTest, BrokenFileRecordsStopAtFirstUse) {
  std::string executable = CheckingExecutable();
  test::ArchivePacker packer = PackerFor("archive_app", true);
  std::string archive = dir_ + "/resources/app.tova";
  ASSERT_TRUE(packer.Write(archive));
  std::string bytes = test::ReadFileOrEmpty(archive);
  const std::string header = packer.HeaderText();
  // Cuts off as many bytes as the encoded header takes up, which leaves the packed data to be
  // joined to an edited header below.
  const std::string data =
      bytes.substr(test::ArchiveHeaderPickles(header).size());

  // The last row shows that a file record's algorithm has to match in case: "sha256" is refused
  // here, although the integrity list accepts that spelling.
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*edit)(nlohmann::json& record);
  } cases[] = {
      {"no record", [](nlohmann::json& record) { record = nullptr; }},
      {"block size 0", [](nlohmann::json& record) { record["blockSize"] = 0; }},
      {"other algorithm",
       [](nlohmann::json& record) { record["algorithm"] = "sha256"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Parsed again for each row, so that one row's edit does not carry over into the next.
    nlohmann::json root = nlohmann::json::parse(header);
    nlohmann::json& main = root["files"]["main.js"];
    c.edit(main["integrity"]);
    // A row that sets null wants the record gone, so the key itself is removed; otherwise the
    // header would still name a record with a null value.
    if (main["integrity"].is_null()) {
      main.erase("integrity");
    }
    std::string edited = root.dump();
    ASSERT_TRUE(test::WriteRawArchive(archive, edited, data));
    test::ChildOptions options;
    // Hashes the edited header, so the header check passes and the process gets as far as the
    // broken record. With the former hash it would stop earlier, with another message.
    options.env[kIntegrityListVariable] = WriteList(
        ListNaming("resources/app.tova", test::Sha256HexForTesting(edited)));
    test::ChildResult result = Run({executable}, options);
    EXPECT_NE(result.exit_code, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("Missing or incomplete integrity record"),
              std::string::npos)
        << result.err;
  }
}

TEST_F(PackedApplicationTest, RecordedFilesBesideTheArchiveAreChecked) {
  std::string executable = CheckingExecutable();
  test::ArchivePacker packer(true);
  packer.AddFile("package.json", R"({"main": "main.js"})");
  packer.AddFile("main.js", R"(
console.log(require('./beside.js'));
require('vireo').app.quit();
)");
  // The bytes go beside the archive, but the header still carries their record, so they are
  // checked like packed ones.
  packer.AddFile("beside.js", "module.exports = 'beside';", {.unpacked = true});
  std::string archive = dir_ + "/resources/app.tova";
  ASSERT_TRUE(packer.Write(archive));
  test::ChildOptions options;
  options.env[kIntegrityListVariable] = WriteList(ListNaming(
      "resources/app.tova", test::Sha256HexForTesting(packer.HeaderText())));

  // The intact run comes first, to show that the failure below is due to the changed file and
  // nothing else.
  test::ChildResult intact = Run({executable}, options);
  EXPECT_EQ(intact.exit_code, 0) << intact.err;
  EXPECT_EQ(intact.out, "beside\n");

  // The archive is left as it was, so its header still matches the list. Only the file beside it
  // no longer fits its record.
  ASSERT_TRUE(base::WriteFile(base::FilePath(archive + ".unpacked/beside.js"),
                              "module.exports = 'changed';"));
  test::ChildResult changed = Run({executable}, options);
  EXPECT_NE(changed.exit_code, 0);
  // The main script prints what beside.js exports, so empty output means that the changed module
  // was never run.
  EXPECT_EQ(changed.out, "");
  EXPECT_NE(changed.err.find("Integrity check failed"), std::string::npos)
      << changed.err;
}

// The pages example from app.tova: its page and preload are served from the
// archive, and with integrity checks a changed byte of the page stops the
// process before the page's scripts run.
TEST_F(PackedApplicationTest, PagesComeFromTheArchive) {
  const std::string example = test::SourceDir() + "/examples/pages";
  // Compares two runs by their lines without regard to order: the same lines must appear, and
  // equally often, but may be interleaved differently.
  auto sorted_lines = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  test::ChildResult folder = Run({test::VireoExecutable(), example});
  ASSERT_EQ(folder.exit_code, 0) << folder.out << folder.err;
  ASSERT_NE(folder.out.find("the page doubled 21: 42"), std::string::npos);

  // Built directly, because PackerFor takes its folders from tests/apps and this one lies under
  // examples.
  test::ArchivePacker packer(/*with_integrity=*/true, /*block_size=*/64);
  ASSERT_TRUE(packer.AddTree(example));
  std::string archive = dir_ + "/app.tova";
  ASSERT_TRUE(packer.Write(archive));
  test::ChildResult packed = Run({test::VireoExecutable(), archive});
  EXPECT_EQ(packed.exit_code, 0) << packed.err;
  EXPECT_EQ(sorted_lines(packed.out), sorted_lines(folder.out));

  std::string executable = CheckingExecutable();
  std::string checked_archive = dir_ + "/resources/app.tova";
  // The same packer writes a second archive where the checking executable looks for it. The header
  // text is the same for both, so the hash below fits this one.
  ASSERT_TRUE(packer.Write(checked_archive));
  test::ChildOptions options;
  options.env[kIntegrityListVariable] = WriteList(ListNaming(
      "resources/app.tova", test::Sha256HexForTesting(packer.HeaderText())));
  test::ChildResult checked = Run({executable}, options);
  EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
  EXPECT_EQ(sorted_lines(checked.out), sorted_lines(folder.out));

  std::string bytes = test::ReadFileOrEmpty(checked_archive);
  size_t at = bytes.find("pages.send('log', 'the page is running')");
  ASSERT_NE(at, std::string::npos);
  // Changes a character in the page's data, which leaves the header intact and makes the page's
  // own record fail.
  bytes[at] = 'P';
  ASSERT_TRUE(base::WriteFile(base::FilePath(checked_archive), bytes));
  test::ChildResult tampered = Run({executable}, options);
  EXPECT_NE(tampered.exit_code, 0);
  // The main script may print before the page is loaded, so only the line from the page's script
  // is ruled out.
  EXPECT_EQ(tampered.out.find("the page is running"), std::string::npos)
      << tampered.out;
  EXPECT_NE(tampered.err.find("Integrity check failed"), std::string::npos)
      << tampered.err;
}

// A page whose classic and module scripts load through its frame's
// factories: from the folder, from app.tova, and from app.tova with its
// blocks checked, the page sees the same scripts in the same order.
TEST_F(PackedApplicationTest, PageScriptsComeFromTheArchive) {
  // One script comes from a loopback server, straight.
  test::ChildOptions direct;
  // Both spellings are removed, since programs differ in which one they read. A proxy left in
  // place could take the request meant for the loopback server.
  for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy",
                            "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
    direct.env[proxy] = std::nullopt;
  }
  test::ChildResult folder =
      Run({test::VireoExecutable(), AppDir("page_scripts")}, direct);
  ASSERT_EQ(folder.exit_code, 0) << folder.out << folder.err;
  // Makes sure the module and its dependency really ran from the folder, so that the comparisons
  // below rest on full output.
  ASSERT_NE(folder.out.find("file page: main.mjs: from dep.mjs"),
            std::string::npos)
      << folder.out;

  test::ArchivePacker packer = PackerFor("page_scripts", true);
  std::string archive = dir_ + "/app.tova";
  ASSERT_TRUE(packer.Write(archive));
  test::ChildResult packed = Run({test::VireoExecutable(), archive}, direct);
  EXPECT_EQ(packed.exit_code, 0) << packed.err;
  // Compared without sorting, unlike the pages test, because the order in which the scripts run is
  // part of what is checked.
  EXPECT_EQ(packed.out, folder.out);

  std::string checked_archive = dir_ + "/resources/app.tova";
  ASSERT_TRUE(packer.Write(checked_archive));
  // Starts from the options without proxies, as the checked run loads the script from the loopback
  // server too.
  test::ChildOptions options = direct;
  options.env[kIntegrityListVariable] = WriteList(ListNaming(
      "resources/app.tova", test::Sha256HexForTesting(packer.HeaderText())));
  std::string executable = CheckingExecutable();
  test::ChildResult checked = Run({executable}, options);
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
  EXPECT_EQ(checked.out, folder.out);

  // A changed byte of a script stops the process at that script's load.
  std::string bytes = test::ReadFileOrEmpty(checked_archive);
  // This text is in the script's source, behind the header, so the header's hash still agrees and
  // the check fails when the script's data is read.
  size_t at = bytes.find("trace.push('first.js')");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'T';
  ASSERT_TRUE(base::WriteFile(base::FilePath(checked_archive), bytes));
  test::ChildResult tampered = Run({executable}, options);
  EXPECT_NE(tampered.exit_code, 0);
  // Stricter than in the pages test: no output at all is accepted, so the process must stop before
  // the application prints its first line.
  EXPECT_EQ(tampered.out, "");
  EXPECT_NE(tampered.err.find("Integrity check failed"), std::string::npos)
      << tampered.err;
}

}  // namespace
}  // namespace vireo
