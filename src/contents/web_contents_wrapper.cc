#include "src/contents/web_contents_wrapper.h"

#include <map>

#include "platform/base/no_destructor.h"

namespace vireo {
namespace {

std::map<content::WebContents*, WebContentsWrapper*>& AttachedWrappers() {
  static base::NoDestructor<
      std::map<content::WebContents*, WebContentsWrapper*>>
      wrappers;
  return *wrappers;
}

}  // namespace

gin::WrapperInfo WebContentsWrapper::kWrapperInfo = {};

// static
WebContentsWrapper* WebContentsWrapper::FindFor(
    content::WebContents* web_contents) {
  auto it = AttachedWrappers().find(web_contents);
  return it == AttachedWrappers().end() ? nullptr : it->second;
}

// static
WebContentsWrapper::Created WebContentsWrapper::GetOrCreateFor(
    v8::Isolate* isolate,
    content::WebContents* web_contents) {
  WebContentsWrapper* wrapper = FindFor(web_contents);
  if (!wrapper) {
    wrapper = new WebContentsWrapper(web_contents);
  }
  v8::Local<v8::Object> object = wrapper->EnsureWrapper(isolate, &kWrapperInfo);
  if (object.IsEmpty()) {
    return {};
  }
  return {object, wrapper};
}

WebContentsWrapper::WebContentsWrapper(content::WebContents* web_contents)
    : web_contents_(web_contents) {
  AttachedWrappers()[web_contents] = this;
}

WebContentsWrapper::~WebContentsWrapper() {
  AttachedWrappers().erase(web_contents_);
}

const char* WebContentsWrapper::GetTypeName() {
  return "WebContents";
}

}  // namespace vireo
