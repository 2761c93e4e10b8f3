/*
 * Keeps one process-wide list of certificates behind a mutex that adding, clearing and reading
 * each hold throughout. Readers get a copy, so a later change does not touch a list already handed
 * out.
 */
#include "platform/network/services/extra_trust_roots.h"

#include <mutex>
#include <utility>

#include "platform/base/no_destructor.h"

namespace network {
namespace {

struct Roots {
  std::mutex lock;
  std::vector<scoped_refptr<net::X509Certificate>> roots;
};

Roots& GetRoots() {
  // Never destroyed, so calls made during process exit still find it.
  static base::NoDestructor<Roots> roots;
  return *roots;
}

}  // namespace

// static
void ExtraTrustRoots::Add(scoped_refptr<net::X509Certificate> root) {
  Roots& roots = GetRoots();
  std::lock_guard<std::mutex> hold(roots.lock);
  roots.roots.push_back(std::move(root));
}

// static
void ExtraTrustRoots::Clear() {
  Roots& roots = GetRoots();
  std::lock_guard<std::mutex> hold(roots.lock);
  roots.roots.clear();
}

// static
std::vector<scoped_refptr<net::X509Certificate>> ExtraTrustRoots::Get() {
  Roots& roots = GetRoots();
  std::lock_guard<std::mutex> hold(roots.lock);
  return roots.roots;
}

}  // namespace network
