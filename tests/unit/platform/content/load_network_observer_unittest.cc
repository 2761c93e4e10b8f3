/*
 * Sends certificate errors and client certificate requests to a LoadNetworkObserver over mojo and
 * checks the replies. Each case scripts the embedder's answer in the browser client, binds a fresh
 * remote for a frame kind, makes one call and runs the loop until idle. The outcome then shows in
 * a local variable or in a recording responder. The fixture owns the browser client, which also
 * keeps what it was last asked, so the tests can compare both ends of the path.
 */
#include "platform/content/browser/load_network_observer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/content_client.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/ssl/client_cert_store.h"
#include "platform/network/net/test/test_certificate_maker.h"

namespace content {
namespace {

using Observer = network::mojom::URLLoaderNetworkServiceObserver;

// Answers as a test scripts it, and records what it was asked.
class ScriptedBrowserClient : public ContentBrowserClient {
 public:
  enum class Answer { kDrop, kContinue, kCancel, kDeny, kIdentity, kNone };

  // The callback runs for kContinue, kCancel and kDeny. With the other answers it is destroyed
  // without being run, and the test still expects the caller to get an error back.
  void AllowCertificateError(WebContents* /*web_contents*/,
                             int /*cert_error*/,
                             const net::SSLInfo& /*ssl_info*/,
                             const GURL& /*request_url*/,
                             bool is_primary_main_frame_request,
                             bool /*strict_enforcement*/,
                             CertificateErrorCallback callback) override {
    main_frame = is_primary_main_frame_request;
    if (answer == Answer::kContinue) {
      std::move(callback).Run(CertificateRequestResultType::CONTINUE);
    } else if (answer == Answer::kCancel) {
      std::move(callback).Run(CertificateRequestResultType::CANCEL);
    } else if (answer == Answer::kDeny) {
      std::move(callback).Run(CertificateRequestResultType::DENY);
    }
  }

  base::OnceClosure SelectClientCertificate(
      BrowserContext* /*browser_context*/,
      int /*process_id*/,
      WebContents* /*web_contents*/,
      net::SSLCertRequestInfo* cert_request_info,
      net::ClientCertIdentityList client_certs,
      std::unique_ptr<ClientCertificateDelegate> delegate) override {
    host_and_port = cert_request_info->host_and_port;
    identities = client_certs.size();
    // With kDrop, or with kIdentity and an empty list, the delegate is destroyed unanswered when
    // the method returns. The kDrop case expects the responder to hear a cancel then.
    if (answer == Answer::kNone) {
      delegate->ContinueWithCertificate(nullptr, nullptr);
    } else if (answer == Answer::kIdentity && !client_certs.empty()) {
      net::ClientCertIdentity* identity = client_certs[0].get();
      // The key comes through a callback, so the callback is given its own reference to the
      // certificate and the ownership of the delegate. Neither then depends on this call still
      // being on the stack.
      scoped_refptr<net::X509Certificate> certificate(identity->certificate());
      identity->AcquirePrivateKey(base::BindOnce(
          [](std::unique_ptr<ClientCertificateDelegate> delegate,
             scoped_refptr<net::X509Certificate> certificate,
             scoped_refptr<net::SSLPrivateKey> key) {
            delegate->ContinueWithCertificate(std::move(certificate),
                                              std::move(key));
          },
          std::move(delegate), std::move(certificate)));
    }
    return base::OnceClosure();
  }

  Answer answer = Answer::kDrop;
  // Empty until the first certificate error arrives, and an empty optional equals neither true nor
  // false, so the first case fails if the client was not asked.
  std::optional<bool> main_frame;
  std::string host_and_port;
  size_t identities = 0;
};

class RecordingResponder : public network::mojom::ClientCertificateResponder {
 public:
  void ContinueWithCertificate(
      scoped_refptr<net::X509Certificate> certificate,
      const std::string& /*provider_name*/,
      const std::vector<uint16_t>& /*algorithm_preferences*/,
      const std::vector<uint8_t>& private_key) override {
    // A certificate without key bytes, or none at all, is recorded as "broken". No case expects
    // that text, so a half-delivered identity fails the test.
    answer = certificate && !private_key.empty() ? "identity" : "broken";
  }
  void ContinueWithoutCertificate() override { answer = "none"; }
  void CancelRequest() override { answer = "cancel"; }

