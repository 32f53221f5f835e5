// The attribution rules a remote value holds, then an event run past them.
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/services/analytics/AdjustTrackingFilter.h"
#include "platform/attribution/AttributionSdk.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
// Members initialise in declaration order. The world must come first, because the sdk takes its
// logger and the filter is a component on one of its nodes.
struct Rig {
  engine::World world{[] {
    engine::WorldOptions options;
    options.log.console = false;
    options.log.minimum = engine::Severity::Error;
    return options;
  }()};
  platform::AttributionSdk sdk{&world.GetLog()};
  game::AdjustTrackingFilter& filter = world.CreateNode("filter").AddComponent<game::AdjustTrackingFilter>();
  Rig() { filter.SetAttribution(&sdk); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  rig.filter.Initialize(fuzzsupport::Text(data, size));
  for (const auto& [event, rules] : rig.filter.m_configDict) {
    for (const game::EventFilterConfig& rule : rules) {
      // Events are built from the parsed rules, since made-up names would hardly ever meet one.
      // The parameter goes in as the integer 3, then as the rule's own text value.
      rig.filter.OnEventLogged(event, {{rule.paramName, int32_t{3}}});
      rig.filter.OnEventLogged(event, {{rule.paramName, std::string(rule.paramValue)}});
    }
  }
  return 0;
}
