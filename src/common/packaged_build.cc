/*
 * Judges afresh on each call whether the build is packaged; the first source that settles it wins.
 */
#include "src/common/packaged_build.h"

#include <memory>
#include <string>

#include "platform/base/base_paths.h"
#include "platform/base/environment.h"
#include "platform/base/files/file_path.h"
#include "platform/base/path_service.h"

namespace vireo {

bool RunsFromPackagedBuild() {
  std::unique_ptr<base::Environment> env = base::Environment::Create();
  if (env->HasVar(kForcePackagedVariable)) {
    return true;
  }
  base::FilePath exe;
  // Without a path there is no name to compare, so the answer is packaged.
  if (!base::PathService::Get(base::FILE_EXE, &exe)) {
    return true;
  }
  std::string name = exe.BaseName().value();
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  // "Vireo" becomes "vireo" and gives false; "Notes" gives true.
  return name != kUnpackagedExecutableName;
}

}  // namespace vireo
