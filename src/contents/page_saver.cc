// Saving a page: the renderer serialises its document with every saved
// reference swapped for a token, the browser loads what the references
// name and writes the chosen form with the tokens replaced.

#include "src/contents/page_saver.h"

#include <cctype>
#include <set>
#include <string_view>
#include <utility>

#include "platform/base/base64.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/strings/escape.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/time/time.h"
#include "platform/base/unguessable_token.h"
#include "platform/content/public/browser/web_contents.h"
#include "src/browser/app_browser_context.h"

namespace vireo {

namespace {

constexpr int32_t kSaveTrafficAnnotation = 0x736176;
// Both texts stay fixed: scripts compare them.
constexpr char kSaveFailedError[] = "Failed to save the page.";
// sizeof also counts the closing null, so one is taken off before the length is held to 24
// characters; a rewording that changes the length stops the build.
static_assert(sizeof(kSaveFailedError) - 1 == 24);

// What a token turns into when a body is written: the text the document had, the absolute address,
// or the name in the resources folder. The enum is unscoped so that its values pass as the plain
// int `form` of DocumentWith, BodyOf and SheetWith.
enum Form { kAsDocumentHad = 0, kResolved = 1, kLocal = 2 };

// How many resources one save loads at most: sheets name what they like.
constexpr size_t kMaxResources = 512;
// How many frames' documents one save keeps, and how long a frame has to
// answer before its iframe keeps its address.
constexpr size_t kMaxDocuments = 64;
// Frames are asked one after another, so the waits add up: ten frames that stay silent hold the
// save for about 30 seconds.
constexpr int kFrameAnswerMs = 3000;
// What an inline frame shows.
constexpr char kSrcdocUrl[] = "about:srcdoc";

// Run in the page: a clone of the document with stylesheet and image
// references swapped for `T_<n>_`, and the list of [token, value, url].
constexpr char kSerialiseScript[] = R"((() => {
  const T = '%TOKEN%';
  // An inline frame's references are read as its parent's.
  let base = document.baseURI || location.href;
  for (let w = window; base === 'about:srcdoc' && w !== w.parent;
       w = w.parent) {
    try { base = w.parent.document.baseURI; } catch (e) { break; }
  }
  const root = document.documentElement.cloneNode(true);
  const parts = [];
  const mark = (el, attr, sheet, frame) => {
    const value = el.getAttribute(attr);
    if (value === null || value === '') return;
    let url;
    try { url = new URL(value, base).href; } catch (e) { return; }
    const token = T + '_' + parts.length + '_';
    el.setAttribute(attr, token);
    parts.push([token, value, url, sheet ? 'sheet' : '',
                frame === undefined ? -1 : frame]);
  };
  for (const el of root.querySelectorAll('link[href]')) {
    const rel = (el.getAttribute('rel') || '').toLowerCase().split(/\s+/);
    if (rel.includes('stylesheet')) mark(el, 'href', true);
  }
  for (const el of root.querySelectorAll('img[src]')) mark(el, 'src');
  // Each iframe's place among the document's iframes finds its frame.
  root.querySelectorAll('iframe').forEach((el, index) => {
    if (!el.hasAttribute('srcdoc')) {
      mark(el, 'src', false, index);
      return;
    }
    const token = T + '_' + parts.length + '_';
    parts.push([token, el.getAttribute('srcdoc'), 'about:srcdoc', 'srcdoc',
                index]);
    el.setAttribute('srcdoc', token);
  });
  const type = document.doctype;
  const head = type ? '<!DOCTYPE ' + type.name + '>\n' : '';
  return { html: head + root.outerHTML, parts, url: location.href };
})())";

