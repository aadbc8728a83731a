// Teardown of the held banners, medium rectangles and interstitials.

#include "ads/mediation/ads_internal.h"

namespace convoy {

// The teardown itself is not built yet: the returned sequence ends at once, destroying
// nothing.
TimedSequence AdsManager::DestroyAllAds() {
    co_return;
}

}  // namespace convoy
