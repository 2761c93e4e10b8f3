/*
 * Loads small pages into PageDocument and checks what was read from the markup, which calls reach
 * the delegate and in what order, and how scripts see the DOM. A typical test goes through Load(),
 * reads the getters at once, then calls RunUntilIdle(), because delegate calls wait for the event
 * loop; RecordingDelegate turns them into text lines to compare in order. RunInDocument()
 * evaluates script in a context that live documents share, so globals set in one call can be read
 * in the next. Later tests swap the library's code cache, drive a page through
 * PageDocumentTestControls, and check URL and colour parsing without a page.
 */
#include "platform/blink/renderer/page_document.h"

#include <gtest/gtest.h>
#include <v8-context.h>
#include <v8-script.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/blink/renderer/page_document_bundle.h"
#include "platform/blink/test/page_document_test_controls.h"
#include "platform/gin/converter.h"
#include "platform/gin/embedded_code_cache.h"
#include "tests/support/node/node_test_environment.h"

namespace blink {
namespace {

// Journals every delegate call as one line.
class RecordingDelegate : public PageDocumentDelegate {
 public:
  // One entry per call, in order of arrival. The tests compare the whole list, so an extra or
  // missing call fails them as much as a wrong order does.
  std::vector<std::string> log;
  // Deleted from inside the event of this name, when set.
  std::string delete_on;
  // Points at the test's own unique_ptr, so that resetting it here also leaves the test's variable
  // null. Deletion needs both this and `delete_on`.
  std::unique_ptr<PageDocument>* owner = nullptr;

  void DidCreateChildFrame(const ChildFrame& frame) override {
    Add("frame " + frame.name + " " + frame.url.spec());
  }
  void DidReceiveTitle(const std::string& title) override {
    Add("title " + title);
  }
  // The colour is logged as a decimal number: opaque rgb(1, 2, 3) is 0xff010203 and appears as
  // 4278256131.
  void DidChangeThemeColor(std::optional<uint32_t> argb) override {
    Add("theme " + (argb ? std::to_string(*argb) : std::string("none")));
  }
  void DidFinishDocumentLoad() override { Add("DOMContentLoaded"); }
  void DidUpdateFaviconUrls(const std::vector<FaviconUrl>& icons) override {
    std::string line = "icons";
    for (const FaviconUrl& icon : icons) {
      line += " " + icon.icon_url.spec();
    }
    Add(line);
  }
  void DidFinishLoad() override { Add("load"); }
  // A batch of hints makes a single line, so the log also shows which hints arrived together. A
  // trailing + means credentials are allowed, - that they are not.
  void DidAddNetworkHints(const std::vector<NetworkHint>& hints) override {
    std::string line = "hints";
    for (const NetworkHint& hint : hints) {
      line += std::string(hint.kind == NetworkHint::Kind::kPreconnect
                              ? " preconnect "
                              : " dns ") +
              hint.url.spec() + (hint.allow_credentials ? " +" : " -");
    }
    Add(line);
  }
  // The policy is logged as its enum number, so renumbering NavigationPolicy changes the expected
  // lines.
  void RequestNavigation(const GURL& url, NavigationPolicy policy) override {
    Add("navigate " + url.spec() + " " +
        std::to_string(static_cast<int>(policy)));
  }
  void RequestOpenWindow(const GURL& url,
                         const std::string& frame_name,
                         const std::string& features) override {
    Add("open " + url.spec() + " " + frame_name + " " + features);
  }
  void RequestClose() override { Add("close"); }
  void BeforeUnloadAnswered(bool proceed) override {
    Add(proceed ? "unload yes" : "unload no");
  }
  void EnterFullscreen() override { Add("fullscreen"); }
  void AddConsoleMessage(ConsoleMessageLevel level,
                         const std::string& message,
                         int line,
                         const std::string& source) override {
    Add("console " + std::to_string(static_cast<int>(level)) + " " + message +
        " " + std::to_string(line) + " " + source);
  }
  void DraggableRegionsChanged(
      const std::vector<DraggableRegion>& regions) override {
    std::string line = "regions";
    // Only the width of each region's bounds is logged, so tests must give regions different
    // widths to tell them apart.
    for (const DraggableRegion& region : regions) {
      line += std::string(" ") + (region.draggable ? "drag" : "no-drag") +
              std::to_string(region.bounds.width());
    }
    Add(line);
  }

