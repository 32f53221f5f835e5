#pragma once

#include "engine/net/WebRequest.h"

#include <map>
#include <memory>
#include <string>

namespace Corvane::Utils {

// Finished requests by address, their data kept in memory. One per download
// utility (and so per World), not one per process.
class ResourceLoaderManager {
 public:
  using Loader = std::map<std::string, std::shared_ptr<engine::WebRequest>>;

  // Keeps the request only if it finished without error, replacing any
  // earlier one of the same address.
  void AddWebRequest(const std::string& url, const std::shared_ptr<engine::WebRequest>& request) {
    if (!request || !request->IsDone() || request->HasError()) return;
    dicResourceLoader[url] = request;
  }
  const Loader& GetLoader() const { return dicResourceLoader; }

 private:
  Loader dicResourceLoader;
};

}  // namespace Corvane::Utils
