/*
 * Defines the global browser process pointer, which starts out null.
 */
#include "platform/content/public/browser/browser_process.h"

BrowserProcess* g_browser_process = nullptr;

BrowserProcess::BrowserProcess() = default;
BrowserProcess::~BrowserProcess() = default;
