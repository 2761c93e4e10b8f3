/*
 * Tests the packed archive reader against real files on disk: byte layout, header errors, path and
 * link walking, entry validation and extraction. The fixture gives a test a temporary directory
 * and one archive path, filled by the packer, from raw header text or with plain bytes, and then
 * opened through Open. A null archive stands for a header that could not be read, so tests check
 * the pointer before querying it. Where log text matters, a scoped collector replaces the log sink
 * for the length of a block.
 */
#include "src/common/archive/packed_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/logging.h"
#include "tests/support/archive_packer.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Collects what the archive reader logs while alive.
class ScopedLogCollector {
 public:
  // The installed sink captures `this`, so the collector must not move or die while it is in
  // place. The sink it replaces is kept for the destructor to put back, so nested collectors have
  // to end in reverse order of creation.
  ScopedLogCollector() {
    previous_ = logging::SetLogSink(
        [this](logging::LogSeverity, const std::string& message) {
          lines_.push_back(message);
        });
  }
  ~ScopedLogCollector() { logging::SetLogSink(previous_); }

  // Joins the messages in arrival order with nothing between them; an empty result means no text
  // was logged.
  std::string Text() const {
    std::string text;
    for (const std::string& line : lines_) {
      text += line;
    }
    return text;
  }

 private:
  logging::LogSink previous_;
  std::vector<std::string> lines_;
};

class PackedArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir();
    // A fatal failure in SetUp keeps the test body from running, so no test builds paths on an
    // empty directory name.
    ASSERT_FALSE(dir_.empty());
    path_ = dir_ + "/app.tova";
  }

  // Turns a failed ReadHeader into null, so a caller never holds an archive whose header was not
  // read.
  std::unique_ptr<PackedArchive> Open(const std::string& path) {
    auto archive = std::make_unique<PackedArchive>(base::FilePath(path));
    if (!archive->ReadHeader()) {
      return nullptr;
    }
    return archive;
  }

  std::unique_ptr<PackedArchive> Pack(const test::ArchivePacker& packer) {
    // EXPECT, because the fatal ASSERT form returns void and does not compile in a function that
    // returns a value.
    EXPECT_TRUE(packer.Write(path_));
    return Open(path_);
  }

  // Takes the header JSON as literal text, which lets a test state entries with odd or missing
  // values.
  std::unique_ptr<PackedArchive> Raw(const std::string& header,
                                     const std::string& data = "") {
    EXPECT_TRUE(test::WriteRawArchive(path_, header, data));
    return Open(path_);
  }

  std::string dir_;
  std::string path_;
};

TEST_F(PackedArchiveTest, LayoutPutsFileDataAfterTheHeaderPickles) {
  test::ArchivePacker packer;
  packer.AddFile("a.txt", "alpha");
  packer.AddFile("b.txt", "beta");
  std::unique_ptr<PackedArchive> archive = Pack(packer);
  ASSERT_TRUE(archive);

  std::string bytes = test::ReadFileOrEmpty(path_);
  const size_t header_length = packer.HeaderText().size();
  // Size of the second pickle: 4 bytes of payload size, 4 bytes of string length, then the text
  // padded to a multiple of four. A 14-byte text gives (8 + 14 + 3) / 4 * 4 = 24, which is 22
  // bytes plus 2 of padding.
  const uint32_t n = static_cast<uint32_t>((8 + header_length + 3) / 4 * 4);
  ASSERT_GE(bytes.size(), 16u);
  // Reads a little-endian 32-bit word. The cast to unsigned char comes first because a plain char
  // of 0x80 or more may be negative and would sign-extend over the higher bytes.
  auto word = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1]))
               << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2]))
               << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]))
               << 24;
  };
  // The first pickle is a payload size of 4 followed by n. The second starts at byte 8 with its
  // own payload size, which leaves out that 4-byte field, and then the unpadded text length.
  EXPECT_EQ(word(0), 4u);
  EXPECT_EQ(word(4), n);
  EXPECT_EQ(word(8), n - 4);
  EXPECT_EQ(word(12), header_length);

  PackedArchiveEntryInfo info;
  ASSERT_TRUE(archive->LookupFile(base::FilePath("b.txt"), &info));
  // The offset is absolute in the file: 8 bytes of size pickle, n bytes of header pickle, then the
  // 5 bytes of "alpha" stored ahead of "beta".
  EXPECT_EQ(info.offset, 8u + n + 5u);
  EXPECT_EQ(info.size, 4u);
  EXPECT_FALSE(info.unpacked);
  EXPECT_FALSE(info.integrity);
  EXPECT_EQ(bytes.substr(info.offset, info.size), "beta");
  EXPECT_GE(archive->GetDescriptor(), 0);
}

