/*
 * Keeps the state that the transfers of one network context share, under two rules of access.
 * Settings, credentials, certificate answers, the verifier and the log are read and written under
 * `lock_`, and the getters return copies, so no caller holds on to guarded data. The share, the
 * resolver, the preconnected sockets and the loader list take no lock and rely on the network
 * thread alone. Destruct brings the deletion to that thread, and RequestVerification crosses
 * threads by posting tasks.
 */
#include "platform/network/services/transfer_context.h"

#include <curl/curl.h>

#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/network/net/dns/host_resolver.h"

namespace network {
namespace {

constexpr char kHostRulesSwitch[] = "host-rules";

}  // namespace

// static
void TransferContextTraits::Destruct(const TransferContext* context) {
  net::NetworkThread* thread = net::NetworkThread::Get();
  if (thread->RunsTasksInCurrentSequence()) {
    delete context;
    return;
  }
  // The pointer travels raw since the reference count has already reached zero; the task is the
  // one remaining owner and must not take a new reference.
  thread->PostTask(
      FROM_HERE,
      base::BindOnce([](const TransferContext* context) { delete context; },
                     context));
}

// This field has no default in the header, which does not include curl for the CURLAUTH_* values.
// The mask stands until SetAllowedAuthSchemes replaces it.
TransferContext::Settings::Settings()
    : allowed_auth_schemes(CURLAUTH_BASIC | CURLAUTH_DIGEST | CURLAUTH_NTLM |
                           CURLAUTH_NEGOTIATE) {}
TransferContext::Settings::Settings(const Settings&) = default;
TransferContext::Settings& TransferContext::Settings::operator=(
    const Settings&) = default;
TransferContext::Settings::~Settings() = default;

TransferContext::TransferContext(const Settings& settings)
    : settings_(settings),
      share_(base::MakeRefCounted<net::TransferShare>()),
      preconnected_sockets_(std::make_unique<PreconnectedSockets>()) {}

// Defined here and not in the header, where HostResolver is only declared: unique_ptr needs the
// complete type to delete it.
TransferContext::~TransferContext() = default;

// A copy taken under the lock, so a load that has read its settings does not see a later setter's
// change halfway through.
TransferContext::Settings TransferContext::GetSettings() const {
  base::AutoLock hold(lock_);
  return settings_;
}

void TransferContext::SetProxyConfig(const net::ProxyConfig& config) {
  base::AutoLock hold(lock_);
  settings_.proxy_config = config;
}

void TransferContext::SetSSLConfig(const mojom::SSLConfig& config) {
  base::AutoLock hold(lock_);
  settings_.ssl_config = config;
}

// Puts a new share in place instead of emptying the old one, which transfers with a reference from
// GetShare may still be using. A raw pointer from share() must not be kept across this call, as it
// may have lost its last owner.
void TransferContext::CloseAllConnections() {
  share_ = base::MakeRefCounted<net::TransferShare>();
  preconnected_sockets_->CloseAll();
}

void TransferContext::SetNetLog(scoped_refptr<NetLogExporter> log) {
  base::AutoLock hold(lock_);
  net_log_ = std::move(log);
}

// The reference is taken under the lock, so the caller's log stays alive even if SetNetLog
// replaces it right after.
scoped_refptr<NetLogExporter> TransferContext::net_log() const {
  base::AutoLock hold(lock_);
  return net_log_;
}

void TransferContext::SetConditions(const Conditions& conditions) {
  base::AutoLock hold(lock_);
  settings_.conditions = conditions;
}

void TransferContext::SetUserAgent(const std::string& user_agent) {
  base::AutoLock hold(lock_);
  settings_.user_agent = user_agent;
}

void TransferContext::SetAcceptLanguage(const std::string& accept_language) {
  base::AutoLock hold(lock_);
  settings_.accept_language = accept_language;
}

void TransferContext::ClearCredentials() {
  base::AutoLock hold(lock_);
  credentials_.clear();
}

void TransferContext::SetSecureDnsOnly(bool secure_only) {
  base::AutoLock hold(lock_);
  settings_.secure_dns_only = secure_only;
}

void TransferContext::SetAllowedAuthSchemes(unsigned long mask) {  // NOLINT
  base::AutoLock hold(lock_);
  settings_.allowed_auth_schemes = mask;
}

std::optional<net::AuthCredentials> TransferContext::LookUpCredentials(
    const std::string& origin,
    const std::string& realm,
    bool is_proxy) const {
  base::AutoLock hold(lock_);
  // The proxy flag is part of the key, so a proxy and a server with the same origin and realm text
  // keep separate answers.
  auto it = credentials_.find({origin, realm, is_proxy});
  if (it == credentials_.end()) {
    return std::nullopt;
  }
  return it->second;
}

void TransferContext::StoreCredentials(
    const std::string& origin,
    const std::string& realm,
    bool is_proxy,
    const net::AuthCredentials& credentials) {
  base::AutoLock hold(lock_);
  // A newer answer for the same three values replaces the old one, so a corrected password takes
  // effect at the next lookup.
  credentials_[{origin, realm, is_proxy}] = credentials;
}

void TransferContext::AllowCertificate(const std::string& host,
                                       const std::string& fingerprint) {
  base::AutoLock hold(lock_);
  // The pair is the key: a host that later shows another certificate is not covered. No method
  // removes a pair, so the exception lasts as long as the context.
  allowed_certificates_.emplace(host, fingerprint);
}

bool TransferContext::IsCertificateAllowed(
    const std::string& host,
    const std::string& fingerprint) const {
  base::AutoLock hold(lock_);
  return allowed_certificates_.count({host, fingerprint}) != 0;
}

void TransferContext::SetClientCertificate(
    const std::string& host_and_port,
    std::optional<ClientCertificate> answer) {
  base::AutoLock hold(lock_);
  // A refusal is not stored but erases the entry, so GetClientCertificate then returns none, just
  // as for a server that never had an answer.
  if (!answer) {
    client_certificates_.erase(host_and_port);
    return;
  }
  client_certificates_[host_and_port] = std::move(*answer);
}

std::optional<TransferContext::ClientCertificate>
TransferContext::GetClientCertificate(const std::string& host_and_port) const {
  base::AutoLock hold(lock_);
  auto it = client_certificates_.find(host_and_port);
  if (it == client_certificates_.end()) {
    return std::nullopt;
  }
  return it->second;
}

TransferContext::Verification::Verification() = default;
TransferContext::Verification::Verification(const Verification&) = default;
TransferContext::Verification::~Verification() = default;

void TransferContext::SetVerifier(
    Verifier verifier,
    scoped_refptr<base::SequencedTaskRunner> runner) {
  base::AutoLock hold(lock_);
  verifier_ = std::move(verifier);
  // Set under the same lock as the verifier, so RequestVerification copies a matching pair.
  // Clearing the verifier lets go of its runner too.
  verifier_runner_ = verifier_ ? std::move(runner) : nullptr;
}

bool TransferContext::HasVerifier() const {
  base::AutoLock hold(lock_);
  return !verifier_.is_null();
}

bool TransferContext::RequestVerification(
    const Verification& verification,
    scoped_refptr<base::SequencedTaskRunner> reply_runner,
    VerifyReply reply) {
  Verifier verifier;
  scoped_refptr<base::SequencedTaskRunner> runner;
  {
    // The lock covers only the two copies. Posting happens outside it, and the copied verifier
    // stays usable if SetVerifier changes the member meanwhile.
    base::AutoLock hold(lock_);
    verifier = verifier_;
    runner = verifier_runner_;
  }
  // `reply` is dropped here without being run, so on false the caller has to go on by itself.
  if (verifier.is_null() || !runner) {
    return false;
  }
  // The answer goes back to the asker's thread, whichever thread answers.
  VerifyReply back = base::BindOnce(
      [](scoped_refptr<base::SequencedTaskRunner> reply_runner,
         VerifyReply reply, int32_t error) {
        reply_runner->PostTask(FROM_HERE,
                               base::BindOnce(std::move(reply), error));
      },
      std::move(reply_runner), std::move(reply));
  // The verification is bound by copy, so the caller's object need not outlive this call. From
  // here the path is: verifier on `runner`, then `back`, then `reply` on `reply_runner`.
  runner->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](Verifier verifier, Verification request, VerifyReply back) {
            verifier.Run(request, std::move(back));
          },
          std::move(verifier), verification, std::move(back)));
  return true;
}

