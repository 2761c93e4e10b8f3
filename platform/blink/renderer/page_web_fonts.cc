/*
 * Turns font bytes that a page loads into families the text layout and the canvas can draw with,
 * held in memory files. A script realm drives it: WatchWebFonts hands it LoadFont, whose bytes
 * come back through OnFontLoaded, and RegisterFont, which passes them to the single Registry and
 * answers with a generated family name. WebFontTable maps the page's own family names in layout
 * markup to those names, and CanvasWebFont asks the realm for a match. The Registry belongs to the
 * thread that first sets it up; elsewhere its lookups come back empty and layout uses the default
 * font map.
 */
#include "platform/blink/renderer/page_web_fonts.h"

#include <cairo-ft.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <sys/mman.h>
#include <unistd.h>
#include <v8-array-buffer.h>
#include <v8-context.h>
#include <v8-function.h>
#include <v8-primitive.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/unguessable_token.h"
#include "platform/blink/public/common/loader/url_loader_factory_bundle.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/realm_host_function.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/url/origin.h"

namespace blink {

namespace {

constexpr char kTablePrefix[] = "<!--vireo-web-fonts\n";
constexpr char kTableEnd[] = "-->";
// Each face, and each face cut to a unicode-range, holds a descriptor:
// past this many of either a renderer takes no more, so that a page
// cannot use up the process's descriptors.
constexpr size_t kMaxFaces = 512;

// One registered face: its decoded font file (an sfnt, also for a WOFF's
// bytes) in an anonymous memory file the font configuration reads by its
// descriptor's path, and a FreeType face over the same bytes for the
// canvas.
struct Face {
  std::string family;
  // FreeType reads this buffer in place for as long as `face` lives, so it must not change or be
  // freed before the face is done.
  std::string sfnt;
  // Stays open while the face is registered: the font configuration knows the file only as
  // /proc/self/fd/N, which stops naming it once the descriptor is closed.
  int fd = -1;
  FT_Face face = nullptr;
  // Made by CairoFace on the first request and kept here; callers borrow it.
  cairo_font_face_t* cairo = nullptr;
};

// One per process, created on first use and not destroyed. Faces are only added, so names,
// FreeType faces and cairo faces handed out earlier stay usable. Everything but the thread check
// expects to run on the owner thread.
class Registry {
 public:
  static Registry* Get() {
    static Registry* registry = new Registry();
    return registry;
  }

  // False until EnsureConfig has succeeded, as config_ is still null then. Callers therefore also
  // use it to ask whether this thread has a private configuration at all.
  bool OnOwnerThread() const {
    return config_ && std::this_thread::get_id() == owner_;
  }
  PangoFontMap* map() const { return map_; }

  // Checks the bytes with a temporary FreeType face, takes the decoded sfnt out of it, and returns
  // the existing name for a file already held or installs a new one. An empty string stands for
  // every refusal.
  std::string Register(std::string_view bytes) {
    if (!EnsureConfig() || !OnOwnerThread() || bytes.empty()) {
      return std::string();
    }
    // FreeType reads the bytes (a WOFF or WOFF2 is decoded into the face's
    // own stream); anything but a scalable sfnt with glyphs is refused.
    FT_Face probe = nullptr;
    if (FT_New_Memory_Face(library_,
                           reinterpret_cast<const FT_Byte*>(bytes.data()),
                           static_cast<FT_Long>(bytes.size()), 0, &probe) ||
        !probe) {
      return std::string();
    }
    // The decoded bytes belong to the probe's stream, so they are copied before FT_Done_Face frees
    // it. The string staying empty marks a font that failed one of the checks.
    std::string sfnt;
    if (FT_IS_SFNT(probe) && FT_IS_SCALABLE(probe) && probe->num_glyphs > 0 &&
        probe->stream && probe->stream->base && probe->stream->size > 0) {
      sfnt.assign(reinterpret_cast<const char*>(probe->stream->base),
                  probe->stream->size);
    }
    FT_Done_Face(probe);
    if (sfnt.empty()) {
      return std::string();
    }
    // Compared after decoding, so a WOFF and a plain file that decode to identical bytes share one
    // face and one descriptor.
    for (const auto& face : faces_) {
      if (face->sfnt == sfnt) {
        return face->family;
      }
    }
    if (faces_.size() >= kMaxFaces) {
      return std::string();
    }
    // Held by pointer so that the Face, and the buffer FreeType reads from it, keep their address
    // when faces_ grows. The bytes must be in place before Install, which opens them where they
    // lie.
    auto face = std::make_unique<Face>();
    face->sfnt = std::move(sfnt);
    // Numbered from the count so far: the first face ends in "-1", the second in "-2". A failed
    // install adds nothing to faces_, so its number is used again.
    face->family =
        "vireo-face-" + token_ + "-" + std::to_string(faces_.size() + 1);
    if (!Install(face.get())) {
      if (face->fd >= 0) {
        close(face->fd);
      }
      return std::string();
    }
    faces_.push_back(std::move(face));
    return faces_.back()->family;
  }

