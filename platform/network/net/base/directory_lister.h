#ifndef PLATFORM_NETWORK_NET_BASE_DIRECTORY_LISTER_H_
#define PLATFORM_NETWORK_NET_BASE_DIRECTORY_LISTER_H_

#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/weak_ptr.h"

namespace net {

// Lists a directory on the thread pool and reports each entry, then the
// end, on the sequence that started it. Links are reported but never
// followed, so a listing stays inside the directory it was given. Nothing
// is reported once the lister is cancelled or destroyed.
class DirectoryLister {
 public:
  enum class ListingType {
    kNoSort,
    // Every depth, entries in the order the file system gives them.
    kRecursiveNoSort,
  };

  struct DirectoryListerData {
    base::FilePath path;  // Absolute: the listed directory joined with the
                          // entry's relative path.
    bool is_directory = false;
  };

  class DirectoryListerDelegate {
   public:
    virtual ~DirectoryListerDelegate() = default;
    virtual void OnListFile(const DirectoryListerData& data) = 0;
    // `error` is OK, or why the directory could not be listed.
    virtual void OnListDone(int error) = 0;
  };

  DirectoryLister(const base::FilePath& dir,
                  ListingType type,
                  DirectoryListerDelegate* delegate);
  DirectoryLister(const DirectoryLister&) = delete;
  DirectoryLister& operator=(const DirectoryLister&) = delete;
  ~DirectoryLister();

  void Start();
  void Cancel();

 private:
  struct Listing {
    int error = 0;
    std::vector<DirectoryListerData> entries;
  };

  static Listing List(const base::FilePath& dir, ListingType type);
  void OnListed(Listing listing);

  const base::FilePath dir_;
  const ListingType type_;
  DirectoryListerDelegate* const delegate_;  // Outlives the lister.
  base::WeakPtrFactory<DirectoryLister> weak_factory_{this};
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_DIRECTORY_LISTER_H_
