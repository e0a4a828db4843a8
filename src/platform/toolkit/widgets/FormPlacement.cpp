#include "platform/toolkit/widgets/FormPlacement.h"

#include <algorithm>

HostScreen ScreenHolding(const std::vector<HostScreen>& screens, int x, int y) {
  const HostScreen* nearest = nullptr;
  long long nearestDistance = 0;
  for (const HostScreen& screen : screens) {
    const long long dx = x < screen.left                   ? screen.left - x
                         : x >= screen.left + screen.width ? x - (screen.left + screen.width - 1)
                                                           : 0;
    const long long dy = y < screen.top                    ? screen.top - y
                         : y >= screen.top + screen.height ? y - (screen.top + screen.height - 1)
                                                           : 0;
    const long long distance = dx * dx + dy * dy;
    if (nearest == nullptr || distance < nearestDistance) {
      nearest = &screen;
      nearestDistance = distance;
    }
  }
  return nearest != nullptr ? *nearest : HostScreen{};
}

int KeptReachable(int centred, int size, int areaStart, int areaSize) {
  return std::max(std::min(centred, areaStart + areaSize - size), areaStart);
}

HostPoint CentredOn(const HostScreen& screen, int width, int height) {
  const bool work = screen.workWidth > 0 && screen.workHeight > 0;
  return {
      KeptReachable(screen.left + (screen.width - width) / 2, width,
                    work ? screen.workLeft : screen.left, work ? screen.workWidth : screen.width),
      KeptReachable(screen.top + (screen.height - height) / 2, height,
                    work ? screen.workTop : screen.top, work ? screen.workHeight : screen.height)};
}

FirstPlace FirstPlaceOn(const HostScreen& screen, TPosition position, TWindowState state,
                        HostPoint designed, int width, int height) {
  FirstPlace place;
  place.restored = position == poScreenCenter || position == poMainFormCenter
                       ? CentredOn(screen, width, height)
                       : designed;
  if (state == wsMaximized) {
    place.shown = {screen.left, screen.top, screen.width, screen.height};
  } else {
    place.shown = {place.restored.x, place.restored.y, width, height};
  }
  return place;
}