// A name that stays inside the resources folder whatever the URL holds.
std::string LocalNameFor(const GURL& url,
                         bool document,
                         std::set<std::string>* taken) {
  // Each character outside letters, digits, dot, dash and underscore becomes an underscore, so no
  // path separator gets through: `a%20b.css` gives `a_20b.css`.
  std::string base;
  for (char c : url.ExtractFileName()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                       c == '_';
    base += plain ? c : '_';
  }
  // An address ending in a slash has no file name, and a name of dots alone, such as `..`, would
  // mean a folder rather than a file in it.
  if (base.empty() || base.find_first_not_of('.') == std::string::npos) {
    base = "file";
  }
  // A frame's document opens as a page whatever its address ends in.
  if (document && !base::EndsWith(base::ToLowerASCII(base), ".html") &&
      !base::EndsWith(base::ToLowerASCII(base), ".htm")) {
    // `view.php` becomes `view.php.html`, while `index.HTM` stays, since the ending is compared in
    // lower case.
    base += ".html";
  }
  std::string name = base;
  // insert() reports false for a name already in `taken`, which makes the loop try the next
  // number: three resources called `logo.png` become `logo.png`, `1_logo.png` and `2_logo.png`.
  for (int n = 1; !taken->insert(name).second; ++n) {
    name = std::to_string(n) + "_" + base;
  }
  return name;
}

// A header value a server cannot break out of.
std::string PlainMimeType(std::string_view type) {
  // Characters outside the list are dropped, line breaks among them, so the value cannot begin
  // another header line in the MHTML file. `image/svg+xml` passes unchanged, and a type with
  // nothing left becomes the general binary one.
  std::string out;
  for (char c : type) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '/' || c == '+' ||
                       c == '.' || c == '-';
    if (plain) {
      out += c;
    }
  }
  return out.empty() ? "application/octet-stream" : out;
}

// Passes characters 0x21 to 0x7e, which leaves out spaces, line breaks and other control
// characters, and bytes beyond ASCII. An empty string passes too.
bool IsPlainUrl(std::string_view spec) {
  for (unsigned char c : spec) {
    if (c <= ' ' || c >= 0x7f) {
      return false;
    }
  }
  return true;
}

// Cuts the base64 text into the lines of at most 76 characters that MIME allows. 60 bytes encode
// to 80 characters, giving one line of 76 and one of 4; empty data adds nothing.
void AppendBase64Lines(std::string_view data, std::string* out) {
  const std::string encoded = base::Base64Encode(data);
  for (size_t at = 0; at < encoded.size(); at += 76) {
    out->append(encoded, at, 76);
    out->append("\r\n");
  }
}

}  // namespace

// static
void PageSaver::Start(content::WebContents* contents,
                      AppBrowserContext* browser_context,
                      const base::FilePath& path,
                      SavePageFormat format,
                      PendingPromise promise) {
  content::RenderFrameHost* frame =
      contents ? contents->GetPrimaryMainFrame() : nullptr;
  // Without a main frame there is nothing to serialise, so the promise is rejected here, before a
  // saver exists.
  if (!frame) {
    (void)promise.RejectWithErrorText(kSaveFailedError).IsJust();
    return;
  }
  // No one else keeps this pointer: the saver lives across the asynchronous steps and deletes
  // itself in Finish. The steps run in order: the main document (OnSerialised), its frames one by
  // one (AskNextFrame), the network resources one by one (FetchNext), then Write.
  auto* saver = new PageSaver(contents, browser_context, path, format,
                              std::move(promise));
  std::string script = kSerialiseScript;
  // The placeholder is 7 characters long and stands once in the script. The script appends `_<n>_`
  // to the token, and the closing underscore keeps number 1 from matching inside number 12 when
  // DocumentWith searches for it.
  script.replace(script.find("%TOKEN%"), 7, saver->token_);
  // The script is ASCII, so widening it character by character is exact. The answer is bound to a
  // weak pointer: if the contents goes away first, the saver is deleted and a late answer calls
  // nothing.
  frame->ExecuteJavaScriptInWorld(
      std::u16string(script.begin(), script.end()), /*world_id=*/0,
      /*has_user_gesture=*/false, /*wait_for_promise=*/false,
      /*honor_js_content_settings=*/false,
      base::BindOnce(&PageSaver::OnSerialised,
                     saver->weak_factory_.GetWeakPtr()));
}

