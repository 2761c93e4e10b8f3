/*
 * Holds started realms in a process-wide map keyed by isolate, so that a renderer with no page yet
 * can do the costly start early. `Warm` puts a realm in, and `TakeWarm` moves it out and drops its
 * entry, so it is handed over once. In between, the training methods parse a built-in sample page
 * in it. Each round looks the realm up anew, so training ends by itself once the entry is gone.
 */
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-primitive.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/base/functional/bind.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/renderer/document_realm.h"

namespace blink {
namespace {

// Allocated once and not deleted, so no static destructor can end the mutex while another thread
// still uses it at exit.
std::mutex& WarmLock() {
  static std::mutex* const lock = new std::mutex();
  return *lock;
}

// Never destroyed: a realm no document took ends with its isolate.
std::map<v8::Isolate*, std::shared_ptr<DocumentRealm>>& WarmRealms() {
  static auto* const realms =
      new std::map<v8::Isolate*, std::shared_ptr<DocumentRealm>>();
  return *realms;
}

// One section of the sample: the markup most pages are made of, with
// entities, implied ends and attributes of several forms.
constexpr std::string_view kSampleSection =
    "<section id=\"s\" class=\"part wide\"><h2>Heading &amp; more</h2>"
    "<p>Text with <a href=\"#top\" title='Top'>a link</a>, <em>emphasis</em>,"
    " <strong>strong</strong> and <code>code</code> &copy; &nbsp;&#8212;"
    " <span class=note data-n=1>a note</span>.<br>"
    "<p>An implied end<img src=\"a.png\" alt=\"\" width=16 height=16>"
    "<ul><li><a href=\"one.html\">One</a><li>Two<li class=last>Three</ul>"
    "<table><thead><tr><th>A<th>B</thead><tbody><tr><td>1</td><td>2</td>"
    "</tr><tr><td colspan=2>3</td></tr></tbody></table>"
    "<form action=\"/go\"><label for=q>Find</label><input id=q name=q "
    "type=text value=\"\" required><select name=s><option value=1 selected>1"
    "<option>2</select><button type=submit>Go</button></form>"
    "<div class=\"box\"><div><blockquote>Quoted</blockquote><pre>a < b\n"
    "</pre></div></div><!-- a comment --><hr></section>\n";

// A page of sections, with the head a page has.
std::string SamplePage() {
  std::string page =
      "<!doctype html><html lang=en><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width\">"
      "<title>Sample</title><link rel=\"icon\" href=\"icon.png\">"
      "<link rel=\"stylesheet\" href=\"a.css\"><style>p { margin: 0 }"
      "</style><script>var sample = 1;</script></head><body>"
      "<nav><a href=\"/\">Home</a> | <a href=\"/b\">B</a></nav>\n";
  for (int i = 0; i < 8; ++i) {
    page += kSampleSection;
  }
  page += "</body></html>";
  return page;
}

}  // namespace

// static
bool DocumentRealm::TrainWarm(v8::Isolate* isolate) {
  if (v8::Isolate::TryGetCurrent() != isolate) {
    return false;
  }
  // A reference of its own keeps the realm alive through the parse, which runs after the lock is
  // released, so other isolates' threads do not wait for it.
  std::shared_ptr<DocumentRealm> realm;
  {
    std::lock_guard<std::mutex> hold(WarmLock());
    auto found = WarmRealms().find(isolate);
    if (found == WarmRealms().end()) {
      return false;
    }
    realm = found->second;
  }
  static const std::string* const sample = new std::string(SamplePage());
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(realm->context());
  v8::TryCatch try_catch(isolate);
  // One-byte strings take each byte as one character, which fits while the sample stays plain
  // ASCII.
  v8::Local<v8::Value> argv[] = {
      v8::String::NewFromOneByte(
          isolate, reinterpret_cast<const uint8_t*>(sample->data()),
          v8::NewStringType::kNormal, static_cast<int>(sample->size()))
          .ToLocalChecked()};
  return !realm->Call("parse", 1, argv).IsEmpty();
}

// static
void DocumentRealm::TrainWarmInTasks(v8::Isolate* isolate, int rounds) {
  if (rounds <= 0) {
    return;
  }
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](v8::Isolate* isolate, int rounds) {
                       // With `rounds` 8 the parse runs at most eight times: the last round passes
                       // 0 on, and that call posts nothing. A false result ends the chain early.
                       if (TrainWarm(isolate)) {
                         TrainWarmInTasks(isolate, rounds - 1);
                       }
                     },
                     isolate, rounds));
}

// static
bool DocumentRealm::Warm(v8::Isolate* isolate, std::string* error) {
  std::shared_ptr<DocumentRealm> realm = ForIsolate(isolate, error);
  if (!realm) {
    return false;
  }
  // Locked only after `ForIsolate` returned: the mutex is not recursive, so nothing called under
  // it may reach `TakeWarm`.
  std::lock_guard<std::mutex> hold(WarmLock());
  WarmRealms()[isolate] = std::move(realm);
  return true;
}

// static
std::shared_ptr<DocumentRealm> DocumentRealm::TakeWarm(v8::Isolate* isolate) {
  std::lock_guard<std::mutex> hold(WarmLock());
  auto found = WarmRealms().find(isolate);
  if (found == WarmRealms().end()) {
    return nullptr;
  }
  std::shared_ptr<DocumentRealm> realm = std::move(found->second);
  // The moved-from entry must go under the same lock, or `TrainWarm` would find a null realm.
  WarmRealms().erase(found);
  return realm;
}

}  // namespace blink
