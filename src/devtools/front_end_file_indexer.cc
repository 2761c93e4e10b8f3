/*
 * Walks a folder tree on the thread pool, either to report indexing progress or to find the files
 * whose contents hold a query. Both entry points share one directory walk and deliver their
 * callbacks on the sequence that called them. Indexing also hands back a job that the walk, the
 * progress loop and each queued answer check, so stopping it takes effect on both sides.
 */
#include "src/devtools/front_end_file_indexer.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/threading/thread_restrictions.h"

namespace vireo {

namespace {

namespace fs = std::filesystem;

// Larger files are not searched.
constexpr size_t kLargestSearchedFile = 64 * 1024 * 1024;

// Compares whole paths, not prefixes, so an excluded folder must be spelled as the walk yields it,
// starting with the root as given. What lies below it is left out only because the walk doesn't
// descend.
bool IsExcluded(const fs::path& path,
                const std::vector<base::FilePath>& excluded) {
  for (const base::FilePath& folder : excluded) {
    if (!folder.empty() && path == fs::path(folder.value())) {
      return true;
    }
  }
  return false;
}

// The regular files under `root`, skipping `excluded` folders; links are
// neither followed nor listed.
std::vector<fs::path> ListFiles(const fs::path& root,
                                const std::vector<base::FilePath>& excluded,
                                const FrontEndFileIndexer::Job* job) {
  std::vector<fs::path> files;
  std::error_code error;
  // The status is that of the link itself, so a root that is a symbolic link gives an empty list,
  // as does a missing root.
  if (!fs::is_directory(fs::symlink_status(root, error))) {
    return files;
  }
  fs::recursive_directory_iterator it(
      root, fs::directory_options::skip_permission_denied, error);
  // An error ends the walk without being reported, and the files found so far are still returned.
  for (; !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (job && job->stopped()) {
      break;
    }
    const fs::file_status status = it->symlink_status(error);
    if (error) {
      break;
    }
    if (fs::is_directory(status)) {
      if (IsExcluded(it->path(), excluded)) {
        // Must happen before the next increment, which would otherwise enter the folder; its
        // siblings are still visited.
        it.disable_recursion_pending();
      }
    } else if (fs::is_regular_file(status)) {
      files.push_back(it->path());
    }
  }
  return files;
}

}  // namespace

// static
scoped_refptr<FrontEndFileIndexer::Job> FrontEndFileIndexer::IndexPath(
    const base::FilePath& path,
    std::vector<base::FilePath> excluded,
    WorkCallback total_work,
    WorkCallback worked,
    base::OnceClosure done) {
  auto job = base::MakeRefCounted<Job>();
  scoped_refptr<base::SequencedTaskRunner> reply_runner =
      base::SequencedTaskRunner::GetCurrentDefault();
  // Answers only while the job runs.
  auto answer = [](scoped_refptr<Job> job, base::OnceClosure closure) {
    // Checked when the answer runs, not when it is posted, so answers already queued at the time
    // of a stop are dropped too, the final one included.
    if (!job->stopped()) {
      std::move(closure).Run();
    }
  };
  base::ThreadPool::CreateTaskRunner({base::MayBlock()})
      ->PostTask(
          FROM_HERE,
          base::BindOnce(
              [](scoped_refptr<Job> job, base::FilePath path,
                 std::vector<base::FilePath> excluded,
                 scoped_refptr<base::SequencedTaskRunner> reply_runner,
                 WorkCallback total_work, WorkCallback worked,
                 base::OnceClosure done, decltype(answer) answer) {
                base::ScopedAllowBlocking may_block;
                const std::vector<fs::path> files =
                    ListFiles(fs::path(path.value()), excluded, job.get());
                const int count = static_cast<int>(files.size());
                // The total goes out once the walk has finished and ahead of any progress. The
                // reply sequence keeps posting order, so three files give total 3, three steps of
                // 1, then done.
                reply_runner->PostTask(
                    FROM_HERE,
                    base::BindOnce(answer, job,
                                   base::BindOnce(total_work, count)));
                for (size_t i = 0; i < files.size() && !job->stopped(); ++i) {
                  reply_runner->PostTask(
                      FROM_HERE,
                      base::BindOnce(answer, job, base::BindOnce(worked, 1)));
                }
                reply_runner->PostTask(
                    FROM_HERE, base::BindOnce(answer, job, std::move(done)));
              },
              job, path, std::move(excluded), reply_runner,
              std::move(total_work), std::move(worked), std::move(done),
              answer));
  return job;
}

// static
void FrontEndFileIndexer::SearchInPath(const base::FilePath& path,
                                       const std::string& query,
                                       SearchCallback callback) {
  base::ThreadPool::PostTaskAndReplyWithResult(
      FROM_HERE, {base::MayBlock()},
      base::BindOnce(
          [](base::FilePath path, std::string query) {
            base::ScopedAllowBlocking may_block;
            std::vector<std::string> found;
            // No exclusions and no job are passed, so a search also covers folders that indexing
            // would skip, and it can't be stopped midway.
            for (const fs::path& file :
                 ListFiles(fs::path(path.value()), {}, nullptr)) {
              std::string contents;
              // Unreadable or oversized files fail here and are left out. The match is on exact
              // bytes, case included, and an empty query matches every file that can be read.
              if (base::ReadFileToStringWithMaxSize(
                      base::FilePath(file.string()), &contents,
                      kLargestSearchedFile) &&
                  contents.find(query) != std::string::npos) {
                found.push_back(file.string());
              }
            }
            return found;
          },
          path, query),
      base::BindOnce(
          [](SearchCallback callback, std::vector<std::string> found) {
            std::move(callback).Run(found);
          },
          std::move(callback)));
}

}  // namespace vireo
