/*
 * Runs one extension API call and delivers its answer exactly once. Run returns an action built by
 * the static helpers; RunWithValidation either sends the value it carries or leaves the call open
 * until Respond. Both paths end in SendResponse, which enforces the single answer and consumes the
 * callback.
 */
#include "platform/extensions/browser/extension_function.h"

#include <utility>

#include "platform/base/check.h"

namespace extensions {

ExtensionFunction::ResponseValue::ResponseValue(bool succeeded,
                                                base::Value::List arguments,
                                                std::string error)
    : succeeded_(succeeded),
      arguments_(std::move(arguments)),
      error_(std::move(error)) {}
ExtensionFunction::ResponseValue::ResponseValue(ResponseValue&&) = default;
ExtensionFunction::ResponseValue& ExtensionFunction::ResponseValue::operator=(
    ResponseValue&&) = default;
ExtensionFunction::ResponseValue::~ResponseValue() = default;

ExtensionFunction::ResponseAction::ResponseAction(Kind kind,
                                                  ResponseValue value)
    : kind_(kind), value_(std::move(value)) {}
ExtensionFunction::ResponseAction::ResponseAction(ResponseAction&&) = default;
ExtensionFunction::ResponseAction& ExtensionFunction::ResponseAction::operator=(
    ResponseAction&&) = default;
ExtensionFunction::ResponseAction::~ResponseAction() = default;

ExtensionFunction::ExtensionFunction() = default;
ExtensionFunction::~ExtensionFunction() = default;

const std::string& ExtensionFunction::extension_id() const {
  // Static, so the returned reference stays valid when the call has no extension.
  static const std::string kNone;
  return extension_ ? extension_->id() : kNone;
}

void ExtensionFunction::RunWithValidation() {
  // Keeps the call alive while it answers, even when its owner lets go.
  scoped_refptr<ExtensionFunction> self(this);
  ResponseAction action = Run();
  switch (action.kind_) {
    case ResponseAction::Kind::kNow:
      SendResponse(action.value_.succeeded() ? ResponseType::kSucceeded
                                             : ResponseType::kFailed,
                   std::move(action.value_));
      break;
    // The action's value is dropped here. Once self is released nothing in this method keeps the
    // call alive, so whoever will call Respond must hold a reference.
    case ResponseAction::Kind::kLater:
      break;
    case ResponseAction::Kind::kValidationFailure:
      SendResponse(ResponseType::kBadMessage, std::move(action.value_));
      break;
  }
}

ExtensionFunction::ResponseValue ExtensionFunction::NoArguments() {
  return ResponseValue(true, base::Value::List(), std::string());
}

ExtensionFunction::ResponseValue ExtensionFunction::WithArguments(
    base::Value::List arguments) {
  return ResponseValue(true, std::move(arguments), std::string());
}

ExtensionFunction::ResponseValue ExtensionFunction::Error(std::string error) {
  return ResponseValue(false, base::Value::List(), std::move(error));
}

ExtensionFunction::ResponseAction ExtensionFunction::RespondNow(
    ResponseValue value) {
  return ResponseAction(ResponseAction::Kind::kNow, std::move(value));
}

ExtensionFunction::ResponseAction ExtensionFunction::RespondLater() {
  // The empty success value is never sent; it is there because an action cannot be built without a
  // value.
  return ResponseAction(ResponseAction::Kind::kLater, NoArguments());
}

ExtensionFunction::ResponseAction ExtensionFunction::ValidationFailure() {
  // Although built with Error, this reaches the callback as kBadMessage, not kFailed, because the
  // kind decides the response type.
  return ResponseAction(ResponseAction::Kind::kValidationFailure,
                        Error("Invalid arguments."));
}

void ExtensionFunction::Respond(ResponseValue value) {
  // The order in which the two arguments are evaluated does not matter: moving a ResponseValue
  // copies its bool, so succeeded() reads the same before and after.
  SendResponse(
      value.succeeded() ? ResponseType::kSucceeded : ResponseType::kFailed,
      std::move(value));
}

void ExtensionFunction::SendResponse(ResponseType type, ResponseValue value) {
  CHECK(!did_respond_) << name_ << " answered twice";
  // Set before the callback runs, so an attempt to answer again from inside it hits the CHECK.
  // Without a callback the answer is dropped, yet the call still counts as answered.
  did_respond_ = true;
  if (response_callback_) {
    std::move(response_callback_)
        .Run(type, std::move(value.arguments_), value.error_);
  }
}

}  // namespace extensions