  // A family for the face `family` that draws only the code points of
  // `ranges` (a face's unicode-range): the same file, its character set
  // cut to them. Empty for an unknown family.
  std::string Restrict(
      const std::string& family,
      const std::vector<std::pair<uint32_t, uint32_t>>& ranges) {
    // Does not set up the configuration: without one no face is registered, so there is nothing to
    // cut.
    if (!OnOwnerThread()) {
      return std::string();
    }
    // The same face with the same ranges in the same order gives the same key. Family F with 65 to
    // 90 and 97 to 122 becomes "F 65-90 97-122", and a repeated request returns the known variant
    // without opening another file.
    std::string key = family;
    for (const auto& [low, high] : ranges) {
      key += " " + std::to_string(low) + "-" + std::to_string(high);
    }
    if (auto known = variants_.find(key); known != variants_.end()) {
      return known->second;
    }
    if (variants_.size() >= kMaxFaces) {
      return std::string();
    }
    // This set belongs to the configuration and must not be destroyed here. Install has renamed
    // the registered patterns in it, so a generated family name finds its face.
    FcFontSet* fonts = FcConfigGetFonts(config_, FcSetApplication);
    FcPattern* original = nullptr;
    for (int i = 0; fonts && i < fonts->nfont && !original; ++i) {
      FcChar8* name = nullptr;
      if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) ==
              FcResultMatch &&
          family == reinterpret_cast<const char*>(name)) {
        original = fonts->fonts[i];
      }
    }
    FcCharSet* charset = nullptr;
    if (!original || FcPatternGetCharSet(original, FC_CHARSET, 0, &charset) !=
                         FcResultMatch) {
      return std::string();
    }
    // Holds the intersection of the font's own characters and the ranges; overlapping ranges do no
    // harm, since adding a character twice leaves the set as it was.
    FcCharSet* wanted = FcCharSetCreate();
    for (const auto& [low, high] : ranges) {
      // Only the characters the font has: a wide range costs no more.
      FcChar32 map[FC_CHARSET_MAP_SIZE];
      FcChar32 next = 0;
      for (FcChar32 base = FcCharSetFirstPage(charset, map, &next);
           base != FC_CHARSET_DONE;
           base = FcCharSetNextPage(charset, map, &next)) {
        for (int word = 0; word < FC_CHARSET_MAP_SIZE; ++word) {
          for (int bit = 0; bit < 32; ++bit) {
            // A page is a bitmap of 32-bit words starting at `base`. With base 0, word 2 and bit 1
            // the code point is 0 + 2 * 32 + 1 = 65, the letter A.
            const FcChar32 c = base + word * 32 + bit;
            if ((map[word] & (1u << bit)) && c >= low && c <= high) {
              FcCharSetAddChar(wanted, c);
            }
          }
        }
      }
    }
    // A file of its own: the text engine keeps one coverage per file.
    const Face* source = nullptr;
    for (const auto& face : faces_) {
      if (face->family == family) {
        source = face.get();
      }
    }
    const int fd = source ? MemoryFile(source->sfnt) : -1;
    if (fd < 0) {
      FcCharSetDestroy(wanted);
      return std::string();
    }
    // Kept open from here on, as the variant's pattern refers to the file by this descriptor's
    // path.
    variant_files_.push_back(fd);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // Style, weight and the other properties are copied from the registered face. Only file,
    // family and character set are replaced, each deleted first because adding a value would
    // otherwise append to the old one.
    FcPattern* variant = FcPatternDuplicate(original);
    const std::string name =
        family + "-" + std::to_string(variants_.size() + 1);
    FcPatternDel(variant, FC_FILE);
    FcPatternAddString(variant, FC_FILE,
                       reinterpret_cast<const FcChar8*>(path.c_str()));
    FcPatternDel(variant, FC_FAMILY);
    FcPatternAddString(variant, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternDel(variant, FC_CHARSET);
    FcPatternAddCharSet(variant, FC_CHARSET, wanted);
    // The pattern holds its own reference to the set, so this drops only the local one.
    FcCharSetDestroy(wanted);
    // On success the font set owns the pattern; only on failure is it still ours to destroy.
    if (!FcFontSetAdd(fonts, variant)) {
      FcPatternDestroy(variant);
      return std::string();
    }
    // Pango caches what it read from the configuration, so it must be told of the change before
    // text can use the new family.
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map_));
    variants_[key] = name;
    // Lets CairoFace get from a variant's name back to the face it was cut from.
    variant_faces_[name] = family;
    return name;
  }

  // Finds the face by name, first translating a variant to its source face. The canvas thus gets
  // the whole face: the cut character set exists only in the variant's fontconfig pattern.
  cairo_font_face_t* CairoFace(const std::string& name) {
    if (!OnOwnerThread()) {
      return nullptr;
    }
    const auto variant = variant_faces_.find(name);
    const std::string& family =
        variant != variant_faces_.end() ? variant->second : name;
    for (const auto& face : faces_) {
      if (face->family != family) {
        continue;
      }
      if (!face->cairo) {
        face->cairo = cairo_ft_font_face_create_for_ft_face(face->face, 0);
      }
      return face->cairo;
    }
    return nullptr;
  }

  // Asks fontconfig for a font with this full name, then for one with this PostScript name, and
  // returns the family of the first hit. Registered page faces are not found this way, because
  // Install removes both names from their patterns.
  std::string LocalFamily(std::string_view name) {
    if (name.empty() || !EnsureConfig() || !OnOwnerThread()) {
      return std::string();
    }
    const std::string wanted(name);
    for (const char* object : {FC_FULLNAME, FC_POSTSCRIPT_NAME}) {
      FcPattern* pattern = FcPatternCreate();
      FcPatternAddString(pattern, object,
                         reinterpret_cast<const FcChar8*>(wanted.c_str()));
      FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, nullptr);
      FcFontSet* found = FcFontList(config_, pattern, objects);
      FcObjectSetDestroy(objects);
      FcPatternDestroy(pattern);
      std::string family;
      FcChar8* value = nullptr;
      if (found && found->nfont > 0 &&
          FcPatternGetString(found->fonts[0], FC_FAMILY, 0, &value) ==
              FcResultMatch) {
        // Copied before the set is destroyed, since `value` points into one of its patterns.
        family = reinterpret_cast<const char*>(value);
      }
      if (found) {
        FcFontSetDestroy(found);
      }
      if (!family.empty()) {
        return family;
      }
    }
    return std::string();
  }

 private:
  Registry() = default;

  // The renderer's own configuration: the system's fonts, then the page's
  // faces as application fonts. Made on the first use, on that thread.
  bool EnsureConfig() {
    if (config_) {
      return true;
    }
    // Setup is attempted once. After a failure each later call returns false at once instead of
    // loading the system's fonts again.
    if (tried_) {
      return false;
    }
    tried_ = true;
    if (FT_Init_FreeType(&library_)) {
      return false;
    }
    config_ = FcInitLoadConfigAndFonts();
    if (!config_) {
      return false;
    }
    // An interval of zero turns off fontconfig's periodic check for changed font files.
    FcConfigSetRescanInterval(config_, 0);
    map_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!map_) {
      // Resetting config_ to null keeps OnOwnerThread false, so no later call reaches the missing
      // map.
      FcConfigDestroy(config_);
      config_ = nullptr;
      return false;
    }
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map_), config_);
    // The thread that gets here first owns the registry for the life of the process.
    owner_ = std::this_thread::get_id();
    // Eight random bytes become 16 hex digits in every generated family name, so a page cannot
    // work out a face's name from its number alone.
    uint8_t random[8];
    base::RandBytes(random, sizeof(random));
    for (uint8_t byte : random) {
      char hex[3];
      std::snprintf(hex, sizeof(hex), "%02x", byte);
      token_ += hex;
    }
    return true;
  }

  // An anonymous memory file holding `bytes`, sealed; -1 on failure.
  static int MemoryFile(const std::string& bytes) {
    const int fd = memfd_create("web-font", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
      return -1;
    }
    size_t written = 0;
    // One write may take fewer bytes than asked, so the loop goes on from where the last one
    // stopped. A result of zero counts as failure, or the loop could spin without progress.
    while (written < bytes.size()) {
      const ssize_t n =
          write(fd, bytes.data() + written, bytes.size() - written);
      if (n <= 0) {
        close(fd);
        return -1;
      }
      written += static_cast<size_t>(n);
    }
    // Sealed only once all bytes are in, as the write seal would refuse them. Afterwards neither
    // content nor size can change, and the last seal keeps the set of seals itself fixed.
    fcntl(fd, F_ADD_SEALS,
          F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL);
    return fd;
  }

  // Opens the face twice over the same bytes: in FreeType for the canvas, and through the memory
  // file in fontconfig for layout. On failure the descriptor is left in face->fd for Register to
  // close.
  bool Install(Face* face) {
    face->fd = MemoryFile(face->sfnt);
    if (face->fd < 0) {
      return false;
    }
    // fontconfig takes a file path, not a buffer; this path reaches the memory file, which has no
    // name in the file system.
    const std::string path = "/proc/self/fd/" + std::to_string(face->fd);
    if (FT_New_Memory_Face(
            library_, reinterpret_cast<const FT_Byte*>(face->sfnt.data()),
            static_cast<FT_Long>(face->sfnt.size()), 0, &face->face)) {
      face->face = nullptr;
      return false;
    }
    if (!FcConfigAppFontAddFile(
            config_, reinterpret_cast<const FcChar8*>(path.c_str()))) {
      FT_Done_Face(face->face);
      face->face = nullptr;
      return false;
    }
    // The face answers to our name alone: no page font takes the name of
    // a system font, by family, full or PostScript name.
    bool found = false;
    FcFontSet* fonts = FcConfigGetFonts(config_, FcSetApplication);
    // The pattern just added is recognised by its path. The loop does not stop at the first match,
    // because fontconfig can list several patterns for one file, and each has to lose its own
    // names.
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      FcPattern* pattern = fonts->fonts[i];
      FcChar8* file = nullptr;
      if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch ||
          path != reinterpret_cast<const char*>(file)) {
        continue;
      }
      found = true;
      FcPatternDel(pattern, FC_FAMILY);
      FcPatternDel(pattern, FC_FAMILYLANG);
      FcPatternDel(pattern, FC_FULLNAME);
      FcPatternDel(pattern, FC_FULLNAMELANG);
      FcPatternDel(pattern, FC_POSTSCRIPT_NAME);
      FcPatternAddString(
          pattern, FC_FAMILY,
          reinterpret_cast<const FcChar8*>(face->family.c_str()));
    }
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map_));
    return found;
  }

  bool tried_ = false;
  FT_Library library_ = nullptr;
  FcConfig* config_ = nullptr;
  PangoFontMap* map_ = nullptr;
  std::thread::id owner_;
  std::string token_;
  // Grows only: the generated names count on its size, and cairo and FreeType faces point into its
  // elements.
  std::vector<std::unique_ptr<Face>> faces_;
  // Faces cut to a unicode-range: by face and ranges, and the face of
  // each.
  std::map<std::string, std::string> variants_;
  std::map<std::string, std::string> variant_faces_;
  // Descriptors of the variants' files, separate from the one each Face holds.
  std::vector<int> variant_files_;
};

