#ifndef SRC_CONTENTS_FRONT_END_WORKSPACE_H_
#define SRC_CONTENTS_FRONT_END_WORKSPACE_H_

#include <map>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/task/thread_pool.h"
#include "src/devtools/front_end_file_indexer.h"

namespace vireo {

// What one contents keeps of its front end's workspace.
class FrontEndWorkspace {
 public:
  // The path chosen for each saved URL; appends go there.
  std::map<std::string, base::FilePath> saved_files;
  std::map<int, scoped_refptr<FrontEndFileIndexer::Job>> indexing_jobs;
  ~FrontEndWorkspace() {
    for (auto& [id, job] : indexing_jobs) {
      job->Stop();
    }
  }
  // Saves and appends, one after another in the order asked.
  scoped_refptr<base::SequencedTaskRunner> file_runner =
      base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()});
};

}  // namespace vireo

#endif  // SRC_CONTENTS_FRONT_END_WORKSPACE_H_
