#include "src/browser/url_loader_network_observer.h"

namespace vireo {

UrlLoaderNetworkObserver::UrlLoaderNetworkObserver() = default;
UrlLoaderNetworkObserver::~UrlLoaderNetworkObserver() = default;

}  // namespace vireo
