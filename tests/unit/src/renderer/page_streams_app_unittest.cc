// A page's web streams, through the real executable: the stream classes and
// their readers, pipes and strategies; Response, Request and Blob bodies as
// streams and what reading one does to the body; a fetch answer read while
// the server still holds the rest back; abort and cancel ending the load at
// the server; compression checked against Node's zlib both ways, its
// errors, and a small answer that opens to 64 MiB read a piece at a time;
// a dedicated worker's fetch read as it arrives, held back, cancelled.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

std::map<std::string, std::string> LinesByName(const std::string& out) {
  std::map<std::string, std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t colon = line.find(": ");
    if (colon != std::string::npos) {
      lines[line.substr(0, colon)] = line.substr(colon + 2);
    }
  }
  return lines;
}

TEST(PageStreamsAppTest, StreamsBodiesAndCompressionBehaveAsWebCodeExpects) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_streams"});
  EXPECT_FALSE(result.timed_out);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::map<std::string, std::string> lines = LinesByName(result.out);
  const struct {
    const char* check;
    const char* expected;
  } kChecks[] = {
      {"globals",
       "function function function function function function function "
       "function function function function"},
      {"reader", "true a b"},
      {"byob", "Uint8Array 7,9"},
      {"tee", "tee tee"},
      {"pipes", "XY"},
      {"iterate", "pq"},
      {"strategies", "3 5"},
      // A stream body, undisturbed until read; then read it is used, and
      // no body has no stream.
      {"responseBody", "true false true Uint8Array abc TypeError true"},
      // A locked body cannot be read, cloned or made another's body.
      {"lockedBody", "TypeError TypeError TypeError"},
      // A page's stream as a body, cloned; a chunk that is no bytes fails.
      {"streamResponse", "stream stream TypeError"},
      // 200,000 bytes in pieces of at most 64 KiB.
      {"blobStream", "4 true 200000"},
      {"textStreams",
       "\xC3\xA9\xF0\x9F\x98\x80 240,159,152,128 utf-16le true "
       "RangeError"},
      {"decompressed", "true true true"},
      {"compressed gzip", "same"},
      {"compressed deflate", "same"},
      {"compressed deflate-raw", "same"},
      // An unknown format, no format, corrupt, truncated, junk after the
      // end, a chunk that is no bytes.
      {"compressionErrors",
       "TypeError TypeError TypeError TypeError TypeError TypeError"},
      {"bomb", "65536 65536 65536"},
      // The first chunk came while the server held the rest back until the
      // page asked for it.
      {"incremental", "first|second,third by page|true"},
      {"methods", "42 117 application/json 117 117,117 TypeError"},
      {"upload", "got upload TypeError"},
      {"worker", "function true abc"},
      {"failures", "TypeError TypeError"},
      {"backpressure", "held back"},
      {"node page", "node"},
      {"abort", "abort AbortError"},
      {"abort ended the load", "yes"},
      {"cancel", "cancel true"},
      {"cancel ended the load", "yes"},
      // A dedicated worker's fetch reads the same way.
      {"worker incremental", "first|second,third by page"},
      {"worker backpressure", "held back"},
      {"worker byob", "Uint8Array 4"},
      {"worker broken", "TypeError TypeError"},
      {"worker cancel", "workerCancel"},
      {"worker cancel ended the load", "yes"},
      {"worker abort", "AbortError"},
      {"worker abort ended the load", "yes"},
  };
  for (const auto& [check, expected] : kChecks) {
    auto found = lines.find(check);
    ASSERT_NE(found, lines.end()) << check << "\n" << result.out;
    EXPECT_EQ(found->second, expected) << check;
  }
}

}  // namespace
}  // namespace vireo
