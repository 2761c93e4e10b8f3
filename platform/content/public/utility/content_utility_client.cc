/*
 * Gives each hook an empty body instead of making it pure virtual, so an embedder overrides just
 * the ones it needs and need not call the base.
 */
#include "platform/content/public/utility/content_utility_client.h"

namespace content {

ContentUtilityClient::ContentUtilityClient() = default;
ContentUtilityClient::~ContentUtilityClient() = default;
void ContentUtilityClient::UtilityThreadStarted() {}
void ContentUtilityClient::ExposeInterfaces(mojo::BinderMap* /*binders*/) {}
void ContentUtilityClient::RegisterMainThreadServices(
    mojo::ServiceFactory* /*services*/) {}
void ContentUtilityClient::RegisterIoThreadServices(
    mojo::ServiceFactory* /*services*/) {}

}  // namespace content