// `contents` must not be null, which Start has checked. The random part of the token keeps it from
// matching text that merely happens to be in the page.
PageSaver::PageSaver(content::WebContents* contents,
                     AppBrowserContext* browser_context,
                     const base::FilePath& path,
                     SavePageFormat format,
                     PendingPromise promise)
    : content::WebContentsObserver(contents),
      contents_(contents->GetWeakPtr()),
      browser_context_(browser_context),
      path_(path),
      format_(format),
      promise_(std::move(promise)),
      token_("vireo-save-" + base::UnguessableToken::Create().ToString()) {}

PageSaver::~PageSaver() = default;

// Whatever step the save is at, losing the contents ends it as failed. Finish deletes the saver,
// so nothing may follow the call.
void PageSaver::WebContentsDestroyed() {
  Finish(false);
}

// The main document must arrive, since it becomes documents_[0], the entry Write builds the saved
// page from. A frame that fails later costs only its own copy, but a failure here ends the whole
// save.
void PageSaver::OnSerialised(content::JavaScriptExecutionResultType kind,
                             base::Value value) {
  content::RenderFrameHost* main =
      contents_ ? contents_->GetPrimaryMainFrame() : nullptr;
  if (kind != content::JavaScriptExecutionResultType::kSuccess ||
      !AddDocument(value, main ? main->GetFrameTreeNodeId() : -1)) {
    Finish(false);
    return;
  }
  AskNextFrame();
}

// Takes in one answer of the serialising script, for the page or for a frame. False is returned
// before anything is stored, so documents_.back() is the new document only after true. A malformed
// entry in `parts` is skipped and does not fail the document.
bool PageSaver::AddDocument(const base::Value& value, int frame_tree_node_id) {
  if (!value.is_dict()) {
    return false;
  }
  const base::Value::Dict& dict = value.GetDict();
  const std::string* html = dict.FindString("html");
  const base::Value::List* parts = dict.FindList("parts");
  if (!html || !parts) {
    return false;
  }
  const size_t document = documents_.size();
  Document saved;
  saved.html = *html;
  saved.frame_tree_node_id = frame_tree_node_id;
  // The address later goes into MHTML header lines, so one that is not plain is left empty and
  // Write omits those headers.
  if (const std::string* url = dict.FindString("url");
      url && IsPlainUrl(*url)) {
    saved.url = *url;
  }
  documents_.push_back(std::move(saved));
  for (const base::Value& part : *parts) {
    if (!part.is_list() || part.GetList().size() < 3) {
      continue;
    }
    const base::Value::List& fields = part.GetList();
    // rfind with position 0 can match only at the very start, which makes it a prefix test. Tokens
    // of frames pass as well, because AskNextFrame builds theirs by adding to token_.
    if (!fields[0].is_string() || !fields[1].is_string() ||
        !fields[2].is_string() || fields[0].GetString().rfind(token_, 0) != 0) {
      continue;
    }
    Resource resource;
    resource.token = fields[0].GetString();
    resource.value = fields[1].GetString();
    resource.url = fields[2].GetString();
    resource.sheet = fields.size() > 3 && fields[3].is_string() &&
                     fields[3].GetString() == "sheet";
    resource.srcdoc = fields.size() > 3 && fields[3].is_string() &&
                      fields[3].GetString() == "srcdoc";
    resource.in_document = document;
    // The script sends -1 for references that are not iframes, so only iframes get a frame_index
    // and a place in the queue.
    if (fields.size() > 4 && fields[4].is_int() && fields[4].GetInt() >= 0) {
      resource.frame_index = fields[4].GetInt();
      // This must come before the push_back below: the current size is the index the resource is
      // about to get. Iframes of a nested document join the end of the queue, so frames are asked
      // level by level.
      frames_to_ask_.push_back(resources_.size());
    }
    resources_.push_back(std::move(resource));
  }
  return true;
}

