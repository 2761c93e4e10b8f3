// The web-contents object's PDF output: the options become print
// parameters, and the renderer lays the page out at the paper's width and
// prints it.
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-promise.h>
#include <v8-value.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/thread_pool.h"
#include "platform/content/public/browser/print_to_pdf.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/printing/print_settings.h"
#include "platform/printing/print_to_pdf.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/script_dictionary.h"
#include "src/contents/print_manager.h"
#include "src/contents/print_settings_builder.h"
#include "src/contents/web_contents_completions.h"
#include "src/contents/web_contents_surface_names.h"
#include "src/contents/web_contents_wrapper.h"

namespace vireo {

namespace surface = web_contents_surface_names;

namespace {

// Paper sizes by name, in inches.
struct PaperSize {
  // Matched exactly, including case, so "a4" does not find "A4".
  const char* name;
  double width;
  double height;
};
// Width comes first, so orientation is part of the entry: Tabloid and Ledger are the same sheet
// turned round, 11 by 17 and 17 by 11.
constexpr PaperSize kPaperSizes[] = {
    {"Letter", 8.5, 11},      {"Legal", 8.5, 14},
    {"Tabloid", 11, 17},      {"Ledger", 17, 11},
    {"A0", 33.1102, 46.811},  {"A1", 23.3858, 33.1102},
    {"A2", 16.5354, 23.3858}, {"A3", 11.6929, 16.5354},
    {"A4", 8.2677, 11.6929},  {"A5", 5.8268, 8.2677},
    {"A6", 4.1339, 5.8268},
};

// Whether `value` is of the script type a member of `T` must have (the
// conversions alone would take any value as a boolean).
template <typename T>
bool IsOfType(v8::Local<v8::Value> value) {
  // Anything that is neither bool nor double falls through to the string test, so a member of a
  // new type needs its own branch here.
  if constexpr (std::is_same_v<T, bool>) {
    return value->IsBoolean();
  } else if constexpr (std::is_same_v<T, double>) {
    return value->IsNumber();
  } else {
    return value->IsString();
  }
}

// Reads an optional member of `type`: absent or undefined leaves `out`
// empty; another type is the error naming the key.
template <typename T>
bool ReadOptional(const ScriptDictionary& options,
                  std::string_view key,
                  const char* type,
                  std::optional<T>* out,
                  std::string* error) {
  v8::Local<v8::Value> value;
  // Only undefined counts as absent. A null goes on to the type test and fails it, so {scale:
  // null} gives "scale must be a number". When the key is absent `out` is not written at all,
  // which lets a later read add to values set by an earlier one.
  if (!options.Has(key) || !options.GetValue(key, &value) ||
      value->IsUndefined()) {
    return true;
  }
  // Converted into a local first, so a failure leaves `out` as it was.
  T converted{};
  if (!IsOfType<T>(value) ||
      !gin::ConvertFromV8(options.isolate(), value, &converted)) {
    *error = std::string(key) + " must be " + type;
    return false;
  }
  *out = std::move(converted);
  return true;
}

// The script's options as the conversion's, or the error text.
bool ReadPdfOptions(const ScriptDictionary& options,
                    print_to_pdf::PdfOptions* out,
                    std::string* error) {
  // The chain stops at the first bad member, so `error` names that one and `out` may be partly
  // filled; the caller must not use it after false. The flat paper and margin keys are read here,
  // ahead of pageSize and margins below, which is what lets those two override them.
  if (!ReadOptional(options, "landscape", "a boolean", &out->landscape,
                    error) ||
      !ReadOptional(options, "displayHeaderFooter", "a boolean",
                    &out->display_header_footer, error) ||
      !ReadOptional(options, "printBackground", "a boolean",
                    &out->print_background, error) ||
      !ReadOptional(options, "scale", "a number", &out->scale, error) ||
      !ReadOptional(options, "pageRanges", "a string", &out->page_ranges,
                    error) ||
      !ReadOptional(options, "headerTemplate", "a string",
                    &out->header_template, error) ||
      !ReadOptional(options, "footerTemplate", "a string",
                    &out->footer_template, error) ||
      !ReadOptional(options, "preferCSSPageSize", "a boolean",
                    &out->prefer_css_page_size, error) ||
      !ReadOptional(options, "generateTaggedPDF", "a boolean",
                    &out->generate_tagged_pdf, error) ||
      !ReadOptional(options, "generateDocumentOutline", "a boolean",
                    &out->generate_document_outline, error) ||
      // The engine's own flat keys, in inches.
      !ReadOptional(options, "paperWidth", "a number", &out->paper_width,
                    error) ||
      !ReadOptional(options, "paperHeight", "a number", &out->paper_height,
                    error) ||
      !ReadOptional(options, "marginTop", "a number", &out->margin_top,
                    error) ||
      !ReadOptional(options, "marginBottom", "a number", &out->margin_bottom,
                    error) ||
      !ReadOptional(options, "marginLeft", "a number", &out->margin_left,
                    error) ||
      !ReadOptional(options, "marginRight", "a number", &out->margin_right,
                    error)) {
    return false;
  }
  v8::Isolate* isolate = options.isolate();
  v8::Local<v8::Value> size;
  // A pageSize replaces both flat paper keys: {paperWidth: 5, pageSize: "A4"} ends with a width of
  // 8.2677 and a height of 11.6929.
  if (options.Has("pageSize") && options.GetValue("pageSize", &size) &&
      !size->IsUndefined()) {
    std::string name;
    if (gin::ConvertFromV8(isolate, size, &name)) {
      const PaperSize* found = nullptr;
      for (const PaperSize& paper : kPaperSizes) {
        if (name == paper.name) {
          found = &paper;
        }
      }
      if (!found) {
        *error = "Unsupported pageSize: " + name;
        return false;
      }
      out->paper_width = found->width;
      // Arrays are objects too, so they get here and usually fail below for lack of a width and a
      // height.
      out->paper_height = found->height;
    } else if (size->IsObject()) {
      ScriptDictionary paper(isolate, size.As<v8::Object>());
      std::optional<double> width;
      std::optional<double> height;
      if (!ReadOptional(paper, "width", "a number", &width, error) ||
          !ReadOptional(paper, "height", "a number", &height, error)) {
        return false;
      }
      // This tests presence, not value: a width of 0 passes here. Half a size is refused rather
      // than completed from the flat keys.
      if (!width || !height) {
        *error = "pageSize must have a width and a height";
        return false;
      }
      // The numbers are taken as they stand, in the same inches as paperWidth and paperHeight.
      out->paper_width = width;
      out->paper_height = height;
    } else {
      *error = "pageSize must be a string or an object";
      return false;
    }
  }
  v8::Local<v8::Value> margins;
  // Unlike pageSize, margins override side by side, because an absent side leaves its flat value
  // alone: {marginTop: 1, margins: {bottom: 0.5}} ends with a top of 1 and a bottom of 0.5.
  if (options.Has("margins") && options.GetValue("margins", &margins) &&
      !margins->IsUndefined()) {
    if (!margins->IsObject()) {
      *error = "margins must be an object";
      return false;
    }
    ScriptDictionary sides(isolate, margins.As<v8::Object>());
    if (!ReadOptional(sides, "top", "a number", &out->margin_top, error) ||
        !ReadOptional(sides, "bottom", "a number", &out->margin_bottom,
                      error) ||
        !ReadOptional(sides, "left", "a number", &out->margin_left, error) ||
        !ReadOptional(sides, "right", "a number", &out->margin_right, error)) {
      return false;
    }
  }
  return true;
}

// The contents that prints for `contents`: the outermost one embedding it.
content::WebContents* FindEmbedderWebContents(content::WebContents* contents) {
  // Climbs until there is no outer contents, so nested embedding ends at the top one. A null
  // argument comes back as null.
  while (contents && contents->GetOuterWebContents()) {
    contents = contents->GetOuterWebContents();
  }
  return contents;
}

// Hands the settings to the printing contents' manager; without one the
// callback is dropped.
void PrintWithManager(content::WebContents* contents,
                      base::Value::Dict settings,
                      PrintCompletionCallback callback) {
  PrintManager* manager =
      PrintManager::FromWebContents(FindEmbedderWebContents(contents));
  if (!manager) {
    return;
  }
  if (!callback) {
    callback = base::BindOnce([](bool, const std::string&) {});
  }
  manager->Print(std::move(settings), std::move(callback));
}

}  // namespace

// Starts a print job in one of two ways. Options with no properties go straight to the printing
// contents' manager with empty settings. Otherwise the settings are built, the device name is
// resolved on a background sequence, and the job starts from the reply.
void WebContentsWrapper::Print(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  const int count = args->Length();
  v8::Local<v8::Object> options;
  if (count >= 1) {
    v8::Local<v8::Value> first = args->PeekNext();
    // A first argument must be an object, even when only the callback matters to the caller;
    // script then passes {} in front of it.
    if (first.IsEmpty() || !first->IsObject()) {
      isolate->ThrowException(v8::Exception::Error(
          gin::StringToV8(isolate, surface::kPrintOptionsError)));
      return;
    }
    options = first.As<v8::Object>();
    args->Skip();
  } else {
    options = v8::Object::New(isolate);
  }
  PrintCompletionCallback callback;
  // The options were skipped above, so the next argument is the callback. It is read only when
  // exactly two arguments were passed.
  if (count == 2 &&
      !ConvertToPrintCompletionCallback(isolate, args->PeekNext(), &callback)) {
    isolate->ThrowException(v8::Exception::Error(
        gin::StringToV8(isolate, surface::kPrintCallbackError)));
    return;
  }
  if (!web_contents_) {
    return;
  }
  // Only the object's own properties count, so {} and a call without arguments take the same short
  // path. If the names cannot be listed, the call ends here with nothing printed.
  v8::Local<v8::Array> own;
  if (!options->GetOwnPropertyNames(isolate->GetCurrentContext())
           .ToLocal(&own)) {
    return;
  }
  if (own->Length() == 0) {
    PrintWithManager(web_contents_, base::Value::Dict(), std::move(callback));
    return;
  }
  // The name script asked for leaves BuildPrintSettings separately from the settings, as it has
  // yet to be resolved. The resolved name is put into the settings just before printing.
  std::u16string device_name;
  base::Value::Dict settings =
      BuildPrintSettings(isolate, options, &device_name);
  if (!PrintManager::hooks().resolve_device) {
    return;
  }
  // Made on first use and then kept, so this wrapper's lookups run one after another. MayBlock is
  // declared because the device lookup may wait on the system.
  if (!print_runner_) {
    print_runner_ = base::ThreadPool::CreateSequencedTaskRunner(
        {base::MayBlock(), base::TaskPriority::USER_VISIBLE});
  }
  // The lookup's answer comes later, when the page may be gone, so the reply holds the contents
  // weakly.
  base::WeakPtr<content::WebContents> contents = web_contents_->GetWeakPtr();
  PostPrintDeviceLookup(
      print_runner_, std::move(device_name),
      base::BindOnce(PrintManager::hooks().resolve_device),
      base::BindOnce(
          [](base::WeakPtr<content::WebContents> contents,
             base::Value::Dict settings, PrintCompletionCallback callback,
             PrintDeviceResult result) {
            // The reason goes to the callback, which the start also needs.
            auto shared =
                std::make_shared<PrintCompletionCallback>(std::move(callback));
            // A once-callback can only be moved, yet both the failure path and the start path need
            // it. Sharing its holder lets whichever path runs take it out.
            OnPrintDeviceResolved(
                contents,
                base::BindOnce(
                    [](std::shared_ptr<PrintCompletionCallback> callback,
                       bool success, const std::string& reason) {
                      // Empty when script passed no callback; running an empty callback would
                      // crash the process.
                      if (*callback) {
                        std::move(*callback).Run(success, reason);
                      }
                    },
                    shared),
                base::BindOnce(
                    [](base::WeakPtr<content::WebContents> contents,
                       base::Value::Dict settings,
                       std::shared_ptr<PrintCompletionCallback> callback,
                       const std::u16string& device_name) {
                      settings.Set(printing::kSettingDeviceName, device_name);
                      // Null if the contents went away during the lookup; FindEmbedderWebContents
                      // passes the null on.
                      PrintWithManager(contents.get(), std::move(settings),
                                       std::move(*callback));
                    },
                    contents, std::move(settings), shared),
                std::move(result));
          },
          contents, std::move(settings), std::move(callback)));
}

// Problems with the options, the manager or the frame reject the promise instead of throwing, so
// script has one place to handle them. The checks run in that order, and the first to fail decides
// the error text.
v8::Local<v8::Value> WebContentsWrapper::PrintToPdf(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  PendingPromise promise(isolate);
  // Taken before anything else because `promise` is moved into the print callback further down,
  // while the script object must still be returned.
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  std::optional<ScriptDictionary> options;
  ReadOptionalNextArgument(args, &options);
  print_to_pdf::PdfOptions pdf_options;
  std::string error;
  // Without options the conversion runs on a default PdfOptions, in which this code has set
  // nothing.
  if (options && !ReadPdfOptions(*options, &pdf_options, &error)) {
    promise.RejectWithErrorText(surface::kPdfOptionsErrorPrefix + error)
        .IsNothing();
    return handle;
  }
  std::variant<print_to_pdf::PrintPagesParams, std::string> params =
      print_to_pdf::GetPrintPagesParams(pdf_options);
  // The variant holds either the finished parameters or an error text. Once this branch is passed,
  // the std::get below cannot fail.
  if (const std::string* failure = std::get_if<std::string>(&params)) {
    promise.RejectWithErrorText(surface::kPdfOptionsErrorPrefix + *failure)
        .IsNothing();
    return handle;
  }
  PrintManager* manager = PrintManager::FromWebContents(web_contents_);
  if (!manager) {
    promise.RejectWithErrorText(surface::kPdfNoPrintManagerError).IsNothing();
    return handle;
  }
  content::RenderFrameHost* frame =
      FindEmbedderWebContents(web_contents_)->GetPrimaryMainFrame();
  // Laying out and printing happen in the renderer, so a frame whose renderer is not running is
  // refused up front.
  if (!frame || !frame->IsRenderFrameLive()) {
    promise.RejectWithErrorText(surface::kPdfNoFrameError).IsNothing();
    return handle;
  }
  // From here on `promise` is moved from and must not be used; the callback owns the pending
  // promise through `waiting`.
  auto waiting =
      std::make_shared<std::optional<PendingPromise>>(std::move(promise));
  manager->PrintToPdf(
      frame, std::get<print_to_pdf::PrintPagesParams>(params),
      base::BindOnce(
          [](std::shared_ptr<std::optional<PendingPromise>> waiting, int status,
             std::string pdf) {
            // The optional is emptied once the promise is handed on, so it can be settled through
            // this path only once.
            if (*waiting) {
              OnPdfPrinted(std::move(**waiting), status, std::move(pdf));
              waiting->reset();
            }
          },
          waiting));
  return handle;
}

}  // namespace vireo
