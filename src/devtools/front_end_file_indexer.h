#ifndef SRC_DEVTOOLS_FRONT_END_FILE_INDEXER_H_
#define SRC_DEVTOOLS_FRONT_END_FILE_INDEXER_H_

#include <atomic>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"

namespace vireo {

// Walks and searches the folders the user gave the developer tools, on a
// pool thread; answers on the sequence that asked. Only regular files under
// the folder count: links are never followed, so nothing outside it is
// read.
class FrontEndFileIndexer {
 public:
  // One running indexing; stopping it drops its later answers.
  class Job : public base::RefCountedThreadSafe<Job> {
   public:
    Job() = default;
    void Stop() { stopped_ = true; }
    bool stopped() const { return stopped_; }

   private:
    friend class base::RefCountedThreadSafe<Job>;
    ~Job() = default;
    std::atomic<bool> stopped_{false};
  };

  using WorkCallback = base::RepeatingCallback<void(int)>;
  using SearchCallback =
      base::OnceCallback<void(const std::vector<std::string>&)>;

  // Counts the files under `path` (skipping `excluded` folders and what
  // lies under them), then reports each as worked and ends with `done`.
  static scoped_refptr<Job> IndexPath(const base::FilePath& path,
                                      std::vector<base::FilePath> excluded,
                                      WorkCallback total_work,
                                      WorkCallback worked,
                                      base::OnceClosure done);
  // The files under `path` whose bytes hold `query`, in walk order.
  static void SearchInPath(const base::FilePath& path,
                           const std::string& query,
                           SearchCallback callback);
};

}  // namespace vireo

#endif  // SRC_DEVTOOLS_FRONT_END_FILE_INDEXER_H_
