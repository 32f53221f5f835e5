/*
 * Names the texts by which the native plugin reports on an ad's life, from loading to closing. The
 * provider and the helper compare incoming text with them, so a changed value here would no longer
 * match what the plugin sends, and no error would show it.
 */
#pragma once

namespace Diroder::CrossPromotion {

// The texts the house-ads plugin sends back, each equal to its name.
struct InHouseEventCallback {
  static constexpr const char* Cpro_init_fail = "Cpro_init_fail";
  static constexpr const char* Cpro_loaded = "Cpro_loaded";
  static constexpr const char* Cpro_error = "Cpro_error";
  static constexpr const char* Cpro_Request = "Cpro_Request";
  static constexpr const char* fullads_init = "fullads_init";
  static constexpr const char* fullads_show = "fullads_show";
  static constexpr const char* fullads_click = "fullads_click";
  static constexpr const char* fullads_close = "fullads_close";
  static constexpr const char* fullads_end = "fullads_end";
  // The helper searches for the two ad error texts inside the message, while the init, end and
  // close texts must match exactly.
  static constexpr const char* fullads_error = "fullads_error";
  static constexpr const char* videoads_init = "videoads_init";
  static constexpr const char* videoads_show = "videoads_show";
  static constexpr const char* videoads_click = "videoads_click";
  static constexpr const char* videoads_close = "videoads_close";
  static constexpr const char* videoads_end = "videoads_end";
  static constexpr const char* videoads_error = "videoads_error";
  static constexpr const char* bannerads_show = "bannerads_show";
  static constexpr const char* bannerads_click = "bannerads_click";
  static constexpr const char* bannerads_close = "bannerads_close";
};

}  // namespace Diroder::CrossPromotion
