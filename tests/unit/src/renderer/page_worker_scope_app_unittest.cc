// A page's dedicated worker, through the real executable: the globals web
// code expects in a worker, and what they do — fetch, XMLHttpRequest and
// WebSocket over the page's (a file: URL refused to an http page's worker),
// importScripts in order and its failures, text, cloning, object URLs,
// the worker's error event, web crypto and abort signals, a worker started
// from a blob or data: URL, and the script URLs a page may not start one from.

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

TEST(PageWorkerScopeAppTest, WorkersHaveTheWebGlobalScope) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_worker_scope"});
  EXPECT_FALSE(result.timed_out);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::map<std::string, std::string> lines = LinesByName(result.out);

  // The type of each global the worker sees; Node and the document stay
  // out of a page's worker.
  const struct {
    const char* name;
    const char* type;
  } kGlobals[] = {
      {"self", "object"},
      {"postMessage", "function"},
      {"close", "function"},
      {"onmessage", "object"},
      {"onerror", "object"},
      {"addEventListener", "function"},
      {"removeEventListener", "function"},
      {"dispatchEvent", "function"},
      {"importScripts", "function"},
      {"fetch", "function"},
      {"Request", "function"},
      {"Response", "function"},
      {"Headers", "function"},
      {"XMLHttpRequest", "function"},
      {"WebSocket", "function"},
      {"CloseEvent", "function"},
      {"TextEncoder", "function"},
      {"TextDecoder", "function"},
      {"URL", "function"},
      {"URLSearchParams", "function"},
      {"crypto", "object"},
      {"Blob", "function"},
      {"File", "function"},
      {"FileReader", "function"},
      {"FormData", "function"},
      {"AbortController", "function"},
      {"AbortSignal", "function"},
      {"structuredClone", "function"},
      {"queueMicrotask", "function"},
      {"performance", "object"},
      {"navigator", "object"},
      {"location", "object"},
      {"EventTarget", "function"},
      {"Event", "function"},
      {"MessageEvent", "function"},
      {"ErrorEvent", "function"},
      {"DOMException", "function"},
      {"atob", "function"},
      {"btoa", "function"},
      {"setTimeout", "function"},
      {"MessageChannel", "function"},
      {"console", "object"},
      {"require", "undefined"},
      {"process", "undefined"},
      {"document", "undefined"},
      {"window", "undefined"},
  };
  for (const auto& global : kGlobals) {
    auto found = lines.find(std::string("global ") + global.name);
    ASSERT_NE(found, lines.end()) << global.name << "\n" << result.out;
    EXPECT_EQ(found->second, global.type) << global.name;
  }

  const struct {
    const char* check;
    const char* answer;
  } kBehaviours[] = {
      {"fetchSameOrigin", "200 hello data"},
      // The session's web-request listener saw the worker's fetch.
      {"fetchHooked", "yes"},
      {"fetchFile", "TypeError: Failed to fetch"},
      {"fetchAborted", "AbortError"},
      // Status, body, type, the ready states seen, and no document.
      {"request", "200 hello data text/plain 1234 null"},
      {"requestFile", "error 0"},
      {"importOrder", "a,b"},
      // The first script ran; the one after the missing one did not.
      {"importFailure", "NetworkError true a"},
      {"importThrows", "RangeError: from the import"},
      {"textRoundTrip", "15 true"},
      {"structuredClone", "true 2+3 true 0"},
      // self === globalThis, an EventTarget and WorkerGlobalScope, the
      // location, URL, URLSearchParams, atob/btoa, crypto, performance
      // and navigator.
      {"scope", "true true true /worker.js /x/y 2 ok true 4 true true"},
      {"microtaskOrder", "script,microtask"},
      {"blobs", "abc file v 3"},
      {"errorEvent", "ErrorEvent Uncaught Error: boom"},
      // A secure page's worker has web crypto: SHA-256 of "abc", a
      // generated AES-GCM key sealing and opening, and no export of a
      // key made not extractable.
      {"subtle",
       "true ba7816bf8f01cfea true AES-GCM sealed InvalidAccessError"},
      // timeout, any, abort and throwIfAborted, a negative timeout.
      {"signals", "TimeoutError true second given TypeError"},
      {"fetchArguments",
       "TypeError: Failed to execute 'fetch' on 'WorkerGlobalScope': 1 "
       "argument required, but only 0 present."},
      // A data: script runs (in an opaque origin); a script of another
      // origin or scheme does not start.
      {"start data", "data: object function"},
      // Text and binary echo, and a clean close, over the page's sockets.
      {"socket", "open hi 1+2 CloseEvent 1000 true"},
      // The page's network going and coming, at the worker's navigator.
      {"network", "ready,offline false,online true"},
      // From an object URL: it fetches, imports from the page's origin
      // and tells the page's user agent.
      {"blob worker", "blob: function a true"},
  };
  for (const auto& behaviour : kBehaviours) {
    auto found = lines.find(behaviour.check);
    ASSERT_NE(found, lines.end()) << behaviour.check << "\n" << result.out;
    EXPECT_EQ(found->second, behaviour.answer) << behaviour.check;
  }
  for (const char* refused : {"start crossOrigin", "start otherScheme"}) {
    auto found = lines.find(refused);
    ASSERT_NE(found, lines.end()) << refused << "\n" << result.out;
    EXPECT_TRUE(found->second.starts_with(
        "SecurityError Failed to construct 'Worker': Script at '"))
        << found->second;
  }
}

}  // namespace
}  // namespace vireo
