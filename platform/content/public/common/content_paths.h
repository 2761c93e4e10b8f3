#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_PATHS_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_PATHS_H_

namespace content {

// The engine's path keys. Keys 1000 to 1027 belong to the engine's path
// provider that the embedder registers; 4000 onwards to the content layer,
// whose provider the start-up driver registers itself.
enum EnginePathKey {
  ENGINE_PATH_START = 1000,
  DIR_LOGS = 1000,       // The engine's log directory: the user-data directory.
  DIR_USER_DATA = 1001,  // Answered by the embedder's provider.
  DIR_RESOURCES = 1007,  // "resources" in the executable's data directory.
  DIR_USER_DOCUMENTS = 1009,
  DIR_USER_MUSIC = 1010,
  DIR_USER_PICTURES = 1011,
  DIR_USER_VIDEOS = 1012,
  DIR_DEFAULT_DOWNLOADS = 1014,
  ENGINE_PATH_END = 1028,
};

enum ContentPathKey {
  CONTENT_PATH_START = 4000,
  CHILD_PROCESS_EXE = 4000,  // The executable child processes run.
  CONTENT_PATH_END = 4001,
};

// Registers the provider of keys 1000 to 1027.
void RegisterEnginePathProvider();
// Registers the provider of the content keys (4000 onwards).
void RegisterPathProvider();

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_PATHS_H_
