// The game's accounts with outside services, as settings of the build.
//
// The values come from CMake cache variables (MIVREL_AD_APP_ID,
// MIVREL_AD_REWARDED_UNIT, MIVREL_AD_INTERSTITIAL_UNIT, MIVREL_STORE_PACKAGE,
// MIVREL_STORE_SHORT_LINK), passed to the compiler as definitions; set them
// with -D at configure time for a release to a store:
//   cmake -S . -B build -DMIVREL_AD_APP_ID=... -DMIVREL_STORE_PACKAGE=...
// The defaults are those of the house advertising service, which needs no
// account.
#pragma once

#if !defined(MIVREL_AD_APP_ID) || !defined(MIVREL_AD_REWARDED_UNIT) || !defined(MIVREL_AD_INTERSTITIAL_UNIT)
#error "the advertising identifiers are build settings: configure with CMake (see CMakeLists.txt)"
#endif
#if !defined(MIVREL_STORE_PACKAGE) || !defined(MIVREL_STORE_SHORT_LINK)
#error "the store settings are build settings: configure with CMake (see CMakeLists.txt)"
#endif

namespace mivrel {

// Advertising: the app id given when the service is initialised, and the
// two ad units the game loads adverts for.
inline constexpr const char* kAdAppId = MIVREL_AD_APP_ID;
inline constexpr const char* kAdRewardedUnitId = MIVREL_AD_REWARDED_UNIT;
inline constexpr const char* kAdInterstitialUnitId = MIVREL_AD_INTERSTITIAL_UNIT;

// The store: the game's package identifier (the rate link ends with it) and
// a short web link to its store page, sent with a shared screenshot.
inline constexpr const char* kStorePackageId = MIVREL_STORE_PACKAGE;
inline constexpr const char* kStoreShortLink = MIVREL_STORE_SHORT_LINK;

}  // namespace mivrel
