/*
 * Checks how file dialog settings turn into the setup of a system dialog and how its answers turn
 * into paths. A test queues an answer, runs the open or save function, and then reads the record
 * the dialog host kept of what it was given. The fixture maps drive C to a temporary directory, so
 * Windows paths in the cases meet real files and folders. The queue, the records and the drive map
 * are process-wide and are reset around each test.
 */
#include "src/win/file_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/win/scoped_com_initializer.h"
#include "platform/win/dialog_host.h"
#include "platform/win/file_dialog.h"
#include "platform/win/windows_path.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

using Types = std::vector<std::pair<std::u16string, std::u16string>>;

class FileDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTempDir();
    // Makes C:\docs an existing folder, which the default path cases depend on.
    mkdir((root_ + "/docs").c_str(), 0700);
    setenv(win::kDriveMapVariable, ("C=" + root_).c_str(), 1);
    win::ResetFileDialogsForTesting();
    win::ResetDialogHostForTesting();
  }
  void TearDown() override {
    win::ResetFileDialogsForTesting();
    unsetenv(win::kDriveMapVariable);
  }

  // Returns an empty record when no dialog was shown, so a test fails on its comparisons instead
  // of reading past an empty list.
  win::FileDialogRecord LastRecord() {
    std::vector<win::FileDialogRecord> records =
        win::FileDialogRecordsForTesting();
    return records.empty() ? win::FileDialogRecord() : records.back();
  }

  base::test::TaskEnvironment task_environment_;
  base::win::ScopedCOMInitializer com_;
  std::string root_;
};

// An input and the setup expected from it. An empty optional means that the dialog was never given
// that value.
struct SetupCase {
  const char* name;
  std::vector<FileFilter> filters;
  const char* default_path;
  Types types;
  std::optional<UINT> type_index;
  std::optional<std::u16string> extension;
  std::u16string file_name;
  std::optional<std::u16string> folder;
};

TEST_F(FileDialogTest, SettingsBecomeTheDialogsSetup) {
  // The type index counts from 1 and points at the first filter that has extensions, whose first
  // extension becomes the default. With "All" before "Text" that gives index 2 and "txt". A
  // default path that exists as a folder sets just the folder; C:\docs\new.txt does not exist, so
  // it is split into folder and name.
  const SetupCase cases[] = {
      {"no filters", {}, "", {{u"All Files", u"*.*"}}, {}, {}, u"", {}},
      {"images then all",
       {{"Images", {"png", "jpg"}}, {"All", {}}},
       "",
       {{u"Images", u"*.png;*.jpg"}, {u"All", u"*.*"}},
       1,
       u"png",
       u"",
       {}},
      {"empty first filter",
       {{"All", {}}, {"Text", {"txt"}}},
       "",
       {{u"All", u"*.*"}, {u"Text", u"*.txt"}},
       2,
       u"txt",
       u"",
       {}},
      {"existing folder",
       {},
       "C:\\docs",
       {{u"All Files", u"*.*"}},
       {},
       {},
       u"",
       u"C:\\docs"},
      {"new file in a folder",
       {},
       "C:\\docs\\new.txt",
       {{u"All Files", u"*.*"}},
       {},
       {},
       u"new.txt",
       u"C:\\docs"},
      {"relative name",
       {},
       "rel.txt",
       {{u"All Files", u"*.*"}},
       {},
       {},
       u"rel.txt",
       {}},
  };
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.name);
    FileDialogSettings settings;
    settings.filters = c.filters;
    settings.default_path = base::FilePath(c.default_path);
    // A default answer chooses nothing, so the call returns false, yet the setup is recorded all
    // the same.
    win::QueueFileDialogAnswerForTesting({});
    std::vector<base::FilePath> paths;
    EXPECT_FALSE(RunOpenFileDialog(settings, &paths));
    const win::FileDialogRecord record = LastRecord();
    EXPECT_EQ(record.file_types, c.types);
    EXPECT_EQ(record.file_type_index, c.type_index);
    EXPECT_EQ(record.default_extension, c.extension);
    EXPECT_EQ(record.file_name, c.file_name);
    EXPECT_EQ(record.folder, c.folder);
  }
}