// Undoes percent-encoding byte by byte: "Open%20Sans" becomes "Open Sans". A percent sign without
// two hex digits after it is kept as it stands, so "50%" passes through unchanged.
std::string Decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::strtol(
          std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Works on single bytes. The table's keys and the names looked up in it both pass through here, so
// they agree whatever the case of the page's spelling.
std::string Lower(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

std::string Compact(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) {
      out.push_back(c);
    }
  }
  return out;
}

// The cast to unsigned char matters here and in the helpers above: the character functions are
// undefined for negative values, which bytes of non-ASCII text can have.
std::string Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
    ++begin;
  }
  while (end > begin &&
         std::isspace(static_cast<unsigned char>(text[end - 1]))) {
    --end;
  }
  return std::string(text.substr(begin, end - begin));
}

// The distance of a face's weights from the one asked for, by the
// standard's order: for 400-500 the weights up to 500 first, below 400 the
// lighter ones first, above 500 the heavier ones first.
int WeightDistance(int wanted, int low, int high) {
  if (wanted >= low && wanted <= high) {
    return 0;
  }
  // Offsets of 1000 and 2000 keep the groups apart, as real differences stay below 1000. For 400,
  // a face of 500 scores 100, one of 300 scores 1000 + 400 - 300 = 1100, and one of 700 scores
  // 2000 + 700 - 400 = 2300.
  if (wanted >= 400 && wanted <= 500) {
    if (low > wanted && low <= 500) {
      return low - wanted;
    }
    return wanted > high ? 1000 + wanted - high : 2000 + low - wanted;
  }
  // For 300, a face of 100 scores 200 and one of 400 scores 1100, so the lighter one wins though
  // it is further away.
  if (wanted < 400) {
    return wanted > high ? wanted - high : 1000 + low - wanted;
  }
  // For 700, a face of 900 scores 200 and one of 400 scores 1300.
  return low > wanted ? low - wanted : 1000 + wanted - high;
}

