// The version file kept beside each downloaded file in the cache.
#include "game/util/DownloadFileUtil.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  (void)Corvane::Utils::DownloadFileUtil::DecodeVersion(fuzzsupport::Text(data, size), &error);
  return 0;
}