struct OptionsCase {
  win::FileDialogRecord::Kind kind;
  int32_t properties;
  DWORD options;
};

TEST_F(FileDialogTest, PropertiesBecomeOptions) {
  // The open cases share 0x1040 and the save cases 0x842; the rest comes from the properties. For
  // an open dialog 0x6 adds 0x220, giving 0x1260, while 0x1, 0x8, 0x40 and 0x80 add nothing. A bit
  // can act differently by kind: 0x2 adds 0x10000000 when saving but not when opening.
  const OptionsCase cases[] = {
      {win::FileDialogRecord::Kind::kOpen, 0x6, 0x1260},
      {win::FileDialogRecord::Kind::kOpen, 0x1 | 0x8 | 0x40 | 0x80, 0x1040},
      {win::FileDialogRecord::Kind::kOpen, 0x10 | 0x20 | 0x100, 0x12003040},
      {win::FileDialogRecord::Kind::kSave, 0x2, 0x10000842},
      {win::FileDialogRecord::Kind::kSave, 0x10, 0x2000842},
      {win::FileDialogRecord::Kind::kSave, 0x4 | 0x20, 0x842},
  };
  for (const OptionsCase& c : cases) {
    SCOPED_TRACE(c.properties);
    FileDialogSettings settings;
    settings.properties = c.properties;
    win::QueueFileDialogAnswerForTesting({});
    if (c.kind == win::FileDialogRecord::Kind::kOpen) {
      std::vector<base::FilePath> paths;
      // The result is ignored because nothing is chosen; the record is what counts.
      RunOpenFileDialog(settings, &paths);
    } else {
      RunSaveFileDialog(settings);
    }
    EXPECT_EQ(LastRecord().kind, c.kind);
    EXPECT_EQ(LastRecord().options, c.options);
  }
}

TEST_F(FileDialogTest, AnswersBecomeResults) {
  FileDialogSettings settings;
  win::FileDialogAnswer chosen;
  chosen.kind = win::FileDialogAnswer::Kind::kChoose;
  chosen.paths = {u"C:\\docs", u"C:\\a.txt"};
  win::QueueFileDialogAnswerForTesting(chosen);
  std::vector<base::FilePath> paths;
  ASSERT_TRUE(RunOpenFileDialog(settings, &paths));
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[1].AsUTF16Unsafe(), u"C:\\a.txt");

  // An item without a file-system path is no choice.
  chosen.virtual_items = true;
  win::QueueFileDialogAnswerForTesting(chosen);
  paths.clear();
  EXPECT_FALSE(RunOpenFileDialog(settings, &paths));

  win::FileDialogAnswer failed;
  failed.kind = win::FileDialogAnswer::Kind::kFail;
  win::QueueFileDialogAnswerForTesting(failed);
  EXPECT_FALSE(RunSaveFileDialog(settings).has_value());

  // The answer object is reused, so the flag set for the virtual item case has to be cleared
  // before the save dialog can succeed.
  chosen.virtual_items = false;
  win::QueueFileDialogAnswerForTesting(chosen);
  std::optional<base::FilePath> saved = RunSaveFileDialog(settings);
  ASSERT_TRUE(saved);
  // A save has one result, so the first of the two queued paths is taken.
  EXPECT_EQ(saved->AsUTF16Unsafe(), u"C:\\docs");
}

TEST_F(FileDialogTest, AThreadWithoutAnApartmentGetsNoDialog) {
  // Starts as true, so that a false afterwards must come from the call.
  bool chosen = true;
  // The fixture's COM initializer covers its own thread alone. This new thread has no apartment,
  // and the call gives up before a dialog is recorded.
  std::thread([&] {
    std::vector<base::FilePath> paths;
    chosen = RunOpenFileDialog(FileDialogSettings(), &paths);
  }).join();
  EXPECT_FALSE(chosen);
  EXPECT_TRUE(win::FileDialogRecordsForTesting().empty());
}

}  // namespace
}  // namespace vireo
