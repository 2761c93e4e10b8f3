#ifndef SRC_UI_DIALOG_DIALOG_MODULE_H_
#define SRC_UI_DIALOG_DIALOG_MODULE_H_

namespace vireo {

// The dialog module: message boxes, the error box, open and save dialogs
// and certificate trust, as plain functions of the main script.
void RegisterDialogModule();

#if defined(VIREO_TESTING)
// The dialog stand-ins' queues and journals for script-level tests.
void RegisterDialogTestingModule();
#endif

}  // namespace vireo

#endif  // SRC_UI_DIALOG_DIALOG_MODULE_H_
