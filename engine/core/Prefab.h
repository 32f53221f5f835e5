#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;

// A template object: a named factory that fills a fresh root node with its
// children, components and tuning values. Instantiating calls the factory and
// then places the root; pools hold prefabs.
class Prefab {
 public:
  using Builder = std::function<void(Node& root)>;

  Prefab() = default;
  Prefab(std::string name, Builder builder) : name(std::move(name)), builder(std::move(builder)) {}

  const std::string& Name() const { return name; }
  bool IsValid() const { return static_cast<bool>(builder); }
  void Build(Node& root) const {
    if (builder) builder(root);
  }

 private:
  std::string name;
  Builder builder;
};

// The prefabs of one World by name, so data tables can name templates.
class PrefabRegistry {
 public:
  void Register(Prefab prefab) { prefabs[prefab.Name()] = std::move(prefab); }
  const Prefab* Find(std::string_view name) const {
    auto it = prefabs.find(name);
    return it == prefabs.end() ? nullptr : &it->second;
  }
  size_t Count() const { return prefabs.size(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& [name, prefab] : prefabs) names.push_back(name);
    return names;
  }

 private:
  std::map<std::string, Prefab, std::less<>> prefabs;
};

}  // namespace engine
