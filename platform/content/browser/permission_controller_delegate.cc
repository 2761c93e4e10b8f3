/*
 * Keeps the defaulted constructor, copy constructor and destructor of PermissionRequestDescription
 * out of line, compiled once in this translation unit.
 */
#include "platform/content/public/browser/permission_controller_delegate.h"

namespace content {

PermissionRequestDescription::PermissionRequestDescription() = default;
PermissionRequestDescription::PermissionRequestDescription(
    const PermissionRequestDescription&) = default;
PermissionRequestDescription::~PermissionRequestDescription() = default;

}  // namespace content