// Walks the queue to the next frame that can be asked, sends one request and returns;
// OnFrameSerialised or OnFrameTimeout calls it again. When the queue ends, the document limit is
// reached or the form needs no frames, it moves on to FetchNext.
void PageSaver::AskNextFrame() {
  while (frame_asked_ < frames_to_ask_.size() &&
         documents_.size() < kMaxDocuments &&
         format_ != SavePageFormat::kHtmlOnly && contents_) {
    // The cursor moves before the checks, so a frame that is passed over is not tried again, and
    // OnFrameSerialised finds the one asked at frame_asked_ - 1.
    const Resource& resource = resources_[frames_to_ask_[frame_asked_++]];
    content::RenderFrameHost* parent = contents_->FindFrameByFrameTreeNodeId(
        documents_[resource.in_document].frame_tree_node_id);
    if (!parent) {
      continue;
    }
    // The parent's children come in the order its document met them.
    std::vector<content::RenderFrameHost*> children;
    // The walk also meets frames further down; they are left out here and asked through their own
    // parent's document, so that positions match the iframes of this document alone.
    parent->ForEachRenderFrameHost([&](content::RenderFrameHost* frame) {
      if (frame->GetParent() == parent) {
        children.push_back(frame);
      }
    });
    // The page may have changed since it was serialised: index 2 needs at least three children,
    // otherwise the iframe keeps its address.
    if (static_cast<size_t>(resource.frame_index) >= children.size()) {
      continue;
    }
    content::RenderFrameHost* frame = children[resource.frame_index];
    // Only a frame still showing what its iframe names is saved for it:
    // its inline document, or a network one (a page names no local file
    // into the copy).
    const GURL url(resource.srcdoc ? std::string(kSrcdocUrl) : resource.url);
    if ((!resource.srcdoc &&
         !(url.SchemeIs("http") || url.SchemeIs("https"))) ||
        !IsPlainUrl(url.spec()) || !frame->IsRenderFrameLive() ||
        frame->GetLastCommittedURL() != url) {
      continue;
    }
    // The number ties the answer and the timeout to this request. Whichever comes first raises
    // ask_, and the other no longer matches: request 1 is answered, ask_ becomes 2, the timeout
    // holding 1 does nothing, and the next request is 3.
    const int ask = ++ask_;
    std::string script = kSerialiseScript;
    // Each script counts its references from 0, so each frame needs its own prefix. Otherwise an
    // inline document and the document around it would share tokens.
    script.replace(script.find("%TOKEN%"), 7,
                   token_ + "_f" + std::to_string(ask));
    frame->ExecuteJavaScriptInWorld(
        std::u16string(script.begin(), script.end()), /*world_id=*/0,
        /*has_user_gesture=*/false, /*wait_for_promise=*/false,
        /*honor_js_content_settings=*/false,
        base::BindOnce(&PageSaver::OnFrameSerialised,
                       weak_factory_.GetWeakPtr(), ask));
    base::SequencedTaskRunner::GetCurrentDefault()->PostDelayedTask(
        FROM_HERE,
        base::BindOnce(&PageSaver::OnFrameTimeout, weak_factory_.GetWeakPtr(),
                       ask),
        base::Milliseconds(kFrameAnswerMs));
    return;
  }
  FetchNext();
}

