#include "platform/blink/renderer/html_tokenizer.h"

#include <gtest/gtest.h>
#include <v8-context.h>
#include <v8-json.h>
#include <v8-script.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/html_tokenizer_natives.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_document_bundle.h"
#include "platform/gin/converter.h"
#include "platform/network/url/gurl.h"
#include "tests/support/node/node_test_environment.h"

namespace blink {
namespace {

using namespace std::string_view_literals;

// Texts the two tokenizers must read alike.
constexpr std::string_view kTexts[] = {
    // Character references, named with and without `;`, numeric, broken.
    "a &amp; b &lt;&gt; &copy &copy; &notin; &notit; &amp &ampx &AMP;"sv,
    "&#65;&#x41;&#X42;&#0;&#128;&#159;&#xD800;&#99999999999999999999;"sv,
    "&#; &#x; &#x;; &# &x &; & &&amp;&"sv,
    "&NotNestedGreaterGreater; &nsubE &nsubE; &fjlig; &acE; end &am"sv,
    "<title>A &amp; B &lt;i&gt; <i> &copy</title>"sv,
    // Attributes: unquoted, duplicate, empty, entities, odd characters.
    "<a href=foo&amp;bar title='x&quot;y' data-x=a&copyb c=&notit; d=&amp e>"
    "<p A=1 a=2 B b=\"\" =x <q/ r=s/t u='v'w>x</p>"sv,
    "<img src=x/><input value=\"&#x26;&lt\" checked><br/ ><hr / >"sv,
    "<a href=\"&copy=x &copy;=y &copya &copy\">z</a>"sv,
    // Comments, declarations, processing instructions, closing oddities.
    "<!-- a -- b --> <!--> <!---> <!----> <!-- x --->  <!--x--!> y-->"sv,
    "<!doctype html><?xml version=\"1.0\"?><!x y><! ><!><?>"sv,
    "</ ></3></><a></a \n b=c></A >t</a"sv,
    "<a/"sv,
    "</a "sv,
    // CDATA in and out of SVG, closed and not.
    "<svg viewBox='0 0 1 1'><![CDATA[x<y]]]><rect/><text>&lt;</text>"
    "</svg><![CDATA[out]]><![CDAT[no]]>"sv,
    "<svg><![CDATA[abc"sv,
    // Raw text: script, style, textarea, title, xmp; nearly closed ends.
    "<script>if (a < b && c) { x = \"</div>\" } </scriptx></script >y"sv,
    "<style>p > a { content: '&amp;' }</STYLE><textarea>&amp; <b></textarea>"sv,
    "<SCRIPT>x<</script><xmp><b>&amp;</xmp><Title>t</TITLE\tz>"sv,
    "<script>never closed <b> &amp;"sv,
    "<title>unclosed &amp"sv,
    "<textarea/>x</textarea><script/>y</script>"sv,
    // Unclosed tags and text at the end.
    "<div><p>a<p>b</div><span"sv,
    "<a href=\"x"sv,
    "<b>text</b"sv,
    "<p a='b"sv,
    "<p a=b"sv,
    "text&"sv,
    "<"sv,
    "</"sv,
    "<!"sv,
    "<!-"sv,
    "<!--"sv,
    "<?"sv,
    ""sv,
    // NUL and non-ASCII.
    "a\0b<p x=\"\0\">\0</p><\0>"sv,
    "\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80 <\xc3\xa9 "
    "\xc3\xa9=\xc3\xa9>&eacute;\xc3\xa9&#x1F600;</\xc3\xa9>"sv,
    "<p title=\"\xe2\x82\xac&euro;\">&lt\xe2\x82\xac</p>"sv,
};

// Each text read as a page, by `DOMParser` as HTML and as XML, and as an
// element's `innerHTML`, every node written out with its kind, names,
// attributes and text (adjacent texts kept apart).
constexpr char kDump[] = R"JS((() => {
  const lines = [];
  const walk = (node, depth) => {
    let line = ' '.repeat(depth) + node.nodeType + ' ' + node.nodeName;
    if (node.nodeType === 1) {
      line += ' ' + node.namespaceURI + ' ' + node.localName;
      for (const a of node.attributes)
        line += ' ' + JSON.stringify(a.name) + '=' + JSON.stringify(a.value);
    } else if (node.nodeType !== 9) {
      line += ' ' + JSON.stringify(node.nodeValue);
    }
    lines.push(line);
    for (const child of node.childNodes) walk(child, depth + 1);
  };
  walk(document, 0);
  const Parser = vireoPageDocument.interfaces.find(
      (entry) => entry.name === 'DOMParser').ctor;
  for (const text of texts) {
    lines.push('--- ' + JSON.stringify(text));
    for (const type of ['text/html', 'text/xml']) {
      try {
        walk(new Parser().parseFromString(text, type), 0);
      } catch (e) {
        lines.push('threw ' + e);
      }
    }
    const holder = document.createElement('div');
    holder.innerHTML = text;
    walk(holder, 0);
  }
  return lines.join('\n');
})())JS";

