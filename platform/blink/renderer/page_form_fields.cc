/*
 * Links the form fields of a frame's document with a native client, in both directions. Install
 * hands the realm a notify function whose data is a cell pointing back at PageFormFields; Notify
 * unpacks each call and passes it to the matching client hook. In the other direction, GetState
 * and SetFocusedFieldValue call realm functions and convert the results. Each Install raises a
 * document number that every field made by Notify carries, which is how a field kept by the client
 * is found to be out of date.
 */
#include "platform/blink/renderer/page_form_fields.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// The kinds suggestions.js notifies.
enum Kind : uint32_t {
  // These numbers are shared with the script, so a change here needs the same change there. The
  // call's second argument is the field, used by the text, key down and focus changed kinds; the
  // third is a number, the key code for a key down and nonzero for a focus the user caused.
  kTextChanged = 0,
  kKeyDown = 1,
  kFocusCause = 2,
  kFocusChanged = 3,
  kLostFocus = 4,
  kScrolled = 5,
};

// A value whose conversion to a string throws gives a null buffer, read here as empty text. The
// length is passed on, so text with embedded zero units is not cut short.
std::u16string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Value text(isolate, value);
  return *text ? std::u16string(reinterpret_cast<const char16_t*>(*text),
                                text.length())
               : std::u16string();
}

// A failed read becomes undefined, which GetState's `flag` takes as false and its `number` as 0.
v8::Local<v8::Value> At(v8::Local<v8::Context> context,
                        v8::Local<v8::Array> array,
                        uint32_t index) {
  v8::Local<v8::Value> value;
  if (!array->Get(context, index).ToLocal(&value)) {
    return v8::Undefined(context->GetIsolate());
  }
  return value;
}

}  // namespace

WebFormField::WebFormField() = default;

// Copies of a field share one global handle through the shared_ptr, so the element stays reachable
// until the last copy goes.
WebFormField::WebFormField(WebLocalFrame* frame,
                           v8::Isolate* isolate,
                           v8::Local<v8::Object> element,
                           uint64_t document_number)
    : frame_(frame),
      element_(std::make_shared<v8::Global<v8::Object>>(isolate, element)),
      document_number_(document_number) {}

WebFormField::WebFormField(const WebFormField&) = default;
WebFormField& WebFormField::operator=(const WebFormField&) = default;
WebFormField::~WebFormField() = default;

// The realm answers with one flat array whose positions are fixed: 0 to 3 flags, 4 the value, 5
// and 6 the selection, 7 the options, 8 to 11 the box. A new entry must be added on both sides at
// the same index.
std::optional<WebFormFieldState> WebFormField::GetState() const {
  PageFormFields* fields = frame_ ? frame_->form_fields() : nullptr;
  PageDocument* document = fields ? fields->document() : nullptr;
  // A field made under document number 3 reads as gone once the frame is at 4. Between Reset and
  // the next Install the number has not moved yet, and the null document stops the call instead.
  if (!element_ || !document || fields->document_number() != document_number_) {
    return std::nullopt;
  }
  v8::Isolate* isolate = document->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> realm = document->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> argv[] = {element_->Get(isolate)};
  v8::Local<v8::Value> result;
  if (!document->realm()->Call("formFieldState", 1, argv).ToLocal(&result) ||
      !result->IsArray()) {
    return std::nullopt;
  }
  v8::Local<v8::Array> list = result.As<v8::Array>();
  auto flag = [&](uint32_t i) {
    return At(realm, list, i)->BooleanValue(isolate);
  };
  auto number = [&](uint32_t i) {
    v8::Local<v8::Value> value = At(realm, list, i);
    return value->IsNumber() ? value.As<v8::Number>()->Value() : 0.0;
  };
  WebFormFieldState state;
  state.is_text_field = flag(0);
  state.is_input = flag(1);
  state.is_text_input = flag(2);
  state.excluded = flag(3);
  state.value = TextOf(isolate, At(realm, list, 4));
  state.selection_start = static_cast<uint32_t>(number(5));
  state.selection_end = static_cast<uint32_t>(number(6));
  v8::Local<v8::Value> options = At(realm, list, 7);
  if (options->IsArray()) {
    v8::Local<v8::Array> pairs = options.As<v8::Array>();
    // Options come flat as value, label, value, label. Testing `i + 1` drops an unpaired last
    // entry: a list of five gives the pairs (0, 1) and (2, 3).
    for (uint32_t i = 0; i + 1 < pairs->Length(); i += 2) {
      state.options.emplace_back(TextOf(isolate, At(realm, pairs, i)),
                                 TextOf(isolate, At(realm, pairs, i + 1)));
    }
  }
  state.x = static_cast<float>(number(8));
  state.y = static_cast<float>(number(9));
  state.width = static_cast<float>(number(10));
  state.height = static_cast<float>(number(11));
  return state;
}

