/*
 * Exercises a registry whose current-user hive is kept in a file, through the Reg* calls, the
 * RegKey wrapper and the ForTesting helpers. A test typically changes the hive by one of these
 * routes and reads it back by another, so that they have to agree on names, types, sizes and error
 * codes. Registry state is shared by the whole process, so the fixture gives each test a fresh
 * hive file and resets the state again afterwards. Relaunch resets onto the same file, so
 * current-user data found after it has come from disk.
 */
#include "platform/win/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/win/current_user_registry.h"
#include "platform/win/registry_key.h"
#include "tests/support/child_process.h"

namespace {

// Error constants are cast to LONG throughout, so that both sides of a comparison have the same
// signed type.
constexpr LONG kOk = static_cast<LONG>(ERROR_SUCCESS);

class RegistryTest : public testing::Test {
 protected:
  // The file does not exist yet and the test makes no "hive" directory for it; the first write has
  // to cope with both.
  void SetUp() override {
    file_ = vireo::test::MakeTempDir() + "/hive/current-user.json";
    win::ResetRegistryForTesting(file_);
  }
  void TearDown() override { win::ResetRegistryForTesting({}); }

  // As a new process would find the hive.
  void Relaunch() { win::ResetRegistryForTesting(file_); }

  std::string file_;
};

// Gives a braced list a vector type, so that it can stand as an operand of EXPECT_EQ.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> list) {
  return list;
}

TEST_F(RegistryTest, NamesAreCaseInsensitiveAndKeepTheirCase) {
  base::win::RegKey key;
  ASSERT_EQ(kOk,
            key.Create(HKEY_CURRENT_USER, u"Software\\MyApp", KEY_ALL_ACCESS));
  ASSERT_EQ(kOk, key.WriteValue(u"Name", u"first"));
  // Matches the existing value regardless of case, so it replaces the data and adds no second
  // value. The name keeps the spelling of the first write, "Name".
  ASSERT_EQ(kOk, key.WriteValue(u"NAME", u"second"));

  base::win::RegKey again(HKEY_CURRENT_USER, u"SOFTWARE\\myapp", KEY_READ);
  ASSERT_TRUE(again.Valid());
  std::u16string text;
  EXPECT_EQ(kOk, again.ReadValue(u"name", &text));
  EXPECT_EQ(u"second", text);
  EXPECT_EQ(1u, again.GetValueCount());
  std::u16string name;
  EXPECT_EQ(kOk, again.GetValueNameAt(0, &name));
  EXPECT_EQ(u"Name", name);

  base::win::RegKey software(HKEY_CURRENT_USER, u"software", KEY_READ);
  WCHAR found[64];
  // Goes in as the capacity of the buffer in characters and comes back as the length of the name
  // without its terminator, 5 for "MyApp".
  DWORD chars = 64;
  EXPECT_EQ(kOk, RegEnumKeyExW(software.Handle(), 0, found, &chars, nullptr,
                               nullptr, nullptr, nullptr));
  EXPECT_EQ(u"MyApp", std::u16string(found, chars));
}