class HtmlTokenizerTest : public testing::Test {
 protected:
  void TearDown() override {
    PageDocumentBundle::SetNativeTokenizerForTesting(true);
  }

  // Loads `html` as a page (in a fresh realm: none is left from before)
  // and dumps it and every text of `kTexts`.
  std::string LoadAndDump(std::string_view html) {
    v8::Isolate* isolate = env_.isolate();
    std::string error;
    std::unique_ptr<PageDocument> document = PageDocument::Create(
        isolate, GURL("file:///p/index.html"), html, nullptr, &error);
    EXPECT_TRUE(document) << error;
    if (!document) {
      return {};
    }
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = document->context();
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Array> texts = v8::Array::New(isolate);
    for (uint32_t i = 0; i < std::size(kTexts); ++i) {
      v8::Local<v8::String> text;
      EXPECT_TRUE(v8::String::NewFromUtf8(isolate, kTexts[i].data(),
                                          v8::NewStringType::kNormal,
                                          static_cast<int>(kTexts[i].size()))
                      .ToLocal(&text));
      EXPECT_TRUE(texts->Set(context, i, text).FromMaybe(false));
    }
    v8::Local<v8::Object> global = context->Global();
    EXPECT_TRUE(global
                    ->Set(context, gin::StringToV8(isolate, "document"),
                          document->document())
                    .FromMaybe(false));
    EXPECT_TRUE(global->Set(context, gin::StringToV8(isolate, "texts"), texts)
                    .FromMaybe(false));
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    if (!v8::Script::Compile(context, gin::StringToV8(isolate, kDump))
             .ToLocal(&script) ||
        !script->Run(context).ToLocal(&result) || !result->IsString()) {
      ADD_FAILURE() << "the dump threw";
      return {};
    }
    return gin::V8ToString(isolate, result);
  }

  vireo::test::NodeTestEnvironment env_;
};

// Line by line, so that a difference shows where it is.
void ExpectSameLines(const std::string& expected, const std::string& actual) {
  std::vector<std::string> expected_lines;
  std::vector<std::string> actual_lines;
  for (auto [text, lines] : {std::pair{&expected, &expected_lines},
                             std::pair{&actual, &actual_lines}}) {
    size_t start = 0;
    while (start <= text->size()) {
      size_t end = text->find('\n', start);
      if (end == std::string::npos) {
        end = text->size();
      }
      lines->push_back(text->substr(start, end - start));
      start = end + 1;
    }
  }
  ASSERT_EQ(expected_lines.size(), actual_lines.size());
  for (size_t i = 0; i < expected_lines.size(); ++i) {
    ASSERT_EQ(expected_lines[i], actual_lines[i]) << "line " << i;
  }
}

std::string AllTexts() {
  std::string page;
  for (std::string_view text : kTexts) {
    page += text;
    page += "\n";
  }
  return page;
}

TEST_F(HtmlTokenizerTest, NativeAndScriptTokenizersBuildTheSameDocuments) {
  const std::string page = AllTexts();
  const size_t runs_before = NativeTokenizerRunsForTesting();
  const std::string native = LoadAndDump(page);
  const size_t native_runs = NativeTokenizerRunsForTesting() - runs_before;
  PageDocumentBundle::SetNativeTokenizerForTesting(false);
  const std::string script = LoadAndDump(page);
  // The page, and the texts by the parser and by `innerHTML`.
  EXPECT_GE(native_runs, 2 * std::size(kTexts));
  EXPECT_EQ(NativeTokenizerRunsForTesting(), runs_before + native_runs);
  ASSERT_FALSE(native.empty());
  ExpectSameLines(script, native);
}