 private:
  // Matches `delete_on` as a prefix, so an event can be named without its arguments. An empty
  // prefix would match any line, hence the second condition. The match is made before `line` is
  // moved away, and the line is stored before the owner is reset, so the event that deletes the
  // document is still in the log.
  void Add(std::string line) {
    bool last = line.rfind(delete_on, 0) == 0 && !delete_on.empty();
    log.push_back(std::move(line));
    if (last && owner) {
      owner->reset();
    }
  }
};

class PageDocumentTest : public testing::Test {
 protected:
  // A failed load is reported with its error text but does not stop the test, and the caller gets
  // null. The delegate is passed as a raw pointer, so tests declare it before the document, which
  // makes it outlive the document. It may be null when a test needs no events.
  std::unique_ptr<PageDocument> Load(std::string_view url,
                                     std::string_view html,
                                     PageDocumentDelegate* delegate) {
    std::string error;
    std::unique_ptr<PageDocument> document =
        PageDocument::Create(env_.isolate(), GURL(url), html, delegate, &error);
    EXPECT_TRUE(document) << error;
    return document;
  }

  // Runs `source` in the document's own context, with `document` bound.
  std::string RunInDocument(PageDocument* document, const char* source) {
    // Documents can share one context, so `document` is bound again on each call; otherwise a
    // script would see the document of the previous call. Other globals stay, which lets a later
    // call read what an earlier one stored. A syntax error, an exception and a result that cannot
    // become a string are all returned as "threw".
    v8::HandleScope scope(env_.isolate());
    v8::Local<v8::Context> context = document->context();
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Object> global = context->Global();
    EXPECT_TRUE(global
                    ->Set(context, gin::StringToV8(env_.isolate(), "document"),
                          document->document())
                    .FromMaybe(false));
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    if (!v8::Script::Compile(context, gin::StringToV8(env_.isolate(), source))
             .ToLocal(&script) ||
        !script->Run(context).ToLocal(&result)) {
      return "threw";
    }
    v8::Local<v8::String> text;
    if (!result->ToString(context).ToLocal(&text)) {
      return "threw";
    }
    return gin::V8ToString(env_.isolate(), text);
  }

