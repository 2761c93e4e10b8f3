#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_USER_DATA_PATH_KEY_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_USER_DATA_PATH_KEY_H_

namespace content {

// The path key under which the engine finds the embedder's user-data
// directory; 0 until the embedder names one. Any thread.
void SetUserDataPathKey(int key);
int GetUserDataPathKey();

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_USER_DATA_PATH_KEY_H_
