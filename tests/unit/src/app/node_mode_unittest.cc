// Script-runtime mode, through the real executable.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/app/node_mode_main.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

// NODE_OPTIONS gets no value, so options set for the test run itself can't change what the scripts
// do.
test::ChildResult RunNodeMode(std::vector<std::string> args) {
  args.insert(args.begin(), test::VireoExecutable());
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = "1";
  options.env["NODE_OPTIONS"] = std::nullopt;
  return test::RunChild(args, options);
}

TEST(NodeModeTest, RunsScriptsAsPlainNode) {
  // The timer case shows that the event loop runs: without it the script would end with 0 before
  // exit(4) is reached. For the thrown error only the code and the empty standard output are
  // checked.
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out;
  } cases[] = {
      {{"-e", "console.log(6*7)"}, 0, "42\n"},
      {{"-p", "'vireo'.length"}, 0, "5\n"},
      {{"-e", "process.exitCode = 3"}, 3, ""},
      {{"-e", "setTimeout(() => process.exit(4), 10)"}, 4, ""},
      {{"-e", "throw new Error('boom')"}, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    test::ChildResult result = RunNodeMode(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
}

TEST(NodeModeTest, NodeModulesWork) {
  // Three results meet in one line: "written" is read back from the file, 2 comes from a child
  // process that runs the same executable, and 42 is sent by a worker thread. The child needs the
  // mode variable in its environment, or it would start as an application. Printing from a timer
  // inside the message handler shows that timers still work there.
  test::ChildResult result = RunNodeMode({"-e", R"(
    const fs = require('fs');
    const os = require('os');
    const path = require('path');
    const { execFileSync } = require('child_process');
    const { Worker } = require('worker_threads');
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'vm-')), 'f');
    fs.writeFileSync(file, 'written');
    const child = execFileSync(process.execPath, ['-e', 'console.log(1+1)'],
                               {env: {...process.env, VIREO_NODE_MODE: '1'}});
    const worker = new Worker('require("worker_threads").parentPort' +
                              '.postMessage(21 * 2)', {eval: true});
    worker.on('message', (value) => {
      setTimeout(() => {
        console.log([fs.readFileSync(file, 'utf8'), String(child).trim(),
                     value].join(' '));
      }, 1);
    });
  )"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "written 2 42\n");
}

TEST(NodeModeTest, RefusedOptionsExitWithNine) {
  // The refused name stands once with a value, once bare and once behind the script text, so the
  // whole command line has to be searched.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--v8-pool-size=2", "-e", "0"},
           {"--build-snapshot", "x.js"},
           {"-e", "0", "--icu-data-dir"},
       }) {
    SCOPED_TRACE(args.front());
    test::ChildResult result = RunNodeMode(args);
    EXPECT_EQ(result.exit_code, kRefusedNodeOptionExitCode);
    // Checks only that an option is mentioned in the error output, not the exact wording.
    EXPECT_NE(result.err.find("--"), std::string::npos) << result.err;
  }
  // A name that only starts like a refused one passes, here to the script.
  test::ChildResult result = RunNodeMode(
      {"-e", "console.log(process.argv[1])", "--", "--v8-pool-sizes"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "--v8-pool-sizes\n");
}

TEST(NodeModeTest, CrashReportingSurfaceOnProcess) {
  // "gone" is added and removed again, so only "build" is left in the printed parameters.
  // Arguments that are not strings must throw a TypeError, which the script catches and prints by
  // name.
  test::ChildResult result = RunNodeMode({"-e", R"(
    const reporter = process.crashReporter;
    reporter.addExtraParameter('build', 'nightly');
    reporter.addExtraParameter('gone', 'soon');
    reporter.removeExtraParameter('gone');
    let thrown = '';
    try { reporter.addExtraParameter(1, 2); } catch (e) { thrown = e.name; }
    console.log(JSON.stringify(reporter.getParameters()), thrown,
                typeof process.crash);
  )"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "{\"build\":\"nightly\"} TypeError function\n");

  result = RunNodeMode({"-e", "process.crash()"});
  // RunChild reports a child killed by a signal as a negative code, which sets a crash apart from
  // any ordinary exit.
  EXPECT_LT(result.exit_code, 0) << "ended by a signal";
}

TEST(NodeModeTest, EventEmitterModuleStoresThePrototype) {
  // The number 1 is rejected with a TypeError, while the real prototype is accepted. The setter
  // returns nothing, hence "undefined" in the output.
  test::ChildResult result = RunNodeMode({"-e", R"(
    const binding = process._linkedBinding('event_emitter');
    let thrown = '';
    try { binding.setEventEmitterPrototype(1); } catch (e) { thrown = e.name; }
    const stored =
        binding.setEventEmitterPrototype(require('events').prototype);
    console.log(typeof stored, thrown);
  )"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "undefined TypeError\n");
}

// A name has to match in full up to an equals sign, and the answer leaves out the value:
// "--snapshot-blob=x.blob" gives "--snapshot-blob", while "--use-largepages-x" is let through. An
// empty answer means that nothing was refused. The vectors here include the program name, which
// RunNodeMode adds by itself.
TEST(FindRefusedNodeOptionTest, MatchesOptionNames) {
  struct Case {
    std::vector<std::string> args;
    std::string_view refused;
  } cases[] = {
      {{"vireo", "-e", "0"}, ""},
      {{"vireo", "--snapshot-blob"}, "--snapshot-blob"},
      {{"vireo", "--snapshot-blob=x.blob"}, "--snapshot-blob"},
      {{"vireo", "script.js", "--use-largepages=on"}, "--use-largepages"},
      {{"vireo", "--use-largepages-x"}, ""},
      {{"vireo", "--inspect"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(FindRefusedNodeOption(c.args), c.refused);
  }
}

}  // namespace
}  // namespace vireo