  // As a fixture member it outlives the documents, which are locals of the test bodies and need
  // the isolate when they are destroyed.
  vireo::test::NodeTestEnvironment env_;
};

TEST_F(PageDocumentTest, ReadsTitleFramesIconsAndThemeColor) {
  struct Case {
    const char* name;
    const char* html;
    // Tells an empty title element (true with an empty title) from a page that has none (false
    // with an empty title).
    bool has_title;
    const char* title;
    std::vector<std::string> frames;  // "name url"
    // The type is the enum's number: 1 for icon and shortcut icon, 2 for apple-touch-icon, 4 for
    // the precomposed form. An icon link without href adds no entry.
    std::vector<std::string> icons;   // "type url"
    // The content with outer spaces removed but its case kept. It is there even when no colour can
    // be read from it, as with the hsl() row, where `theme` is empty.
    const char* theme_text;
    std::optional<uint32_t> theme;
  } cases[] = {
      {"full head",
       "<!doctype html><html><head><title>  Hello \n  World </title>"
       "<link rel=icon href=a.png><meta name=theme-color content='#0a0B0c'>"
       "</head><body><iframe name=left src=left.html></iframe></body></html>",
       true,
       "Hello World",
       {"left file:///pages/left.html"},
       {"1 file:///pages/a.png"},
       "#0a0B0c",
       0xff0a0b0c},
      {"no head, no title",
       "<p>only text &amp; more</p>",
       false,
       "",
       {},
       {},
       "",
       std::nullopt},
      {"empty title", "<title></title>", true, "", {}, {}, "", std::nullopt},
      {"first title wins",
       "<title>one</title><title>two</title>",
       true,
       "one",
       {},
       {},
       "",
       std::nullopt},
      {"entities decode",
       "<title>a &amp; b &copy; &#x41;</title>",
       true,
       "a & b \xC2\xA9 A",
       {},
       {},
       "",
       std::nullopt},
      {"icon kinds in document order",
       "<link rel='shortcut icon' href='/s.ico'>"
       "<link rel=apple-touch-icon href=t.png>"
       "<link rel=apple-touch-icon-precomposed href=p.png>"
       "<link rel=stylesheet href=x.css><link rel=ICON href='http://h/i.png'>"
       "<link rel=icon>",
       false,
       "",
       {},
       {"1 file:///s.ico", "2 file:///pages/t.png", "4 file:///pages/p.png",
        "1 http://h/i.png"},
       "",
       std::nullopt},
      {"base element moves relative URLs",
       "<base href='http://example.test/dir/'><link rel=icon href=f.ico>"
       "<iframe src=../up.html></iframe><iframe name=blank></iframe>",
       false,
       "",
       {" http://example.test/up.html", "blank about:blank"},
       {"1 http://example.test/dir/f.ico"},
       "",
       std::nullopt},
      {"theme colour forms",
       "<meta name=Theme-Color content=' #abc '>",
       false,
       "",
       {},
       {},
       "#abc",
       0xffaabbcc},
      {"named theme colour",
       "<meta name=theme-color content=RebeccaPurple>",
       false,
       "",
       {},
       {},
       "RebeccaPurple",
       0xff663399},
      {"theme colour this does not read",
       "<meta name=theme-color content='hsl(0 0% 0%)'>",
       false,
       "",
       {},
       {},
       "hsl(0 0% 0%)",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No delegate and no turn of the event loop: the getters must be filled by the time Load()
    // returns.
    std::unique_ptr<PageDocument> document =
        Load("file:///pages/index.html", c.html, nullptr);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->has_title(), c.has_title);
    EXPECT_EQ(document->title(), c.title);
    std::vector<std::string> frames;
    for (const ChildFrame& frame : document->child_frames()) {
      frames.push_back(frame.name + " " + frame.url.spec());
    }
    EXPECT_EQ(frames, c.frames);
    std::vector<std::string> icons;
    for (const FaviconUrl& icon : document->favicon_urls()) {
      icons.push_back(std::to_string(static_cast<int>(icon.icon_type)) + " " +
                      icon.icon_url.spec());
    }
    EXPECT_EQ(icons, c.icons);
    EXPECT_EQ(document->theme_color_text(), c.theme_text);
    EXPECT_EQ(document->theme_color(), c.theme);
  }
}

TEST_F(PageDocumentTest, FiresDocumentEventsInTheEngineOrder) {
  RecordingDelegate delegate;
  std::unique_ptr<PageDocument> document =
      Load("file:///p/index.html",
           "<title>T</title><meta name=theme-color content='rgb(1, 2, 3)'>"
           "<link rel=icon href=i.png><iframe name=a src=a.html></iframe>"
           "<iframe name=b src=b.html></iframe>",
           &delegate);
  // Nothing arrives inside the call that parsed.
  EXPECT_TRUE(delegate.log.empty());
  // Delivers the calls that the load queued.
  env_.RunUntilIdle();
  // This is not markup order: the frames come before the title that precedes them in the page, and
  // the icons wait until after DOMContentLoaded. The page has no preconnect or dns-prefetch link,
  // so there is no hints line.
  EXPECT_EQ(delegate.log, (std::vector<std::string>{
                              "frame a file:///p/a.html",
                              "frame b file:///p/b.html",
                              "title T",
                              "theme 4278256131",
                              "DOMContentLoaded",
                              "icons file:///p/i.png",
                              "load",
                          }));
}

TEST_F(PageDocumentTest, APlainPageGetsOnlyItsLoadEvents) {
  RecordingDelegate delegate;
  std::unique_ptr<PageDocument> document =
      Load("file:///p/plain.html", "<p>text</p>", &delegate);
  env_.RunUntilIdle();
  // What a page lacks is not reported as empty: there is no title, theme, icons or hints line.
  EXPECT_EQ(delegate.log,
            (std::vector<std::string>{"DOMContentLoaded", "load"}));
}

TEST_F(PageDocumentTest, ADocumentDeletedFromAnEventGetsNoMore) {
  RecordingDelegate delegate;
  std::unique_ptr<PageDocument> document =
      Load("file:///p/index.html", "<title>T</title>", &delegate);
  // Setting these after Load() is early enough, because the first event comes only with
  // RunUntilIdle(). The document is then destroyed inside its own call to the delegate, so it must
  // not touch its members once that call returns, and the queued load must be dropped.
  delegate.owner = &document;
  delegate.delete_on = "DOMContentLoaded";
  env_.RunUntilIdle();
  EXPECT_FALSE(document);
  EXPECT_EQ(delegate.log,
            (std::vector<std::string>{"title T", "DOMContentLoaded"}));
}

TEST_F(PageDocumentTest, DomListenersSeeDomContentLoadedThenLoad) {
  std::unique_ptr<PageDocument> document =
      Load("file:///p/index.html", "<p id=x class='a b'>x</p>", nullptr);
  // Listeners added after parsing are still in time, since the events wait for the loop. The value
  // returned is that of the last expression, the two classes of `a b`. The list is kept on
  // globalThis so that the second call can read it.
  EXPECT_EQ(RunInDocument(document.get(),
                          "globalThis.seen = [];"
                          "const note = (e) => seen.push("
                          "  `${e.type} ${document.readyState}`);"
                          "document.addEventListener('DOMContentLoaded', note);"
                          "document.defaultView.addEventListener('load', note);"
                          "document.defaultView.addEventListener('pageshow',"
                          "  note);"
                          "document.querySelector('#x').classList.length"),
            "2");
  env_.RunUntilIdle();
  // Load and pageshow fire at the window, as a browser fires them.
  EXPECT_EQ(RunInDocument(document.get(), "seen.join()"),
            "DOMContentLoaded interactive,load complete,pageshow complete");
}

// A parsed class attribute keeps its text as written (the page's markup
// serializes it so), while the class list, selectors and later changes
// read its tokens.
TEST_F(PageDocumentTest, ParsedClassAttributesKeepTheirText) {
  std::unique_ptr<PageDocument> document = Load(
      "file:///p/index.html",
      "<p id=x class='  a\tb  a '>x</p><p id=y class=''>y</p><p id=z>z</p>",
      nullptr);
  // The rows run in order on one document. Those that read the text as parsed must come before the
  // one that adds `c`, because that change rewrites the attribute from its tokens: `  a\tb  a `
  // becomes `a b c`, without the repeated `a` and the extra white space.
  const struct {
    const char* script;
    const char* result;
  } kCases[] = {
      {"JSON.stringify(x.outerHTML)",
       "\"<p id=\\\"x\\\" class=\\\"  a\\tb  a \\\">x</p>\""},
      {"[...x.classList].join()", "a,b"},
      {"x.classList.contains('b') && document.querySelector('.b') === x",
       "true"},
      {"document.querySelectorAll('.a').length", "1"},
      {"y.classList.length + ' ' + z.classList.length", "0 0"},
      {"x.classList.add('c'), x.outerHTML",
       "<p id=\"x\" class=\"a b c\">x</p>"},
      {"z.className = 'p q', z.classList.contains('q') && "
       "z.getAttribute('class')",
       "p q"},
  };
  for (const auto& c : kCases) {
    // Wraps each row in a function whose parameters x, y and z are the three paragraphs. The inner
    // parentheses let a row use the comma operator: it makes a change first and gives the last
    // value as its result.
    const std::string script =
        std::string("(([x, y, z]) => (") + c.script +
        "))(['x', 'y', 'z'].map((id) => document.getElementById(id)))";
    EXPECT_EQ(RunInDocument(document.get(), script.c_str()), c.result)
        << c.script;
  }
}

TEST_F(PageDocumentTest, LinksAScriptConnectsBecomeHints) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<std::string> hints;  // One line per insertion.
  } const cases[] = {
      {"appended",
       "const l = document.createElement('link'); l.rel = 'preconnect';"
       "l.href = 'https://a.test/x'; l.setAttribute('crossorigin', '');"
       "document.head.appendChild(l);",
       {"hints preconnect https://a.test/x -"}},
      {"a subtree, once connected",
       "const d = document.createElement('div');"
       "d.innerHTML = '<link rel=dns-prefetch href=//b.test>"
       "<i><link rel=\"PreConnect dns-prefetch\" href=c/></i>';"
       "document.body.append(d);",
       {"hints dns http://b.test/ - preconnect http://base.test/c/ + "
        "dns http://base.test/c/ -"}},
      {"markup and each insertion",
       "document.body.insertAdjacentHTML('beforeend',"
       "  '<link rel=preconnect href=http://d.test>');"
       "document.body.innerHTML = '<link rel=dns-prefetch "
       "href=http://e.test>';",
       {"hints preconnect http://d.test/ +", "hints dns http://e.test/ -"}},
      {"a connected link given its rel or href",
       "const l = document.createElement('link');"
       "document.head.appendChild(l); l.href = 'http://h.test';"
       "l.rel = 'preconnect'; l.setAttribute('crossorigin', 'anonymous');"
       "l.rel = 'dns-prefetch';",
       {"hints preconnect http://h.test/ +", "hints dns http://h.test/ -"}},
      {"neither connected nor a hint",
       "const d = document.createElement('div');"
       "d.appendChild(document.createElement('link')).rel = 'preconnect';"
       "d.lastChild.href = 'http://f.test';"
       "const s = document.createElement('link'); s.rel = 'stylesheet';"
       "s.href = 'http://g.test/s.css'; document.head.appendChild(s);"
       "const n = document.createElement('link'); n.rel = 'preconnect';"
       "document.head.appendChild(n);",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDelegate delegate;
    // Several rows declare the same top-level const, such as `l`, which would throw if two of them
    // ran in one context. So each row relies on getting a new context after the previous document
    // is gone.
    std::unique_ptr<PageDocument> document = Load(
        "file:///p/index.html",
        "<base href=http://base.test/><link rel=preconnect href=http://p.test>",
        &delegate);
    // The link in the markup is available here straight after parsing. It is not sent to the
    // delegate, which is why the last row can expect no lines at all.
    ASSERT_EQ(document->network_hints().size(), 1u);
    EXPECT_NE(RunInDocument(document.get(), c.script), "threw");
    env_.RunUntilIdle();
    std::vector<std::string> hints;
    // The log also holds DOMContentLoaded and load, which are left out here.
    for (const std::string& line : delegate.log) {
      if (line.rfind("hints", 0) == 0) {
        hints.push_back(line);
      }
    }
    EXPECT_EQ(hints, c.hints);
  }
}

TEST_F(PageDocumentTest, KeepsScriptsWithoutRunningThem) {
  std::unique_ptr<PageDocument> document =
      Load("file:///p/index.html",
           "<script>globalThis.ran = true;</script>"
           "<script src='lib/a.js'></script>",
           nullptr);
  ASSERT_EQ(document->scripts().size(), 2u);
  // An inline script has its text and an invalid src, while an external one has its src resolved
  // against the page. Both stay in document order.
  EXPECT_EQ(document->scripts()[0].text, "globalThis.ran = true;");
  EXPECT_FALSE(document->scripts()[0].src.is_valid());
  EXPECT_EQ(document->scripts()[1].src.spec(), "file:///p/lib/a.js");
  // An executed script would have left `ran` on the global. typeof gives "undefined" for a missing
  // name instead of throwing.
  EXPECT_EQ(RunInDocument(document.get(), "typeof globalThis.ran"),
            "undefined");
}

TEST_F(PageDocumentTest, DocumentsShareTheRealmEachWithItsOwnWindow) {
  std::unique_ptr<PageDocument> first =
      Load("file:///p/1.html", "<title>1</title>", nullptr);
  std::unique_ptr<PageDocument> second =
      Load("file:///p/2.html", "<title>2</title>", nullptr);
  EXPECT_EQ(first->context(), second->context());
  // Stores the first window on the shared global. The next call binds `document` to the second
  // page, so this is how its script can still reach the first one and compare the two.
  EXPECT_EQ(RunInDocument(first.get(),
                          "globalThis.firstWindow = document.defaultView;"
                          "document.querySelector('title').textContent"),
            "1");
  EXPECT_EQ(RunInDocument(second.get(),
                          "document.defaultView !== firstWindow && "
                          "firstWindow.document.title === '1' && "
                          "document.title === '2'"),
            "true");
}

TEST_F(PageDocumentTest, PagesSeeAtobButNotTheLibrarysNatives) {
  std::unique_ptr<PageDocument> document =
      Load("file:///p/index.html", "<p>x</p>", nullptr);
  // atob skips white space and gives one character per byte. For `/w==` the values are 63 and 48,
  // so the byte is 63 * 4 + 48 / 16 = 255, and it must come back as character code 255 and not be
  // read as UTF-8.
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"typeof vireoPageDocumentNatives", "undefined"},
      {"atob('aGk=')", "hi"},
      {"atob(' aG\\nk ')", "hi"},
      {"atob('/w==').charCodeAt(0)", "255"},
      {"atob('')", ""},
      {"try { atob('a*b=') } catch (e) { 'threw' }", "threw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(RunInDocument(document.get(), c.source), c.expected);
  }
}

