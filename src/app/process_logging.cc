#include "src/app/process_logging.h"

namespace vireo {

void InitProcessLogging(const base::CommandLine& /*command_line*/,
                        ProcessRole /*role*/) {}

}  // namespace vireo