net::HostResolver* TransferContext::GetHostResolver() {
  DCHECK(net::NetworkThread::Get()->RunsTasksInCurrentSequence());
  if (!host_resolver_) {
    host_resolver_ =
        std::make_unique<net::HostResolver>(net::HostResolver::Options());
    // The network layer reads the switch itself, as a separate service
    // would from its own command line.
    if (base::CommandLine::InitializedForCurrentProcess()) {
      net::HostMappingRules rules;
      rules.SetRulesFromString(
          base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(
              kHostRulesSwitch));
      host_resolver_->SetHostMappingRules(rules);
    }
  }
  // Applied at each call and not only at creation, because SetSecureDnsOnly may have changed the
  // setting since. The host rules, in contrast, are read once.
  host_resolver_->SetSecureDnsOnly(GetSettings().secure_dns_only);
  return host_resolver_.get();
}

void TransferContext::Shutdown() {
  DCHECK(net::NetworkThread::Get()->RunsTasksInCurrentSequence());
  // Set before the closures run, so that whatever they call already sees the context as gone.
  shut_down_ = true;
  std::map<LoaderId, base::OnceClosure> loaders;
  // The closures run from a local map. One that calls RemoveLoader then erases from the emptied
  // member and does not disturb the map being walked.
  loaders.swap(loaders_);
  for (auto& [id, cancel] : loaders) {
    std::move(cancel).Run();
  }
  // Only after the loaders are cancelled, since they may hold the pointer from GetHostResolver.
  host_resolver_.reset();
  preconnected_sockets_->CloseAll();
}

TransferContext::LoaderId TransferContext::AddLoader(base::OnceClosure cancel) {
  // Ids rise from 1, so a removed loader's id is not given to a later one.
  const LoaderId id = next_loader_id_++;
  loaders_.emplace(id, std::move(cancel));
  return id;
}

void TransferContext::RemoveLoader(LoaderId id) {
  // An unknown id does nothing, which is the case when Shutdown has already taken the loader out.
  loaders_.erase(id);
}

}  // namespace network