TEST_F(PackedArchiveTest, BadHeadersFailToOpenWithALogLine) {
  std::string good = test::ArchiveHeaderPickles(R"({"files":{}})");
  // Binary cases pass an explicit length because a zero byte would otherwise end the string. Words
  // are little-endian: the size 00 00 00 80 is 2147483648, one more than a signed 32-bit integer
  // holds. In the 16-byte cases the header pickle has a 4-byte payload that is used up by the
  // string length itself, so a length of 9 has no bytes behind it, and ff ff ff ff reads as -1.
  struct Case {
    const char* name;
    std::string bytes;
    const char* logged;
  } cases[] = {
      {"shorter than the size pickle", std::string("\x04\0\0", 3),
       "Failed to read header size from "},
      {"header size past the end", good.substr(0, good.size() - 1),
       "Failed to read header from "},
      {"size pickle with a short payload", std::string("\x02\0\0\0\0\0\0\0", 8),
       "Failed to parse header size from "},
      {"header size beyond one read", std::string("\x04\0\0\0\0\0\0\x80", 8),
       "Failed to parse header size from "},
      {"string longer than its pickle",
       std::string("\x04\0\0\0\x08\0\0\0\x04\0\0\0\x09\0\0\0", 16),
       "Failed to parse header from "},
      {"negative string length",
       std::string("\x04\0\0\0\x08\0\0\0\x04\0\0\0\xff\xff\xff\xff", 16),
       "Failed to parse header from "},
      {"top level an array", test::ArchiveHeaderPickles("[]"),
       "Failed to parse header"},
      {"no JSON", test::ArchiveHeaderPickles("{files"),
       "Failed to parse header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(base::WriteFile(base::FilePath(path_), c.bytes));
    // Created anew for each case, so a message from an earlier case cannot satisfy this one.
    ScopedLogCollector log;
    EXPECT_FALSE(Open(path_));
    EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
  }
}

TEST_F(PackedArchiveTest, MissingArchiveFailsSilentlyAndParentPathsWarn) {
  ScopedLogCollector log;
  EXPECT_FALSE(Open(dir_ + "/missing.tova"));
  EXPECT_EQ(log.Text(), "");
  ASSERT_TRUE(test::WriteRawArchive(path_, R"({"files":{}})", ""));
  // This path leaves the directory and comes back to the archive just written, so the failure is
  // due to the ".." in it and not to a missing file. The same collector was empty until here,
  // which ties the warning to this call.
  EXPECT_FALSE(Open(dir_ + "/../" + base::FilePath(dir_).BaseName().value() +
                    "/app.tova"));
  EXPECT_NE(log.Text().find("Opening "), std::string::npos);
}

TEST_F(PackedArchiveTest, PathsWalkTheHeader) {
  test::ArchivePacker packer;
  packer.AddFile("b", "root b");
  packer.AddFile("a/b", "a's b");
  packer.AddFile("a/.", "dot");
  packer.AddFile("a/..", "dot dot");
  packer.AddFile("dir/x", "x");
  packer.AddFile("dir/y", "y");
  packer.AddLink("linked", "dir");
  packer.AddLink("to-link", "linked");
  packer.AddLink("dangling", "nowhere");
  packer.AddLink("loop1", "loop2");
  packer.AddLink("loop2", "loop1");
  std::unique_ptr<PackedArchive> archive = Pack(packer);
  ASSERT_TRUE(archive);

  // Types are 1 for a file, 2 for a directory and 3 for a link. The sizes tell the two files named
  // b apart: "root b" has 6 bytes and "a's b" has 5. An empty component goes back to the root, so
  // "a//b" reaches the root b and "a/b/" ends on the root directory. A backslash separates like a
  // slash, while "." and ".." are ordinary names. Links are followed one deep, so "linked/x" is
  // found and "to-link/y" is not.
  struct Case {
    const char* path;
    int type;            // 0: not found.
    uint32_t file_size;  // Of the file it reaches; 0 for none.
  } cases[] = {
      {"", 2, 0},          {"a//b", 1, 6},     {"/b", 1, 6},
      {"a/b/", 2, 0},      {"a\\b", 1, 5},     {"a/.", 1, 3},
      {"a/..", 1, 7},      {"linked", 3, 0},   {"linked/x", 1, 1},
      {"to-link/y", 0, 0}, {"dangling", 3, 0}, {"dangling/x", 0, 0},
      {"loop1", 3, 0},     {"missing", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    PackedArchiveStats stats;
    bool found = archive->StatPath(base::FilePath(c.path), &stats);
    EXPECT_EQ(found, c.type != 0);
    if (found) {
      EXPECT_EQ(static_cast<int>(stats.type), c.type);
    }
    PackedArchiveEntryInfo info;
    EXPECT_EQ(archive->LookupFile(base::FilePath(c.path), &info),
              c.file_size != 0);
    // Also checked after a failed lookup, where the size must still be 0.
    EXPECT_EQ(info.size, c.file_size);
  }

  // A linked directory lists its target's children, one link deep; a link
  // cycle fails, and so does a link to nothing.
  PackedArchiveEntryInfo info;
  EXPECT_FALSE(archive->LookupFile(base::FilePath("loop1"), &info));
  EXPECT_FALSE(archive->LookupFile(base::FilePath("dangling"), &info));

  std::vector<base::FilePath> names;
  ASSERT_TRUE(archive->ListDirectory(base::FilePath("linked"), &names));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].value(), "x");
  EXPECT_EQ(names[1].value(), "y");
  names.clear();
  ASSERT_TRUE(archive->ListDirectory(base::FilePath(""), &names));
  // The root holds b, a, dir and the five links; nested files do not count.
  EXPECT_EQ(names.size(), 8u);
  EXPECT_FALSE(archive->ListDirectory(base::FilePath("b"), &names));

  base::FilePath real;
  // Resolving takes a single step: "to-link" gives "linked", not "dir". A path that is no link
  // comes back unchanged, and an unknown one fails.
  ASSERT_TRUE(archive->ResolveRealPath(base::FilePath("to-link"), &real));
  EXPECT_EQ(real.value(), "linked");
  ASSERT_TRUE(archive->ResolveRealPath(base::FilePath("dir/x"), &real));
  EXPECT_EQ(real.value(), "dir/x");
  EXPECT_FALSE(archive->ResolveRealPath(base::FilePath("nope"), &real));
}

