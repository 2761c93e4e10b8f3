#ifndef PLATFORM_WIN_DEVICE_ACCESS_H_
#define PLATFORM_WIN_DEVICE_ACCESS_H_

// The system's privacy setting for a device class: 1 audio capture, 4
// video capture. The answer is the access state: 0 unspecified, 1 allowed,
// 2 denied by the user, 3 denied by the system. No privacy settings exist
// here: every class answers 0 unless a test sets it.
inline constexpr int kDeviceClassAudioCapture = 1;
inline constexpr int kDeviceClassVideoCapture = 4;

int GetDeviceAccessState(int device_class);

namespace win {

#if defined(VIREO_TESTING)
void SetDeviceAccessStateForTesting(int device_class, int state);
// Queries made so far.
int DeviceAccessQueryCountForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_DEVICE_ACCESS_H_