  std::string answer;
};

class LoadNetworkObserverTest : public testing::Test {
 protected:
  void SetUp() override {
    // The client has to be in place before the contents are created. TearDown goes the other way
    // round and destroys the contents while the client is still installed.
    SetContentClient(&content_client_);
    content_client_.set_browser_for_testing(&browser_client_);
    contents_ = WebContents::Create(WebContents::CreateParams(nullptr));
    // The store is a shared instance that outlives the fixture, so it is emptied before and after
    // each test to keep identities from passing between tests.
    net::ClientCertStore::GetInstance()->ClearForTesting();
  }
  void TearDown() override {
    net::ClientCertStore::GetInstance()->ClearForTesting();
    contents_.reset();
    content_client_.set_browser_for_testing(nullptr);
    SetContentClient(nullptr);
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  base::test::TaskEnvironment task_environment_;
  ContentClient content_client_;
  ScriptedBrowserClient browser_client_;
  std::unique_ptr<WebContents> contents_;
};

// Only kContinue turns the error into net::OK; a dropped callback, a cancel and a deny all hand
// back the error that was reported. The frame kind is checked too: kMainFrame must reach the
// client as true and kSubframe as false.
TEST_F(LoadNetworkObserverTest, CertificateErrorsGoOnOnlyWhenContinued) {
  using Answer = ScriptedBrowserClient::Answer;
  using Kind = LoadNetworkObserver::FrameKind;
  struct Case {
    Answer answer;
    Kind kind;
    int result;
  } const cases[] = {
      {Answer::kDrop, Kind::kMainFrame, net::ERR_CERT_AUTHORITY_INVALID},
      {Answer::kContinue, Kind::kMainFrame, net::OK},
      {Answer::kContinue, Kind::kSubframe, net::OK},
      {Answer::kCancel, Kind::kSubframe, net::ERR_CERT_AUTHORITY_INVALID},
      {Answer::kDeny, Kind::kMainFrame, net::ERR_CERT_AUTHORITY_INVALID},
  };
  LoadNetworkObserver observer(contents_.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    browser_client_.answer = c.answer;
    // The frame kind belongs to the connection and not to the observer, so one observer serves
    // both kinds and each case binds its own remote.
    mojo::Remote<Observer> remote(observer.Bind(c.kind));
    // Stays empty until the loop has delivered the reply. An empty optional equals no int, so a
    // reply that never comes fails the comparison below.
    std::optional<int> result;
    remote->OnSSLCertificateError(
        GURL("https://a.test/"), net::ERR_CERT_AUTHORITY_INVALID,
        net::SSLInfo(), false,
        base::BindOnce([](std::optional<int>* out, int error) { *out = error; },
                       &result));
    task_environment_.RunUntilIdle();
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.kind == Kind::kMainFrame, browser_client_.main_frame);
  }
}

TEST_F(LoadNetworkObserverTest, ClientCertificateAnswersReachTheResponder) {
  using Answer = ScriptedBrowserClient::Answer;
  net::TestCertificate identity;
  std::string error;
  ASSERT_TRUE(net::MakeTestCertificate(net::TestCertificateOptions(), &identity,
                                       &error));
  // The first row stores no identity, yet the client must still be asked, with an empty list. The
  // other three rows store one and differ only in the answer.
  struct Case {
    bool stored;
    Answer answer;
    const char* responder;
    size_t identities;
  } const cases[] = {
      {false, Answer::kNone, "none", 0},
      {true, Answer::kDrop, "cancel", 1},
      {true, Answer::kNone, "none", 1},
      {true, Answer::kIdentity, "identity", 1},
  };
  LoadNetworkObserver observer(contents_.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.responder);
    // Without this the second and third stored rows would start with identities added by earlier
    // rows, and the expected count of 1 would not hold.
    net::ClientCertStore::GetInstance()->ClearForTesting();
    if (c.stored) {
      ASSERT_TRUE(net::ClientCertStore::GetInstance()->AddIdentityForTesting(
          identity.certificate_pem, identity.key_pem));
    }
    browser_client_.answer = c.answer;
    mojo::Remote<Observer> remote(
        observer.Bind(LoadNetworkObserver::FrameKind::kMainFrame));
    // Declared before the receiver that points to it, so the receiver is destroyed first and is
    // never left with a dangling pointer.
    RecordingResponder responder;
    mojo::Receiver<network::mojom::ClientCertificateResponder> receiver(
        &responder);
    net::SSLCertRequestInfo info;
    info.host_and_port = "a.test:443";
    remote->OnCertificateRequested(std::nullopt, info,
                                   receiver.BindNewPipeAndPassRemote());
    // One run covers the whole chain: the request to the observer, the client's choice, the
    // fetching of the key and the answer on the responder's own pipe.
    task_environment_.RunUntilIdle();
    EXPECT_EQ(c.responder, responder.answer);
    EXPECT_EQ("a.test:443", browser_client_.host_and_port);
    EXPECT_EQ(c.identities, browser_client_.identities);
  }
}

}  // namespace
}  // namespace content