void PageSaver::OnFrameSerialised(int ask,
                                  content::JavaScriptExecutionResultType kind,
                                  base::Value value) {
  if (ask != ask_) {
    return;
  }
  ++ask_;
  // Kept as an index and not as a reference, because AddDocument below appends to resources_.
  const size_t resource = frames_to_ask_[frame_asked_ - 1];
  content::RenderFrameHost* parent =
      contents_
          ? contents_->FindFrameByFrameTreeNodeId(
                documents_[resources_[resource].in_document].frame_tree_node_id)
          : nullptr;
  int node = -1;
  if (parent) {
    int index = 0;
    parent->ForEachRenderFrameHost([&](content::RenderFrameHost* frame) {
      // The && keeps `index` from moving on frames that are not direct children, so it counts the
      // same way as the list in AskNextFrame. If the frame is gone, `node` stays -1.
      if (frame->GetParent() == parent &&
          index++ == resources_[resource].frame_index) {
        node = frame->GetFrameTreeNodeId();
      }
    });
  }
  // A frame's document is data in the copy: what it names is loaded as the
  // page's own references are.
  if (kind == content::JavaScriptExecutionResultType::kSuccess &&
      AddDocument(value, node)) {
    // An inline document goes where its iframe is: its references are
    // read as its parent's are.
    documents_.back().in_folder =
        !resources_[resource].srcdoc ||
        documents_[resources_[resource].in_document].in_folder;
    // The page itself holds index 0, so a frame's document is at 1 or above, and `document != 0`
    // elsewhere means that the resource has one.
    resources_[resource].document = documents_.size() - 1;
    resources_[resource].loaded = true;
  }
  // Reached after a failed answer too: that resource stays unloaded and the save goes on.
  AskNextFrame();
}

void PageSaver::OnFrameTimeout(int ask) {
  if (ask != ask_) {
    return;
  }
  // The frame did not answer: its iframe keeps the address.
  ++ask_;
  AskNextFrame();
}

// Loads one resource at a time, with next_ as the cursor, and writes the result once none is left.
// A loaded sheet can append resources, so the size is read afresh at each step and the new ones
// are reached in turn.
void PageSaver::FetchNext() {
  if (format_ == SavePageFormat::kHtmlOnly) {
    next_ = resources_.size();
  }
  // Only what the network serves is loaded: a page names no file of the
  // machine into the saved copy.
  while (next_ < resources_.size()) {
    const GURL url(resources_[next_].url);
    // A frame's document came from its renderer, never the network.
    if (resources_[next_].frame_index < 0 && url.is_valid() &&
        (url.SchemeIs("http") || url.SchemeIs("https")) &&
        IsPlainUrl(url.spec()) && browser_context_) {
      break;
    }
    ++next_;
  }
  // Finish deletes the saver, so the return must follow without touching a member.
  if (next_ >= resources_.size()) {
    Finish(Write());
    return;
  }
  auto request = std::make_unique<network::ResourceRequest>();
  request->url = GURL(resources_[next_].url);
  loader_ = network::SimpleURLLoader::Create(std::move(request),
                                             kSaveTrafficAnnotation);
  network::mojom::URLLoaderFactory* factory =
      browser_context_->GetSharedLoaderFactory();
  // With no factory nothing more can load. Moving the cursor to the end makes the second call go
  // straight to Write, which uses what has been loaded so far.
  if (!factory) {
    loader_.reset();
    next_ = resources_.size();
    FetchNext();
    return;
  }
  loader_->DownloadToString(
      factory,
      base::BindOnce(&PageSaver::OnFetched, weak_factory_.GetWeakPtr()));
}

// A failed load does not fail the save: the resource stays unloaded, and the references to it are
// written with its network address.
void PageSaver::OnFetched(std::unique_ptr<std::string> body) {
  Resource& resource = resources_[next_];
  if (body && loader_->NetError() == 0) {
    resource.loaded = true;
    resource.body = std::move(*body);
    if (const network::mojom::URLResponseHead* head = loader_->ResponseInfo()) {
      resource.mime_type = head->mime_type;
    }
    if (resource.sheet) {
      // This call can append to resources_ and so move its elements, which is why `resource` is
      // not used after it.
      CollectSheetReferences(next_);
    }
  }
  ++next_;
  // The loader is still on the stack that called here.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](base::WeakPtr<PageSaver> saver) {
                       // The saver may be gone by the time the task runs, for instance when the
                       // contents was destroyed in between.
                       if (saver) {
                         saver->loader_.reset();
                         saver->FetchNext();
                       }
                     },
                     weak_factory_.GetWeakPtr()));
}

