/*
 * Supplies the default for short tools: command and options go unchanged to the command runner.
 */
#include "restore/steps/JobRunner.h"

#include "prompt/CommandRunner.h"

namespace restore {

platform::RunResult JobRunner::runTool(const platform::Command& command,
                                       const platform::RunOptions& options) {
    return prompt::SpustACekej(command, options);
}

}  // namespace restore