PageFormFields::PageFormFields(WebLocalFrame* frame) : frame_(frame) {}

// Script may still hold the notify function after this object is gone; Reset clears the pointer
// that function would follow.
PageFormFields::~PageFormFields() {
  Reset();
}

void PageFormFields::Install(PageDocument* document) {
  Reset();
  document_ = document;
  // Raised before the realm is called, so a notification sent during `setFormFieldHost` already
  // makes fields of the new document.
  ++document_number_;
  v8::Isolate* isolate = document->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> realm = document->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> cell;
  if (!document->realm()->holder_template()->NewInstance(realm).ToLocal(
          &cell)) {
    return;
  }
  // Notify is static and finds its object only through this slot, so it must be filled before the
  // function is handed out.
  cell->SetAlignedPointerInInternalField(0, this);
  cell_.Reset(isolate, cell);
  v8::Local<v8::Function> notify;
  if (!v8::Function::New(realm, &PageFormFields::Notify, cell)
           .ToLocal(&notify)) {
    return;
  }
  v8::Local<v8::Value> argv[] = {document->document(), notify};
  document->realm()->Call("setFormFieldHost", 2, argv);
}

// Detaches from the document but keeps the client and the document number, so the client need not
// register again for the next document. Calling it twice does no harm, since the second call finds
// the cell empty.
void PageFormFields::Reset() {
  document_ = nullptr;
  if (cell_.IsEmpty()) {
    return;
  }
  // Taken from the frame because `document_` is already null at this point.
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  cell_.Get(isolate)->SetAlignedPointerInInternalField(0, nullptr);
  cell_.Reset();
}

bool PageFormFields::SetFocusedFieldValue(const std::u16string& value) {
  if (!document_) {
    return false;
  }
  v8::Isolate* isolate = document_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> realm = document_->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> argv[] = {
      document_->document(),
      v8::String::NewFromTwoByte(
          isolate, reinterpret_cast<const uint16_t*>(value.data()),
          v8::NewStringType::kNormal, static_cast<int>(value.size()))
          .FromMaybe(v8::String::Empty(isolate))};
  v8::Local<v8::Value> result;
  // Only a literal true counts as success; a throw in the realm or any other result reads as
  // false.
  return document_->realm()
             ->Call("setFocusedFieldValue", 2, argv)
             .ToLocal(&result) &&
         result->IsTrue();
}

// static
void PageFormFields::Notify(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* self = static_cast<PageFormFields*>(
      info.Data().As<v8::Object>()->GetAlignedPointerFromInternalField(0));
  // The pointer is null once Reset has run, so late calls from a document that went end here, as
  // do calls made while no client is set.
  if (!self || !self->client_ || info.Length() < 3 || !info[0]->IsUint32()) {
    return;
  }
  v8::Isolate* isolate = info.GetIsolate();
  // Stays null when the script passes no element, which is how FocusedElementChanged learns that
  // nothing has the focus.
  WebFormField field;
  if (info[1]->IsObject()) {
    field = WebFormField(self->frame_, isolate, info[1].As<v8::Object>(),
                         self->document_number_);
  }
  const int number = info[2]->IsInt32() ? info[2].As<v8::Int32>()->Value() : 0;
  WebFormFieldClient* client = self->client_;
  switch (info[0].As<v8::Uint32>()->Value()) {
    case kTextChanged:
      client->TextFieldDidChange(field);
      break;
    case kKeyDown:
      client->TextFieldDidReceiveKeyDown(field, number);
      break;
    case kFocusCause:
      client->DidReceiveFocusCause(number != 0);
      break;
    case kFocusChanged:
      client->FocusedElementChanged(field);
      break;
    case kLostFocus:
      client->FieldLostFocus();
      break;
    case kScrolled:
      client->DidScroll();
      break;
    default:
      break;
  }
}

}  // namespace blink
