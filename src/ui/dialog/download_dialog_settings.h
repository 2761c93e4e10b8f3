#ifndef SRC_UI_DIALOG_DOWNLOAD_DIALOG_SETTINGS_H_
#define SRC_UI_DIALOG_DOWNLOAD_DIALOG_SETTINGS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "src/win/file_dialog_settings.h"

namespace vireo {

// The settings as the object the dialog options are read from: the same
// keys, without the parent window. Empty when V8 cannot make it.
v8::Local<v8::Value> ConvertFileDialogSettingsToV8(
    v8::Isolate* isolate,
    const FileDialogSettings& settings);

// Hands the dialog options' readers to download items.
void InstallDownloadDialogSettings();

}  // namespace vireo

#endif  // SRC_UI_DIALOG_DOWNLOAD_DIALOG_SETTINGS_H_