// Returns one document with its tokens replaced as `form` asks. Inline frames are filled in by
// recursion, which ends because a frame's document is added after the one holding its iframe and
// so has a higher index.
std::string PageSaver::DocumentWith(size_t index, int form) const {
  std::string out = documents_[index].html;
  for (const Resource& resource : resources_) {
    // A sheet's reference stands in its sheet only, a document's in that
    // document.
    if (resource.token.empty() || resource.in_document != index) {
      continue;
    }
    std::string with = resource.value;
    if (resource.srcdoc) {
      // The frame's live document inline, or the markup it had.
      if (form != kAsDocumentHad && resource.document != 0) {
        with = DocumentWith(resource.document, form);
      }
    } else if (form == kResolved || (form == kLocal && !resource.loaded &&
                                     IsPlainUrl(resource.url))) {
      // The resolved form takes the absolute address for loaded and unloaded resources alike. In
      // the local form it serves the unloaded ones, since a relative address would no longer lead
      // anywhere from the saved copy; if that address is not plain, the original text stays.
      with = resource.url;
    } else if (form == kLocal && resource.loaded) {
      // For a page saved as `page.html`, a picture is `page_files/logo.png` in the page itself but
      // `logo.png` in a frame's document, which lies in that folder already. The folder name must
      // be built the same way as in Write.
      with = documents_[index].in_folder
                 ? resource.local_name
                 : path_.RemoveExtension().BaseName().value() + "_files/" +
                       resource.local_name;
    }
    // The script read the value with getAttribute, which returns it unescaped, and it goes back
    // between the quotes of an attribute. An inline document is thus escaped once for each level
    // it is nested.
    with = base::EscapeForHTMLAttribute(with);
    // The search resumes behind the inserted text, so a value that itself contains the token is
    // not replaced again and the loop ends.
    for (size_t at = out.find(resource.token); at != std::string::npos;
         at = out.find(resource.token, at + with.size())) {
      out.replace(at, resource.token.size(), with);
    }
  }
  return out;
}

