#ifndef SRC_BROWSER_MESSAGE_PORT_NAMES_H_
#define SRC_BROWSER_MESSAGE_PORT_NAMES_H_

#include <string_view>

// Fixed texts of the message ports of main-process scripts (also used by
// utility children): the module, the port class and the transfer-list
// errors every post method with a transfer list raises.

namespace vireo::message_port_names {

inline constexpr char kModuleName[] = "message_channel";
inline constexpr char kCreateChannelFunction[] = "newChannel";
static_assert(std::string_view(kCreateChannelFunction).size() == 10);
inline constexpr char kFirstPortKey[] = "port1";
static_assert(std::string_view(kFirstPortKey).size() == 5);
inline constexpr char kSecondPortKey[] = "port2";
static_assert(std::string_view(kSecondPortKey).size() == 5);

inline constexpr char kTypeName[] = "MainMessagePort";
inline constexpr char kPostMessageMethod[] = "postMessage";
inline constexpr char kStartMethod[] = "start";
inline constexpr char kCloseMethod[] = "close";
inline constexpr char kMessageEvent[] = "message";
inline constexpr char kMessageErrorEvent[] = "messageerror";
inline constexpr char kCloseEvent[] = "close";
// Keys of the message event's object.
inline constexpr char kDataKey[] = "data";
inline constexpr char kPortsKey[] = "ports";

inline constexpr char kTransferNotObjectsError[] =
    "The transfer list must be an array of objects.";
static_assert(std::string_view(kTransferNotObjectsError).size() == 46);
inline constexpr std::string_view kTransferItemLead = "Transfer item ";
static_assert(kTransferItemLead.size() == 14);
inline constexpr std::string_view kTransferNotPortTail = " is not a known port";
static_assert(kTransferNotPortTail.size() == 20);
inline constexpr char kTransferPortsError[] = "Ports could not be converted.";
static_assert(std::string_view(kTransferPortsError).size() == 29);
inline constexpr std::string_view kTransferSelfTail =
    " is the port being posted.";
static_assert(kTransferSelfTail.size() == 26);
// Between the item's index and the detail of an unusable port.
inline constexpr std::string_view kTransferDetailLead = " is ";
inline constexpr std::string_view kNullPortDetail = "null";
inline constexpr std::string_view kDetachedPortDetail = "already detached";
static_assert(kDetachedPortDetail.size() == 16);
inline constexpr std::string_view kDuplicatePortDetail = "a duplicate";
inline constexpr std::string_view kTransferDetailTail = ".";

}  // namespace vireo::message_port_names

#endif  // SRC_BROWSER_MESSAGE_PORT_NAMES_H_