// The host functions the realm is given: one loads a URL for a document,
// the other registers bytes.
struct LoaderHost {
  // Weak, because the realm's function can still be called after the frame is gone; LoadFont then
  // returns without doing anything.
  base::WeakPtr<WebLocalFrame> frame;
  v8::Global<v8::Function> function;
};

// What one request needs until its answer arrives: the loader, the script's callback, and the
// page's origin as it was when the load began.
struct Load {
  std::unique_ptr<network::SimpleURLLoader> loader;
  v8::Global<v8::Function> callback;
  std::string origin;
  bool file_page = false;
};

// Whether a font answer may be used by the page: its own origin, a data:
// or file: load of a file page, or one whose answer allows the page's
// origin (fonts load in CORS mode).
bool FontAllowed(const Load& load, const GURL& url) {
  // A data: URL passes for any page, a file: URL only when the page itself is a file.
  if (url.SchemeIs("data") || (load.file_page && url.SchemeIs("file"))) {
    return true;
  }
  // An opaque origin serialises to "null". Two of these are not the same origin although their
  // text is equal, so "null" is kept out of the comparison.
  const std::string origin = url::Origin::Create(url).Serialize();
  if (origin != "null" && origin == load.origin) {
    return true;
  }
  const network::mojom::URLResponseHead* head = load.loader->ResponseInfo();
  std::string allowed;
  if (head && head->headers) {
    head->headers->GetNormalizedHeader("Access-Control-Allow-Origin", &allowed);
  }
  return allowed == "*" || (!allowed.empty() && allowed == load.origin);
}