// A spare's realm, trained on its sample page before the page comes,
// builds what a fresh realm builds: the sample leaves nothing behind.
TEST_F(HtmlTokenizerTest, ATrainedRealmBuildsTheSameDocuments) {
  v8::Isolate* isolate = env_.isolate();
  const std::string page = AllTexts();
  const std::string fresh = LoadAndDump(page);
  EXPECT_FALSE(DocumentRealm::TrainWarm(isolate));
  std::string error;
  ASSERT_TRUE(DocumentRealm::Warm(isolate, &error)) << error;
  for (int i = 0; i < DocumentRealm::kWarmTrainingRounds; ++i) {
    ASSERT_TRUE(DocumentRealm::TrainWarm(isolate)) << "round " << i;
  }
  const std::string trained = LoadAndDump(page);
  // The document took the realm: no more training.
  EXPECT_FALSE(DocumentRealm::TrainWarm(isolate));
  ASSERT_FALSE(fresh.empty());
  ExpectSameLines(fresh, trained);
}

// Token by token, where the kinds and offsets are plain to read: the
// whole-text and end-of-text rules the tree builder depends on.
TEST(HtmlTokenizerTokensTest, EmitsTheTokensOfEachCase) {
  struct Case {
    std::string_view text;
    bool xml;
    std::vector<int32_t> tokens;
  };
  using T = HtmlToken;
  auto k = [](T kind) { return static_cast<int32_t>(kind); };
  const Case cases[] = {
      {"a&amp;b",
       false,
       {k(T::kText), 0, 1, k(T::kTextEntity), '&', 6, k(T::kText), 6, 7}},
      // Without `;` in an attribute, before `=` or a letter: left as is.
      {"<a b=&ampx>",
       false,
       {k(T::kOpenTagName), 1, 2, k(T::kAttributeName), 3, 4,
        k(T::kAttributeData), 5, 10, k(T::kAttributeEnd), 1, 10,
        k(T::kOpenTagEnd), 10, 0}},
      // Two code points from one reference.
      {"&acE;",
       false,
       {k(T::kTextEntity), 0x223e, 5, k(T::kTextEntity), 0x333, 5}},
      {"&#xD800;&#1114112;",
       false,
       {k(T::kTextEntity), 0xfffd, 8, k(T::kTextEntity), 0xfffd, 18}},
      // XML knows only its five, and each needs its `;`.
      {"&copy;&amp", true, {k(T::kText), 0, 10}},
      {"<!--x", false, {k(T::kComment), 4, 5}},
      {"<![CDATA[x]]>", false, {k(T::kCdataClosed), 9, 12}},
      {"<p a='b",
       false,
       {k(T::kOpenTagName), 1, 2, k(T::kAttributeName), 3, 4,
        k(T::kAttributeData), 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<int32_t> tokens;
    std::vector<uint8_t> bytes(c.text.begin(), c.text.end());
    ASSERT_TRUE(TokenizeHtml(std::span<const uint8_t>(bytes), c.xml,
                             size_t{1} << 20, &tokens));
    EXPECT_EQ(tokens, c.tokens);
    // The same from 16-bit text.
    std::vector<uint16_t> wide(c.text.begin(), c.text.end());
    std::vector<int32_t> wide_tokens;
    ASSERT_TRUE(TokenizeHtml(std::span<const uint16_t>(wide), c.xml,
                             size_t{1} << 20, &wide_tokens));
    EXPECT_EQ(wide_tokens, c.tokens);
  }
}

TEST(HtmlTokenizerTokensTest, StopsAtItsTokenLimit) {
  const std::string text = "<a b c d e f g h>";
  std::vector<uint8_t> bytes(text.begin(), text.end());
  std::vector<int32_t> tokens;
  EXPECT_FALSE(
      TokenizeHtml(std::span<const uint8_t>(bytes), false, 12, &tokens));
  EXPECT_LE(tokens.size(), 12u);
  tokens.clear();
  EXPECT_TRUE(
      TokenizeHtml(std::span<const uint8_t>(bytes), false, 1000, &tokens));
}

}  // namespace
}  // namespace blink
