/*
 * Imitates a native ads plugin with a queue of timed answers. CallStatic records each call by name
 * and queues its answers through Send or Play; nothing is delivered until Update moves the clock
 * and hands out what is due. Delays count from the time of the latest Update, not from the real
 * moment of the call.
 */
#include "platform/houseads/HouseAdsPlugin.h"

#include "platform/ads/AdMediationNetwork.h"

#include <algorithm>
#include <utility>

namespace platform {

HouseAdsPlugin::HouseAdsPlugin(HouseAdsPluginOptions pluginOptions) : options(std::move(pluginOptions)) {}

int HouseAdsPlugin::CallStatic(std::string_view method, const std::string& argument) {
  const std::string name(method);
  if (name == "SetAdsId") {
    adsId = argument;
    calls.push_back(name + "(" + argument + ")");
  } else if (name == "InitialAds") {
    calls.push_back(name + "(" + MaskKey(argument) + ")");
    initialised = !options.failInit;
    Send(0.0, options.failInit ? "Cpro_init_fail" : "Cpro_Request");
    if (!options.failInit) Send(0.0, "Cpro_loaded");
  } else if (name == "ActiveTallo") {
    lastActivation = argument;
    // Counts the separators, so "a;b;c" gives 2. Only this number goes into the call record.
    const auto fields = std::count(argument.begin(), argument.end(), ';');
    calls.push_back(name + "(" + std::to_string(fields) + " fields)");
    return static_cast<int>(fields);
  } else if (name == "ShowIntertitialAds") {
    calls.push_back(name + "()");
    Play("fullads");
  } else if (name == "ShowRewardAds") {
    calls.push_back(name + "()");
    Play("videoads");
  } else if (name == "ShowBannerAds") {
    calls.push_back(name + "()");
    Send(0.0, options.failShow ? "Cpro_error" : "bannerads_show");
  } else if (name == "SetCurrentBundleId" || name == "SetCurrentAppName" || name == "SetCurrentVersion") {
    calls.push_back(name + "(" + argument + ")");
  } else {
    calls.push_back(name + ": no such method");
    throw HouseAdsPluginError("NoSuchMethodError: " + std::string(kClassName) + "." + name);
  }
  return 0;
}

void HouseAdsPlugin::Play(const char* kind) {
  const std::string prefix(kind);
  if (!initialised) {
    Send(0.0, prefix + "_error: not initialised");
    return;
  }
  if (options.failShow) {
    Send(0.0, prefix + "_init");
    Send(0.0, prefix + "_error: no fill");
    return;
  }
  Send(0.0, prefix + "_init");
  Send(0.0, prefix + "_show");
  // End and close fall due at the same moment and rely on queue order to arrive in sequence: with
  // now at 10 and a watch time of 5, both are due at 15.
  Send(options.watchTime, prefix + "_end");
  Send(options.watchTime, prefix + "_close");
}

void HouseAdsPlugin::RequestAdvertisingId(std::function<void(const std::string&)> onAnswer) {
  calls.push_back("RequestAdvertisingId()");
  pending.push_back(Pending{now, {}, [this, answer = std::move(onAnswer)] {
                              if (answer) answer(options.advertisingId);
                            }});
}

void HouseAdsPlugin::Send(double delay, std::string text) {
  pending.push_back(Pending{now + std::max(0.0, delay), std::move(text), {}});
}

void HouseAdsPlugin::Update(double time) {
  // The clock never runs backwards, even if an earlier time is passed in.
  now = std::max(now, time);
  for (;;) {
    // Earliest first; equal times keep their order (stable by position).
    auto next = pending.end();
    // The strict comparison keeps the earlier entry on a tie.
    for (auto it = pending.begin(); it != pending.end(); ++it) {
      if (it->at <= now && (next == pending.end() || it->at < next->at)) next = it;
    }
    if (next == pending.end()) return;
    // Taken out of the queue before it runs, because the callback may queue more entries and
    // invalidate the iterator. An entry it adds with no delay is already due and goes out in this
    // same Update.
    Pending item = std::move(*next);
    pending.erase(next);
    if (item.run) {
      item.run();
    } else if (sendMessage) {
      sendMessage(item.text);
    }
  }
}

}  // namespace platform
