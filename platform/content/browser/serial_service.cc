/*
 * Answers a page's requests for serial ports by passing them to the embedder's delegate, which
 * decides on permission, runs the chooser and revokes grants. Requesting a port ends in a
 * callback, listing gathers the ports the frame already holds, and forgetting takes one back by
 * its token. The three share a journal of text entries, each naming the frame's origin.
 */
#include "platform/content/public/browser/serial_service.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/common/content_client.h"

namespace content {

namespace {

std::vector<std::string>& Journal() {
  static base::NoDestructor<std::vector<std::string>> journal;
  return *journal;
}

// Null when there is no content client, no browser client or no delegate; callers treat that as
// having no serial support.
SerialDelegate* GetDelegate() {
  ContentClient* client = GetContentClient();
  return client && client->browser() ? client->browser()->GetSerialDelegate()
                                     : nullptr;
}

std::string OriginOf(RenderFrameHost* frame) {
  return url::Origin::Create(frame->GetLastCommittedURL()).Serialize();
}

}  // namespace

// The answer's flag is true only when the request is refused before a chooser opens. After the
// chooser it is false, and a null port means none was chosen.
void RequestSerialPort(
    RenderFrameHost* frame,
    std::vector<blink::mojom::SerialPortFilter> filters,
    std::vector<std::string> allowed_bluetooth_service_class_ids,
    SerialPortAnswer answer) {
  std::string origin = OriginOf(frame);
  SerialDelegate* delegate = GetDelegate();
  if (!delegate || !delegate->CanRequestPortPermission(frame)) {
    Journal().push_back("refused " + origin);
    if (answer) {
      std::move(answer).Run(true, nullptr);
    }
    return;
  }
  // The engine keeps no chooser of the embedder's: the callback is the
  // request's only end.
  delegate->RunChooser(
      frame, std::move(filters), std::move(allowed_bluetooth_service_class_ids),
      base::BindOnce(
          [](std::string origin, SerialPortAnswer answer,
             device::mojom::SerialPortInfoPtr port) {
            // The entry is written first because the port is moved into the answer below. The
            // origin was copied when the request began, so the frame is not touched here.
            Journal().push_back("port " + origin + " " +
                                (port ? port->token.ToString() : ""));
            if (answer) {
              std::move(answer).Run(false, std::move(port));
            }
          },
          origin, std::move(answer)));
}

// Without a delegate or port manager the answer still runs, with an empty list.
void GetPermittedSerialPorts(RenderFrameHost* frame, SerialPortsAnswer answer) {
  std::vector<device::mojom::SerialPortInfo> permitted;
  SerialDelegate* delegate = GetDelegate();
  std::string entry = "permitted " + OriginOf(frame) + " ";
  device::SerialPortManager* manager =
      delegate ? delegate->GetPortManager(frame) : nullptr;
  if (manager) {
    bool first = true;
    for (const device::mojom::SerialPortInfo& port : manager->ports()) {
      if (delegate->HasPortPermission(frame, port)) {
        // Tokens are joined by commas: permitted ports A and B end the entry with "A,B".
        entry += (first ? "" : ",") + port.token.ToString();
        first = false;
        permitted.push_back(port);
      }
    }
  }
  Journal().push_back(std::move(entry));
  if (answer) {
    std::move(answer).Run(std::move(permitted));
  }
}

void ForgetSerialPort(RenderFrameHost* frame, const std::string& token) {
  SerialDelegate* delegate = GetDelegate();
  uint64_t high = 0;
  uint64_t low = 0;
  if (!delegate || !base::UnguessableToken::ParseHalves(token, &high, &low)) {
    return;
  }
  std::optional<base::UnguessableToken> parsed =
      base::UnguessableToken::Deserialize(high, low);
  // A token that names no port the delegate knows for this frame revokes nothing and leaves no
  // entry.
  if (!parsed || !delegate->GetPortInfo(frame, *parsed)) {
    return;
  }
  delegate->RevokePortPermissionWebInitiated(frame, *parsed);
  Journal().push_back("forgot " + OriginOf(frame) + " " + parsed->ToString());
}

#if defined(VIREO_TESTING)
std::vector<std::string> SerialJournalForTesting() {
  return Journal();
}
#endif

}  // namespace content
