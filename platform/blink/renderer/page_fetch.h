#ifndef PLATFORM_BLINK_RENDERER_PAGE_FETCH_H_
#define PLATFORM_BLINK_RENDERER_PAGE_FETCH_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/network/public/mojom/chunked_data_pipe_getter.h"
#include "platform/network/url/gurl.h"

namespace network {
struct ResourceRequest;
class SimpleURLLoader;
namespace mojom {
struct URLResponseHead;
}  // namespace mojom
}  // namespace network

namespace blink {

class WebLocalFrame;

// One load a world's fetch asks for, its URL resolved.
struct FetchParams {
  FetchParams();
  FetchParams(FetchParams&&);
  FetchParams& operator=(FetchParams&&);
  ~FetchParams();

  GURL url;
  std::string method = "GET";
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::vector<uint8_t>> body;
  std::string mode = "cors";
  std::string credentials = "same-origin";
  // The Request's referrer: "about:client" for the document's URL, empty
  // for none, else a URL (of the document's origin, or the document's URL
  // goes instead); and its policy's token (empty: the document's).
  std::string referrer = "about:client";
  std::string referrer_policy;
  // What the body must match (see MatchesIntegrity); empty for anything.
  std::string integrity;
  // A body that comes as the page's stream gives it, in `body`'s place.
  mojo::PendingRemote<network::mojom::ChunkedDataPipeGetter> chunked_upload;
  // A worker's body that comes as its stream gives it: its owner makes
  // the upload (see WorkerThreadDelegate::DidPushWorkerUpload).
  bool stream_upload = false;
  // What a worker's timeline names the load's initiator.
  std::string initiator_type = "fetch";
};

// What the load answered: `error` set when it failed, else the response
// as the page may see it (`type` "basic", "cors" or "opaque").
struct FetchAnswer {
  FetchAnswer();
  FetchAnswer(FetchAnswer&&);
  FetchAnswer& operator=(FetchAnswer&&);
  ~FetchAnswer();

  std::string error;
  int status = 0;
  std::string status_text;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string url;
  std::string type;
  // Why the body was refused for its integrity, for the console; empty
  // when it was not.
  std::string integrity_error;
};

// The page's `fetch` of one frame, with its `Headers` and `Response`
// classes: each load goes through the frame's subresource factories. A
// scheme a page may not fetch, a failed load or a document that went
// rejects with a TypeError; an HTTP error status resolves like any other.
// A load asked with a `pieces` function hands its body over as it comes
// (see LoadFunction); other loads are read whole. Owned by its frame;
// main thread.
class PageFetch {
 public:
  explicit PageFetch(WebLocalFrame* frame);
  PageFetch(const PageFetch&) = delete;
  PageFetch& operator=(const PageFetch&) = delete;
  ~PageFetch();

  // The context's loader `load(url, method, headers, body, done, mode,
  // credentials)` that the world's fetch runs on (see PageData): `headers`
  // a list of [name, value] pairs, `body` a Uint8Array or null, `mode` and
  // `credentials` the Request's ("cors" and "same-origin" when absent);
  // `done(error, status, statusText, headers, text, bytes, url, type)`
  // gets the answer, `type` "basic", "cors" (only the headers the server
  // exposes) or "opaque" (another origin's no-cors answer: nothing shows).
  // Given `pieces` as an eighth argument, `done` comes with the head (its
  // bytes null) and the body follows as `pieces(Uint8Array)`, each piece
  // after the page called `load.resume(id)` for the one before, then
  // `pieces(null, error)` with `error` "" for a whole body; `load`
  // answers the load's id, and `load.cancel(id)` drops it (its callbacks
  // say nothing more). Given `pull` as the twelfth argument, the body is
  // the page's stream: `pull()` asks for its next chunk, which the page
  // hands over as `load.upload(id, Uint8Array)`, then `load.upload(id,
  // null)` at its end or `load.upload(id, null, true)` when it failed
  // (the load then fails).
  v8::Local<v8::Function> LoadFunction(v8::Local<v8::Context> context);
  // Drops every load; their promises stay pending, as a gone document's do.
  void Reset();

  // Starts `params`' load through `frame`'s subresource factories, from
  // its document's origin; `done` hears the answer unless the loader
  // answered goes first. Null when the load is refused at once (a scheme
  // a page may not fetch, a bad mode): `done` is not run then.
  static std::unique_ptr<network::SimpleURLLoader> StartFrameLoad(
      WebLocalFrame* frame,
      FetchParams params,
      base::OnceCallback<void(FetchAnswer)> done);
  // The request `params` stand for from `frame`'s document, with `mode`
  // set to the request's mode; null when refused (see StartFrameLoad).
  static std::unique_ptr<network::ResourceRequest>
  MakeFrameRequest(WebLocalFrame* frame, FetchParams params, int32_t* mode);
  // The head of an answer to a load from `document_url` in request mode
  // `mode`, as the page may see it, its body not yet read.
  static FetchAnswer HeadAnswer(const GURL& document_url,
                                int32_t mode,
                                const GURL& final_url,
                                const network::mojom::URLResponseHead* head);
  // The loader function's arguments after the URL (method, headers, body,
  // -, mode, credentials, -, referrer, referrer policy, integrity), read
  // into `params`.
  static void ReadLoadArguments(const v8::FunctionCallbackInfo<v8::Value>& info,
                                FetchParams* params);
  // Calls the loader function's `done` with `answer`; without
  // `with_body` its bytes are null (the body comes in pieces).
  static void Answer(v8::Local<v8::Context> context,
                     v8::Local<v8::Function> done,
                     const FetchAnswer& answer,
                     bool with_body = true);

 private:
  struct Load;

  class PieceLoad;

  static void Start(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Resume(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Cancel(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Upload(const v8::FunctionCallbackInfo<v8::Value>& info);
  void PullUpload(int id);
  void OnLoaded(int id, FetchAnswer answer);
  void OnHead(int id, FetchAnswer answer);
  void OnPiece(int id, std::string_view piece, base::OnceClosure resume);
  void OnEnded(int id, bool success);
  // Calls `load`'s pieces function with `argv`, in its context.
  void CallPieces(Load* load, int argc, v8::Local<v8::Value>* argv);

  WebLocalFrame* const frame_;  // Owns this.
  int next_id_ = 1;
  std::map<int, std::unique_ptr<Load>> loads_;
  base::WeakPtrFactory<PageFetch> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_FETCH_H_
