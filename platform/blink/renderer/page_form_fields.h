#ifndef PLATFORM_BLINK_RENDERER_PAGE_FORM_FIELDS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_FORM_FIELDS_H_

#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace blink {

class PageDocument;
class WebLocalFrame;

// What a form field is at one moment.
struct WebFormFieldState {
  // A field the user types text into (a text-like input or a textarea).
  bool is_text_field = false;
  bool is_input = false;
  // An input of a text type.
  bool is_text_input = false;
  // Read-only or disabled: suggestions never show for it.
  bool excluded = false;
  std::u16string value;
  uint32_t selection_start = 0;
  uint32_t selection_end = 0;
  // The input's datalist options the typed text matches, in document
  // order: (value, label).
  std::vector<std::pair<std::u16string, std::u16string>> options;
  // The border box of the last layout, in the window's coordinates.
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// A form field of a frame's document; reads as gone once the frame shows
// another document. Copyable; main thread.
class WebFormField {
 public:
  WebFormField();
  WebFormField(WebLocalFrame* frame,
               v8::Isolate* isolate,
               v8::Local<v8::Object> element,
               uint64_t document_number);
  WebFormField(const WebFormField&);
  WebFormField& operator=(const WebFormField&);
  ~WebFormField();

  bool IsNull() const { return !element_; }
  // Nothing once the field's document went.
  std::optional<WebFormFieldState> GetState() const;

 private:
  WebLocalFrame* frame_ = nullptr;
  std::shared_ptr<v8::Global<v8::Object>> element_;
  uint64_t document_number_ = 0;
};

// The engine's hooks of a frame's form fields.
class WebFormFieldClient {
 public:
  // The user changed the text of `field`.
  virtual void TextFieldDidChange(const WebFormField& field) = 0;
  virtual void TextFieldDidReceiveKeyDown(const WebFormField& field,
                                          int key_code) = 0;
  // How the next focus came: true when the user pressed the field.
  virtual void DidReceiveFocusCause(bool by_user) = 0;
  // Null when nothing has the focus now.
  virtual void FocusedElementChanged(const WebFormField& field) = 0;
  virtual void FieldLostFocus() = 0;
  virtual void DidScroll() = 0;

 protected:
  virtual ~WebFormFieldClient() = default;
};

// A frame's form fields as its client sees them (see suggestions.js).
// Lives with its frame, on its thread.
class PageFormFields {
 public:
  explicit PageFormFields(WebLocalFrame* frame);
  PageFormFields(const PageFormFields&) = delete;
  PageFormFields& operator=(const PageFormFields&) = delete;
  ~PageFormFields();

  void Install(PageDocument* document);
  void Reset();
  // Null removes it; the client outlives its registration.
  void SetClient(WebFormFieldClient* client) { client_ = client; }

  // Sets the focused text field's value as the user would: its input and
  // change events follow. False when no text field has the focus.
  bool SetFocusedFieldValue(const std::u16string& value);

  PageDocument* document() const { return document_; }
  uint64_t document_number() const { return document_number_; }

 private:
  static void Notify(const v8::FunctionCallbackInfo<v8::Value>& info);

  WebLocalFrame* const frame_;
  PageDocument* document_ = nullptr;
  uint64_t document_number_ = 0;
  WebFormFieldClient* client_ = nullptr;
  v8::Global<v8::Object> cell_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_FORM_FIELDS_H_
