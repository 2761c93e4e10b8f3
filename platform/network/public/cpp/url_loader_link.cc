/*
 * Connects a loader's client calls to a requester on another sequence without a message pipe.
 * Responses and completions are posted to the sequence the link was created on and delivered there
 * only while the requester is connected. In the other direction, destroying the object from
 * MakeLoader marks the link disconnected and posts the handler to the sequence that registered it.
 * The loader and each posted task hold a reference, so the link outlives whichever side leaves
 * first.
 */
#include "platform/network/public/cpp/url_loader_link.h"

#include <utility>

#include "platform/base/functional/bind.h"

namespace network {

class URLLoaderLink::RequesterLoader : public mojom::URLLoader {
 public:
  explicit RequesterLoader(scoped_refptr<URLLoaderLink> link)
      : link_(std::move(link)) {}
  ~RequesterLoader() override { link_->RequesterGone(); }

 private:
  const scoped_refptr<URLLoaderLink> link_;
};

URLLoaderLink::URLLoaderLink(mojom::URLLoaderClient* client)
    : requester_runner_(base::SequencedTaskRunner::GetCurrentDefault()),
      client_(client) {}

URLLoaderLink::~URLLoaderLink() = default;

std::unique_ptr<mojom::URLLoader> URLLoaderLink::MakeLoader() {
  return std::make_unique<RequesterLoader>(scoped_refptr<URLLoaderLink>(this));
}

void URLLoaderLink::SetDisconnectHandler(base::OnceClosure handler) {
  scoped_refptr<base::SequencedTaskRunner> runner =
      base::SequencedTaskRunner::GetCurrentDefault();
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Checked under the lock: either the handler is stored before RequesterGone collects it, or
    // the disconnect is seen here and the handler is posted below. It is not run inline in either
    // case.
    if (connected_.load()) {
      handler_runner_ = std::move(runner);
      disconnect_handler_ = std::move(handler);
      return;
    }
  }
  runner->PostTask(FROM_HERE, std::move(handler));
}

void URLLoaderLink::RequesterGone() {
  // Cleared before the lock is taken. If it were cleared after the handler was collected, a
  // handler registered in between would be stored and never run.
  connected_.store(false);
  base::OnceClosure handler;
  scoped_refptr<base::SequencedTaskRunner> runner;
  {
    std::lock_guard<std::mutex> guard(lock_);
    handler = std::move(disconnect_handler_);
    runner = std::move(handler_runner_);
  }
  if (handler) {
    runner->PostTask(FROM_HERE, std::move(handler));
  }
}

void URLLoaderLink::OnReceiveResponse(mojom::URLResponseHeadPtr head,
                                      mojo::ScopedDataPipeConsumerHandle body) {
  // One sequenced runner carries both kinds of delivery, so a response posted before a completion
  // also arrives before it.
  requester_runner_->PostTask(FROM_HERE,
                              base::BindOnce(&URLLoaderLink::DeliverResponse,
                                             scoped_refptr<URLLoaderLink>(this),
                                             std::move(head), std::move(body)));
}

void URLLoaderLink::OnComplete(const mojom::URLLoaderCompletionStatus& status) {
  requester_runner_->PostTask(
      FROM_HERE, base::BindOnce(&URLLoaderLink::DeliverCompletion,
                                scoped_refptr<URLLoaderLink>(this), status));
}

void URLLoaderLink::DeliverResponse(mojom::URLResponseHeadPtr head,
                                    mojo::ScopedDataPipeConsumerHandle body) {
  // Tested at delivery, not when posting, since the requester may leave while the task is queued.
  // The head and body are then destroyed with the task, which closes the body pipe.
  if (connected_.load()) {
    client_->OnReceiveResponse(std::move(head), std::move(body));
  }
}

void URLLoaderLink::DeliverCompletion(mojom::URLLoaderCompletionStatus status) {
  if (connected_.load()) {
    client_->OnComplete(status);
  }
}

}  // namespace network
