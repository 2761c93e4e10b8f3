#ifndef SRC_DEVTOOLS_DEVTOOLS_FRONT_END_HOST_H_
#define SRC_DEVTOOLS_DEVTOOLS_FRONT_END_HOST_H_

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/devtools_agent_host_client.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/ui/display/display.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/widget.h"
#include "src/devtools/front_end_resource_loader.h"

class PrefService;

namespace views {
class Label;
}  // namespace views

namespace content {
class BrowserContext;
class DevToolsAgentHost;
class RenderFrameHost;
class WebContents;
}  // namespace content

namespace vireo {

// The view that shows an inspected page (and, once they dock, the
// developer tools beside it), with the page's own rounded corners.
class DevToolsFrontEndView : public views::View {
 public:
  VIEWS_DECLARE_METADATA();

  // Top-left, top-right, bottom-right, bottom-left, in DIP.
  using CornerRadii = std::array<float, 4>;
  void SetCornerRadii(const CornerRadii& radii) { corner_radii_ = radii; }
  const CornerRadii& corner_radii() const { return corner_radii_; }

  // Where the front end wants the inspected page while docked, in the
  // view's coordinates; empty for the whole view.
  void SetContentsResizingStrategy(const gfx::Rect& page_bounds);
  // The docked front end takes the whole view; the page takes the
  // strategy's rectangle clamped into it.
  const gfx::Rect& inspected_page_bounds() const {
    return inspected_page_bounds_;
  }

  // views::View:
  void Layout() override;