void PageSaver::CollectSheetReferences(size_t index) {
  const GURL sheet_url(resources_[index].url);
  // A copy, because `add` may append to resources_ and move the string being scanned.
  const std::string body = resources_[index].body;
  std::vector<Resource::SheetReference> references;
  // Compares without regard to case, so `word` must be given in lower case. The length check comes
  // first and keeps substr within the body.
  const auto lower_at = [&](size_t at, std::string_view word) {
    return at + word.size() <= body.size() &&
           base::ToLowerASCII(std::string_view(body).substr(at, word.size())) ==
               word;
  };
  const auto skip_space = [&](size_t at) {
    while (at < body.size() &&
           std::isspace(static_cast<unsigned char>(body[at]))) {
      ++at;
    }
    return at;
  };
  // Where the url(...) of an @import begins: what it names is a sheet.
  size_t import_at = std::string::npos;
  // The reference [begin, end) names `value`; an imported sheet's own
  // references are collected when it loads.
  const auto add = [&](size_t begin, size_t end, const std::string& value,
                       bool sheet) {
    // Relative names in a sheet count from the sheet's own address, not from the page's. Empty,
    // invalid and non-HTTP names, such as data: ones, are not recorded and stay in the text as
    // they are.
    const GURL url = sheet_url.Resolve(value);
    if (value.empty() || !url.is_valid() ||
        !(url.SchemeIs("http") || url.SchemeIs("https"))) {
      return;
    }
    // One resource per address, shared with the document's own.
    size_t found = 0;
    while (found < resources_.size() && resources_[found].url != url.spec()) {
      ++found;
    }
    if (found == resources_.size()) {
      // The count includes what the documents brought. From 512 on, a new address is not recorded
      // and keeps its text, while one already listed still gets its reference.
      if (resources_.size() >= kMaxResources) {
        return;
      }
      Resource resource;
      resource.value = value;
      resource.url = url.spec();
      resources_.push_back(std::move(resource));
    }
    // Not loaded yet: it is read as a sheet when it comes.
    if (sheet && found > index && resources_[found].frame_index < 0) {
      resources_[found].sheet = true;
    }
    // The scan moves only forward, so the references are in ascending order and do not overlap;
    // SheetWith relies on both.
    references.push_back({begin, end, found});
  };
  for (size_t at = 0; at < body.size(); ++at) {
    if (lower_at(at, "@import")) {
      const size_t next = skip_space(at + 7);
      if (next < body.size() && (body[next] == '"' || body[next] == '\'')) {
        // @import "sheet.css": the text itself names the sheet.
        const size_t close = body.find(body[next], next + 1);
        if (close == std::string::npos) {
          break;
        }
        // The recorded range includes both quotes, because SheetWith puts a whole url("...") in
        // its place. In `@import "a.css"` the quotes are at 8 and 14, so the range is [8, 15) and
        // the value is a.css.
        add(next, close + 1, body.substr(next + 1, close - next - 1), true);
        at = close;
      } else if (lower_at(next, "url(")) {
        // Only the position is noted; the scan goes on and records the reference when it gets
        // there, where `start == import_at` marks it as a sheet.
        import_at = next;
      }
      continue;
    }
    if (!lower_at(at, "url(")) {
      continue;
    }
    // The previous character must not make this part of a longer name.
    if (at > 0 && (std::isalnum(static_cast<unsigned char>(body[at - 1])) ||
                   body[at - 1] == '-' || body[at - 1] == '_')) {
      continue;
    }
    // For `url( "a.png" )` at the start of a body, `start` is 0, the quote is at 5, the value runs
    // from 6 up to 11 and the closing parenthesis is at 13, so the range is [0, 14).
    const size_t start = at;
    const size_t begin = skip_space(at + 4);
    const char quote =
        begin < body.size() && (body[begin] == '"' || body[begin] == '\'')
            ? body[begin]
            : 0;
    const size_t value_begin = quote ? begin + 1 : begin;
    size_t value_end =
        quote ? body.find(quote, value_begin) : body.find(')', value_begin);
    // An unclosed value ends the scan; the references found before it are kept and the rest of the
    // sheet is copied unchanged.
    if (value_end == std::string::npos) {
      break;
    }
    const size_t close = body.find(')', quote ? value_end + 1 : value_end);
    if (close == std::string::npos) {
      break;
    }
    std::string value = body.substr(value_begin, value_end - value_begin);
    // Without quotes the value runs up to the parenthesis, so `url(a.png )` would otherwise keep
    // the space in the name.
    while (!value.empty() &&
           std::isspace(static_cast<unsigned char>(value.back()))) {
      value.pop_back();
    }
    at = close;
    add(start, close + 1, value, start == import_at);
  }
  resources_[index].references = std::move(references);
}

// A frame's document is looked for first, as its content is in documents_ and not in the
// resource's body. Anything that is neither a document nor a sheet is written byte for byte.
std::string PageSaver::BodyOf(const Resource& resource, int form) const {
  if (resource.document != 0) {
    return DocumentWith(resource.document, form);
  }
  return resource.sheet ? SheetWith(resource, form) : resource.body;
}

// Copies the text between the references and writes a new url("...") for each. With `a url(x.png)
// b` and the range [2, 12), `a ` is copied, the reference is replaced, and ` b` follows from 12. A
// sheet without references comes out unchanged.
std::string PageSaver::SheetWith(const Resource& sheet, int form) const {
  std::string out;
  size_t from = 0;
  for (const Resource::SheetReference& reference : sheet.references) {
    const Resource& named = resources_[reference.resource];
    // Beside the sheet in the folder, or where the network has it.
    const std::string with =
        form == kLocal && named.loaded ? named.local_name : named.url;
    out += sheet.body.substr(from, reference.begin - from);
    out += "url(\"" + with + "\")";
    from = reference.end;
  }
  out += sheet.body.substr(from);
  return out;
}