// Takes ownership of the load, so the loader and the callback handle go away when it returns. The
// callback gets an ArrayBuffer on success and null on a network error, a status outside 200 to
// 299, or a CORS refusal.
void OnFontLoaded(base::WeakPtr<WebLocalFrame> frame,
                  std::unique_ptr<Load> load,
                  std::unique_ptr<std::string> body) {
  // With the document gone there is no context to call into, so the callback is dropped without an
  // answer.
  if (!frame || !frame->document()) {
    return;
  }
  PageDocument* document = frame->document();
  v8::Isolate* isolate = document->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  const network::mojom::URLResponseHead* head = load->loader->ResponseInfo();
  // An answer that carries no HTTP status counts as 200; whether it succeeded then rests on the
  // body and the net error.
  const int code = head && head->headers && head->headers->response_code() > 0
                       ? head->headers->response_code()
                       : 200;
  // The address after redirects, so the CORS rule is applied to the server that really answered.
  const GURL url = load->loader->GetFinalURL();
  bool ok = body && load->loader->NetError() == 0 && code >= 200 && code <= 299;
  if (ok && !FontAllowed(*load, url)) {
    ok = false;
    frame->AddConsoleMessage(
        ConsoleMessageLevel::kError,
        "Access to font at '" + url.spec() +
            "' has been blocked by CORS policy: No "
            "'Access-Control-Allow-Origin' header is present on the "
            "requested resource.",
        0, url.spec());
  }
  v8::Local<v8::Value> argv[1] = {v8::Null(isolate)};
  if (ok) {
    v8::Local<v8::ArrayBuffer> buffer =
        v8::ArrayBuffer::New(isolate, body->size());
    if (!body->empty()) {
      std::memcpy(buffer->Data(), body->data(), body->size());
    }
    argv[0] = buffer;
  }
  // An exception from the callback ends here, as no script is waiting below this call to receive
  // it.
  v8::TryCatch try_catch(isolate);
  load->callback.Get(isolate)
      ->Call(context, v8::Undefined(isolate), 1, argv)
      .IsEmpty();
}

