/*
 * Holds the text that the message port code shows to script: module, class, method, event and
 * property names, and the pieces its errors are joined from. Script matches the names literally,
 * so changing one changes the interface. Many are pinned by a compile-time length check, which
 * counts characters without the terminating null.
 */
#ifndef SRC_CONTENTS_MESSAGE_PORT_NAMES_H_
#define SRC_CONTENTS_MESSAGE_PORT_NAMES_H_

#include <string_view>

namespace vireo::message_port_names {

inline constexpr char kModuleName[] = "message_channel";
inline constexpr char kClassName[] = "MainMessagePort";
inline constexpr char kNewChannel[] = "newChannel";
static_assert(std::string_view(kNewChannel).size() == 10);
inline constexpr char kPort1[] = "port1";
inline constexpr char kPort2[] = "port2";
static_assert(std::string_view(kPort1).size() == 5);
static_assert(std::string_view(kPort2).size() == 5);
inline constexpr char kPostMessage[] = "postMessage";
inline constexpr char kStart[] = "start";
inline constexpr char kClose[] = "close";
// Same text as the method name, but this one is emitted as an event.
inline constexpr char kCloseEvent[] = "close";
inline constexpr char kMessageEvent[] = "message";
inline constexpr char kDataKey[] = "data";
inline constexpr char kPortsKey[] = "ports";

inline constexpr char kNotObjectListError[] =
    "Transfer list must be an array of objects only";
static_assert(std::string_view(kNotObjectListError).size() == 46);
// The trailing space counts towards the 14, and the index follows it directly.
inline constexpr char kPortIndexPrefix[] = "Port at index ";
static_assert(std::string_view(kPortIndexPrefix).size() == 14);
inline constexpr char kNotAPortSuffix[] = " is not a valid port";
static_assert(std::string_view(kNotAPortSuffix).size() == 20);
inline constexpr char kNotPortsError[] = "Could not transfer the ports.";
static_assert(std::string_view(kNotPortsError).size() == 29);
inline constexpr char kSourcePortSuffix[] = " contains the source port.";
static_assert(std::string_view(kSourcePortSuffix).size() == 26);
// The three details are placed between " is " and a full stop, as in "Port at index 0 is null."
inline constexpr char kNullDetail[] = "null";
inline constexpr char kNotEntangledDetail[] = "already detached";
static_assert(std::string_view(kNotEntangledDetail).size() == 16);
inline constexpr char kDuplicateDetail[] = "a duplicate";

}  // namespace vireo::message_port_names

#endif  // SRC_CONTENTS_MESSAGE_PORT_NAMES_H_
