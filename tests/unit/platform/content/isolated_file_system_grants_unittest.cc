/*
 * Checks the rights child processes hold on file systems that are registered by path. Two
 * singletons share the work: IsolatedContext gives out an id for a folder, and
 * ChildProcessSecurityPolicy keeps rights by child and id. The order matters throughout: register
 * to get an id, grant on that id, then revoke by path, which ends both the registration and the
 * rights granted on it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/files/file_path.h"
#include "platform/content/public/browser/child_process_security_policy.h"
#include "platform/content/public/browser/isolated_context.h"
#include "platform/network/url/gurl.h"

namespace content {
namespace {

class IsolatedFileSystemGrantsTest : public testing::Test {
 protected:
  // Both objects are process-wide, so what one test registers or grants would otherwise still be
  // there for the next.
  void TearDown() override {
    IsolatedContext::GetInstance()->ResetForTesting();
    ChildProcessSecurityPolicy::GetInstance()->ResetForTesting();
  }
};

// Each registration is a file system of its own, named for the origin
// that reaches it; revoking a path ends all of that path's.
TEST_F(IsolatedFileSystemGrantsTest, RegisteredByPathRevokedByPath) {
  IsolatedContext* context = IsolatedContext::GetInstance();
  const base::FilePath folder("/data/project");
  const base::FilePath other("/data/other");
  const std::string first = context->RegisterFileSystemForPath(
      IsolatedContext::kFileSystemTypeLocal, folder, "<root>");
  const std::string second = context->RegisterFileSystemForPath(
      IsolatedContext::kFileSystemTypeLocal, folder, "<root>");
  const std::string kept = context->RegisterFileSystemForPath(
      IsolatedContext::kFileSystemTypeLocal, other, "<root>");
  // An id is 32 upper-case hex digits; find_first_not_of gives npos only when no other character
  // occurs.
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(first, second);
  EXPECT_EQ(context->GetFileSystemIdsForPath(folder).size(), 2u);
  EXPECT_EQ(context->GetRegisteredPath(second), folder);

  // The origin drops the URL's path, so "/x" shows up in neither the name nor the root URL below.
  const url::Origin origin = url::Origin::Create(GURL("https://a.test/x"));
  EXPECT_EQ(IsolatedContext::GetFileSystemName(origin, first),
            "https://a.test:Isolated_" + first);
  EXPECT_EQ(IsolatedContext::GetRootURL(origin, first, "<root>"),
            "filesystem:https://a.test/isolated/" + first + "/<root>/");

  context->RevokeFileSystemByPath(folder);
  EXPECT_TRUE(context->GetFileSystemIdsForPath(folder).empty());
  // A revoked id is told by an absent result, not by an empty path.
  EXPECT_FALSE(context->GetRegisteredPath(first));
  EXPECT_EQ(context->GetRegisteredPath(kept), other);
}

// Each right is granted on its own, to one process, on one live file
// system.
TEST_F(IsolatedFileSystemGrantsTest, RightsArePerProcessPerFileSystem) {
  IsolatedContext* context = IsolatedContext::GetInstance();
  ChildProcessSecurityPolicy* policy =
      ChildProcessSecurityPolicy::GetInstance();
  const base::FilePath folder("/data/project");
  const std::string id = context->RegisterFileSystemForPath(
      IsolatedContext::kFileSystemTypeLocal, folder, "<root>");
  const std::string other = context->RegisterFileSystemForPath(
      IsolatedContext::kFileSystemTypeLocal, base::FilePath("/data/other"),
      "<root>");
  // Spells the four rights in a fixed order with '-' for one not held, so each comparison also
  // catches a right that came along unasked: after the read grant alone the answer must be "r---".
  const auto held = [&](int child, const std::string& on) {
    return std::string(policy->CanReadFileSystem(child, on) ? "r" : "-") +
           (policy->CanWriteFileSystem(child, on) ? "w" : "-") +
           (policy->CanCreateFileForFileSystem(child, on) ? "c" : "-") +
           (policy->CanDeleteFromFileSystem(child, on) ? "d" : "-");
  };
  policy->GrantReadFileSystem(5, id);
  EXPECT_EQ(held(5, id), "r---");
  policy->GrantWriteFileSystem(5, id);
  policy->GrantCreateFileForFileSystem(5, id);
  EXPECT_EQ(held(5, id), "rwc-");
  policy->GrantDeleteFromFileSystem(5, id);
  EXPECT_EQ(held(5, id), "rwcd");
  // Neither another process, another registered id nor an id never registered shares the rights of
  // process 5.
  EXPECT_EQ(held(6, id), "----");
  EXPECT_EQ(held(5, other), "----");
  EXPECT_EQ(held(5, "unknown"), "----");

  // A revoked file system grants nothing, and a new one for the same
  // folder starts without rights.
  context->RevokeFileSystemByPath(folder);
  EXPECT_EQ(held(5, id), "----");
  const std::string again = context->RegisterFileSystemForPath(
      IsolatedContext::kFileSystemTypeLocal, folder, "<root>");
  EXPECT_EQ(held(5, again), "----");
}

}  // namespace
}  // namespace content