// A bad entry does not stop the header from opening; it fails when it is looked up. Offsets must
// be strings of digits, with a leading plus accepted, and must fit in 64 bits:
// 18446744073709551616 is 2^64, one too many. Sizes must be whole numbers up to 2147483647. An
// unpacked entry needs no offset but still needs a size. The data section is empty here, so "plus"
// also shows that lookup does not compare an entry with the file's length.
TEST_F(PackedArchiveTest, MalformedEntriesAreUnreadableAlone) {
  std::unique_ptr<PackedArchive> archive = Raw(R"({"files":{
      "plus": {"size": 1, "offset": "+5"},
      "blank": {"size": 1, "offset": " 5"},
      "minus": {"size": 1, "offset": "-5"},
      "exponent": {"size": 1, "offset": "5e0"},
      "overflow": {"size": 1, "offset": "18446744073709551616"},
      "numeric": {"size": 1, "offset": 5},
      "largest": {"size": 2147483647, "offset": "0"},
      "negative": {"size": 2147483648, "offset": "0"},
      "fraction": {"size": 1.5, "offset": "0"},
      "unpacked": {"size": 3, "unpacked": true},
      "unsized": {"unpacked": true}
  }})");
  ASSERT_TRUE(archive);
  struct Case {
    const char* path;
    bool readable;
  } cases[] = {
      {"plus", true},      {"blank", false},    {"minus", false},
      {"exponent", false}, {"overflow", false}, {"numeric", false},
      {"largest", true},   {"negative", false}, {"fraction", false},
      {"unpacked", true},  {"unsized", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    PackedArchiveEntryInfo info;
    EXPECT_EQ(archive->LookupFile(base::FilePath(c.path), &info), c.readable);
  }
  // A size beyond one read makes extraction fail, not the process.
  base::FilePath out;
  EXPECT_FALSE(archive->ExtractToTempFile(base::FilePath("largest"), &out));
}

