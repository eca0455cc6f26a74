#pragma once

namespace CloudStore {
namespace OSS {

// Once per process: logging from the environment, then libcurl's global set-up.
void StartStorageLibrary();
// libcurl's global clean-up and logging off; does nothing when not started.
void StopStorageLibrary();

}  // namespace OSS
}  // namespace CloudStore