// (url, base, callback): loads `url` (relative to `base`, the sheet's URL,
// or the document's base URL) and calls back with its bytes, or null.
void LoadFont(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  auto* host =
      static_cast<LoaderHost*>(info.Data().As<v8::External>()->Value());
  WebLocalFrame* frame = host->frame.get();
  std::string reference;
  std::string base_text;
  if (!frame || !frame->document() || info.Length() < 3 ||
      !info[2]->IsFunction() ||
      !gin::ConvertFromV8(isolate, info[0], &reference)) {
    return;
  }
  if (info[1]->IsString()) {
    gin::ConvertFromV8(isolate, info[1], &base_text);
  }
  const GURL sheet_base(base_text);
  // A font's URL in a style sheet is relative to the sheet. A base that is absent, not a string or
  // not a valid URL falls back to the document's base.
  const GURL url = ResolvePageUrl(
      sheet_base.is_valid() ? sheet_base : frame->document()->base_url(),
      reference);
  auto load = std::make_unique<Load>();
  load->callback.Reset(isolate, info[2].As<v8::Function>());
  const GURL page = frame->GetDocumentUrl();
  load->origin = url::Origin::Create(page).Serialize();
  load->file_page = page.SchemeIs("file");
  network::mojom::URLLoaderFactory* factory =
      frame->subresource_loader_factories();
  auto request = std::make_unique<network::ResourceRequest>();
  request->url = url;
  request->referrer = page;
  request->request_initiator = load->origin;
  request->headers.SetHeader("Accept",
                             "application/font-woff2;q=1.0,"
                             "application/font-woff;q=0.9,*/*;q=0.8");
  // The engine's destination number of a font.
  request->destination = 5;
  load->loader = network::SimpleURLLoader::Create(std::move(request), 0);
  // Nothing can be requested, so the callback is run with null right away, before LoadFont
  // returns. Script must be ready for it to be called synchronously.
  if (!url.is_valid() || !factory) {
    v8::Local<v8::Value> argv[1] = {v8::Null(isolate)};
    load->callback.Get(isolate)
        ->Call(isolate->GetCurrentContext(), v8::Undefined(isolate), 1, argv)
        .IsEmpty();
    return;
  }
  // Fetched before `load` is moved into the callback, which empties the pointer it came from. From
  // then on the bound callback owns the load, and through it this loader.
  network::SimpleURLLoader* loader = load->loader.get();
  loader->DownloadToString(
      factory, base::BindOnce(&OnFontLoaded, host->frame, std::move(load)));
}

