#ifndef SRC_RENDERER_WORLD_BRIDGE_NAMES_H_
#define SRC_RENDERER_WORLD_BRIDGE_NAMES_H_

namespace vireo {

// Fixed texts and private-key names of the bridge between worlds.

// A value nested too deep to carry (the limit is 1000 levels).
inline constexpr char kCarryTooDeepError[] =
    "The value is nested too deeply to be carried between worlds.";

// A proxied function threw something without a string message.
inline constexpr char kProxyThrewWithoutMessage[] =
    "A function in another world threw a value which carries no string "
    "message; the bridge reports this fixed text.";
static_assert(sizeof(kProxyThrewWithoutMessage) - 1 == 110);

// A proxied function's result could not be carried back.
inline constexpr char kProxyResultNotCarried[] =
    "A function in another world returned a value that could not be carried "
    "back into the calling world, so the call reports this fixed text as its "
    "error";
static_assert(sizeof(kProxyResultNotCarried) - 1 == 148);

// A forwarded promise's settled value or reason could not be carried.
inline constexpr char kForwardedValueNotCarried[] =
    "A promise of another world was fulfilled with a value that could not be "
    "carried into this world, and the bridge found no message to report, so "
    "this promise is rejected with this fixed text in place of the value it "
    "yields.";
static_assert(sizeof(kForwardedValueNotCarried) - 1 == 221);
inline constexpr char kForwardedReasonNotCarried[] =
    "A promise of another world was rejected with a reason that could not be "
    "carried into this world, and the bridge found no message to report, so "
    "this promise is rejected with this fixed text in place of the reason it "
    "was sent.";
static_assert(sizeof(kForwardedReasonNotCarried) - 1 == 224);

// Private keys: the target of a proxy, and its state object's entries.
inline constexpr char kProxyTargetKey[] = "vireo::world_bridge::proxy_target";
inline constexpr char kStateFunctionKey[] = "vireo::world_bridge::function";
inline constexpr char kStateReceiverKey[] = "vireo::world_bridge::receiver";
inline constexpr char kStateFlagKey[] = "vireo::world_bridge::dynamic";

// The bridge module, as scripts load it, and its four functions.
inline constexpr char kWorldBridgeModule[] = "world_bridge";
inline constexpr char kRunInWorldFunction[] = "runInWorldById";
static_assert(sizeof(kRunInWorldFunction) - 1 == 14);
inline constexpr char kPublishInWorldFunction[] = "publishToWorldId";
static_assert(sizeof(kPublishInWorldFunction) - 1 == 16);
inline constexpr char kReplaceGlobalFunction[] =
    "replaceMainWorldGlobalFromIsolatedOne";
static_assert(sizeof(kReplaceGlobalFunction) - 1 == 37);
inline constexpr char kRedefineGlobalFunction[] =
    "redefineMainWorldGlobalAccessorFromWorld";
static_assert(sizeof(kRedefineGlobalFunction) - 1 == 40);

// The script record's members.
inline constexpr char kRecordFunctionKey[] = "func";
inline constexpr char kRecordArgumentsKey[] = "args";

// Errors of running a function in another world.
inline constexpr char kMissingRecordError[] = "Missing record";
static_assert(sizeof(kMissingRecordError) - 1 == 14);
inline constexpr char kRecordWithoutFunctionError[] =
    "The script record lacks its function.";
static_assert(sizeof(kRecordWithoutFunctionError) - 1 == 37);
inline constexpr char kArgumentsNotArrayError[] = "`args` must be an array";
static_assert(sizeof(kArgumentsNotArrayError) - 1 == 23);
inline constexpr char kNoFunctionSourceError[] = "Function source unavailable.";
static_assert(sizeof(kNoFunctionSourceError) - 1 == 28);
// With the world id.
inline constexpr char kNoWorldContextFormat[] =
    "No script context for world id %d.";
static_assert(sizeof(kNoWorldContextFormat) - 1 == 34);
// With the argument's index.
inline constexpr char kArgumentNotReadFormat[] =
    "Cannot read argument %d of record.";
static_assert(sizeof(kArgumentNotReadFormat) - 1 == 34);
inline constexpr char kArgumentNotCarriedFormat[] =
    "Cannot carry argument %d into world.";
static_assert(sizeof(kArgumentNotCarriedFormat) - 1 == 36);
// Makes the function text one expression.
inline constexpr char kFunctionExpressionFormat[] = "(%s)";
static_assert(sizeof(kFunctionExpressionFormat) - 1 == 4);
inline constexpr char kCompileFailedFallback[] =
    "The function could not be compiled.";
inline constexpr char kRunFailedFallback[] = "The function text did not run.";
inline constexpr char kCallFailedFallback[] = "The function call failed.";
inline constexpr char kResultFailedFallback[] =
    "The result could not be carried back.";
inline constexpr char kNotAFunctionError[] =
    "The function text does not make a function.";

// A preload realm asked for a world other than its worker's.
inline constexpr char kRealmWorldError[] =
    "A preload realm reaches only world 0, its service worker's context.";

// Publishing under a key the target's global object has or inherits.
inline constexpr char kKeyTakenError[] =
    "Cannot publish under a key that the target world's global already has.";
static_assert(sizeof(kKeyTakenError) - 1 == 70);

}  // namespace vireo

#endif  // SRC_RENDERER_WORLD_BRIDGE_NAMES_H_