// A cache V8 refuses (another version, the wrong length, another script's)
// or one whose bytes fail their checksum: the library compiles from source
// and pages parse as before.
TEST_F(PageDocumentTest, ABadCodeCacheCompilesFromSource) {
  PageDocumentBundle& bundle = PageDocumentBundle::Get();
  const gin::EmbeddedCodeCache* built = PageDocumentBundle::EmbeddedCache();
  ASSERT_TRUE(built);
  const std::vector<uint8_t> embedded(built->bytes.begin(), built->bytes.end());
  // Makes sure that the edits below, at byte 4 and at the middle, fall inside the data and in
  // different places.
  ASSERT_GT(embedded.size(), 64u);
  // Genuine V8 data, but made from the text `1 + 1`, so it is well formed and still belongs to
  // another script.
  std::vector<uint8_t> other;
  {
    v8::Isolate* isolate = env_.isolate();
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    v8::Context::Scope context_scope(context);
    v8::ScriptCompiler::Source source(gin::StringToV8(isolate, "1 + 1"));
    v8::Local<v8::Script> script =
        v8::ScriptCompiler::Compile(context, &source).ToLocalChecked();
    std::unique_ptr<v8::ScriptCompiler::CachedData> data(
        v8::ScriptCompiler::CreateCodeCache(script->GetUnboundScript()));
    other.assign(data->data, data->data + data->length);
  }
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // Chooses which check has to catch the damage. When true, the checksum is computed over the
    // altered bytes and matches, so V8 itself must refuse them (kCacheRejected). When false, it
    // stays that of the embedded bytes, the mismatch shows first, and the library is compiled
    // without offering the cache (kFull).
    bool fix_checksum;
    PageDocumentBundle::CompileKind kind;
  };
  std::vector<Case> cases;
  cases.push_back({"another script's cache", other, true,
                   PageDocumentBundle::CompileKind::kCacheRejected});
  std::vector<uint8_t> version = embedded;
  version[4] ^= 0xff;  // V8's version hash.
  cases.push_back({"another V8's cache", version, true,
                   PageDocumentBundle::CompileKind::kCacheRejected});
  std::vector<uint8_t> cut(embedded.begin(),
                           embedded.begin() + embedded.size() / 2);
  cases.push_back({"a cut cache", cut, true,
                   PageDocumentBundle::CompileKind::kCacheRejected});
  std::vector<uint8_t> flipped = embedded;
  flipped[flipped.size() / 2] ^= 0x5a;
  cases.push_back({"a corrupted byte", flipped, false,
                   PageDocumentBundle::CompileKind::kFull});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gin::EmbeddedCodeCache cache;
    cache.name = "vireo:page-document";
    cache.bytes = c.bytes;
    cache.checksum =
        gin::CodeCacheChecksum(c.fix_checksum ? c.bytes : embedded);
    // Must come before Load(), which compiles the library and sets the kind read below.
    bundle.SetCodeCacheForTesting(&cache);
    // V8 would otherwise find the library in its own cache of what the
    // isolate compiled, and read no code cache at all.
    env_.isolate()->LowMemoryNotification();
    std::unique_ptr<PageDocument> document =
        Load("file:///p/1.html", "<title>still parsed</title>", nullptr);
    EXPECT_EQ(bundle.last_compile_kind(), c.kind);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->title(), "still parsed");
    document.reset();
  }
  // The bundle is reached through a static getter and is not rebuilt with the fixture, so the
  // replaced cache would otherwise stay in place for later tests.
  bundle.ResetCodeCacheForTesting();
}

