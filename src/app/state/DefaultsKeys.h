#pragma once

#include <QLatin1String>

// Keys of the user-defaults store that the application's own code reads or writes.
namespace DefaultsKeys {

inline constexpr QLatin1String vy_userid("vy_userid"); // signed-in user's id, "0" for a guest
inline constexpr QLatin1String vytoken("vytoken"); // device push token as hex text
inline constexpr QLatin1String isFirst("isFirst"); // "first" once the first run is over
inline constexpr QLatin1String myHead("myHead"); // signed-in user's head-picture address
inline constexpr QLatin1String vy_rmb("vy_rmb"); // wool balance shown on the earnings page
inline constexpr QLatin1String TingTong("TingTong"); // proximity sensor during voice clips
inline constexpr QLatin1String kAllColorDict("kAllColorDict"); // named colours
inline constexpr QLatin1String kMaxRequestCount("kMaxRequestCount"); // parallel downloads
inline constexpr QLatin1String kAudioAlertSetting("kAudioAlertSetting"); // downloader sounds

// Values with a fixed meaning.
inline constexpr QLatin1String guestUserId("0");
inline constexpr QLatin1String firstRunDone("first");

} // namespace DefaultsKeys