TEST_F(PackedArchiveTest, ExtractionCopiesOncePerPath) {
  test::ArchivePacker packer;
  packer.AddFile("x.dat", "packed bytes");
  packer.AddFile("side.txt", "beside", {.unpacked = true});
  packer.AddLink("one", "x.dat");
  packer.AddLink("two", "x.dat");
  std::unique_ptr<PackedArchive> archive = Pack(packer);
  ASSERT_TRUE(archive);

  base::FilePath first;
  base::FilePath again;
  ASSERT_TRUE(archive->ExtractToTempFile(base::FilePath("x.dat"), &first));
  ASSERT_TRUE(archive->ExtractToTempFile(base::FilePath("x.dat"), &again));
  // The second call returns the copy made by the first.
  EXPECT_EQ(first, again);
  EXPECT_EQ(first.Extension(), ".dat");
  EXPECT_EQ(test::ReadFileOrEmpty(first.value()), "packed bytes");

  base::FilePath one;
  base::FilePath two;
  ASSERT_TRUE(archive->ExtractToTempFile(base::FilePath("one"), &one));
  ASSERT_TRUE(archive->ExtractToTempFile(base::FilePath("two"), &two));
  // Copies are kept by requested path and not by link target, so two links to one file get two
  // copies.
  EXPECT_NE(one, two);

  base::FilePath side;
  ASSERT_TRUE(archive->ExtractToTempFile(base::FilePath("side.txt"), &side));
  // An unpacked file is not copied: the result points into the folder beside the archive.
  EXPECT_EQ(side.value(), path_ + ".unpacked/side.txt");
  EXPECT_EQ(test::ReadFileOrEmpty(side.value()), "beside");
  EXPECT_FALSE(archive->ExtractToTempFile(base::FilePath("none"), &side));

  // The copies go with their archive.
  archive.reset();
  EXPECT_FALSE(base::PathExists(first));
}

TEST_F(PackedArchiveTest, UnpackedPathsStayInsideTheSideFolder) {
  std::unique_ptr<PackedArchive> archive = Raw(R"({"files":{
      "missing": {"size": 3, "unpacked": true},
      "..": {"files": {"evil": {"size": 3, "unpacked": true}}}
  }})");
  ASSERT_TRUE(archive);
  base::FilePath out;
  // Nothing was written to the side folder, yet this succeeds: for an unpacked entry the path is
  // returned without a check that the file exists.
  ASSERT_TRUE(archive->ExtractToTempFile(base::FilePath("missing"), &out));
  EXPECT_EQ(out.value(), path_ + ".unpacked/missing");
  PackedArchiveEntryInfo info;
  // Lookup treats ".." as a plain header key and finds the entry. Extraction must refuse it, since
  // joining the name to the side folder would give a path outside that folder.
  EXPECT_TRUE(archive->LookupFile(base::FilePath("../evil"), &info));
  EXPECT_FALSE(archive->ExtractToTempFile(base::FilePath("../evil"), &out));
}

}  // namespace
}  // namespace vireo