// (bytes) -> the registered family name, or null.
void RegisterFont(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::string family;
  // A view may cover just part of its buffer, so its own bytes are copied out. A whole ArrayBuffer
  // is passed on without this copy, as Register keeps only the decoded data.
  if (info.Length() > 0 && info[0]->IsArrayBufferView()) {
    auto view = info[0].As<v8::ArrayBufferView>();
    std::string bytes(view->ByteLength(), '\0');
    view->CopyContents(bytes.data(), bytes.size());
    family = RegisterWebFont(bytes);
  } else if (info.Length() > 0 && info[0]->IsArrayBuffer()) {
    auto buffer = info[0].As<v8::ArrayBuffer>();
    family = RegisterWebFont(std::string_view(
        static_cast<const char*>(buffer->Data()), buffer->ByteLength()));
  } else if (info.Length() > 1 && info[0]->IsString() && info[1]->IsArray()) {
    // (family, [low, high, ...]): the face cut to those code points.
    std::string registered;
    gin::ConvertFromV8(isolate, info[0], &registered);
    v8::Local<v8::Array> list = info[1].As<v8::Array>();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    // Reads pairs: [65, 90, 97, 122] gives two ranges, and a last number without a partner is
    // ignored. At most 256 ranges are taken, which bounds the work in Restrict.
    for (uint32_t i = 0; i + 1 < list->Length() && ranges.size() < 256;
         i += 2) {
      v8::Local<v8::Value> low;
      v8::Local<v8::Value> high;
      if (!list->Get(context, i).ToLocal(&low) ||
          !list->Get(context, i + 1).ToLocal(&high) || !low->IsNumber() ||
          !high->IsNumber()) {
        continue;
      }
      const double a = low.As<v8::Number>()->Value();
      const double b = high.As<v8::Number>()->Value();
      // Tested as doubles before the cast, since converting a negative, NaN or too large double to
      // uint32_t is undefined. 0x10FFFF is the last Unicode code point; a pair that fails is
      // skipped.
      if (a >= 0 && b >= a && b <= 0x10FFFF) {
        ranges.emplace_back(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
      }
    }
    family = Registry::Get()->Restrict(registered, ranges);
  } else if (info.Length() > 0 && info[0]->IsString()) {
    std::string name;
    gin::ConvertFromV8(isolate, info[0], &name);
    family = LocalFontFamily(name);
  }
  if (family.empty()) {
    info.GetReturnValue().SetNull();
  } else {
    info.GetReturnValue().Set(gin::StringToV8(isolate, family));
  }
}

}  // namespace

std::string RegisterWebFont(std::string_view bytes) {
  return Registry::Get()->Register(bytes);
}

std::string LocalFontFamily(std::string_view name) {
  return Registry::Get()->LocalFamily(name);
}

// Picks the private map only on the owner thread. The switch comes with the first successful
// setup, which a lookup of a local font name triggers as well as a registration.
PangoFontMap* LayoutFontMap() {
  Registry* registry = Registry::Get();
  return registry->OnOwnerThread() ? registry->map()
                                   : pango_cairo_font_map_get_default();
}

cairo_font_face_t* WebFontCairoFace(const std::string& family) {
  return Registry::Get()->CairoFace(family);
}

// Returns an empty table when the markup does not begin with the exact prefix or the comment has
// no end. Otherwise it reads one face per line and skips lines that do not fit.
WebFontTable WebFontTable::FromMarkup(std::string_view markup) {
  WebFontTable table;
  const std::string_view prefix(kTablePrefix);
  if (markup.substr(0, prefix.size()) != prefix) {
    return table;
  }
  const size_t end = markup.find(kTableEnd, prefix.size());
  if (end == std::string_view::npos) {
    return table;
  }
  std::string_view body = markup.substr(prefix.size(), end - prefix.size());
  while (!body.empty()) {
    const size_t line_end = body.find('\n');
    const std::string_view line = body.substr(0, line_end);
    body = line_end == std::string_view::npos ? std::string_view()
                                              : body.substr(line_end + 1);
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
      const size_t tab = line.find('\t', start);
      // On the last field `tab` is npos, and the oversized count simply runs to the end of the
      // line.
      fields.emplace_back(line.substr(start, tab - start));
      if (tab == std::string_view::npos) {
        break;
      }
      start = tab + 1;
    }
    if (fields.size() != 5 || fields[1].empty()) {
      continue;
    }
    // Inside this member function, Face is the table's own small struct and not the Registry's
    // face of the same name.
    Face face;
    face.name = fields[1];
    face.low = std::atoi(fields[2].c_str());
    // Keeps the range in order, which WeightDistance relies on: 700 and 400 become 700 to 700.
    face.high = std::max(face.low, std::atoi(fields[3].c_str()));
    face.italic = fields[4] == "1";
    const std::string family = Lower(Decode(fields[0]));
    table.faces_[family].push_back(face);
    // The layout engine's font shorthand drops the spaces inside a quoted
    // family name: the name without them finds the faces too.
    const std::string compact = Compact(family);
    if (compact != family) {
      // For "Open Sans" the faces are stored under "open sans" and also under "opensans". The copy
      // goes to the first map, so the move must come last.
      table.compact_[compact].push_back(std::move(face));
    }
  }
  return table;
}