TEST_F(PageDocumentTest, TestControlsActAsThePage) {
  RecordingDelegate delegate;
  std::unique_ptr<PageDocument> document =
      Load("file:///p/index.html",
           "<a id=same href='next.html#f'><b id=inner>go</b></a>"
           "<a id=new href='http://h/' target=_blank>new</a><p id=none>",
           &delegate);
  // Lets the page's own load events arrive, then clears them, so that the log holds only what the
  // controls cause.
  env_.RunUntilIdle();
  delegate.log.clear();
  PageDocumentTestControls page(document.get());
  // The selector may name an element inside a link: `#inner` is the b element, and the link around
  // it is followed. `#none` matches an element with no link and `#missing` matches nothing; both
  // return false and log nothing.
  EXPECT_TRUE(page.FollowLink("#inner"));
  EXPECT_TRUE(page.FollowLink("#new"));
  EXPECT_FALSE(page.FollowLink("#none"));
  EXPECT_FALSE(page.FollowLink("#missing"));
  page.OpenWindow("popup.html", "pop", "width=10");
  page.AnswerBeforeUnload(false);
  page.EnterFullscreen();
  page.LogToConsole(ConsoleMessageLevel::kWarning, "careful", 7);
  page.DeclareDraggableRegions(
      {{true, gfx::Rect(0, 0, 100, 20)}, {false, gfx::Rect(10, 0, 5, 20)}});
  page.Close();
  // The controls queue their effects as the page does, so no delegate call is made from inside
  // them.
  EXPECT_TRUE(delegate.log.empty());
  env_.RunUntilIdle();
  // Relative URLs are resolved against the page, as in popup.html. The plain link is logged with
  // policy 1 and the one with target=_blank with policy 3. The console line carries the page's URL
  // as its source.
  EXPECT_EQ(delegate.log, (std::vector<std::string>{
                              "navigate file:///p/next.html#f 1",
                              "navigate http://h/ 3",
                              "open file:///p/popup.html pop width=10",
                              "unload no",
                              "fullscreen",
                              "console 2 careful 7 file:///p/index.html",
                              "regions drag100 no-drag5",
                              "close",
                          }));
}