TEST_F(RegistryTest, QueryAnswersTheSizeNeeded) {
  // The hive is empty here: constructing a RegKey with write access creates the key.
  base::win::RegKey key(HKEY_CURRENT_USER, u"K", KEY_ALL_ACCESS);
  const uint8_t blob[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(kOk, key.WriteValue(u"b", blob, 5, REG_BINARY));

  // The size argument goes in as the capacity and comes back as the size of the data, in failure
  // as in success. With 5 stored bytes, a 4-byte buffer gives ERROR_MORE_DATA and 5, while a
  // 24-byte one succeeds and its size shrinks to 5. Without a buffer the call only reports the
  // size, which counts as success.
  struct Case {
    bool with_buffer;
    DWORD size;
    DWORD status;
    DWORD size_after;
  } cases[] = {
      {false, 0, ERROR_SUCCESS, 5},
      {true, 4, ERROR_MORE_DATA, 5},
      {true, 5, ERROR_SUCCESS, 5},
      {true, 24, ERROR_SUCCESS, 5},
  };
  for (const Case& c : cases) {
    uint8_t buffer[24] = {};
    DWORD size = c.size;
    DWORD type = 0;
    EXPECT_EQ(static_cast<LONG>(c.status),
              RegQueryValueExW(key.Handle(), u"b", nullptr, &type,
                               c.with_buffer ? buffer : nullptr, &size))
        << c.size;
    EXPECT_EQ(c.size_after, size);
    EXPECT_EQ(REG_BINARY, type);
    if (c.status == ERROR_SUCCESS && c.with_buffer) {
      EXPECT_EQ(0, memcmp(buffer, blob, 5));
    }
  }
  DWORD size = 0;
  EXPECT_EQ(static_cast<LONG>(ERROR_FILE_NOT_FOUND),
            RegQueryValueExW(key.Handle(), u"missing", nullptr, nullptr,
                             nullptr, &size));
}

TEST_F(RegistryTest, AReadOnlyHandleRefusesWritesAndTheAccessIsJournaled) {
  base::win::RegKey writer(HKEY_CURRENT_USER, u"K", KEY_ALL_ACCESS);
  ASSERT_EQ(kOk, writer.WriteValue(u"v", DWORD{7}));
  HKEY sub = nullptr;
  // Sub has to exist, so that the reader's DeleteKey below is refused for its access and not
  // because the key is missing.
  ASSERT_EQ(kOk, RegCreateKeyExW(writer.Handle(), u"Sub", 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &sub, nullptr));
  RegCloseKey(sub);
  base::win::RegKey reader;
  // The rights are fixed when the handle is opened: the same key stays writable through writer
  // while this handle can only query it.
  ASSERT_EQ(kOk, reader.Open(HKEY_CURRENT_USER, u"K", KEY_QUERY_VALUE));
  const LONG denied = static_cast<LONG>(ERROR_ACCESS_DENIED);
  EXPECT_EQ(denied, reader.WriteValue(u"v", DWORD{8}));
  EXPECT_EQ(denied, reader.DeleteValue(u"v"));
  EXPECT_EQ(denied, reader.DeleteKey(u"Sub"));
  DWORD value = 0;
  EXPECT_EQ(kOk, reader.ReadValueDW(u"v", &value));
  EXPECT_EQ(7u, value);

  // Three opens are recorded in call order: writer creating K, the creation of Sub, and reader.
  // The refused calls add none.
  const std::vector<win::RegistryOpenRecord> opens =
      win::RegistryOpensForTesting();
  ASSERT_EQ(3u, opens.size());
  EXPECT_EQ("RegOpenKeyExW", opens[2].call);
  EXPECT_EQ("HKCU", opens[2].root);
  EXPECT_EQ(u"K", opens[2].path);
  EXPECT_EQ(KEY_QUERY_VALUE, opens[2].access);
  // The journal holds the path from the root, although Sub was created relative to the handle of
  // K.
  EXPECT_EQ(u"K\\Sub", opens[1].path);
}

TEST_F(RegistryTest, DeletingKeysValuesAndTrees) {
  win::SetRegistryStringForTesting(HKEY_CURRENT_USER, u"A\\B\\C", u"x", u"1");
  win::SetRegistryStringForTesting(HKEY_CURRENT_USER, u"A", u"y", u"2");
  base::win::RegKey a(HKEY_CURRENT_USER, u"A", KEY_ALL_ACCESS);
  // B holds the subkey C, and DeleteEmptyKey does not remove a key that has subkeys.
  EXPECT_EQ(static_cast<LONG>(ERROR_ACCESS_DENIED), a.DeleteEmptyKey(u"B"));
  // C still holds the value x, yet it goes: values do not stop DeleteEmptyKey, only subkeys do.
  // With C gone, B can follow.
  EXPECT_EQ(kOk, a.DeleteEmptyKey(u"B\\C"));
  EXPECT_EQ(kOk, a.DeleteEmptyKey(u"b"));
  EXPECT_FALSE(win::RegistryKeyExistsForTesting(HKEY_CURRENT_USER, u"A\\B"));
  EXPECT_EQ(static_cast<LONG>(ERROR_FILE_NOT_FOUND), a.DeleteEmptyKey(u"B"));

  win::SetRegistryStringForTesting(HKEY_CURRENT_USER, u"A\\B\\C", u"x", u"1");
  // Unlike DeleteEmptyKey, DeleteKey takes the subkey C along with B.
  EXPECT_EQ(kOk, a.DeleteKey(u"B"));
  EXPECT_FALSE(win::RegistryKeyExistsForTesting(HKEY_CURRENT_USER, u"A\\B"));
  EXPECT_EQ(kOk, a.DeleteValue(u"Y"));
  EXPECT_EQ(static_cast<LONG>(ERROR_FILE_NOT_FOUND), a.DeleteValue(u"y"));

  // A whole tree from its top: the key stays, empty.
  win::SetRegistryStringForTesting(HKEY_CURRENT_USER, u"A\\B", u"x", u"1");
  win::SetRegistryStringForTesting(HKEY_CURRENT_USER, u"A", u"y", u"2");
  EXPECT_EQ(kOk, RegDeleteTreeW(a.Handle(), nullptr));
  EXPECT_TRUE(win::RegistryKeyExistsForTesting(HKEY_CURRENT_USER, u"A"));
  EXPECT_EQ(0u, a.GetValueCount());
  EXPECT_FALSE(win::RegistryKeyExistsForTesting(HKEY_CURRENT_USER, u"A\\B"));

  // A handle whose key went.
  base::win::RegKey b(HKEY_CURRENT_USER, u"A\\B", KEY_ALL_ACCESS);
  // Removes the key by path while b still has it open. The handle then answers ERROR_KEY_DELETED
  // and the write does not bring the key back.
  win::DeleteRegistryKeyForTesting(HKEY_CURRENT_USER, u"A\\B");
  EXPECT_EQ(static_cast<LONG>(ERROR_KEY_DELETED), b.WriteValue(u"z", u"3"));
}

TEST_F(RegistryTest, TheMachineHiveIsWrittenByControlsOnly) {
  HKEY key = nullptr;
  // The ordinary API may not create keys in the machine hive, and the output handle stays null.
  // Tests fill that hive through the ForTesting setter, which is not bound by this rule.
  EXPECT_EQ(static_cast<LONG>(ERROR_ACCESS_DENIED),
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\X", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr));
  EXPECT_EQ(nullptr, key);
  win::SetRegistryStringForTesting(HKEY_LOCAL_MACHINE, u"Software\\X", u"v",
                                   u"m");
  base::win::RegKey machine;
  // Asking for write access fails the open itself; it is not cut down to the rights that could be
  // granted.
  EXPECT_EQ(static_cast<LONG>(ERROR_ACCESS_DENIED),
            machine.Open(HKEY_LOCAL_MACHINE, u"Software\\X", KEY_ALL_ACCESS));
  ASSERT_EQ(kOk, machine.Open(HKEY_LOCAL_MACHINE, u"Software\\X", KEY_READ));
  std::u16string text;
  EXPECT_EQ(kOk, machine.ReadValue(u"v", &text));
  EXPECT_EQ(u"m", text);
  EXPECT_EQ(static_cast<LONG>(ERROR_ACCESS_DENIED), machine.DeleteValue(u"v"));
  // The machine's hive is no part of the user's file.
  Relaunch();
  EXPECT_FALSE(
      win::RegistryKeyExistsForTesting(HKEY_LOCAL_MACHINE, u"Software\\X"));
}

TEST_F(RegistryTest, ClassesRootMergesTheUsersClassesFirst) {
  // The same class is stored in both hives with different case, so the merge must match names
  // without regard to case for the user's entry to hide the machine's.
  win::SetRegistryStringForTesting(HKEY_LOCAL_MACHINE,
                                   u"Software\\Classes\\both", u"", u"machine");
  win::SetRegistryStringForTesting(HKEY_CURRENT_USER,
                                   u"Software\\Classes\\Both", u"", u"user");
  win::SetRegistryStringForTesting(
      HKEY_LOCAL_MACHINE, u"Software\\Classes\\machine-only", u"", u"m");
  struct Case {
    const char16_t* key;
    const char16_t* text;
  } cases[] = {{u"BOTH", u"user"}, {u"machine-only", u"m"}};
  for (const Case& c : cases) {
    base::win::RegKey key;
    ASSERT_EQ(kOk, key.Open(HKEY_CLASSES_ROOT, c.key, KEY_QUERY_VALUE));
    std::u16string text;
    EXPECT_EQ(kOk, key.ReadValue(u"", &text));
    EXPECT_EQ(c.text, text);
  }
  base::win::RegKey made;
  // A key created under the merged root lands in the user's Software\Classes, as the read from
  // HKEY_CURRENT_USER below shows.
  ASSERT_EQ(kOk, made.Create(HKEY_CLASSES_ROOT, u"new\\shell", KEY_ALL_ACCESS));
  // A null name and an empty name both mean the key's default value: it is written with one and
  // read with the other.
  EXPECT_EQ(kOk, made.WriteValue(nullptr, u"n"));
  EXPECT_EQ(u"n",
            win::ReadRegistryStringForTesting(
                HKEY_CURRENT_USER, u"Software\\Classes\\new\\shell", u""));
  base::win::RegKey machine_only;
  // The class exists only in the machine hive, so the merged root leads there and write access is
  // denied as it is for HKEY_LOCAL_MACHINE.
  EXPECT_EQ(
      static_cast<LONG>(ERROR_ACCESS_DENIED),
      machine_only.Open(HKEY_CLASSES_ROOT, u"machine-only", KEY_ALL_ACCESS));
  base::win::RegKey missing;
  EXPECT_EQ(static_cast<LONG>(ERROR_FILE_NOT_FOUND),
            missing.Open(HKEY_CLASSES_ROOT, u"none", KEY_QUERY_VALUE));
}

TEST_F(RegistryTest, TheUsersHiveOutlivesTheProcessInAPrivateFile) {
  {
    base::win::RegKey key(HKEY_CURRENT_USER, u"Software\\Kept", KEY_ALL_ACCESS);
    ASSERT_EQ(kOk, key.WriteValue(u"v", DWORD{42}));
    const uint8_t blob[3] = {0, 0xFF, 7};
    ASSERT_EQ(kOk, key.WriteValue(u"b", blob, 3, REG_BINARY));
  }
  struct stat info;
  ASSERT_EQ(0, stat(file_.c_str(), &info));
  // Only the owner may read or write the file, whatever the umask of the test run.
  EXPECT_EQ(0600u, info.st_mode & 0777);

  Relaunch();
  DWORD value = 0;
  EXPECT_TRUE(ReadCurrentUserRegistryDword(u"software\\kept", u"V", &value));
  EXPECT_EQ(42u, value);
  DWORD type = 0;
  std::vector<uint8_t> data;
  ASSERT_TRUE(win::ReadRegistryValueForTesting(
      HKEY_CURRENT_USER, u"Software\\Kept", u"b", &type, &data));
  EXPECT_EQ(REG_BINARY, type);
  EXPECT_EQ(Bytes({0, 0xFF, 7}), data);
  // A value of another type is no DWORD to the reader.
  EXPECT_FALSE(ReadCurrentUserRegistryDword(u"Software\\Kept", u"b", &value));
}

TEST_F(RegistryTest, AnUnreadableFileStartsAnEmptyHive) {
  win::SetRegistryStringForTesting(HKEY_CURRENT_USER, u"K", u"v", u"1");
  // The temporary stream truncates the file and closes it at the end of the statement, so the
  // broken text is on disk before Relaunch.
  std::ofstream(file_) << "{not json";
  Relaunch();
  EXPECT_FALSE(win::RegistryKeyExistsForTesting(HKEY_CURRENT_USER, u"K"));
  base::win::RegKey key(HKEY_CURRENT_USER, u"K", KEY_ALL_ACCESS);
  // The hive that replaced the broken one must be writable and must reach the file, which the
  // second Relaunch proves.
  EXPECT_EQ(kOk, key.WriteValue(u"v", u"2"));
  Relaunch();
  EXPECT_EQ(u"2",
            win::ReadRegistryStringForTesting(HKEY_CURRENT_USER, u"K", u"v"));
}

// Two processes writing at once lose nothing: each change is made on the
// file as it is under the lock.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kValues = 60;
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = fork();
    ASSERT_GE(children[child], 0);
    if (children[child] == 0) {
      // Makes the child start from the file and not from registry state inherited through fork.
      win::ResetRegistryForTesting(file_);
      for (int i = 0; i < kValues; ++i) {
        base::win::RegKey key(HKEY_CURRENT_USER, u"Software\\Shared",
                              KEY_ALL_ACCESS);
        // The names run from p0-0 to p0-59 and p1-0 to p1-59. None is shared, so a missing one can
        // only be a lost write.
        const std::u16string name = base::UTF8ToUTF16(
            "p" + std::to_string(child) + "-" + std::to_string(i));
        if (key.WriteValue(name.c_str(), DWORD(i)) != kOk) {
          _exit(1);
        }
      }
      // Leaves without returning to gtest, so the child runs neither TearDown nor the remaining
      // tests.
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Relaunch();
  base::win::RegKey key(HKEY_CURRENT_USER, u"Software\\Shared", KEY_READ);
  // Two children with 60 values each make 120.
  EXPECT_EQ(2u * kValues, key.GetValueCount());
}

TEST_F(RegistryTest, AFailureFailsOneCall) {
  base::win::RegKey key(HKEY_CURRENT_USER, u"K", KEY_ALL_ACCESS);
  // The failure is armed for one named call and used up by it: the first write gets the error, and
  // the identical second one goes through.
  win::FailNextRegistryCallForTesting("RegSetValueExW",
                                      static_cast<LONG>(ERROR_CANTWRITE));
  EXPECT_EQ(static_cast<LONG>(ERROR_CANTWRITE), key.WriteValue(u"v", u"1"));
  EXPECT_EQ(kOk, key.WriteValue(u"v", u"1"));
}

TEST_F(RegistryTest, TheValueIteratorListsNameTypeAndText) {
  base::win::RegKey key(HKEY_CURRENT_USER, u"Run", KEY_ALL_ACCESS);
  key.WriteValue(u"one", u"\"C:\\a b\\x.exe\" --y");
  key.WriteValue(u"two", DWORD{2});
  struct Seen {
    std::u16string name;
    DWORD type;
    std::u16string text;
    DWORD size;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  for (base::win::RegistryValueIterator it(HKEY_CURRENT_USER, u"run");
       it.Valid(); ++it) {
    // Text is taken only from REG_SZ values. ValueSize is in bytes and counts the terminator: the
    // command has 18 characters, so (18 + 1) * 2 = 38, while a DWORD has 4.
    seen.push_back({it.Name(), it.Type(),
                    it.Type() == REG_SZ ? it.Value() : u"", it.ValueSize()});
  }
  const std::u16string command = u"\"C:\\a b\\x.exe\" --y";
  EXPECT_EQ((std::vector<Seen>{{u"one", REG_SZ, command,
                                static_cast<DWORD>((command.size() + 1) * 2)},
                               {u"two", REG_DWORD, u"", 4}}),
            seen);
  // A missing key gives an iterator that is at its end from the start, with a count of zero, and
  // no error to handle.
  base::win::RegistryValueIterator none(HKEY_CURRENT_USER, u"Missing");
  EXPECT_FALSE(none.Valid());
  EXPECT_EQ(0u, none.ValueCount());
}

}  // namespace