// Walks the comma-separated list in order and expands each known family into all its faces, so
// that a character missing from the best one can come from the next. With faces R (400) and B
// (700) for "My Font", the list "My Font, Arial" at weight 700 gives "B,R,Arial".
std::string WebFontTable::Families(const char* list,
                                   int weight,
                                   bool italic) const {
  std::string out;
  const std::string text(list ? list : "");
  size_t start = 0;
  // The last name ends at text.size(), which sets `start` one past it and ends the loop. An empty
  // list makes one pass, yields no name and falls through to "serif".
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) {
      comma = text.size();
    }
    std::string name;
    for (char c : Trim(std::string_view(text).substr(start, comma - start))) {
      if (c != '"' && c != '\'') {
        name.push_back(c);
      }
    }
    start = comma + 1;
    if (name.empty()) {
      continue;
    }
    const std::vector<Face>* given = nullptr;
    // The exact name goes first; the spaceless one is tried only when that fails, so a family
    // really called "opensans" wins over "Open Sans".
    if (auto found = faces_.find(Lower(name)); found != faces_.end()) {
      given = &found->second;
    } else if (auto squeezed = compact_.find(Lower(name));
               squeezed != compact_.end()) {
      given = &squeezed->second;
    }
    std::vector<std::string> names;
    if (!given) {
      // A page may not name one of the renderer's own faces itself.
      if (Lower(name).rfind("vireo-face-", 0) != 0) {
        names.push_back(name);
      }
    } else {
      std::vector<const Face*> faces;
      for (const Face& face : *given) {
        faces.push_back(&face);
      }
      // A matching style outranks weight: for bold italic, an italic face of 400 comes before an
      // upright one of 700. Ties keep the table's order because the sort is stable.
      std::stable_sort(faces.begin(), faces.end(),
                       [&](const Face* a, const Face* b) {
                         if ((a->italic == italic) != (b->italic == italic)) {
                           return a->italic == italic;
                         }
                         return WeightDistance(weight, a->low, a->high) <
                                WeightDistance(weight, b->low, b->high);
                       });
      for (const Face* face : faces) {
        names.push_back(face->name);
      }
    }
    for (const std::string& family : names) {
      if (!out.empty()) {
        out += ",";
      }
      out += family;
    }
  }
  return out.empty() ? std::string("serif") : out;
}

// Must run once the frame has a document, as the functions are given to that document's realm;
// without one it does nothing. Each function gets its own host object with a weak pointer to the
// frame.
void WatchWebFonts(WebLocalFrame* frame) {
  PageDocument* document = frame ? frame->document() : nullptr;
  if (!document) {
    return;
  }
  v8::Isolate* isolate = document->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  auto loader = std::make_unique<LoaderHost>();
  loader->frame = frame->GetWeakPtr();
  GiveRealmHostFunction(document, &LoadFont, std::move(loader),
                        "watchFontLoads");
  auto registry = std::make_unique<LoaderHost>();
  registry->frame = frame->GetWeakPtr();
  GiveRealmHostFunction(document, &RegisterFont, std::move(registry),
                        "watchFontRegistry");
}

// The choice of face is made by the realm's canvasWebFont function, which is called with the
// world's window, the family, a weight of 700 or 400, and the style.
std::string CanvasWebFont(v8::Isolate* isolate,
                          const std::string& family,
                          bool bold,
                          bool italic) {
  // Without a configuration on this thread no registered face could be drawn here, so the call
  // into script is spared.
  if (!Registry::Get()->OnOwnerThread()) {
    return std::string();
  }
  v8::Local<v8::Context> current = isolate->GetCurrentContext();
  DomWorld* world = current.IsEmpty() ? nullptr : DomWorld::From(current);
  if (!world || !world->realm()) {
    return std::string();
  }
  v8::HandleScope handle_scope(isolate);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Context> realm = world->realm()->context();
  v8::Context::Scope context_scope(realm);
  v8::Local<v8::Value> argv[] = {world->hidden_window(),
                                 gin::StringToV8(isolate, family),
                                 v8::Number::New(isolate, bold ? 700 : 400),
                                 v8::Boolean::New(isolate, italic)};
  v8::Local<v8::Value> value;
  std::string name;
  // A call that throws, or a result that does not convert to a string, gives the empty name;
  // try_catch keeps the exception from the canvas's caller.
  if (!world->realm()->Call("canvasWebFont", 4, argv).ToLocal(&value) ||
      !gin::ConvertFromV8(isolate, value, &name)) {
    return std::string();
  }
  return name;
}

}  // namespace blink