TEST(PageDocumentCrashTest, CrashEndsTheProcessBySignal) {
  // EXPECT_EXIT runs the statement in a child process, so the signal does not end the test run.
  // Crash() is static and needs no document, so the test does without the fixture.
  EXPECT_EXIT(PageDocumentTestControls::Crash(),
              testing::KilledBySignal(SIGSEGV), "");
}

TEST(PageUrlTest, ResolvesReferences) {
  struct Case {
    const char* base;
    const char* reference;
    const char* expected;  // Empty: invalid.
  } cases[] = {
      {"file:///a/b.html", "c.png", "file:///a/c.png"},
      {"file:///a/b.html", "/c.png", "file:///c.png"},
      {"http://h/a/b?q", "../c#f", "http://h/c#f"},
      {"http://h/a/", "//other/x", "http://other/x"},
      {"http://h/a/", "  data:image/png;base64,AA  ",
       "data:image/png;base64,AA"},
      {"data:text/html,x", "rel.png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    GURL resolved = ResolvePageUrl(GURL(c.base), c.reference);
    EXPECT_EQ(resolved.is_valid() ? resolved.spec() : "", c.expected);
  }
}

TEST(ThemeColorTest, ReadsHexAndRgbForms) {
  // The result is always opaque, because a given alpha is dropped: #12345678 loses its 78 and
  // becomes 0xff123456. Short forms double each digit, so #1234 is 11 22 33 with the alpha 44
  // dropped. Five digits, a component above 255 or a missing one give no colour. Names are not
  // read here, although a document's theme_color() does give a colour for RebeccaPurple.
  struct Case {
    const char* text;
    std::optional<uint32_t> expected;
  } cases[] = {
      {"#fff", 0xffffffff},
      {"#12345678", 0xff123456},
      {"#1234", 0xff112233},
      {"rgb(255,0,16)", 0xffff0010},
      {"RGBA(1 2 3 / 50%)", 0xff010203},
      {"#12345", std::nullopt},
      {"rgb(256,0,0)", std::nullopt},
      {"rgb(1,2)", std::nullopt},
      {"red", std::nullopt},
      {"", std::nullopt},
      {"#xyz", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseThemeColor(c.text), c.expected);
  }
}

}  // namespace
}  // namespace blink