 private:
  CornerRadii corner_radii_{};
  gfx::Rect strategy_;
  gfx::Rect inspected_page_bounds_;
};

// Hosts the developer-tools front end of one inspected contents: owns that
// contents and the view that shows it, and opens the front end in a
// contents of its own (made and destroyed by the delegate), docked into
// the page's view or in a window of its own. The front end is one more
// client of the inspected contents' agent host. UI thread.
class DevToolsFrontEndHost : public content::DevToolsAgentHostClient,
                             public content::WebContentsObserver,
                             public FrontEndResourceLoader::Owner,
                             public views::WidgetDelegate,
                             public views::WidgetObserver {
 public:
  class Delegate {
   public:
    // A new sandboxed contents for the front end, owned by the delegate;
    // null when none could be made.
    virtual content::WebContents* MakeFrontEndContents() = 0;
    // Destroys a contents `MakeFrontEndContents` gave.
    virtual void DestroyFrontEndContents(content::WebContents* contents) = 0;
    // Whether the front end's contents is one the delegate made for it,
    // not one the script gave.
    virtual bool MadeFrontEndContents() const { return true; }
    // The front end told it loaded and is shown.
    virtual void HandleFrontEndOpened() = 0;
    // The front end's contents went away.
    virtual void HandleFrontEndClosed() = 0;
    // The front end took the focus.
    virtual void HandleFrontEndFocused() = 0;
    // The front end asked for the inspected page to be reloaded.
    virtual void HandleFrontEndReloadRequested() {}
    // The front end's workspace: folders the user added, saves and
    // appends, indexing and search (answers through `CallClientFunction`).
    virtual void FrontEndAddFileSystem(const std::string& /*type*/,
                                       const base::FilePath& /*path*/) {}
    virtual void FrontEndRemoveFileSystem(const base::FilePath& /*path*/) {}
    virtual void FrontEndListFileSystems() {}
    virtual void FrontEndSaveFile(const std::string& /*url*/,
                                  const std::string& /*content*/,
                                  bool /*save_as*/,
                                  bool /*base64*/) {}
    virtual void FrontEndAppendFile(const std::string& /*url*/,
                                    const std::string& /*content*/) {}
    virtual void FrontEndIndexPath(int /*request_id*/,
                                   const std::string& /*path*/,
                                   const std::string& /*excluded*/) {}
    virtual void FrontEndStopIndexing(int /*request_id*/) {}
    virtual void FrontEndSearchPath(int /*request_id*/,
                                    const std::string& /*path*/,
                                    const std::string& /*query*/) {}
    virtual void FrontEndEmitOpenUrl(const std::string& /*url*/) {}
    virtual void FrontEndEmitSearch(const std::string& /*query*/) {}
    // Starts or stops the eye dropper on the inspected page; picked
    // colours go to the front end.
    virtual void FrontEndSetColorPicker(bool /*active*/) {}
    // Whether the inspected page's window draws its title-bar controls
    // over its pages, where a docked front end would lie under them.
    virtual bool InspectedWindowHasTitleBarOverlay() const { return false; }

   protected:
    virtual ~Delegate() = default;
  };

  DevToolsFrontEndHost(std::unique_ptr<content::WebContents> inspected,
                       bool is_guest);
  DevToolsFrontEndHost(const DevToolsFrontEndHost&) = delete;
  DevToolsFrontEndHost& operator=(const DevToolsFrontEndHost&) = delete;
  // Closes the front end, then destroys a contents it still owns.
  ~DevToolsFrontEndHost() override;

  // Not owned; must outlive the host or be reset to null first.
  void set_delegate(Delegate* delegate) { delegate_ = delegate; }

  // The inspected contents; null after it was given back, or once a
  // contents handed over is gone.
  content::WebContents* GetWebContents() const {
    return inspected_ ? inspected_.get() : handed_over_.get();
  }
  // Gives the inspected contents back without destroying it; the view
  // goes with it, and the front end closes.
  std::unique_ptr<content::WebContents> ReleaseWebContents();
  // Gives the inspected contents to another owner (the page a guest is
  // attached to) and goes on inspecting it while it lives; the view goes,
  // since the contents shows elsewhere, and an open front end stays.
  std::unique_ptr<content::WebContents> HandOverWebContents();
  // The view that hosts the page; null after the contents was given back.
  DevToolsFrontEndView* GetView() const { return view_.get(); }
  bool is_guest() const { return is_guest_; }

  // The tools window's bounds from the stored dictionary: a missing key
  // takes its default, a size under 100 by 100 the default size, and a
  // corner on no display centres the window on `centre_on`; no dictionary
  // gives all zero.
  static gfx::Rect WindowBoundsFromPrefs(const base::Value* stored,
                                         const display::Display& centre_on);
  // Where the next tools window opens; kept in the preferences as well.
  // Until the first window opens or bounds are saved, from the stored
  // dictionary.
  gfx::Rect window_bounds() const;
  void SaveDevToolsBounds(const gfx::Rect& bounds);
  // Shown instead of the page when it shows in another view; null when
  // the page shows here.
  views::Label* placeholder() const { return placeholder_; }

  // The dock side ("right", "bottom", "left"), the undocked or detached
  // state; an empty or unknown text keeps the stored side. The text, any
  // text, reaches the front end when it loads.
  void SetDockState(const std::string& state);
  const std::string& dock_state() const { return dock_state_; }
  bool IsDocked() const;
  void SetDevToolsTitle(const std::u16string& title);
  const std::u16string& GetDevToolsTitle() const { return title_; }
  // Makes and loads the front end on first use, then shows it where the
  // dock state says once it has loaded.
  void ShowDevTools(bool activate);
  // Destroys the front end's contents; the delegate hears it closed.
  void CloseDevTools();
  // Whether the front end has loaded and its view shows.
  bool IsDevToolsViewShowing() const;
  bool IsDevToolsFocused() const;
  // The front end inspects `agent_host` from now on, leaving the one it
  // inspected (a worker's target, say, over the page's).
  void AttachTo(scoped_refptr<content::DevToolsAgentHost> agent_host);
  content::DevToolsAgentHost* agent_host() const { return agent_host_.get(); }
  // The front end's own contents; null while none is open.
  content::WebContents* GetDevToolsWebContents() const { return front_end_; }
  // Whether the front end's main frame still shows our page.
  bool FrontEndIsOurs() const;
  // The view the front end shows in, docked or in its window; null while
  // none is open.
  views::View* GetDevToolsView() const { return front_end_view_.get(); }
  // The front end's own window while undocked; null otherwise.
  views::Widget* GetDevToolsWindow() const { return window_.get(); }
  // Calls `DevToolsAPI[method](values...)` in the front end's main world;
  // nothing before it loaded.
  void CallClientFunction(std::string_view method,
                          const base::Value::List& values);
  void CallClientFunction(std::string_view method, base::Value::List&& values);

  // The page the front end loads.
  static std::string FrontEndUrl();

  // Opens a file's folder with the file selected; the shell module hands
  // it in at start-up. Without it the front end's asks do nothing.
  using ItemInFolderShower = void (*)(const base::FilePath& path);
  static void SetItemInFolderShower(ItemInFolderShower shower);

  // The front end's entries for the extensions of `context` that name a
  // developer-tools page; the extension system hands it in at start-up.
  // Without it the front end hears of none.
  using ExtensionLister = base::Value::List (*)(content::BrowserContext*);
  static void SetExtensionLister(ExtensionLister lister);

  // The answer of one embedder message; none for no result.
  using Reply = base::OnceCallback<void(base::Value)>;
  // Loads `url` for the front end: the body as stream writes under
  // `stream_id`, then the answer to `reply`.
  void FetchNetworkResource(Reply reply,
                            const std::string& url,
                            const std::string& headers,
                            int32_t stream_id);
  // Loads still running (tests).
  size_t loader_count() const { return loaders_.size(); }
  // One message of the front end's embedder binding, `{id, method,
  // params}`; heard only from our page in the front end's main frame.
  void HandleEmbedderMessage(const base::Value& message);
  // The host of a front-end contents it made or was given; null for any
  // other contents.
  static DevToolsFrontEndHost* FromFrontEndContents(
      content::WebContents* contents);

  // content::DevToolsAgentHostClient:
  void HandleProtocolMessage(content::DevToolsAgentHost* host,
                             std::string_view message) override;
  void HandleHostClosed(content::DevToolsAgentHost* host) override;

  // content::WebContentsObserver (the front end's contents):
  void OnWebContentsFocused() override;
  void WebContentsDestroyed() override;

  // views::WidgetDelegate:
  views::View* GetContentsView() override { return front_end_view_.get(); }
  bool CanResize() const override { return true; }
  bool CanMaximize() const override { return true; }
  bool CanMinimize() const override { return true; }

  // views::WidgetObserver:
  void OnWidgetClosing(views::Widget* widget) override;
  void OnWidgetDestroyed(views::Widget* widget) override;

  // FrontEndResourceLoader::Owner:
  void WriteFrontEndStream(int32_t stream_id,
                           std::string_view piece,
                           bool base64) override;
  void RetryFrontEndLoad(int32_t stream_id,
                         const network::ResourceRequest& request,
                         int32_t annotation,
                         FrontEndLoadFactory factory,
                         Reply reply,
                         base::TimeDelta delay) override;
  void FrontEndLoadDone(FrontEndResourceLoader* loader) override;

 private:
  // Runs one named message; `reply` runs once unless the host goes.
  void Dispatch(const std::string& method,
                const base::Value::List& params,
                Reply reply);
  void AcknowledgeFrontEndMessage(int id, base::Value result);
  void StartResourceLoader(int32_t stream_id,
                           const network::ResourceRequest& request,
                           int32_t annotation,
                           FrontEndLoadFactory factory,
                           Reply reply,
                           base::TimeDelta delay);
  // The front end's settings and zoom, in its context's preferences.
  PrefService* FrontEndPrefs() const;
  // The inspected contents' context's preferences (the window's bounds).
  PrefService* InspectedPrefs() const;
  // Saves the window's bounds (restored ones while maximized).
  void SaveWindowBounds(const views::Widget& window);
  // Tells the loaded front end its dock side: the one given, else the one
  // its settings keep.
  void RestoreDockState();
  void StepZoom(int direction);
  void ApplyZoom(double level);
  // Puts the front end's view where the dock state says.
  void PlaceFrontEnd(bool activate);
  void CloseWindow();
  void Attach();
  void Detach();
  void RunInFrontEnd(const std::string& script);

  std::unique_ptr<content::WebContents> inspected_;
  base::WeakPtr<content::WebContents> handed_over_;
  std::unique_ptr<DevToolsFrontEndView> view_;
  const bool is_guest_;
  Delegate* delegate_ = nullptr;

  std::string dock_state_;
  // The text last given as the dock state, as given.
  std::string requested_dock_state_;
  // Read from the preferences when the first window opens: only then does
  // the page have a window to be near.
  std::optional<gfx::Rect> window_bounds_;
  views::Label* placeholder_ = nullptr;
  // The side a docked front end takes when no side was given.
  std::string dock_side_ = "right";
  std::u16string title_;
  content::WebContents* front_end_ = nullptr;
  std::unique_ptr<views::View> front_end_view_;
  std::unique_ptr<views::Widget> window_;
  scoped_refptr<content::DevToolsAgentHost> agent_host_;
  bool loaded_ = false;
  bool shown_ = false;
  bool activate_on_load_ = true;
  void PushExtensionsToFrontEnd();
  // Scripts of extension origins, under the origin and "/".
  std::map<std::string, std::string, std::less<>> extension_scripts_;
  // Sorted by address.
  std::vector<std::unique_ptr<FrontEndResourceLoader>> loaders_;

  base::WeakPtrFactory<DevToolsFrontEndHost> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_DEVTOOLS_DEVTOOLS_FRONT_END_HOST_H_
