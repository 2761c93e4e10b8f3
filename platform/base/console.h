#ifndef PLATFORM_BASE_CONSOLE_H_
#define PLATFORM_BASE_CONSOLE_H_

namespace base {

// Attaches standard input and output to the console of the parent process.
// A process on this build inherits its parent's standard streams, so there
// is nothing to attach: the call is recorded in the platform journal.
void RouteStdioToConsole(bool create_console_if_not_found);

// Ends the line the parent's console prompt left open, when a console was
// attached by `RouteStdioToConsole`; recorded in the journal otherwise.
void WriteEndOfLineToAttachedConsole();

}  // namespace base

#endif  // PLATFORM_BASE_CONSOLE_H_
