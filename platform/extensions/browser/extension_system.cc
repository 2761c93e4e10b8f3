/*
 * Looks up a browser context's extension system, leaving the build to the browser client's
 * factory, and shares one sequence for blocking file work.
 */
#include "platform/extensions/browser/extension_system.h"

#include "platform/base/functional/bind.h"
#include "platform/base/no_destructor.h"
#include "platform/base/task/thread_pool.h"
#include "platform/extensions/extensions_client.h"

namespace extensions {

namespace {

// Only the address matters: it is the key of the service.
const char kSystemKey = 0;

}  // namespace

// static
ExtensionSystem* ExtensionSystem::Get(content::BrowserContext* context) {
  ExtensionsBrowserClient* client = ExtensionsBrowserClient::Get();
  ExtensionSystemProvider* factory =
      client ? client->GetExtensionSystemFactory() : nullptr;
  if (!factory || context->IsOffTheRecord()) {
    return nullptr;
  }
  // The cast relies on this key being used here alone, with a builder that returns an
  // ExtensionSystem.
  return static_cast<ExtensionSystem*>(context->GetKeyedService(
      &kSystemKey,
      base::BindOnce(
          [](ExtensionSystemProvider* factory, content::BrowserContext* context)
              -> std::unique_ptr<content::KeyedService> {
            return factory->BuildServiceInstanceFor(context);
          },
          factory, context)));
}

scoped_refptr<base::SequencedTaskRunner> GetExtensionFileTaskRunner() {
  // Lives until the process ends, so every caller shares one order of tasks; those not yet started
  // at shutdown are skipped.
  static base::NoDestructor<scoped_refptr<base::SequencedTaskRunner>> runner(
      base::ThreadPool::CreateSequencedTaskRunner(
          {base::MayBlock(), base::TaskPriority::USER_VISIBLE,
           base::TaskShutdownBehavior::SKIP_ON_SHUTDOWN}));
  return *runner;
}

}  // namespace extensions
