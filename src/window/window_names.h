/*
 * Gathers the literal texts through which the window and view classes meet script, along with a
 * few Windows texts, as compile-time constants. The variables are inline, so the source files that
 * include them share one object per constant, with no start-up initialisation. Length feeds the
 * assertions that follow many groups: a text whose length changes without its assertion stops the
 * build, which protects spellings that scripts depend on. An assertion sees the length alone, so a
 * change that keeps the length must be checked by eye.
 */
#ifndef SRC_WINDOW_WINDOW_NAMES_H_
#define SRC_WINDOW_WINDOW_NAMES_H_

#include <cstddef>
#include <string_view>

// Script-visible texts of the window and view classes: option keys, event
// names, methods and error texts. One constant per text, used everywhere.
namespace vireo::window_names {

// Counts up to the first null character and leaves the terminator out, unlike sizeof: for "hidden"
// it gives 6 where sizeof gives 7. It must stay constexpr for the assertions to compile, and it
// takes narrow text only, so the char16_t constants cannot be passed to it.
constexpr size_t Length(std::string_view text) {
  return text.size();
}

// Window options.
inline constexpr char kTitleBarStyleOption[] = "titleBarStyle";
// A value for titleBarStyle, not an option key.
inline constexpr char kHiddenTitleBarStyle[] = "hidden";
static_assert(Length(kHiddenTitleBarStyle) == 6);
inline constexpr char kTransparentOption[] = "transparent";
inline constexpr char kLargerThanScreenOption[] = "largerThanScreen";
inline constexpr char kModalOption[] = "modal";
inline constexpr char kFrameOption[] = "frame";
inline constexpr char kBackgroundMaterialOption[] = "backgroundMaterial";
inline constexpr char kTitleBarOverlayOption[] = "titleBarOverlay";
// Same text as kHeightOption, but a separate constant: changing the overlay's key leaves the
// window's height key as it is.
inline constexpr char kOverlayHeightOption[] = "height";
inline constexpr char kOverlayColorOption[] = "color";
inline constexpr char kOverlaySymbolColorOption[] = "symbolColor";
inline constexpr char kXOption[] = "x";
inline constexpr char kYOption[] = "y";
inline constexpr char kCenterOption[] = "center";
inline constexpr char kUseContentSizeOption[] = "useContentSize";
inline constexpr char kMinWidthOption[] = "minWidth";
inline constexpr char kMinHeightOption[] = "minHeight";
inline constexpr char kMaxWidthOption[] = "maxWidth";
inline constexpr char kMaxHeightOption[] = "maxHeight";
inline constexpr char kClosableOption[] = "closable";
inline constexpr char kMovableOption[] = "movable";
inline constexpr char kHasShadowOption[] = "hasShadow";
inline constexpr char kOpacityOption[] = "opacity";
inline constexpr char kAlwaysOnTopOption[] = "alwaysOnTop";
// This key and fullscreenable have a small s, unlike visibleOnFullScreen and the hyphenated
// full-screen events. Script property names are case-sensitive, so fullScreen would be a different
// key.
inline constexpr char kFullScreenOption[] = "fullscreen";
inline constexpr char kFullScreenableOption[] = "fullscreenable";
inline constexpr char kResizableOption[] = "resizable";
inline constexpr char kSkipTaskbarOption[] = "skipTaskbar";
inline constexpr char kKioskOption[] = "kiosk";
inline constexpr char kBackgroundColorOption[] = "backgroundColor";
inline constexpr char kTitleOption[] = "title";
inline constexpr char kShowOption[] = "show";
inline constexpr char kAutoHideMenuBarOption[] = "autoHideMenuBar";
inline constexpr char kMinimizableOption[] = "minimizable";
inline constexpr char kMaximizableOption[] = "maximizable";
inline constexpr char kThickFrameOption[] = "thickFrame";
inline constexpr char kAccentColorOption[] = "accentColor";
inline constexpr char kWidthOption[] = "width";
inline constexpr char kHeightOption[] = "height";
inline constexpr char kFocusableOption[] = "focusable";
inline constexpr char kTypeOption[] = "type";
// A value for the type option, not an option key.
inline constexpr char kToolbarType[] = "toolbar";
inline constexpr char kRoundedCornersOption[] = "roundedCorners";
inline constexpr char kContentWidthOption[] = "contentWidth";
inline constexpr char kContentHeightOption[] = "contentHeight";
inline constexpr char kParentOption[] = "parent";
inline constexpr char kWebPreferencesOption[] = "webPreferences";
inline constexpr char kOffscreenOption[] = "offscreen";
inline constexpr char kIconOption[] = "icon";
// Of the option keys in this block, only parent has its length pinned. An edit to another one
// compiles without complaint and has to be matched with the scripts that use it.
static_assert(Length(kParentOption) == 6);

// Backdrop materials; the first means none.
inline constexpr char kNoMaterial[] = "none";
// The constants are named after the window roles the desktop window manager knows, the texts after
// the materials: a main window's is mica, a transient window's acrylic.
inline constexpr char kMainWindowMaterial[] = "mica";
inline constexpr char kTransientWindowMaterial[] = "acrylic";
inline constexpr char kTabbedWindowMaterial[] = "tabbed";
static_assert(Length(kNoMaterial) == 4 && Length(kMainWindowMaterial) == 4 &&
              Length(kTransientWindowMaterial) == 7 &&
              Length(kTabbedWindowMaterial) == 6);

// Stacking: the default level name, and the names (sorted bytewise) that
// place a window behind the reference window of the taskbar.
inline constexpr char kFloatingLevel[] = "floating";
// Insert new names in byte order: panel precedes pop-up because a sorts before o, and a hyphen
// sorts before letters. A binary search would miss a misplaced name. The elements are string
// views, so == compares the characters and not the addresses. The floating level is not in the
// list.
inline constexpr std::string_view kReferenceLevels[] = {
    "dock", "overlay", "panel", "pop-up", "screen-saver"};
// UTF-16, as the wide Windows functions expect. The shell gives this class to the main taskbar's
// window, so the system fixes the text and it cannot be renamed here.
inline constexpr char16_t kReferenceWindowClass[] = u"Shell_TrayWnd";

// Option keys of single methods.
inline constexpr char kForwardOption[] = "forward";
inline constexpr char kVisibleOnFullScreenOption[] = "visibleOnFullScreen";
// The key ends in Unchanged, which the constant's name drops, so the sense is negative: true asks
// to leave the type alone.
inline constexpr char kKeepProcessTypeOption[] = "keepProcessTypeUnchanged";
inline constexpr char kAnimationDurationOption[] = "animationDuration";
static_assert(Length(kForwardOption) == 7);
// The parts add up as 7 + 2 + 4 + 6 = 19 for visibleOnFullScreen and 4 + 7 + 4 + 9 = 24 for
// keepProcessTypeUnchanged.
static_assert(Length(kVisibleOnFullScreenOption) == 19 &&
              Length(kKeepProcessTypeOption) == 24);
static_assert(Length(kAnimationDurationOption) == 17);

// The base window class.
inline constexpr char kBaseWindowClassName[] = "BaseWindow";
inline constexpr char kFromIdFunction[] = "fromId";
inline constexpr char kGetAllWindowsFunction[] = "getAllWindows";
static_assert(Length(kBaseWindowClassName) == 10);
static_assert(Length(kFromIdFunction) == 6);
static_assert(Length(kGetAllWindowsFunction) == 13);

// Window events.
inline constexpr char kCloseEvent[] = "close";
// One letter separates this from close, as it does moved from move and resized from resize. They
// are different events: a listener for one does not hear the other.
inline constexpr char kClosedEvent[] = "closed";
inline constexpr char kBlurEvent[] = "blur";
inline constexpr char kFocusEvent[] = "focus";
inline constexpr char kShowEvent[] = "show";
inline constexpr char kHideEvent[] = "hide";
inline constexpr char kMaximizeEvent[] = "maximize";
inline constexpr char kUnmaximizeEvent[] = "unmaximize";
inline constexpr char kMinimizeEvent[] = "minimize";
inline constexpr char kRestoreEvent[] = "restore";
inline constexpr char kWillResizeEvent[] = "will-resize";
inline constexpr char kResizeEvent[] = "resize";
inline constexpr char kResizedEvent[] = "resized";
inline constexpr char kWillMoveEvent[] = "will-move";
inline constexpr char kMoveEvent[] = "move";
inline constexpr char kMovedEvent[] = "moved";
inline constexpr char kEnterFullScreenEvent[] = "enter-full-screen";
inline constexpr char kLeaveFullScreenEvent[] = "leave-full-screen";
inline constexpr char kEnterHtmlFullScreenEvent[] = "enter-html-full-screen";
inline constexpr char kLeaveHtmlFullScreenEvent[] = "leave-html-full-screen";
inline constexpr char kAlwaysOnTopChangedEvent[] = "always-on-top-changed";
inline constexpr char kSystemContextMenuEvent[] = "system-context-menu";
inline constexpr char kAppCommandEvent[] = "app-command";
// A property key, not an event name, although it stands among the events.
inline constexpr char kEdgeKey[] = "edge";
// The differing lengths, 5 and 6, also catch the two texts being swapped.
static_assert(Length(kCloseEvent) == 5 && Length(kClosedEvent) == 6);
static_assert(Length(kBlurEvent) == 4 && Length(kFocusEvent) == 5);
static_assert(Length(kMaximizeEvent) == 8 && Length(kUnmaximizeEvent) == 10);
static_assert(Length(kMinimizeEvent) == 8 && Length(kRestoreEvent) == 7);
static_assert(Length(kWillResizeEvent) == 11 && Length(kResizeEvent) == 6 &&
              Length(kResizedEvent) == 7);
static_assert(Length(kWillMoveEvent) == 9 && Length(kMoveEvent) == 4 &&
              Length(kMovedEvent) == 5);
// Enter and leave have five letters each, so both names come to 5 + 1 + 4 + 1 + 6 = 17, and the
// check cannot tell one from the other.
static_assert(Length(kEnterFullScreenEvent) == 17 &&
              Length(kLeaveFullScreenEvent) == 17);
// The word html and its hyphen add 5 to the 17 of the plain events.
static_assert(Length(kEnterHtmlFullScreenEvent) == 22 &&
              Length(kLeaveHtmlFullScreenEvent) == 22);
// Hyphens count as well: always-on-top-changed has 18 letters and 3 hyphens, which makes 21.
static_assert(Length(kAlwaysOnTopChangedEvent) == 21 &&
              Length(kSystemContextMenuEvent) == 19 &&
              Length(kAppCommandEvent) == 11);

// Errors.
inline constexpr char kConstructorWithoutNewError[] =
    "Constructor requires new.";
inline constexpr char kPlaceAboveError[] = "Cannot place the window";
// Spells out the accepted forms, so it has to change together with the code that reads the accent
// colour.
inline constexpr char kAccentColorError[] =
    "Accent color must be null, a boolean or a valid color text string";
inline constexpr char kModalParentError[] =
    "Modal windows cannot change parent";
inline constexpr char kInvalidParentError[] =
    "The parent must be a window, or null.";
inline constexpr char kMenuTypeError[] = "Expected a menu object or null";
inline constexpr char kOverlayNotInUseError[] =
    "Title bar overlay is not in use";
inline constexpr char kOverlayColorError[] =
    "Overlay color is not a valid color";
inline constexpr char kOverlaySymbolColorError[] =
    "Overlay symbol color is not a valid color";
// The count includes the final full stop: 11 + 1 + 8 + 1 + 4 = 25. Some messages here end with a
// stop and others do not, which matters to a script that compares the whole text.
static_assert(Length(kConstructorWithoutNewError) == 25);
static_assert(Length(kPlaceAboveError) == 23);
static_assert(Length(kAccentColorError) == 65);
static_assert(Length(kModalParentError) == 34);
static_assert(Length(kInvalidParentError) == 37);
static_assert(Length(kOverlayNotInUseError) == 31 &&
              Length(kOverlayColorError) == 34 &&
              Length(kOverlaySymbolColorError) == 41);

// The view class.
inline constexpr char kViewClassName[] = "View";
inline constexpr char kAddChildViewMethod[] = "addChildView";
inline constexpr char kRemoveChildViewMethod[] = "removeChildView";
inline constexpr char kChildrenAccessor[] = "children";
inline constexpr char kSetBoundsMethod[] = "setBounds";
inline constexpr char kGetBoundsMethod[] = "getBounds";
inline constexpr char kSetBackgroundColorMethod[] = "setBackgroundColor";
inline constexpr char kSetBorderRadiusMethod[] = "setBorderRadius";
inline constexpr char kSetLayoutMethod[] = "setLayout";
inline constexpr char kSetVisibleMethod[] = "setVisible";
inline constexpr char kGetVisibleMethod[] = "getVisible";
// Hyphenated like the window events, while the method names around it are in camel case.
inline constexpr char kBoundsChangedEvent[] = "bounds-changed";
static_assert(Length(kViewClassName) == 4);
static_assert(Length(kAddChildViewMethod) == 12 &&
              Length(kRemoveChildViewMethod) == 15 &&
              Length(kChildrenAccessor) == 8);
static_assert(Length(kSetBoundsMethod) == 9 && Length(kGetBoundsMethod) == 9 &&
              Length(kSetBackgroundColorMethod) == 18 &&
              Length(kSetBorderRadiusMethod) == 15);
static_assert(Length(kSetLayoutMethod) == 9 &&
              Length(kSetVisibleMethod) == 10 &&
              Length(kGetVisibleMethod) == 10);
static_assert(Length(kBoundsChangedEvent) == 14);

// Layout options.
inline constexpr char kLayoutFunctionKey[] = "computeLayoutOfChildren";
inline constexpr char kOrientationKey[] = "orientation";
inline constexpr char kMainAxisAlignmentKey[] = "mainAxisAlignment";
inline constexpr char kCrossAxisAlignmentKey[] = "crossAxisAlignment";
inline constexpr char kInteriorMarginKey[] = "interiorMargin";
inline constexpr char kMinimumCrossAxisSizeKey[] = "minimumCrossAxisSize";
inline constexpr char kCollapseMarginsKey[] = "collapseMargins";
// The key ends in InLayout, which the constant's name leaves out, so search for the text when
// tracing its use in scripts.
inline constexpr char kIncludeHostInsetsKey[] = "includeHostInsetsInLayout";
inline constexpr char kIgnoreDefaultMainAxisMarginsKey[] =
    "ignoreDefaultMainAxisMargins";
inline constexpr char kFlexAllocationOrderKey[] = "flexAllocationOrder";
// The parts are 7 + 6 + 2 + 8 = 23.
static_assert(Length(kLayoutFunctionKey) == 23);
static_assert(Length(kOrientationKey) == 11 &&
              Length(kMainAxisAlignmentKey) == 17 &&
              Length(kCrossAxisAlignmentKey) == 18 &&
              Length(kInteriorMarginKey) == 14);
// The longest key here, ignoreDefaultMainAxisMargins, adds up as 6 + 7 + 4 + 4 + 7 = 28.
static_assert(Length(kMinimumCrossAxisSizeKey) == 20 &&
              Length(kCollapseMarginsKey) == 15 &&
              Length(kIncludeHostInsetsKey) == 25 &&
              Length(kIgnoreDefaultMainAxisMarginsKey) == 28 &&
              Length(kFlexAllocationOrderKey) == 19);
// From here to reverse the texts are values that layout options take, not keys.
inline constexpr char kHorizontalWord[] = "horizontal";
inline constexpr char kVerticalWord[] = "vertical";
inline constexpr char kStartWord[] = "start";
// Same text as kCenterOption, which is a window option key; the two can change independently.
inline constexpr char kCenterWord[] = "center";
inline constexpr char kEndWord[] = "end";
inline constexpr char kStretchWord[] = "stretch";
inline constexpr char kBaselineWord[] = "baseline";
inline constexpr char kNormalWord[] = "normal";
inline constexpr char kReverseWord[] = "reverse";
static_assert(Length(kStartWord) == 5 && Length(kCenterWord) == 6);

// A script layout's result.
inline constexpr char kLayoutSizeKey[] = "size";
inline constexpr char kChildLayoutsKey[] = "layouts";
inline constexpr char kChildViewKey[] = "view";
inline constexpr char kChildBoundsKey[] = "bounds";
inline constexpr char kChildVisibleKey[] = "visible";
// Size and view are both 4 long, and layouts and visible both 7, so a swap within either pair
// would pass.
static_assert(Length(kLayoutSizeKey) == 4 && Length(kChildLayoutsKey) == 7 &&
              Length(kChildViewKey) == 4 && Length(kChildBoundsKey) == 6 &&
              Length(kChildVisibleKey) == 7);

// View errors.
inline constexpr char kChildViewGoneError[] =
    "Cannot add a child view whose native view is gone";
// Fits a view added to itself as well as one added below its own descendant: either would close
// the tree into a loop, and a walk from parent to child would never end.
inline constexpr char kViewCycleError[] =
    "A view cannot be added to its own tree.";
// The text has 40 letters and 9 spaces, with no full stop.
static_assert(Length(kChildViewGoneError) == 49);
static_assert(Length(kViewCycleError) == 39);

// The image view.
inline constexpr char kImageViewClassName[] = "ImageView";
inline constexpr char kSetImageMethod[] = "setImage";
static_assert(Length(kImageViewClassName) == 9 && Length(kSetImageMethod) == 8);

// The web-page view and the web window.
inline constexpr char kWebPageViewClassName[] = "WebContentsView";
// The class name is also written out inside kNotReadyError. Renaming the class means editing both
// texts and, if the length changes, both assertions.
inline constexpr char kWebWindowClassName[] = "WebPageWindow";
inline constexpr char kWebContentsOption[] = "webContents";
// Script writes renderWhileHidden, so a search for the constant's own words does not find the key.
inline constexpr char kPaintWhenHiddenOption[] = "renderWhileHidden";
inline constexpr char kNotReadyError[] =
    "Cannot create WebPageWindow before app is ready";
inline constexpr char kNotWebContentsError[] =
    "The webContents option is not WebContents";
inline constexpr char kContentsOwnedError[] =
    "The WebContents is already shown in another window.";
static_assert(Length(kWebPageViewClassName) == 15 &&
              Length(kWebWindowClassName) == 13 &&
              Length(kWebContentsOption) == 11);
// In the first message the class name makes up 13 of the 47 characters, so a class name two
// letters longer would need 49 here.
static_assert(Length(kNotReadyError) == 47 &&
              Length(kNotWebContentsError) == 41 &&
              Length(kContentsOwnedError) == 51);
// The web window's focus methods act on its page.
inline constexpr char kFocusPageMethod[] = "focusOnWebView";
// The script-side names say WebView where the constants say page; the text is what callers depend
// on.
inline constexpr char kBlurPageMethod[] = "blurWebView";
inline constexpr char kIsPageFocusedMethod[] = "isWebViewFocused";
static_assert(Length(kFocusPageMethod) == 14 && Length(kBlurPageMethod) == 11 &&
              Length(kIsPageFocusedMethod) == 16);

// The taskbar button: the progress mode key and its words, the keys of a
// thumbnail button and of the shell properties, and the separator of an
// icon resource (path, then index).
inline constexpr char kProgressModeOption[] = "mode";
// Same text as kNoMaterial, but it belongs to the progress mode, so the backdrop's word can change
// without touching this one.
inline constexpr char kProgressModeNone[] = "none";
inline constexpr char kProgressModeIndeterminate[] = "indeterminate";
inline constexpr char kProgressModeError[] = "error";
inline constexpr char kProgressModePaused[] = "paused";
inline constexpr char kThumbnailClickOption[] = "click";
inline constexpr char kThumbnailTooltipOption[] = "tooltip";
inline constexpr char kThumbnailFlagsOption[] = "flags";
// Same text as the window's kIconOption, but a key of a thumbnail button.
inline constexpr char kThumbnailIconOption[] = "icon";
inline constexpr char kShellAppIdOption[] = "appId";
inline constexpr char kShellIconPathOption[] = "appIconPath";
// Goes with appIconPath: one file can hold several icons, and the index picks one of them.
inline constexpr char kShellIconIndexOption[] = "appIconIndex";
inline constexpr char kShellRelaunchCommandOption[] = "relaunchCommand";
inline constexpr char kShellRelaunchNameOption[] = "relaunchDisplayName";
// A single UTF-16 unit, not a string: the path app.dll with index 3 reads app.dll,3 as a resource.
inline constexpr char16_t kIconResourceSeparator = u',';
// Among the progress words only error is pinned here; none, indeterminate and paused can change
// length without stopping the build.
static_assert(Length(kProgressModeOption) == 4 &&
              Length(kProgressModeError) == 5 &&
              Length(kShellAppIdOption) == 5 &&
              Length(kShellIconPathOption) == 11 &&
              Length(kShellIconIndexOption) == 12 &&
              Length(kShellRelaunchCommandOption) == 15 &&
              Length(kShellRelaunchNameOption) == 19);

}  // namespace vireo::window_names

#endif  // SRC_WINDOW_WINDOW_NAMES_H_
