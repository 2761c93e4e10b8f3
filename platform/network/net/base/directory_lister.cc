/*
 * Reads a directory in a pool task that may block, then hands the collected entries to the
 * delegate in one reply. The task works on its own Listing and does not touch the lister, so the
 * two share no state. The reply is bound to a weak pointer, which is how cancelling or destroying
 * the lister silences it.
 */
#include "platform/network/net/base/directory_lister.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/task/thread_pool.h"
#include "platform/network/net/base/net_errors.h"

namespace net {
namespace {

namespace fs = std::filesystem;

int ErrorFor(const std::error_code& code) {
  if (code == std::errc::no_such_file_or_directory ||
      code == std::errc::not_a_directory) {
    return ERR_FILE_NOT_FOUND;
  }
  if (code == std::errc::permission_denied) {
    return ERR_ACCESS_DENIED;
  }
  return ERR_FAILED;
}

// A link counts as what it is, never as what it points at.
DirectoryLister::DirectoryListerData DataFor(const fs::directory_entry& entry) {
  // An entry whose status cannot be read is still listed, as something other than a directory.
  std::error_code code;
  const fs::file_status status = entry.symlink_status(code);
  return {base::FilePath(entry.path().native()),
          !code && fs::is_directory(status)};
}

}  // namespace

DirectoryLister::DirectoryLister(const base::FilePath& dir,
                                 ListingType type,
                                 DirectoryListerDelegate* delegate)
    : dir_(dir), type_(type), delegate_(delegate) {}

DirectoryLister::~DirectoryLister() = default;

void DirectoryLister::Start() {
  // List is static and gets the directory and type as arguments, so the task can finish even after
  // the lister is gone.
  base::ThreadPool::PostTaskAndReplyWithResult(
      FROM_HERE, {base::MayBlock()}, base::BindOnce(&List, dir_, type_),
      base::BindOnce(&DirectoryLister::OnListed, weak_factory_.GetWeakPtr()));
}

void DirectoryLister::Cancel() {
  // A running task is not stopped; its reply is dropped when it arrives.
  weak_factory_.InvalidateWeakPtrs();
}

// static
DirectoryLister::Listing DirectoryLister::List(const base::FilePath& dir,
                                               ListingType type) {
  Listing listing;
  std::error_code code;
  const fs::path root(dir.value());
  if (type == ListingType::kNoSort) {
    fs::directory_iterator it(root, code);
    for (; !code && it != fs::directory_iterator(); it.increment(code)) {
      listing.entries.push_back(DataFor(*it));
    }
  } else {
    // Folders that cannot be read are left out; the rest is still listed.
    fs::recursive_directory_iterator it(
        root, fs::directory_options::skip_permission_denied, code);
    // Without the option to follow directory links, the iterator reports a link and does not
    // descend into it.
    for (; !code && it != fs::recursive_directory_iterator();
         it.increment(code)) {
      listing.entries.push_back(DataFor(*it));
    }
  }
  if (code) {
    listing.error = ErrorFor(code);
    // An error midway discards the entries already read, so a failed listing reports only its
    // error.
    listing.entries.clear();
  }
  return listing;
}

void DirectoryLister::OnListed(Listing listing) {
  // The listing is a parameter, not a member, so the loop's range survives the lister's
  // destruction; delegate_ does not, hence the check after each call.
  base::WeakPtr<DirectoryLister> alive = weak_factory_.GetWeakPtr();
  for (const DirectoryListerData& entry : listing.entries) {
    delegate_->OnListFile(entry);
    // The delegate may have cancelled or destroyed the lister.
    if (!alive) {
      return;
    }
  }
  // Nothing is touched after this call, so the delegate may destroy the lister in it.
  delegate_->OnListDone(listing.error);
}

}  // namespace net