bool PageSaver::Write() {
  switch (format_) {
    case SavePageFormat::kHtmlOnly:
      return base::WriteFile(path_, DocumentWith(0, kAsDocumentHad));
    case SavePageFormat::kHtmlComplete: {
      const base::FilePath folder = path_.DirName().Append(
          path_.RemoveExtension().BaseName().value() + "_files");
      std::set<std::string> taken;
      bool any = false;
      // All names are given before any file is written, because a sheet or a frame's document may
      // refer to a resource that comes later in the list.
      for (Resource& resource : resources_) {
        // An inline document gets no file of its own: DocumentWith puts it into the srcdoc
        // attribute of its iframe.
        if (resource.loaded && !resource.srcdoc) {
          resource.local_name =
              LocalNameFor(GURL(resource.url), resource.document != 0, &taken);
          any = true;
        }
      }
      if (any && !base::CreateDirectory(folder)) {
        return false;
      }
      for (const Resource& resource : resources_) {
        if (resource.loaded && !resource.srcdoc &&
            !base::WriteFile(folder.AppendASCII(resource.local_name),
                             BodyOf(resource, kLocal))) {
          return false;
        }
      }
      return base::WriteFile(path_, DocumentWith(0, kLocal));
    }
    case SavePageFormat::kMhtml: {
      // The bodies are base64, which has no dash, so no line of a body can be taken for the
      // boundary.
      const std::string boundary = "----=_Part_" + token_;
      std::string out;
      out += "MIME-Version: 1.0\r\n";
      const std::string& page_url = documents_[0].url;
      if (!page_url.empty()) {
        out += "Snapshot-Content-Location: " + page_url + "\r\n";
      }
      out +=
          "Content-Type: multipart/related;\r\n"
          "\ttype=\"text/html\";\r\n"
          "\tboundary=\"" +
          boundary + "\"\r\n\r\n";
      const auto part = [&](std::string_view type, std::string_view location,
                            std::string_view body) {
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + std::string(type) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        if (!location.empty()) {
          out += "Content-Location: " + std::string(location) + "\r\n";
        }
        out += "\r\n";
        AppendBase64Lines(body, &out);
      };
      // The page comes first, with absolute addresses, so that its references equal the
      // Content-Location of the parts that follow.
      part("text/html; charset=utf-8", page_url, DocumentWith(0, kResolved));
      std::set<std::string> written;
      for (const Resource& resource : resources_) {
        // Each reference in a document makes its own resource, so a picture used twice is listed
        // twice; the set lets one part per address through.
        if (resource.loaded && !resource.srcdoc &&
            written.insert(resource.url).second) {
          part(resource.document != 0 ? "text/html; charset=utf-8"
                                      : PlainMimeType(resource.mime_type),
               resource.url, BodyOf(resource, kResolved));
        }
      }
      // The two dashes after the boundary mark the end of the last part.
      out += "--" + boundary + "--\r\n";
      return base::WriteFile(path_, out);
    }
  }
  return false;
}

// Settles the promise and ends the saver's life. It must run once, and a caller must return right
// after it.
void PageSaver::Finish(bool success) {
  // Settling runs the page's script, which may close the contents: this
  // saver hears no more of it.
  Observe(nullptr);
  {
    // This can run from a plain task with no script on the stack, so the handles made while
    // settling need a scope of their own.
    v8::HandleScope handle_scope(promise_.isolate());
    if (success) {
      (void)promise_.Resolve().IsJust();
    } else {
      (void)promise_.RejectWithErrorText(kSaveFailedError).IsJust();
    }
  }
  // Deleting the saver also invalidates its weak pointers, so timeouts and answers still under way
  // do nothing.
  delete this;
}

}  // namespace vireo
