/*
 * Carries out both console calls by recording them in the platform journal; the routing entry
 * spells out which flag value the caller passed.
 */
#include "platform/base/console.h"

#include "platform/base/platform_journal.h"

namespace base {

void RouteStdioToConsole(bool create_console_if_not_found) {
  PlatformJournal::Record(create_console_if_not_found
                              ? "base.RouteStdioToConsole(true)"
                              : "base.RouteStdioToConsole(false)");
}

void WriteEndOfLineToAttachedConsole() {
  PlatformJournal::Record("base.WriteEndOfLineToAttachedConsole()");
}

}  // namespace base
